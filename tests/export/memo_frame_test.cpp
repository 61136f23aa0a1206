// The memo frame of a mail document: the fragments in order, the fallbacks
// of the sender, the date and the logo, the head, the logo's file name that
// a document value cannot turn into another folder, and markup that an
// HTML checker accepts.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/timedate.h"
#include "session/session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::ItemSpec;
using testsupport::TextItem;

// Stores a mail document made of chosen items, connects a rich text item object to it and compares
// the HTML that WrapMailFields puts round the body with fixed fragments. A helper builds the
// document, session and item afresh and returns the frame as text. It leaves the connected item
// and the HTML path in the fixture, so a test that calls WrapMailFields itself must run the helper
// first. The later tests use that state to send the frame to a file or to outgrow the buffer.
class MemoFrame : public testsupport::DataDirTest {
 protected:
  MemoFrame() : db_("memo.nsf") {}

  // The frame of a document of these items, with or without the head.
  std::string Frame(std::vector<ItemSpec> items, int head = 0) {
    // The item list is taken by value, so this extra item, which Connect names below, does not
    // appear in the caller's vector.
    items.push_back(TextItem("Body", "text"));
    const plat::NOTEID id = db_.AddDocument(items);
    // The old item holds a pointer to the old session, so it must be gone before the next line
    // destroys that session.
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
    // The filler is not zero, so the returned string ends where it should only if WrapMailFields
    // writes its own terminator.
    std::vector<char> buffer(kReturnAreaSize, '\x7F');
    // Only the path is set here; the frame goes to the buffer because no FILE is passed.
    html_ = data_dir().File("memo.htm");
    EXPECT_EQ(item_->WrapMailFields(html_.c_str(), buffer.data(), nullptr, head), 0);
    return buffer.data();
  }

  testsupport::TestDatabase db_;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;  // goes before its session
  std::string html_;
};

TEST_F(MemoFrame, WithoutTheHeadTheFrameBeginsWithItsBanner) {
  const std::string frame = Frame({TextItem("Subject", "Quarterly <figures>")});
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // frame begins with this text.
  EXPECT_EQ(frame.rfind("<div align='left' style='background-color:#ffffff;'><span style=\"font-size: 3pt;", 0), 0u);
  EXPECT_NE(frame.find("<strong>Quarterly &lt;figures&gt;</strong>"), std::string::npos);
  EXPECT_EQ(frame.find("<title>"), std::string::npos);
  const std::string headed = Frame({TextItem("Subject", "Hello")}, 1);
  EXPECT_EQ(headed.rfind("<head><title>Hello</title></head><body><div align='left'", 0), 0u);
}

// A name without a dot gets ".gif" and one with a dot keeps its ending. Separators become
// underscores, and so does a leading dot: "../../etc/evil" turns into ".._.._etc_evil" and then
// "_._.._etc_evil". Quotes become entities, so the value cannot close the attribute it stands in.
TEST_F(MemoFrame, TheLogoNamesAGifBesideTheHtml) {
  const struct {
    const char* logo;  // null: no "Logo" item
    const char* file;
  } cases[] = {
      {nullptr, "StdNotesLtr25.gif"},
      {"", "StdNotesLtr25.gif"},
      {"CompanyLogo", "CompanyLogo.gif"},
      {"banner.png", "banner.png"},
      // A document's value names no other folder.
      {"../../etc/evil", "_._.._etc_evil"},
      {"a\\b:c", "a_b_c.gif"},
      {"x\"onmouseover='y'", "x&quot;onmouseover=&#39;y&#39;.gif"},
      // A long name is cut before the character that would not fit whole.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\x10\x8A\xBF",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.gif"},
  };
  for (const auto& c : cases) {
    std::vector<ItemSpec> items;
    // A null leaves the item out, while an empty string stores an empty item; both must give the
    // default picture.
    if (c.logo) items.push_back(TextItem("Logo", c.logo));
    const std::string frame = Frame(items);
    const std::string file = c.file;
    EXPECT_NE(frame.find("background=\"" + file + "\" style=\"background-image: url(" + file + ");"),
              std::string::npos)
        << (c.logo ? c.logo : "(none)") << "\n" << frame.substr(0, 900);
  }
}

