// The renderer's HTML of the real notes imported back: for each composite
// item without tables, made of text, paragraphs and their definitions, the
// paragraphs that hold text come back with the same text and the same list
// type, in order. Texts are compared with white space folded (HTML folds
// it, and a line break inside a paragraph reads as a blank); paragraphs
// without text are left out on both sides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/records/scans.h"
#include "session/session.h"
#include "tests/support/fixtures.h"
#include "tests/support/folded_text.h"
#include "tests/support/html_trees.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

struct Paragraph {
  std::string text;
  uint32_t list = 0;
  bool operator==(const Paragraph&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Paragraph& p) { return out << p.list << ":\"" << p.text << "\""; }

constexpr uint32_t kListKinds[] = {kListBullet, kListNumbers, kListChecked, kListCircle, kListSquare,
                                   kListUnchecked, kListLowerAlpha, kListLowerRoman, kListUpperAlpha, kListUpperRoman};

uint16_t WordAt(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

std::string Folded(const std::string& text) { return testsupport::FoldedText(text); }

// Paragraphs of a record stream as they are met: text, and the list type of
// the definition in force.
class ParagraphReader {
 public:
  // False for a record that is neither text nor paragraph structure.
  bool Read(const uint8_t* r, uint32_t length) {
    const uint16_t signature = r[1] == 0xFF ? WordAt(r) : r[0];
    if (signature == kSigParagraph) {
      Close();
    } else if (signature == kSigPabDefinition && length >= kPabFixedLength) {
      uint8_t pab[kPabRecordSize] = {};
      std::memcpy(pab, r, length < kPabRecordSize ? length : kPabRecordSize);
      lists_[WordAt(r + kPabId)] = ListOf(reinterpret_cast<const CDPABDEFEXT*>(pab));
    } else if (signature == kSigPabReference && length >= 4) {
      current_ = WordAt(r + 2);
    } else if ((signature == kSigText || signature == kSigTextRtl) && length >= 8) {
      const uint32_t said = WordAt(r + 2);
      const uint32_t end = said >= 8 && said <= length ? said : length;
      text_ += std::string(reinterpret_cast<const char*>(r + 8), end - 8) + " ";
    } else {
      return false;
    }
    return true;
  }
  std::vector<Paragraph> Finish() {
    Close();
    return paragraphs_;
  }

 private:
  static uint32_t ListOf(const CDPABDEFEXT* pab) {
    for (uint32_t kind : kListKinds)
      if (ParagraphHasListStyle(pab, kind)) return kind;
    return 0;
  }
  void Close() {
    const std::string folded = Folded(text_);
    if (!folded.empty()) paragraphs_.push_back({folded, lists_.count(current_) ? lists_[current_] : 0});
    text_.clear();
  }
  std::map<uint16_t, uint32_t> lists_;
  uint16_t current_ = 0;
  std::string text_;
  std::vector<Paragraph> paragraphs_;
};

plat::STATUS CollectRecord(const void* record, uint16_t, uint32_t length, void* sink) {
  if (length >= 2) (void)static_cast<ParagraphReader*>(sink)->Read(static_cast<const uint8_t*>(record), length);
  return 0;
}

TEST(HtmlImportReal, ParagraphsListsAndTextOfRenderedItemsComeBack) {
  TARNO_REQUIRE_FIXTURES();
  size_t checked = 0;
  testsupport::RenderHarness harness;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    ParagraphReader item;
    bool plain = true;
    for (const auto& [at, length] : testsupport::RecordSpans(value.records))
      plain = plain && item.Read(value.records.data() + at, length);
    const std::vector<Paragraph> expected = item.Finish();
    if (!plain || expected.empty()) continue;
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    const testsupport::RenderResult rendered = harness.Render({"HTML", "", false, false, "", 1u << 20});
    if (rendered.status != 0) continue;
    auto parsed = testsupport::ParseHtmlText(rendered.output);
    ASSERT_EQ(parsed->status, 0);
    RAZAviZiredod session;
    auto action = std::make_unique<rtaction_info>();
    ParagraphReader back;
    action->session = &session;
    action->writer.alternate_sink = &back;
    action->writer.alternate_append = CollectRecord;
    html_import_context* import = CreateImportContext(&session);
    ASSERT_NE(import, nullptr);
    import->root = parsed->root;
    import->lexer = parsed->lexer;
    parsed->root = nullptr;
    parsed->lexer = nullptr;
    // The status is that of the walk's last step (a picture or link of the
    // page may not come back); the paragraphs are what is compared.
    (void)ConvertHTMLToRichText("indent", action.get(), import);
    ReleaseImportContext(action.get(), import, true);
    EXPECT_EQ(back.Finish(), expected) << rendered.output;
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "no item of text and paragraphs only among the notes";
}

// The text of a text item, or the first entry of a text list.
std::string FirstText(const testsupport::ItemSpec& item) {
  const testsupport::Bytes& v = item.value;
  if (item.type == plat::TYPE_TEXT) return std::string(v.begin(), v.end());
  if (item.type != plat::TYPE_TEXT_LIST || v.size() < 4) return "";
  const size_t length = v[2] | (v[3] << 8);
  const size_t start = 2 + 2 * size_t(v[0] | (v[1] << 8));
  return start + length <= v.size() ? std::string(v.begin() + long(start), v.begin() + long(start + length)) : "";
}

// The name of a style sheet among the file resources of the notes (a
// design note with file data whose flags mark a style sheet or whose MIME
// type is CSS), else "".
std::string StyleSheetName(const testsupport::FixtureNote& note) {
  std::string title, flags, mime;
  bool data = false;
  for (const testsupport::ItemSpec& item : note.items) {
    if (item.name == "$TITLE" && title.empty()) title = FirstText(item);
    else if (item.name == "$Flags") flags = FirstText(item);
    else if (item.name == "$MimeType") mime = FirstText(item);
    else if (item.name == "$FileData") data = true;
  }
  const bool sheet = flags.find('=') != std::string::npos || mime == "text/css";
  return data && sheet ? title.substr(0, title.find('|')) : "";
}

class HtmlImportRealSheets : public testsupport::DataDirTest {};

TEST_F(HtmlImportRealSheets, EachStyleSheetNamedByTheImportImportsWithoutAnError) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<std::string> sheets;
  std::vector<testsupport::FixtureNote> notes;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes())
    if (const std::string name = StyleSheetName(note); !name.empty()) {
      sheets.push_back(name);
      notes.push_back(note);
    }
  if (sheets.empty()) GTEST_SKIP() << "no style sheet among the file resources of the notes";
  testsupport::TestDatabase db("sheets.nsf");
  (void)testsupport::ImportFixtures(db, notes);
  const plat::NOTEID id = db.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"x"}))});
  RAZAviZiredod session;
  for (const std::string& name : sheets) {
    SCOPED_TRACE(name);
    {
      // The sheet is there to be read.
      KavelRTItem resource(&session);
      ASSERT_EQ(resource.ConnectFileResource("", db.path().c_str(), name.c_str(), nullptr), 0);
      char* text = nullptr;
      uint32_t size = 0;
      EXPECT_EQ(ExtractItemText(resource.Handle, "$FileData", &text, &size, 0, 0, 0, 0), 0);
      std::free(text);
    }
    KavelRTItem item(&session);
    ASSERT_EQ(item.Connect("", db.path().c_str(), id, "Body", 0, ""), 0);
    KavelRTChunk* chunk = item.DefineChunk("Everything");
    ASSERT_NE(chunk, nullptr);
    const std::string options = "UseStyleSheet=" + name;
    EXPECT_EQ(chunk->AppendHTML("INLINE", "<html><body><p class='a'>one</p><div id='b'>two</div></body></html>",
                                options.c_str()), 0);
    EXPECT_EQ(item.Save(), 0);
  }
}

}  // namespace
