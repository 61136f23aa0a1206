// An item replaced by rich text imported from the HTML another item of the
// note holds: the markup becomes formatted text, the source stays, the
// caller's options (cut to their length, with the resource prefix added)
// reach the import, and a refused import leaves the item as it was.
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/stored_records.h"

namespace itemtest {
namespace {

using testsupport::CompositeItem;

// The tests here build a note with Note, connect a KavelRTItem to its "Body", run
// ConvertFromHTMLBackend with "Source" as the HTML item and judge the result by the records the
// note then holds. TextRecords reduces those to the records with text, which is where font
// attributes and sizes are checked, and JoinedText strings them together for searches. Refusals
// are checked by comparing the raw record bytes from before and after the call, so snapshots must
// be taken before converting.
class HtmlConvert : public ItemTest {
 protected:
  // The HTML is itself held as paragraph text in a composite item. "old content" in Body is a
  // marker: if it is still found after a conversion, the import added to the item instead of
  // replacing it.
  plat::NOTEHANDLE Note(const std::string& html) {
    return OpenNewNote({CompositeItem("Source", CdStream::TextParagraphs({html})),
                        CompositeItem("Body", CdStream::TextParagraphs({"old content"}))});
  }
  // Records with no text are dropped and the rest keep their stored order, so callers can read
  // Font() on whatever comes back.
  static std::vector<testsupport::StoredRecord> TextRecords(plat::NOTEHANDLE note, const char* name) {
    std::vector<testsupport::StoredRecord> texts;
    for (const testsupport::StoredRecord& r : testsupport::SplitRecords(StoredRecords(note, name)))
      if (!r.Text().empty()) texts.push_back(r);
    return texts;
  }
  // A change of font starts a new text record, so a phrase can be split over several; joining them
  // lets a search match across those borders.
  static std::string JoinedText(plat::NOTEHANDLE note, const char* name) {
    std::string joined;
    for (const testsupport::StoredRecord& r : TextRecords(note, name)) joined += r.Text();
    return joined;
  }
};

TEST_F(HtmlConvert, MarkupBecomesFormattedTextAndTheSourceStays) {
  const plat::NOTEHANDLE note = Note("<html><body><p>Plain <b>strong</b></p></body></html>");
  const Bytes source_before = StoredRecords(note, "Source");
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  ASSERT_EQ(item.ConvertFromHTMLBackend(0, "Source", nullptr, 0, nullptr, 0), 0);
  // Conversion replaces the content under a live object, which has to stay connected and have its
  // content tree available afterwards.
  EXPECT_EQ(item.IsConnected, 1);
  ASSERT_NE(item.Everything, nullptr);
  const std::string text = JoinedText(note, "Body");
  EXPECT_NE(text.find("Plain"), std::string::npos) << text;
  EXPECT_EQ(text.find("<b>"), std::string::npos) << "the markup is read, not copied: " << text;
  EXPECT_EQ(text.find("old content"), std::string::npos) << "the item is replaced, not appended to";
  // Starts false and is set only by a record holding "strong", so the check fails both when the
  // text is missing and when it lost its bold bit, 0x01.
  bool bold = false;
  for (const testsupport::StoredRecord& r : TextRecords(note, "Body"))
    if (r.Text().find("strong") != std::string::npos) bold = (r.Font().attributes & 0x01) != 0;
  EXPECT_TRUE(bold);
  EXPECT_EQ(StoredRecords(note, "Source"), source_before);
}

TEST_F(HtmlConvert, TablesNestedTenDeepAreRefusedAndBothItemsStay) {
  std::string html = "<html><body>";
  // Ten openings here are matched by ten closings below, so the markup is well formed and the
  // nesting depth is what gets it refused.
  for (int i = 0; i < 10; ++i) html += "<table><tr><td>";
  html += "deep";
  for (int i = 0; i < 10; ++i) html += "</td></tr></table>";
  html += "</body></html>";
  const plat::NOTEHANDLE note = Note(html);
  const Bytes source_before = StoredRecords(note, "Source");
  const Bytes body_before = StoredRecords(note, "Body");
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(item.ConvertFromHTMLBackend(0, "Source", nullptr, 0, nullptr, 0), kStatusTablesTooDeep);
  EXPECT_EQ(StoredRecords(note, "Source"), source_before);
  EXPECT_EQ(StoredRecords(note, "Body"), body_before) << "a refused import leaves the item as it was";
}

// Three ways to lack a source or a target end in the same status: a name the note does not hold, a
// null name, and an object never connected to a note.
TEST_F(HtmlConvert, AMissingSourceOrItemIsRefusedUntouched) {
  const plat::NOTEHANDLE note = Note("<p>x</p>");
  const Bytes body_before = StoredRecords(note, "Body");
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(item.ConvertFromHTMLBackend(0, "NoSuchItem", nullptr, 0, nullptr, 0), kStatusBadInput);
  EXPECT_EQ(item.ConvertFromHTMLBackend(0, nullptr, nullptr, 0, nullptr, 0), kStatusBadInput);
  EXPECT_EQ(StoredRecords(note, "Body"), body_before);
  // "Source" exists in the open note, but this object has no connection through which to find it.
  KavelRTItem unconnected(&session_);
  EXPECT_EQ(unconnected.ConvertFromHTMLBackend(0, "Source", nullptr, 0, nullptr, 0), kStatusBadInput);
}

// "UseStyleSheet=" names a file resource of the item's database: the rules
// its file data holds style the imported text.
TEST_F(HtmlConvert, TheStyleSheetOfAFileResourceStylesTheImport) {
  {
    // The design note has to exist before ConnectFileResource can open it, and Save has to follow
    // the buffer call. The inner scope then ends the object, so the imports below rely on what was
    // stored.
    db_.AddDesignNote(testsupport::DesignKind::FileResource, "site.css");
    KavelRTItem sheet(&session_);
    ASSERT_EQ(sheet.ConnectFileResource("", db_.path().c_str(), "site.css", nullptr), 0);
    const std::string css = "p { font-weight: bold; }";
    ASSERT_EQ(sheet.CreateFileResourceRichTextItemFromBuffer("css", css.c_str(), uint32_t(css.size())), 0);
    ASSERT_EQ(sheet.Save(), 0);
  }
  // Without options the text is plain, which shows that the bold in the second case comes from the
  // sheet. A sheet that is not found does not fail the import: it still returns 0 and the text
  // stays plain.
  struct Case {
    const char* options;
    bool bold;
  } cases[] = {{nullptr, false}, {"UseStyleSheet=site.css", true}, {"UseStyleSheet=none.css", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(none)");
    const plat::NOTEHANDLE note = Note("<p>styled words</p>");
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
    ASSERT_EQ(item.ConvertFromHTMLBackend(0, "Source", c.options, 0, nullptr, 0), 0);
    // Two of the cases expect no bold, which an import without any text would also satisfy; seen
    // rules that out.
    bool seen = false, bold = false;
    for (const testsupport::StoredRecord& r : TextRecords(note, "Body"))
      if (r.Text().find("styled") != std::string::npos) {
        seen = true;
        bold = (r.Font().attributes & 0x01) != 0;
      }
    EXPECT_TRUE(seen);
    EXPECT_EQ(bold, c.bold);
  }
}

// "BasePtSize=" shows which options reached the import: a length cuts them,
// and the local resource prefix follows them without changing their values.
TEST_F(HtmlConvert, TheCallersOptionsReachTheImport) {
  struct Case {
    const char* options;
    // Zero takes the options up to their terminator. "BasePtSize=" is 11 characters, so 12 keeps
    // one digit: "BasePtSize=14" is read as "BasePtSize=1" and gives 8, neither 14 nor the 10 used
    // without options.
    uint16_t length;
    // Were the prefix to run into the value before it, the sizes would change; the rows with
    // "img/" expect the same 12 and 8 as those without.
    const char* prefix;
    uint8_t size;
  } cases[] = {
      {"BasePtSize=12", 0, nullptr, 12},
      {"BasePtSize=14", 12, nullptr, 8},  // "BasePtSize=1": the smallest base
      {"BasePtSize=12", 0, "img/", 12},
      {"BasePtSize=14", 12, "img/", 8},
      {nullptr, 0, "img/", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(none)");
    SCOPED_TRACE(c.length);
    const plat::NOTEHANDLE note = Note("<p>sized words</p>");
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
    // The prefix travels with its own length, terminator not counted. A null prefix gets 0 without
    // calling strlen, which must not be given null.
    ASSERT_EQ(item.ConvertFromHTMLBackend(0, "Source", c.options, c.length, c.prefix,
                                          c.prefix ? uint16_t(std::strlen(c.prefix)) : 0),
              0);
    const auto texts = TextRecords(note, "Body");
    // With no text records the loop below would pass without checking anything.
    ASSERT_FALSE(texts.empty());
    for (const testsupport::StoredRecord& r : texts) {
      if (r.Text().find("sized") != std::string::npos) {
        EXPECT_EQ(r.Font().size, c.size);
      }
    }
  }
}

}  // namespace
}  // namespace itemtest