TEST_F(MemoFrame, SenderAndDateFallBack) {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  plat::TimeFields t{};
  ASSERT_EQ(plat::TimeToFields(&now, &t), 0);
  char today[40];
  // Month and day are padded to two digits, so 4 March 2026 reads "03/04/2026 (mm/dd/yyyy)".
  std::snprintf(today, sizeof today, "%02d/%02d/%04d (mm/dd/yyyy)", t.month, t.day, t.year);
  const std::string bare = Frame({});
  EXPECT_NE(bare.find("<strong>Not retrieved</strong>"), std::string::npos);
  EXPECT_NE(bare.find(std::string("font-family: sans-serif; '>") + today + "</span>"), std::string::npos);
  // The sender appears twice, in bold and in the cell before the one 54 wide, and both places need
  // the fallback.
  EXPECT_NE(bare.find("'>Not retrieved</span></div></td><td width='54'"), std::string::npos);

  const std::string dated = Frame({TextItem("From", "\"Jane Doe\" <jane@example.com>"),
                                   TextItem("PostedDate", "2026-03-04"), TextItem("OriginalModTime", "1999")});
  EXPECT_NE(dated.find("<strong>Jane Doe</strong>"), std::string::npos);
  // The item's text is shown as stored, not reformatted, and is preferred to OriginalModTime.
  EXPECT_NE(dated.find("'>2026-03-04</span>"), std::string::npos);
  EXPECT_EQ(dated.find("(mm/dd/yyyy)"), std::string::npos);

  const std::string hierarchical = Frame({TextItem("From", "CN=John Smith/OU=Sales/O=Acme")});
  // The bold text takes the common name alone, while the cell below takes the abbreviated name
  // with its unit and organization.
  EXPECT_NE(hierarchical.find("<strong>John Smith</strong>"), std::string::npos);
  EXPECT_NE(hierarchical.find("'>John Smith/Sales/Acme</span></div></td><td width='54'"), std::string::npos);
}

TEST_F(MemoFrame, TheFrameIsWellFormedHtml) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const std::string frame = Frame({TextItem("Subject", "A & B"), TextItem("From", "jane@example.com")}, 1);
  EXPECT_EQ(frame.find("&nbsp<"), std::string::npos);
  // The head variant opens the body but leaves it open, so the closing tags are added here. The
  // temporary stream closes at the end of the statement, which puts the text on disk before
  // xmllint reads it.
  std::ofstream(html_) << "<html>" << frame << "</body></html>";
  const std::string report = data_dir().File("xmllint.txt");
  EXPECT_EQ(std::system(("xmllint --html --noout --nonet '" + html_ + "' 2>'" + report + "'").c_str()), 0);
  std::stringstream text;
  // An empty report inserts no characters and sets the stream's fail bit, but str() still returns
  // the empty string compared below.
  text << std::ifstream(report).rdbuf();
  EXPECT_EQ(text.str(), "");
}

TEST_F(MemoFrame, AFileGetsTheFrameAndTheBufferIsCleared) {
  const std::vector<ItemSpec> items = {TextItem("Subject", "Filed")};
  const std::string expected = Frame(items);
  std::FILE* file = std::tmpfile();
  std::vector<char> buffer(kReturnAreaSize, '\0');
  // This reuses the item that Frame connected, so both calls wrap the same document and must give
  // the same bytes.
  EXPECT_EQ(item_->WrapMailFields(html_.c_str(), buffer.data(), file, 0), 0);
  EXPECT_EQ(buffer[0], '\0');
  std::rewind(file);
  // Ten spare bytes let surplus output show up as a longer string instead of being cut off
  // unnoticed.
  std::string written(expected.size() + 10, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, expected);
}

// Values are written whole, however long; a frame that outgrows the
// caller's buffer goes whole to a file, and without one is refused.
TEST_F(MemoFrame, LongValuesAreWrittenWhole) {
  // The marker at the end proves that the tail survived, and its escaped form proves that it was
  // still encoded.
  const std::string subject = std::string(5000, 's') + "<end>";
  const std::string frame = Frame({TextItem("Subject", subject)});
  EXPECT_NE(frame.find("<strong>" + std::string(5000, 's') + "&lt;end&gt;</strong>"), std::string::npos);

  const std::string huge = std::string(40000, 'h') + "<end>";
  const std::vector<ItemSpec> items = {TextItem("Subject", huge), TextItem("Body", "text")};
  const plat::NOTEID id = db_.AddDocument(items);
  ASSERT_EQ(item_->Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
  std::vector<char> buffer(kReturnAreaSize, '\x7F');
  // With the head on, the subject stands in both title and banner. Each copy takes 40,000 + 11
  // characters once the marker is escaped, so the two alone need 80,022.
  EXPECT_EQ(item_->WrapMailFields(html_.c_str(), buffer.data(), nullptr, 1), 1033);
  // The buffer began with a non-zero filler, so a zero here shows that the refused call left no
  // partial frame behind.
  EXPECT_EQ(buffer[0], '\0');
  std::FILE* file = std::tmpfile();
  EXPECT_EQ(item_->WrapMailFields(html_.c_str(), buffer.data(), file, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  std::rewind(file);
  // The room must exceed the whole frame, or the read would stop short of the banner's copy of the
  // subject.
  std::string written(200000, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written.rfind("<head><title>" + std::string(40000, 'h') + "&lt;end&gt;</title></head>", 0), 0u);
  EXPECT_NE(written.find("<strong>" + std::string(40000, 'h') + "&lt;end&gt;</strong>"), std::string::npos);
}

}  // namespace
