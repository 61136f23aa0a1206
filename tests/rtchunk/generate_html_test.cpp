// HTML generation through the chunk's entry points: the document frame, the
// options it writes verbatim, the abstracts, the cached context, the host
// events and the statuses of bad input; on made-up bodies and real notes.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <cstdio>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "richtext/model/chunk_context.h"
#include "platform/charset.h"
#include "platform/status.h"
#include "rtchunk/chunk_generation.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/style_mapping.h"
#include "session/session.h"
#include "zip/zip.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/cd_stream.h"
#include "tests/support/file_type.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/occurrences.h"

using testsupport::Occurrences;

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;

// Each test has one database, and Connect gives it a new note, session and item whenever it is
// called. Pointers taken from an earlier Connect, chunks included, end with the item they came
// from, so a loop that connects again must define its chunk again.
class GenerateHtml : public testsupport::DataDirTest {
 protected:
  GenerateHtml() : db_("generate.nsf") {}

  // The rich text always goes in as "Body", after the items in "more". The item returned stays
  // owned by the fixture.
  KavelRTItem* Connect(const CdStream& body, std::vector<testsupport::ItemSpec> more = {}) {
    more.push_back(CompositeItem("Body", body));
    note_id_ = db_.AddDocument(more);
    // The item was built on the old session's pointer, so it goes first; replacing the session
    // while the item lives would leave it with a pointer to a destroyed object.
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    return item_.get();
  }
  KavelRTChunk* Define(const char* definition) {
    KavelRTChunk* chunk = item_->DefineChunk(definition);
    EXPECT_NE(chunk, nullptr) << definition;
    return chunk;
  }
  // The text a call returned, freed as a host frees it; "<null>" for none.
  std::string Take(char* text) {
    // A marker instead of an empty string keeps the two outcomes apart: tests check for null by
    // comparing with "<null>" and for an empty text by comparing with "".
    if (!text) return "<null>";
    std::string out(text);
    // The text is copied before this call, because its memory belongs to the session's allocator
    // and is gone afterwards.
    session_->KavelDeallocPtr(text);
    return out;
  }
  std::string Render(KavelRTChunk* chunk, const char* kind, const char* options,
                     const char* sub = nullptr) {
    // With a length of 0 the options are read up to their terminator; a test that wants a counted
    // block calls GenerateHTML itself.
    return Take(chunk->GenerateHTML(sub, kind, options, 0));
  }

  // The order of these members matters at the end of a test: they are destroyed from the last to
  // the first, so the item goes before its session and the database goes after both.
  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
};

// Each paragraph's text equals the definition that selects it, so a test can define "Text 2" and
// look for the same words in the output.
CdStream Paragraphs() { return CdStream::TextParagraphs({"Text 1", "Text 2", "Text 3"}); }

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool EndsWith(const std::string& s, const std::string& p) {
  // The size is compared first because the subtraction would wrap for a text shorter than the
  // suffix, and compare throws on a start past the end.
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// A caller's buffer larger than 0xFFFF bytes: the length handed back is
// that of the whole text written into it.
TEST_F(GenerateHtml, ATextLongerThanSixteenBitsIsMeasuredWhole) {
  std::vector<std::string> paragraphs;
  // Each paragraph has at least 122 characters (10 for the word and its space, a digit, a space
  // and 110 letters), so 800 of them give at least 97,600, well past 65,535 even before any
  // markup.
  for (int i = 0; i < 800; ++i) paragraphs.push_back("Paragraph " + std::to_string(i) + " " + std::string(110, 'w'));
  Connect(CdStream::TextParagraphs(paragraphs));
  std::vector<char> buffer(300000, '\0');
  // The size goes in as the buffer's capacity and comes back as the length of the text.
  uint32_t size = uint32_t(buffer.size());
  char name[16] = {};
  Define("Everything")->GenerateHTMLToMime(0, 0, "HTML", "", 0, buffer.data(), &size, 1, name, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  // The buffer was filled with zeros, so this measures the text independently of the reported
  // size. The check after it makes sure the text really passes 16 bits; a length cut to 16 bits
  // would then be 65,536 or more too small.
  const size_t written = strnlen(buffer.data(), buffer.size());
  ASSERT_GT(written, 0xFFFFu);
  EXPECT_EQ(size, written);
  EXPECT_NE(std::string(buffer.data(), size).find("Paragraph 799 "), std::string::npos);
}

// A caller's buffer that cannot hold even the terminator takes no text: the
// run says so, as it does for a buffer too small for the whole text.
TEST_F(GenerateHtml, ACallersBufferOfNoSizeIsReported) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  for (uint32_t capacity : {0u, 2u}) {
    SCOPED_TRACE(capacity);
    // The array is larger than both capacities tried, so a write just past the stated capacity
    // lands in memory the test owns and shows up as a changed last byte.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    uint32_t size = capacity;
    char name[16] = {};
    chunk->GenerateHTMLToMime(0, 0, "HTML", "", 0, buffer, &size, 1, name, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(chunk->Status, kStatusOutOfMemory);
    EXPECT_EQ(buffer[3], 'x') << "nothing written past the capacity";
  }
}

// The MIME export's list of written pictures names the link icons of a run
// whose pictures are not content IDs: a document link shows the list's
// picture.
TEST_F(GenerateHtml, TheImageListNamesTheLinkIcons) {
  CdStream body = CdStream::TextParagraphs({"before"});
  // The two zero bytes need the explicit length: built from the literal alone, the string would
  // end at the first zero and be empty.
  body.Add(testsupport::InlineLinkRecord(testsupport::LinkBytes(1), std::string("\0\0", 2)));
  Connect(body);
  // The braces clear the whole entry, so only the stored path and the name are set. The name is a
  // pointer to the local array below, which has to outlive the call.
  _Image_Offset_Info doclink{};
  std::strcpy(doclink.Stored, "pictures/doc.gif");
  char name[] = "_a_doclink";
  doclink.Name = name;
  std::vector<char> buffer(65406, '\0');
  uint32_t size = uint32_t(buffer.size());
  char attachment[16] = {};
  Define("Everything")->GenerateHTMLToMime(0, 0, "HTML", "", 0, buffer.data(), &size, 1, attachment, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &doclink, nullptr, 0);
  const std::string out(buffer.data(), size);
  EXPECT_NE(out.find("src=\"pictures/doc.gif\""), std::string::npos) << out;
}

// A handler that accepts the link and gives no answer. The test needs its address more than its
// effect, and its parameters must match the handler type exactly because it is passed without a
// cast.
uint16_t IgnoreLink(void*, uint16_t, char*, uint16_t, plat::TIMEDATE, plat::UNIVERSALNOTEID,
                    plat::UNIVERSALNOTEID, char*, uint16_t, char*, uint16_t, char*, uint16_t) {
  return 0;
}

// A book's page keeps the host's link handler bound for the next page.
TEST_F(GenerateHtml, ABookPageKeepsTheLinkHandlerBound) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  // The directory is declared before the book, so it is destroyed after it and the archive's
  // folder exists for as long as the book does.
  testsupport::TempDataDir dir;
  zipstorage book(session_.get());
  ASSERT_EQ(book.OpenZipForWriting(0, dir.File("book.epub").c_str()), 0);
  chunk->GenerateHTMLToEPub(&book, "page.xhtml", "", 0, nullptr, nullptr, nullptr, &IgnoreLink, nullptr, nullptr,
                            nullptr, nullptr, 0);
  // Only the link handler outlives the page. The text handler and the render context belong to one
  // run and must be unbound, or the next page would start with pointers from this one.
  EXPECT_EQ(chunk->Context->QueryLinkData, &IgnoreLink);
  EXPECT_EQ(chunk->Context->ActOnText, nullptr);
  EXPECT_EQ(chunk->Context->Render, nullptr);
  EXPECT_EQ(book.CloseZipWriter(), 0);
}

TEST_F(GenerateHtml, TheXhtmlFrameWithoutCharsetHasNoDeclaration) {
  Connect(Paragraphs());
  const std::string out = Render(Define("Everything"), "XHTML", "");
  EXPECT_TRUE(StartsWith(out, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><!-- "))
      << out;
  EXPECT_NE(out.find("<!-- Tarno 5.75, "), std::string::npos) << out;
  EXPECT_NE(out.find(" --><head><title>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<?xml"), std::string::npos);
}

// A sub-definition whose target the body lacks renders an empty document,
// closed like any other: not a frame cut after its head.
TEST_F(GenerateHtml, AMissingTargetGivesAnEmptyClosedDocument) {
  // Both kinds are tried on a new connection, so the second does not depend on what the first run
  // left in its session.
  for (const char* kind : {"HTML", "XHTML"}) {
    Connect(Paragraphs());
    const std::string out = Render(Define("Everything"), kind, "", "Table 1");
    EXPECT_NE(out.find("</head>"), std::string::npos) << kind << ": " << out;
    EXPECT_NE(out.find("<body"), std::string::npos) << kind << ": " << out;
    EXPECT_TRUE(EndsWith(out, "</body></html>")) << kind << ": " << out;
    EXPECT_EQ(out.find("Text 1"), std::string::npos) << kind << ": " << out;
    // The counter-check: the same call with a target that exists does give text, so the empty
    // document above comes from the missing target and not from sub-definitions rendering nothing.
    const std::string found = Render(Define("Everything"), kind, "", "Text 2");
    EXPECT_NE(found.find("Text 2"), std::string::npos) << found;
    EXPECT_TRUE(EndsWith(found, "</body></html>")) << kind << ": " << found;
  }
}

// A null kind gives the HTML frame. For XHTML, the charset decides whether an XML declaration
// comes first: ISO-8859-1 needs one, while utf-8 starts directly with the document type.
TEST_F(GenerateHtml, TheFrameOfEachKindAndCharset) {
  struct Case {
    const char* kind;
    const char* options;
    const char* starts;
  } cases[] = {
      {nullptr, "", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html lang=\"en\">"},
      {"HTML", "LanguageAbbrev=de", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html lang=\"de\">"},
      {"XHTML", "Charset=ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><!DOCTYPE html PUBLIC"},
      {"XHTML", "Charset=utf-8", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML"},
  };
  for (const Case& c : cases) {
    Connect(Paragraphs());
    const std::string out = Render(Define("Everything"), c.kind, c.options);
    EXPECT_TRUE(StartsWith(out, c.starts)) << c.options << "\n" << out;
  }
}

// The note's language is the document's text, not markup: it is written as
// an attribute value, whatever it holds.
TEST_F(GenerateHtml, TheNotesLanguageIsAnAttributeValue) {
  const struct {
    const char* stored;
    const char* kind;
    const char* opening;
  } cases[] = {
      {"de-CH", "HTML", "<html lang=\"de-CH\">"},
      {"x\"><b>", "HTML", "<html lang=\"x&quot;&gt;&lt;b&gt;\">"},
      {"a'&b", "XHTML", "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"a'&amp;b\">"},
  };
  // The third case keeps its apostrophe and changes only the ampersand: the attribute is enclosed
  // in double quotes, so a single quote cannot end it.
  for (const auto& c : cases) {
    Connect(Paragraphs(), {testsupport::TextItem("$LANGUAGE", c.stored)});
    // Points the evaluation note at the item's own note, which is the one that Connect gave the
    // $LANGUAGE item.
    item_->EvalNoteHandle = item_->Handle;
    const std::string out = Render(Define("Everything"), c.kind, "");
    EXPECT_NE(out.find(c.opening), std::string::npos) << c.stored << "\n" << out.substr(0, 300);
    EXPECT_EQ(out.find("<b>"), std::string::npos) << out.substr(0, 300);
  }
}

TEST_F(GenerateHtml, OptionTextsAppearVerbatim) {
  Connect(Paragraphs());
  // Each of these options takes the place of a piece of the frame. The comparison of the beginning
  // shows that the texts follow each other with nothing in between, and the generator comment
  // disappears along with the default opening.
  const std::string out = Render(
      Define("Everything"), "HTML",
      "Preface='<!--pre-->' Doctype='<!DOCTYPE x>' OpeningTag='<html class=\"o\">' "
      "HeadTag='<head><title>T</title>' Postscript='<!--post-->'");
  EXPECT_TRUE(StartsWith(out, "<!--pre--><!DOCTYPE x><html class=\"o\"><head><title>T</title>")) << out;
  EXPECT_TRUE(EndsWith(out, "<!--post-->")) << out;
  EXPECT_EQ(out.find("<!-- Tarno"), std::string::npos);
}

// A verbatim text longer than an ordinary option value is written whole: a
// head with a long script keeps its end.
TEST_F(GenerateHtml, LongVerbatimOptionTextsAreWrittenWhole) {
  Connect(Paragraphs());
  // Three different filler letters and lengths make it visible which text was cut, should one of
  // them be.
  const std::string preface = "<!--" + std::string(5000, 'p') + "-->";
  const std::string head = "<head><script>" + std::string(4500, 'h') + "</script>";
  const std::string postscript = "<!--" + std::string(4200, 'q') + "-->";
  const std::string out = Render(Define("Everything"), "HTML",
                                 ("Preface='" + preface + "' HeadTag='" + head + "' Postscript='" + postscript + "'")
                                     .c_str());
  EXPECT_TRUE(StartsWith(out, preface + "<!DOCTYPE html"));
  const size_t at = out.find(head);
  ASSERT_NE(at, std::string::npos) << "the head's script is closed";
  // The head option leaves its element open, so the run must close it itself. 13 is the length of
  // the expected text: 7 characters for the closing head tag and 6 for the start of the body tag
  // with its space.
  EXPECT_EQ(out.substr(at + head.size(), 13), "</head><body ");
  EXPECT_TRUE(EndsWith(out, postscript));
}

TEST_F(GenerateHtml, TheTitleAndTheAbstracts) {
  Connect(Paragraphs(), {testsupport::TextItem("Subject", "A & B")});
  std::string out = Render(Define("Everything"), "HTML", "");
  EXPECT_NE(out.find("<title>A &amp; B</title>"), std::string::npos) << out;
  EXPECT_EQ(out.find("ABSTRACT"), std::string::npos);
  // The abstract is made from the definitions and not from what they find: this body has no table,
  // yet the abstract names it. A chunk for everything gives way to the sub-definition's name,
  // while "Table 1" with "Row 2" is joined by a semicolon. XHTML closes the tag with a slash.
  out = Render(Define("Everything"), "HTML", "", "Table 1");
  EXPECT_NE(out.find("<meta name=\"ABSTRACT\" content=\"Rendering of chunk 'Table 1'\">"),
            std::string::npos) << out;
  out = Render(Define("Table 1"), "XHTML", "", "Row 2");
  EXPECT_NE(out.find("<meta name=\"ABSTRACT\" content=\"Table 1; Row 2\" />"), std::string::npos)
      << out;
}

// The title taken from the note is cut between whole characters: a letter
// of several bytes across the cut is left out whole.
TEST_F(GenerateHtml, ALongSubjectIsCutBetweenCharacters) {
  const std::string letter = plat::Utf8ToLmbcs("\xE6\x97\xA5");
  // A letter of one byte could not be split, and the test would then prove nothing.
  ASSERT_GT(letter.size(), 1u);
  // The 62 letters place the cut inside the multi-byte character. The expected title is the 62
  // letters alone, without a stray first byte of the character and without the tail.
  const std::string subject = std::string(62, 'a') + letter + "tail";
  Connect(Paragraphs(), {testsupport::TextItem("Subject", subject)});
  const std::string out = Render(Define("Everything"), "HTML", "Charset=UTF-8");
  EXPECT_NE(out.find("<title>" + std::string(62, 'a') + "</title>"), std::string::npos) << out.substr(0, 400);
}

TEST_F(GenerateHtml, AFragmentWithAnAjaxIdIsClosed) {
  Connect(Paragraphs());
  // A fragment has neither the html element nor a head. The AjaxID makes the run open a div around
  // the content, and what is checked is that this div is closed at the very end.
  const std::string out = Render(Define("Everything"), "HTML", "Generation=Fragment AjaxID=x");
  EXPECT_EQ(out.find("<html"), std::string::npos) << out;
  EXPECT_EQ(out.find("<head>"), std::string::npos) << out;
  EXPECT_TRUE(EndsWith(out, "</div>")) << out;
}

// Options given with a length end there: the host's bytes are a block of
// exactly that length, without a terminator, and an option past the length
// is not read.
TEST_F(GenerateHtml, TheOptionsEndAtTheLengthGiven) {
  struct Case {
    const char* bytes;
    uint16_t length;
    bool fragment;
  };
  // 19 is the length of "Generation=Fragment" and 12 that of "UsePTags=Yes". In the second case
  // the fragment option lies past the length, so a full document is expected; in the third, a
  // second setting lies behind a zero byte, also past the length, and must not win.
  const Case cases[] = {
      {"Generation=Fragment", 19, true},
      {"UsePTags=Yes Generation=Fragment", 12, false},
      {"Generation=Fragment\0Generation=Full", 19, true},
  };
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  for (const Case& c : cases) {
    // The block is allocated with exactly the stated length, so reading one byte more leaves the
    // allocation, where a memory checker can see it.
    const std::unique_ptr<char[]> options(new char[c.length]);
    std::memcpy(options.get(), c.bytes, c.length);
    const std::string out = Take(chunk->GenerateHTML(nullptr, "HTML", options.get(), c.length));
    // Both sides are truth values: the html element is missing exactly when the fragment option
    // was within the length.
    EXPECT_EQ(out.find("<html") == std::string::npos, c.fragment) << c.bytes << ": " << out;
    EXPECT_NE(out.find("Text 2"), std::string::npos) << c.bytes << ": " << out;
  }
}

// A run that writes into a file answers the file's failure: a full disk is
// not a rendered document.
TEST_F(GenerateHtml, WritingIntoAFileThatFailsGivesTheStatus) {
  struct Case {
    std::string path;
    // On Linux, /dev/full can be opened for writing, but writes to it fail for lack of space. The
    // open therefore succeeds and the failure belongs to the run.
    uint16_t status;
  } cases[] = {{data_dir().File("out.html"), 0}, {"/dev/full", plat::ERR_IO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Connect(Paragraphs());
    KavelRTChunk* chunk = Define("Everything");
    std::FILE* file = std::fopen(c.path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    Take(chunk->GenerateHTML(nullptr, "HTML", "", 0, nullptr, file, nullptr, nullptr, nullptr));
    // The result of closing is not looked at: buffered output may fail only when it is flushed,
    // and the status must already be set by the run itself, before the host closes its file.
    std::fclose(file);
    EXPECT_EQ(chunk->Status, c.status);
  }
}

// A base folder too long to be kept is refused: the run answers the refusal
// instead of writing pictures somewhere the caller did not name.
TEST_F(GenerateHtml, ARefusedBaseFolderFailsTheRun) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  const std::string options = "ImageHandling=DISK BasePathname=/srv/" + std::string(3000, 'a');
  EXPECT_EQ(Render(chunk, "HTML", options.c_str()), "<null>");
  // The two fields carry different codes: Status is the answer of the run as a whole, and Error
  // holds another code for the same refusal.
  EXPECT_EQ(chunk->Status, kStatusBadArgument);
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);

  // The next run with a folder that fits is not held back by the refusal.
  EXPECT_NE(Render(chunk, "HTML", "BasePathname=/srv/site").find("Text 2"), std::string::npos);
  EXPECT_EQ(chunk->Status, 0);
}

TEST_F(GenerateHtml, NothingRenderedGivesNull) {
  Connect(Paragraphs());
  // Plain text has no frame, so a target the body lacks leaves nothing to return. The HTML kinds
  // answer a missing target with an empty closed document instead.
  EXPECT_EQ(Render(Define("Table 1"), "Plain Text", ""), "<null>");
}

TEST_F(GenerateHtml, AChunkRendersItsTargetAlone) {
  Connect(Paragraphs());
  const std::string out = Render(Define("Text 2"), "Plain Text", "");
  EXPECT_NE(out.find("Text 2"), std::string::npos) << out;
  EXPECT_EQ(out.find("Text 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("Text 3"), std::string::npos) << out;
}

// A target that runs to the end of the item is rendered through its last
// record; one that ends, or starts past the first record, keeps its bounds.
TEST_F(GenerateHtml, EachDefinitionRendersFromItsStartToItsEnd) {
  // Three regions in a row: two paragraphs, a table of one cell, and a last paragraph whose text
  // is the final record of the item. The last one shows whether a rendering stops one record too
  // early.
  CdStream body = CdStream::TextParagraphs({"Text 1", "Text 2"});
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord());
  body.Add(testsupport::TableCellRecord({})).Add(testsupport::TextRecord("In the cell"));
  body.Add(testsupport::TableEndRecord()).Add(testsupport::ParagraphRecord());
  body.Add(testsupport::TextRecord("Last words"));
  // In the last case "Everything" stands behind the table and means everything in the table, not
  // in the body, so it must give the same texts as "Table 1" alone.
  const struct {
    const char* definition;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"Everything", {"Text 1", "Text 2", "In the cell", "Last words"}, {}},
      {"Text 1", {"Text 1"}, {"Text 2", "In the cell", "Last words"}},
      {"Table 1", {"In the cell"}, {"Text 1", "Text 2", "Last words"}},
      {"Table 1; Everything", {"In the cell"}, {"Text 1", "Text 2", "Last words"}},
  };
  for (const auto& c : cases) {
    Connect(body);
    const std::string out = Render(Define(c.definition), "Plain Text", "");
    for (const std::string& text : c.present)
      EXPECT_NE(out.find(text), std::string::npos) << c.definition << ": " << out;
    for (const std::string& text : c.absent)
      EXPECT_EQ(out.find(text), std::string::npos) << c.definition << ": " << out;
  }
}

TEST_F(GenerateHtml, TheCachedContextKeepsTheFirstCallsOptions) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  // CacheContext makes the session keep this run's render context, together with the fragment
  // setting. The next call asks for a full document and still gets a fragment, because it runs on
  // the kept context.
  const std::string first = Render(chunk, "HTML", "CacheContext=Yes Generation=Fragment");
  ASSERT_NE(session_->Globals->cached_render, nullptr);
  const std::string second = Render(chunk, "HTML", "Generation=Full");
  EXPECT_EQ(first.find("<html"), std::string::npos) << first;
  EXPECT_EQ(second.find("<html"), std::string::npos) << second;
  EXPECT_EQ(first, second);
  // A private context leaves no cached one behind... once the cached one is gone.
  session_->CleanupXMLProperties(nullptr);
  EXPECT_EQ(session_->Globals->cached_render, nullptr);
  // Without a kept context the options of the call count again, so the html element is back. The
  // check after it shows that a run that does not ask for caching stores nothing.
  EXPECT_NE(Render(chunk, "HTML", "Generation=Full").find("<html"), std::string::npos);
  EXPECT_EQ(session_->Globals->cached_render, nullptr);
}

TEST_F(GenerateHtml, ACachedContextKeepsApplyingMappingsByStyleName) {
  // Every run of a kept context takes the item's named styles afresh: the
  // host's mapping of a style by its name applies on the hundredth run and
  // later as on the first.
  CdStream body;
  // The definition gets its number, then its name, and then a paragraph refers to it; the mapping
  // set below can only apply if the run connects the name "Heading" with definition 1.
  body.Add(testsupport::PabDefinitionRecord(testsupport::PlainDefinition(1)))
      .Add(testsupport::StyleNameRecord(1, "Heading"))
      .Add(testsupport::PabReferenceRecord(1))
      .Add(testsupport::TextRecord("titled"));
  Connect(body);
  // Allocated with calloc, so the fields not set here are zero. After it is handed to the backend
  // the test does not free it.
  auto* mapping = static_cast<_StyleMapping_Info*>(std::calloc(1, sizeof(_StyleMapping_Info)));
  mapping->flags = kStyleMappingByName;
  std::strcpy(mapping->paragraph_style, "Heading");
  // The mapping's style name carries the opening tag and its class name the closing one. Finding
  // the opening tag in the output proves that the mapping applied.
  std::strcpy(mapping->style_name, "<h2 class='mapped'>");
  std::strcpy(mapping->class_name, "</h2>");
  item_->Backend->StyleMappings = mapping;
  KavelRTChunk* chunk = Define("Everything");
  for (int run = 1; run <= 140; ++run) {
    const std::string out = Render(chunk, "HTML", "CacheContext=Yes Generation=Fragment");
    ASSERT_NE(out.find("<h2 class='mapped'>"), std::string::npos) << "run " << run << ": " << out;
  }
  session_->CleanupXMLProperties(nullptr);
}

std::string g_blocks;
int g_block_count = 0;
// The host's event is a plain function pointer, so the blocks are gathered in globals. The text is
// taken by its length and not by a terminator.
uint16_t CollectBlocks(void*, char* text, uint16_t length) {
  g_blocks.append(text, length);
  ++g_block_count;
  return 0;
}

TEST_F(GenerateHtml, OutputToEventGivesTheSameTextInBlocks) {
  CdStream body;
  for (int i = 0; i < 40; ++i) body.Add(CdStream::TextParagraphs({"Paragraph " + std::to_string(i)}));
  Connect(body);
  KavelRTChunk* chunk = Define("Everything");
  const std::string whole = Render(chunk, "HTML", "");
  // The globals live as long as the program, so they are emptied before the run that is measured.
  g_blocks.clear();
  g_block_count = 0;
  char* rest = chunk->GenerateHTML(nullptr, "HTML", "OutputToEvent=50", 0, nullptr, nullptr,
                                   reinterpret_cast<void*>(&CollectBlocks), nullptr, nullptr);
  // What the call returns is the part that was not sent as a block; null means that everything
  // went to the event. The blocks and this rest, joined in order, must equal the text of an
  // ordinary run.
  const std::string tail = Take(rest);
  EXPECT_GT(g_block_count, 0);
  EXPECT_EQ(g_blocks + (tail == "<null>" ? "" : tail), whole);
  EXPECT_EQ(chunk->Context->ActOnText, nullptr);  // unbound when the run ends
}

struct LinkCall {
  uint16_t kind;
  std::string replica_text;
  plat::TIMEDATE replica;
  plat::UNIVERSALNOTEID view, note;
  std::string text1;
};
LinkCall g_link;
int g_link_calls = 0;
uint16_t CollectLink(void*, uint16_t kind, char* replica_text, uint16_t replica_length,
                     plat::TIMEDATE replica, plat::UNIVERSALNOTEID view, plat::UNIVERSALNOTEID note,
                     char* text1, uint16_t length1, char*, uint16_t, char*, uint16_t) {
  ++g_link_calls;
  // The texts are copied because the pointers are only relied on during the call. A null text is
  // recorded as empty, which supposes that its length is 0.
  g_link = {kind, std::string(replica_text ? replica_text : "", replica_length), replica, view, note,
            std::string(text1 ? text1 : "", length1)};
  return 0;
}

TEST_F(GenerateHtml, QueryLinkDataDecodesItsTexts) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  g_link_calls = 0;
  // With no handler bound the call must do nothing, which is why the counter is set to zero just
  // before it.
  chunk->RaiseQueryLinkData(nullptr, 0, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(g_link_calls, 0);  // nothing bound
  chunk->Context->QueryLinkData = &CollectLink;
  // The first eight digits are the high word and the next eight the low one. They may be joined or
  // parted by a colon, and a leading "_S" and a trailing hint are skipped. A replica that is too
  // short, or not hexadecimal, gives zero in both words, while its text still reaches the handler
  // as it was.
  struct Case {
    const char* replica;
    uint32_t high, low;
  } cases[] = {
      {"85257C1A:0049F2B3", 0x85257C1A, 0x0049F2B3},
      {"85257C1A0049F2B3", 0x85257C1A, 0x0049F2B3},
      {"_S85257C1A0049F2B3:hint", 0x85257C1A, 0x0049F2B3},
      {"85257C1A", 0, 0},
      {"zzzzzzzz:zzzzzzz", 0, 0},
  };
  char view[] = "0123456789ABCDEF0011223344556677";
  char short_view[] = "0123456789ABCDEF001122334455667";
  char hint[] = "hint";
  for (const Case& c : cases) {
    std::string replica = c.replica;
    // The short view, of 31 characters, goes in the place of the note, so one call checks a good
    // and a bad UNID.
    chunk->RaiseQueryLinkData(nullptr, 0, 7, replica.data(), view, short_view, hint, nullptr, nullptr);
    EXPECT_EQ(g_link.kind, 7);
    EXPECT_EQ(g_link.replica_text, c.replica);
    EXPECT_EQ(g_link.replica.Innards[1], c.high) << c.replica;
    EXPECT_EQ(g_link.replica.Innards[0], c.low) << c.replica;
    // The 32 digits fall into four words of eight, with the higher word of each pair stored at
    // index 1: the first group is File 1, then File 0, Note 1 and Note 0.
    EXPECT_EQ(g_link.view.File.Innards[1], 0x01234567u);
    EXPECT_EQ(g_link.view.File.Innards[0], 0x89ABCDEFu);
    EXPECT_EQ(g_link.view.Note.Innards[1], 0x00112233u);
    EXPECT_EQ(g_link.view.Note.Innards[0], 0x44556677u);
    EXPECT_EQ(g_link.note.File.Innards[0], 0u);  // 31 characters: zero
    EXPECT_EQ(g_link.text1, "hint");
  }
  // Only a text of exactly 32 characters names a UNID.
  char long_view[] = "0123456789ABCDEF00112233445566778";
  char replica[] = "85257C1A0049F2B3";
  // Now the text of 33 characters is the view and the good one is the note: the view must come out
  // as zero, and not as its first 32 characters, without harming the note.
  chunk->RaiseQueryLinkData(nullptr, 0, 7, replica, long_view, view, hint, nullptr, nullptr);
  EXPECT_EQ(g_link.view.File.Innards[1], 0u);
  EXPECT_EQ(g_link.view.Note.Innards[0], 0u);
  EXPECT_EQ(g_link.note.File.Innards[1], 0x01234567u);
}

// The host's answer to a Notes link when links raise the event: a result
// code and up to three texts in the chunk's result slots.
struct LinkAnswer {
  uint16_t code;
  std::vector<std::string> texts;
};
LinkAnswer g_answer;
std::string g_asked_note;
// Plays a host that answers through the chunk, which it receives as the event's object. The code
// goes into the first short result and the texts into the slots, which are numbered from 1. The
// UNID asked for is kept as text, so the test can tell that the event came for the right note.
uint16_t AnswerLink(void* object, uint16_t, char*, uint16_t, plat::TIMEDATE, plat::UNIVERSALNOTEID,
                    plat::UNIVERSALNOTEID note, char*, uint16_t, char*, uint16_t, char*, uint16_t) {
  auto* chunk = static_cast<KavelRTChunk*>(object);
  char text[40];
  snprintf(text, sizeof text, "%08X%08X", note.Note.Innards[1], note.Note.Innards[0]);
  g_asked_note = text;
  chunk->EventRetShort1 = g_answer.code;
  for (size_t i = 0; i < g_answer.texts.size(); ++i)
    chunk->SetEventRetString(static_cast<uint16_t>(i + 1), g_answer.texts[i].data(),
                             static_cast<uint16_t>(g_answer.texts[i].size()));
  return 0;
}

// A Notes link to a note of another database (replica, view and note UNIDs).
testsupport::Bytes NoteLinkRecord(uint32_t note_word) {
  testsupport::ByteWriter body;
  body.U32(0x11111111).U32(0x22222222);
  body.U32(0xA1).U32(0xA2).U32(0xA3).U32(0xA4);
  body.U32(0xB1).U32(0xB2).U32(0xB3).U32(note_word);
  body.U8(0).U8(0).U8(0);
  return testsupport::Record(0xFF92, body.bytes());
}

// Codes 2 and 4 take the first text as the whole URL. Code 0 builds one from database, view and
// document, with an empty part for a text not given, so "db.nsf" alone becomes
// "/db.nsf//?OpenDocument"; a link directory goes in front. Code 2 without a text and the code 9
// give no URL.
TEST_F(GenerateHtml, RaisedNotesLinksTakeTheHostsAnswer) {
  struct Case {
    uint16_t code;
    std::vector<std::string> texts;
    const char* options;
    const char* href;  // nullptr: the answer gives no URL
  } cases[] = {
      {2, {"https://host/answer?x=1"}, "RaiseLinkEvent=Doc", "href=\"https://host/answer?x=1\""},
      {4, {"/given"}, "RaiseLinkEvent=All", "href=\"/given\""},
      {0, {"db.nsf", "byview", "doc1"}, "RaiseLinkEvent=Doc", "href=\"/db.nsf/byview/doc1?OpenDocument\""},
      {0, {"db.nsf", "byview", "doc1"}, "RaiseLinkEvent=Doc LinkURLDirectory=/web/",
       "/web/db.nsf/byview/doc1?OpenDocument\""},
      {0, {"db.nsf"}, "RaiseLinkEvent=Doc", "href=\"/db.nsf//?OpenDocument\""},
      {2, {}, "RaiseLinkEvent=Doc", nullptr},
      {9, {"ignored"}, "RaiseLinkEvent=Doc", nullptr},
  };
  for (const Case& c : cases) {
    CdStream body = Paragraphs();
    body.Add(NoteLinkRecord(0xB4));
    Connect(body);
    KavelRTChunk* chunk = Define("Everything");
    g_answer = {c.code, c.texts};
    g_asked_note.clear();
    const std::string out = Take(chunk->GenerateHTML(nullptr, "HTML", c.options, 0, nullptr, nullptr, nullptr,
                                                     reinterpret_cast<void*>(&AnswerLink), nullptr));
    EXPECT_EQ(g_asked_note, "000000B4000000B3") << c.options;
    if (c.href) {
      EXPECT_NE(out.find(c.href), std::string::npos) << c.code << " " << c.options << "\n" << out;
    } else {
      EXPECT_EQ(out.find("ignored"), std::string::npos) << out;
    }
    // The replica ID in this form would belong to the link the run makes by itself. It must be
    // absent in all cases, also where the host gave no usable answer.
    EXPECT_EQ(out.find("__2222222211111111"), std::string::npos) << out;
  }
}

TEST_F(GenerateHtml, EventResultSlots) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  // Slots count from 1, so 0 lies before the first and 7 past the last. Both calls must leave the
  // array untouched.
  chunk->SetEventRetString(0, "x", 1);
  chunk->SetEventRetString(7, "x", 1);
  for (char* slot : chunk->EventRetString) EXPECT_EQ(slot, nullptr);
  chunk->SetEventRetString(2, "first", 5);
  // Setting a slot again replaces its text, and the length cuts the new one: 6 characters of
  // "second text" are "second".
  chunk->SetEventRetString(2, "second text", 6);
  EXPECT_STREQ(chunk->EventRetString[1], "second");
  // A slot set from a part of its own text, as a host shortens its answer.
  chunk->SetEventRetString(2, chunk->EventRetString[1], 3);
  EXPECT_STREQ(chunk->EventRetString[1], "sec");
  chunk->CleanupEventRetString(2);
  EXPECT_EQ(chunk->EventRetString[1], nullptr);
  // Null arguments mean that there is nothing to add, which counts as success.
  EXPECT_EQ(chunk->AddImageToZip(nullptr, "name"), 0);
  EXPECT_EQ(chunk->AddAttachmentsToZip(nullptr, nullptr), 0);
  EXPECT_EQ(chunk->RaiseReplaceHTMLScripting("a", "b", "c", "d", "e"), 0);
}

// A host's length that passes the end of its text: the slot takes the text
// up to its terminator and reads nothing beyond the host's block.
TEST_F(GenerateHtml, EventResultSlotEndsAtTheHostsTerminator) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  // The text ends at its terminator or at the length, whichever comes first. "abc" with a length
  // of 40 stops at its terminator; "abcdef" has none within its block, so the length of 4 is what
  // ends it; an empty text with the largest length stays empty.
  const struct {
    std::string block;  // the host's bytes, exactly
    uint16_t length;
    const char* kept;
  } cases[] = {
      {std::string("abc", 4), 40, "abc"},
      {std::string("ab\0cd", 5), 5, "ab"},
      {std::string("abcdef", 6), 4, "abcd"},
      {std::string("", 1), 65535, ""},
  };
  for (const auto& c : cases) {
    // An exact allocation again: the cases with a length beyond the block would read outside it if
    // the length alone were trusted.
    const std::unique_ptr<char[]> block(new char[c.block.size()]);
    std::memcpy(block.get(), c.block.data(), c.block.size());
    chunk->SetEventRetString(1, block.get(), c.length);
    ASSERT_NE(chunk->EventRetString[0], nullptr);
    EXPECT_STREQ(chunk->EventRetString[0], c.kept) << c.length;
  }
}

TEST_F(GenerateHtml, BadOptionsAndDefinitionsGiveStatusesNotCrashes) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  // Unclosed quotes, a negative size, a key without a value, an unknown charset and plain noise. A
  // run may refuse them with null, but it must not hand back an empty string.
  const char* bad[] = {"Generation='", "Preface=\"unterminated", "BlockSize=-5 OutputToEvent=Yes",
                       "CacheContext", "Charset=no-such-set", "Threadmap=Full", "=== ''' |||",
                       "MarkDelimitedHTML=Yes DelimitedHTMLStart=", "DesignToHTML=No"};
  for (const char* options : bad) {
    const std::string out = Render(chunk, "XHTML", options);
    EXPECT_NE(out, "") << options;
  }
  // Sub-definitions that are malformed, name a missing target or repeat themselves still give a
  // document, so here null is a failure.
  for (const char* sub : {"Table 1; Row x; (((", "Nothing 99", "Everything; Everything"})
    EXPECT_NE(Render(chunk, "HTML", "", sub), "<null>") << sub;
}

TEST_F(GenerateHtml, SeededOptionStringsRenderAndLeaveTheBodyAlone) {
  const char* keys[] = {"Generation=", "Preface=", "Doctype=", "OpeningTag=", "HeadTag=",
                        "Postscript=", "Charset=", "CacheContext=", "AjaxID=", "Capsule=",
                        "Threadmap=", "MarkDelimitedHTML=", "DelimitedHTMLStart=", "Extension=",
                        "LanguageAbbrev=", "Title=", "BaseHREF=", "ResolveWiki=", "Form=",
                        "UseStyleSheet=", "OutputToEvent=", "ICS=", "UseXMLEntities="};
  const char* values[] = {"Yes", "No", "Fragment", "'<a b>'", "\"x y\"", "|p|", "~", "", "15",
                          "Full", "UTF-8", ":x", "\"", "'"};
  CdStream body;
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TextRecord("[<"))
      .Add(testsupport::TextRecord("one")).Add(testsupport::TextRecord(">]"));
  Connect(body);
  // The stored records before the first run, to be compared after each round: whatever the options
  // say, rendering must not write into the note. The body contains the delimiters so that the
  // marking option has records to rewrite.
  const testsupport::Bytes stored = testsupport::StoredRecords(item_->Handle, "Body");
  // A fixed seed makes a failure repeatable. The generator's sequence is laid down by the C++
  // standard, and the choices below use a plain remainder, because the library's distributions may
  // differ between implementations.
  std::mt19937 random(2519);
  for (int round = 0; round < 120; ++round) {
    std::string options;
    const int words = int(random() % 5);
    for (int w = 0; w < words; ++w)
      options += std::string(keys[random() % std::size(keys)]) + values[random() % std::size(values)] + " ";
    // The round number spreads the entry conditions: every third round renders "Text 2", the kinds
    // alternate, and every fourth round adds a sub-definition.
    KavelRTChunk* chunk = Define(round % 3 ? "Everything" : "Text 2");
    const char* kind = round % 2 ? "XHTML" : "HTML";
    char* text = chunk->GenerateHTML(round % 4 ? nullptr : "Text 1", kind, options.c_str(), 0);
    if (text) {
      // A bounded search, so that a text without a terminator is reported instead of being read on
      // without end.
      EXPECT_LT(strnlen(text, 65406), 65406u) << options;
      session_->KavelDeallocPtr(text);
    }
    ASSERT_EQ(testsupport::StoredRecords(item_->Handle, "Body"), stored) << options;
  }
  session_->CleanupXMLProperties(nullptr);
}

TEST_F(GenerateHtml, MarkDelimitedHtmlMakesPassThroughHtml) {
  CdStream body;
  // The delimiters and the markup between them lie in separate text records. The second pair is
  // opened but not closed, to see how the end of the body is treated.
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1));
  body.Add(testsupport::TextRecord("[<")).Add(testsupport::TextRecord("b>bold</b"))
      .Add(testsupport::TextRecord(">]")).Add(testsupport::TextRecord(" after"))
      .Add(testsupport::TextRecord("[<")).Add(testsupport::TextRecord("i>open"));
  Connect(body);
  KavelRTChunk* chunk = Define("Everything");
  chunk->GetCount("Text");  // loads the records
  rtbody_info* list = item_->Backend->records;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(MarkDelimitedHTML(session_.get(), list, nullptr, "<!--E-->"), 0);
  std::vector<std::string> seen;
  for (cdrecord_info* r = list->first_record; r; r = r->next) {
    // The first two signatures begin and end a pass-through group and are noted as braces. In a
    // text record the characters start 8 bytes in, after the header and the font, and the record
    // length counts those bytes too.
    if (r->record_type == 0xFFCC) seen.push_back("{");
    else if (r->record_type == 0xFFCD) seen.push_back("}");
    else if (r->record_type == 0xFF85)
      seen.push_back(std::string(reinterpret_cast<char*>(r->data) + 8, r->record_length - 8));
  }
  // Each delimiter loses its square bracket and keeps its angle bracket, which belongs to the
  // markup: "[<" and "b>bold</b" together give "<b>bold</b". The group left open is closed at the
  // end of the body, but gets no end comment, as there was no closing delimiter to replace.
  const std::vector<std::string> expected = {"{", "<!--DelimitedStart--><", "b>bold</b", "><!--E-->",
                                             "}", " after", "{", "<!--DelimitedStart--><", "i>open", "}"};
  EXPECT_EQ(seen, expected);
}

// The option marks delimited HTML whether or not an earlier call of the
// item loaded its records: the first run after connecting marks too, and so
// does each later one.
TEST_F(GenerateHtml, MarkDelimitedHtmlOptionWorksOnAFreshItem) {
  CdStream body;
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1));
  body.Add(testsupport::TextRecord("[<")).Add(testsupport::TextRecord("b>bold</b"))
      .Add(testsupport::TextRecord(">]")).Add(testsupport::TextRecord(" after"));
  Connect(body);
  KavelRTChunk* chunk = Define("Everything");
  ASSERT_EQ(item_->Backend->records, nullptr) << "nothing loaded the records yet";
  // The first pass starts with no loaded records, which the check above makes sure of, and the
  // second follows a run that has already loaded and marked them. Both must give the same marking.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string out = Render(chunk, "HTML", "MarkDelimitedHTML=Yes Generation=Fragment");
    EXPECT_NE(out.find("<!--DelimitedStart--><b>bold</b><!--DelimitedEnd-->"), std::string::npos) << out;
    // This is how the opening delimiter would look if it had been rendered as ordinary text.
    EXPECT_EQ(out.find("[&lt;"), std::string::npos) << out;
  }
}

// "UseStyleSheet=" names a file resource of the item's database: its file
// data is the sheet, read into the run (and copied to "ExportStylesheet=").
TEST_F(GenerateHtml, TheStyleSheetOfAFileResourceReachesTheRun) {
  const std::string css = "h3 { color: red; }";
  Connect(Paragraphs());
  {
    // The design note has to exist before the item can connect to it by name. The inner block ends
    // the sheet's item before the first rendering, so the run finds the sheet in the database and
    // not in an open object.
    db_.AddDesignNote(testsupport::DesignKind::FileResource, "site.css");
    KavelRTItem sheet(session_.get());
    ASSERT_EQ(sheet.ConnectFileResource("", db_.path().c_str(), "site.css", nullptr), 0);
    ASSERT_EQ(sheet.CreateFileResourceRichTextItemFromBuffer("css", css.c_str(), uint32_t(css.size())), 0);
    ASSERT_EQ(sheet.Save(), 0);
  }
  struct Case {
    const char* sheet;
    bool copied;
  } cases[] = {{"site.css", true}, {"none.css", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    // Each case has its own file name, so that the copy written by the first cannot be mistaken
    // for one written by the second. A sheet that is not found leaves no copy, but the document is
    // still rendered.
    const std::string copy = data_dir().File(std::string("copy-") + c.sheet);
    const std::string options = std::string("UseStyleSheet=") + c.sheet + " ExportStylesheet='" + copy + "'";
    const std::string html = Render(Define("Everything"), "HTML", options.c_str());
    EXPECT_NE(html.find("Text 2"), std::string::npos) << html;
    std::FILE* file = std::fopen(copy.c_str(), "rb");
    ASSERT_EQ(file != nullptr, c.copied);
    if (!file) continue;
    // 64 bytes are more than the 18 of the sheet, so a copy with extra bytes at its end would
    // compare unequal.
    std::string written(64, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    EXPECT_EQ(written, css);
  }
}

TEST_F(GenerateHtml, ARunLeavesNoRewrittenRecordsToSave) {
  CdStream body;
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TextRecord("[<"))
      .Add(testsupport::TextRecord("b>x</b")).Add(testsupport::TextRecord(">]"));
  Connect(body);
  // The item keeps its loaded records, so a rewritten list that the run left behind would be what
  // Save stores. The second rendering must show the typed delimiters, not the comments that
  // marking puts in their place.
  item_->CacheRecords = 1;
  KavelRTChunk* chunk = Define("Everything");
  Render(chunk, "HTML", "MarkDelimitedHTML=Yes");
  EXPECT_EQ(item_->Save(), 0);
  const std::string plain = Render(Define("Everything"), "Plain Text", "");
  EXPECT_NE(plain.find("[<"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("DelimitedStart"), std::string::npos) << plain;
}

// Two definitions that render alike (IDs 1 and 2, a left margin that gives
// them a class), one paragraph each.
CdStream TwoAlikeParagraphs() {
  const testsupport::ParagraphDefinition a = testsupport::PlainDefinition(1, 2160);
  const testsupport::ParagraphDefinition b = testsupport::PlainDefinition(2, 2160);
  CdStream body;
  body.Add(testsupport::PabDefinitionRecord(a)).Add(testsupport::PabDefinitionRecord(b));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("one"));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(2)).Add(testsupport::TextRecord("two"));
  return body;
}

// The paragraph IDs in the order of their references. The ID follows the two header bytes with its
// low byte first, so the bytes 01 00 give 1.
std::vector<uint16_t> ReferenceIds(const rtbody_info* list) {
  std::vector<uint16_t> ids;
  for (const cdrecord_info* r = list->first_record; r; r = r->next)
    if (r->record_type == 131) ids.push_back(uint16_t(r->data[2] | r->data[3] << 8));
  return ids;
}

// Consolidation groups the two definitions for the run and rewrites the
// references of the loaded records; every entry point puts them back and
// keeps the loaded list, so that a later Save stores the IDs as they were.
TEST_F(GenerateHtml, ConsolidatedParagraphIdsArePutBackInTheLoadedRecords) {
  struct Case {
    const char* name;
    // Each entry point runs its own checks inside the lambda, while the loop below makes the same
    // preparations and comparisons around it.
    std::function<void(KavelRTChunk*)> run;
  } cases[] = {
      {"GenerateHTML", [&](KavelRTChunk* chunk) {
         const std::string html = Render(chunk, "HTML", "MoveStylesInline=No");
         // Paragraph 2 uses the class of definition 1, which proves that consolidation took place;
         // without that, finding unchanged IDs afterwards would mean nothing. Keeping styles out
         // of the elements is what makes the classes appear.
         EXPECT_NE(html.find("pabid1"), std::string::npos) << html;
         EXPECT_EQ(html.find("pabid2"), std::string::npos) << html;  // the group's one class
       }},
      {"GenerateHTMLToMime", [&](KavelRTChunk* chunk) {
         std::vector<char> buffer(65406, '\0');
         uint32_t size = uint32_t(buffer.size());
         char name[16] = {};
         chunk->GenerateHTMLToMime(0, 1, "HTML", "", 0, buffer.data(), &size, 1, name, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
         EXPECT_NE(std::string(buffer.data(), size).find("two"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    Connect(TwoAlikeParagraphs());
    item_->CacheRecords = 1;
    KavelRTChunk* chunk = Define("Everything");
    chunk->GetCount("Text");  // loads the records
    // The pointer is kept to tell whether the run left the same list in place. A list that was
    // thrown away and loaded again could show the right IDs as well, and would hide a failed
    // restoration.
    const rtbody_info* list = item_->Backend->records;
    ASSERT_NE(list, nullptr) << c.name;
    ASSERT_EQ(ReferenceIds(list), (std::vector<uint16_t>{1, 2})) << c.name;
    c.run(chunk);
    ASSERT_EQ(item_->Backend->records, list) << c.name;
    EXPECT_EQ(ReferenceIds(list), (std::vector<uint16_t>{1, 2})) << c.name;
    EXPECT_EQ(item_->Save(), 0) << c.name;
    // A second item reads the note back, so the IDs compared at the end come from what Save stored
    // and not from the first item's memory.
    KavelRTItem reread(session_.get());
    ASSERT_EQ(reread.Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0) << c.name;
    reread.DefineChunk("Everything")->GetCount("Text");
    ASSERT_NE(reread.Backend->records, nullptr) << c.name;
    EXPECT_EQ(ReferenceIds(reread.Backend->records), (std::vector<uint16_t>{1, 2})) << c.name;
  }
}

// The fixture bodies in four shards, so that the runs go side by side.
class GenerateHtmlOnFixtures : public GenerateHtml, public ::testing::WithParamInterface<int> {};
constexpr int kRenderShards = 4;

TEST_P(GenerateHtmlOnFixtures, EveryFixtureBodyRendersWithAFrame) {
  TARNO_REQUIRE_FIXTURES();
  int rendered = 0;
  const std::vector<testsupport::FixtureComposite> composites =
      testsupport::FixtureComposites(testsupport::FixtureNotes());
  // Each shard starts at its own number and takes every fourth body: shard 2 renders bodies 2, 6,
  // 10 and so on. Together the shards cover each body once.
  for (size_t b = size_t(GetParam()); b < composites.size(); b += kRenderShards) {
    const testsupport::FixtureComposite& composite = composites[b];
    // The note is stored with its own items and item name, so the fixture's Connect, which adds a
    // "Body" and expects success, does not fit. An item that cannot be connected is passed over.
    note_id_ = db_.AddDocument(composite.note->items);
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    if (item_->Connect("", db_.path().c_str(), note_id_, composite.item_name.c_str(), 0, "") != 0)
      continue;
    KavelRTChunk* chunk = Define("Everything");
    for (const char* kind : {"XHTML", "HTML"}) {
      const std::string out = Render(chunk, kind, "UseXMLEntities=Yes");
      ASSERT_NE(out, "<null>") << composite.note->folder << " " << composite.item_name;
      EXPECT_TRUE(StartsWith(out, "<!DOCTYPE html PUBLIC")) << out.substr(0, 200);
      EXPECT_NE(out.find("<head><title>"), std::string::npos);
    }
    ++rendered;
  }
  // Bodies that do not connect are skipped without a word, so this keeps a shard from passing when
  // it rendered nothing.
  EXPECT_GT(rendered, 0);
}
INSTANTIATE_TEST_SUITE_P(Shards, GenerateHtmlOnFixtures, ::testing::Range(0, kRenderShards));

// FNV-1a over the bytes: a short fingerprint of a whole rendering.
uint64_t Fingerprint(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  // The cast keeps bytes from 0x80 up between 128 and 255. A signed char would be extended with
  // ones before the exclusive or, and the result would depend on the platform.
  for (const char ch : text) hash = (hash ^ uint8_t(ch)) * 1099511628211ull;
  return hash;
}

// The rendering with what differs from run to run made constant: every
// document unique ID (32 hex digits) and the date in the generator comment.
std::string WithoutRunDetails(const std::string& text) {
  // The text is taken in the longest possible runs of hex digits, and a run is replaced only when
  // it is exactly 32 long. A run of 31 or 40 digits is copied as it is, as are the letters a to f
  // inside ordinary words.
  std::string out;
  out.reserve(text.size());
  const auto hex = [&](size_t i) { return i < text.size() && std::isxdigit(uint8_t(text[i])); };
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    while (hex(end)) ++end;
    if (end - i == 32) {
      out += "<unid>";
      i = end;
    } else if (end > i) {
      out.append(text, i, end - i);
      i = end;
    } else {
      out += text[i++];
    }
  }
  const size_t comment = out.find("<!-- Tarno ");
  // If the comment is missing, the search for its end is skipped and the text stays unchanged. The
  // replacement stops before the closing mark, so the comment remains well formed and the length
  // is the same for each run.
  const size_t close = comment == std::string::npos ? comment : out.find(" -->", comment);
  if (close != std::string::npos) out.replace(comment, close - comment, "<!-- Tarno");
  return out;
}

// The rendering of named real bodies stays byte for byte what it was: the
// length and fingerprint of each body's HTML and XHTML as first recorded
// (run details made constant). A body whose note is not among the fixtures
// is left out.
TEST_F(GenerateHtml, NamedFixtureBodiesRenderTheSameBytes) {
  TARNO_REQUIRE_FIXTURES();
  // The length and fingerprint are those of the text after WithoutRunDetails, not of the raw
  // output. The length is kept beside the fingerprint because it tells at once whether text was
  // added or lost; a wanted change of the rendering needs both recorded anew.
  struct Case {
    const char* folder;
    const char* item;
    const char* kind;
    const char* options;
    size_t length;
    uint64_t fingerprint;
  };
  const Case cases[] = {
      {"HCL-TECH-SOFTWARE+domino-jnx/0047", "$Body", "HTML", "", 1533, 8271836180785828173ull},
      {"HCL-TECH-SOFTWARE+domino-jnx/0047", "$Body", "XHTML", "UseXMLEntities=Yes", 1644, 3245516470683230662ull},
      {"HCL-TECH-SOFTWARE+domino-jnx/0044", "$Body", "HTML", "", 6236, 12705849065361304545ull},
      {"HCL-TECH-SOFTWARE+domino-jnx/0038", "$Body", "HTML", "", 13245, 11479938577194885276ull},
      {"HCL-TECH-SOFTWARE+domino-jnx/0026", "$V5ACTIONS", "HTML", "", 176, 10560085872281471048ull},
      {"OpenNTF+myWebGate-Scrum/0012", "$Body", "HTML", "", 2217, 4768525897214977738ull},
      {"OpenNTF+myWebGate-Scrum/0012", "$Body", "XHTML", "UseXMLEntities=Yes", 2326, 12591401412555060791ull},
      {"OpenNTF+TroubleTickets/0070", "$Body", "HTML", "", 6816, 14011155185205167832ull},
      {"OpenNTF+TroubleTickets/0007", "$Body", "HTML", "", 6763, 7573256037592730649ull},
      {"OpenNTF+XPagesToolkit/0008", "$Body", "HTML", "", 13895, 7035294322869909678ull},
      {"OpenNTF+DebugToolbar/0002", "$Body", "HTML", "", 5063, 7688321642929561493ull},
      {"OpenNTF+org.openntf.nsfodp/0005", "$Body", "HTML", "", 324, 17024782681028574436ull},
  };
  const std::vector<testsupport::FixtureComposite> composites =
      testsupport::FixtureComposites(testsupport::FixtureNotes());
  int compared = 0;
  for (const Case& c : cases) {
    const testsupport::FixtureComposite* found = nullptr;
    for (const testsupport::FixtureComposite& composite : composites) {
      // Folder and item name must both match, since one note can hold several composite items.
      if (composite.note->folder == c.folder && composite.item_name == c.item) found = &composite;
    }
    if (!found) continue;
    note_id_ = db_.AddDocument(found->note->items);
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, c.item, 0, ""), 0) << c.folder;
    const std::string out = WithoutRunDetails(Render(Define("Everything"), c.kind, c.options));
    EXPECT_EQ(out.size(), c.length) << c.folder << " " << c.kind;
    EXPECT_EQ(Fingerprint(out), c.fingerprint) << c.folder << " " << c.kind;
    ++compared;
  }
  // With none of the named notes present the loop has compared nothing, so the test reports itself
  // as skipped instead of passed.
  if (compared == 0) GTEST_SKIP() << "none of the named notes is among the fixtures";
}

TEST_F(GenerateHtml, ConvertInPlaceLeavesPassThroughHtmlThatLoadsBack) {
  Connect(Paragraphs());
  KavelRTChunk* chunk = Define("Everything");
  // The preface stands for the rendering of the records (their HTML is
  // another step's): the frame's text becomes pass-through HTML as well.
  chunk->ConvertInPlaceToHTML("DesignToHTML='inline' Preface='<p>frame</p>'");
  ASSERT_NE(item_->Backend->records, nullptr);
  std::string html;
  int groups = 0;
  bool inside = false;
  // Collects the text inside the pass-through groups only. A conversion that wrote its markup
  // outside a group would leave the collected text without the frame and fail the search below,
  // and a group without its end record leaves "inside" set.
  for (cdrecord_info* r = item_->Backend->records->first_record; r; r = r->next) {
    if (r->record_type == 0xFFCC) {
      ++groups;
      inside = true;
    } else if (r->record_type == 0xFFCD) {
      inside = false;
    } else if (inside && r->record_type == 0xFF85) {
      html.append(reinterpret_cast<char*>(r->data) + 8, r->record_length - 8);
    }
  }
  EXPECT_GT(groups, 0);
  EXPECT_FALSE(inside);
  EXPECT_EQ(html.find("<html"), std::string::npos) << html;  // a fragment
  EXPECT_NE(html.find("<p>frame</p>"), std::string::npos) << html;
  // The stored item is the converted one: a new item object loads it back.
  EXPECT_EQ(item_->Save(), 0);
  // A separate item reads the stored note, so the check covers the saved records and not those
  // still held by the converting item.
  KavelRTItem again(session_.get());
  ASSERT_EQ(again.Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
  const std::string plain = Take(again.DefineChunk("Everything")->GenerateHTML(nullptr, "Plain Text", "", 0));
  EXPECT_NE(plain, "<null>");
}

TEST_F(GenerateHtml, ConvertInPlaceOnFixtureForms) {
  TARNO_REQUIRE_FIXTURES();
  int converted = 0;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
    if (note.class_name != "form") continue;
    note_id_ = db_.AddDocument(note.items);
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    if (item_->Connect("", db_.path().c_str(), note_id_, "$Body", 0, "") != 0) continue;
    KavelRTChunk* chunk = item_->DefineChunk("Everything");
    if (!chunk) continue;
    chunk->ConvertInPlaceToHTML(nullptr);
    ASSERT_NE(item_->Backend->records, nullptr) << note.folder;
    // The depth rises at a group's begin record and falls at its end. Holding it between 0 and 1
    // shows that groups neither nest nor end before they begin, and 0 after the walk shows that
    // the last one is closed.
    int depth = 0;
    for (cdrecord_info* r = item_->Backend->records->first_record; r; r = r->next) {
      if (r->record_type == 0xFFCC) ++depth;
      if (r->record_type == 0xFFCD) --depth;
      EXPECT_GE(depth, 0) << note.folder;
      EXPECT_LE(depth, 1) << note.folder;
    }
    EXPECT_EQ(depth, 0) << note.folder;
    ++converted;
  }
  if (converted == 0) GTEST_SKIP() << "no fixture form";
}

// The frame's slots, read from the context of a run made here.
TEST(GenerateFrame, LinkGraphicsAndTheWikiBase) {
  // The local symbols win over a graphic named in the same options, and a closing slash is dropped
  // from a graphic's path. The wiki base names a form when JavaScript is on, with a plus for the
  // space in "My Form", and otherwise an agent; a given base is taken as it is. In the last case
  // 254 letters and a character of three bytes make 257, so the whole character goes.
  struct Case {
    std::string options;
    const char* doclink;
    std::string wiki_ends;
  } cases[] = {
      {"", nullptr, "/ResolveWikiLink?OpenAgent&amp;Form=Document&amp;WikiText="},
      {"LocalDominoSymbols=Yes DoclinkGraphic=/img/", "icons/doclink.gif", "?OpenAgent&amp;Form=Document&amp;WikiText="},
      {"DoclinkGraphic=/img/doc.gif/ Form='My Form' UseJavaScript=Yes", "/img/doc.gif", "/My+Form?OpenForm"},
      {"ResolveWiki=http://w/", nullptr, "http://w/"},
      // A form name past 255 bytes is cut before the character that would
      // not fit whole (a three-byte character of the platform's set).
      {"UseJavaScript=Yes Form='" + std::string(254, 'f') + "\x10\x8A\xBF'", nullptr,
       "/" + std::string(254, 'f') + "?OpenForm"},
  };
  for (const Case& c : cases) {
    testsupport::RenderHarness h;
    h.SetRecords(CdStream::TextParagraphs({"x"}));
    // The test makes the context itself and binds it to the chunk before the run, so that the
    // slots can still be read when the run has ended.
    render_info* context = AllocateRenderContext(&h.session());
    KavelRTChunk chunk(&h.session(), &h.item());
    chunk.Context->Render = context;
    chunk.GenerateXML(0, 0, "", "HTML", c.options.c_str(), 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr);
    if (c.doclink) {
      ASSERT_NE(context->DoclinkGraphic, nullptr) << c.options;
      EXPECT_STREQ(context->DoclinkGraphic, c.doclink) << c.options;
    } else {
      EXPECT_EQ(context->DoclinkGraphic, nullptr) << c.options;
    }
    ASSERT_NE(context->WikiBase, nullptr) << c.options;
    EXPECT_TRUE(EndsWith(context->WikiBase, c.wiki_ends.c_str())) << context->WikiBase;
    // The chunk is still alive when the context is released, so it must let go of the pointer
    // first.
    chunk.Context->Render = nullptr;
    ReleaseRenderContext(context);
  }
}

// The wiki base is a path on the server: a database outside the data
// directory keeps one leading "/" (two would name a host).
TEST(GenerateFrame, TheWikiBaseIsAPathOnTheServer) {
  // The base starts with exactly one slash in each case: an absolute path keeps its own, a
  // relative path and a drive letter get one, and backslashes turn into slashes.
  const struct {
    const char* file_path;  // null: the harness's database, in the data directory
    const char* starts;
  } cases[] = {
      {nullptr, "/render.nsf/ResolveWikiLink?OpenAgent"},
      {"/srv/notes/other.nsf", "/srv/notes/other.nsf/ResolveWikiLink?OpenAgent"},
      {"C:\\notes\\other.nsf", "/C:/notes/other.nsf/ResolveWikiLink?OpenAgent"},
      {"sub/other.nsf", "/sub/other.nsf/ResolveWikiLink?OpenAgent"},
  };
  for (const auto& c : cases) {
    testsupport::RenderHarness h;
    h.SetRecords(CdStream::TextParagraphs({"x"}));
    // The item's own path is set aside because the pointer put in its place leads into a local
    // string. It is put back right after the run, before that string is destroyed and the harness
    // takes the item down.
    char* own_path = h.item().FilePath;
    std::string given = c.file_path ? c.file_path : "";
    if (c.file_path) h.item().FilePath = given.data();
    render_info* context = AllocateRenderContext(&h.session());
    KavelRTChunk chunk(&h.session(), &h.item());
    chunk.Context->Render = context;
    chunk.GenerateXML(0, 0, "", "HTML", "", 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
    h.item().FilePath = own_path;
    ASSERT_NE(context->WikiBase, nullptr);
    EXPECT_TRUE(StartsWith(context->WikiBase, c.starts)) << context->WikiBase;
    chunk.Context->Render = nullptr;
    ReleaseRenderContext(context);
  }
}

// ---- the thread map

plat::UNIVERSALNOTEID Unid(uint32_t n) { return {{{n, 0x11111111}}, {{0x22222222, 0x33333333}}}; }

// Renders the entries on a harness of its own, with "current" as the document that the page shows.
// Zero default points leave the harness's font size as it is.
std::string ThreadMap(const std::vector<thread_entry>& entries, uint32_t current, const char* value,
                      const std::string& options = "", uint8_t default_points = 0) {
  testsupport::RenderHarness h;
  render_info* c = h.Prepare({"XHTML", options});
  if (default_points) h.item().DefaultFont[0] = default_points;
  const plat::UNIVERSALNOTEID unid = Unid(current);
  // Only the UNID is copied, into the beginning of the larger originator ID; the flag after it
  // tells the run that an ID was given.
  std::memcpy(&c->GivenOriginatorId, &unid, sizeof unid);
  c->HasGivenOriginatorId = 1;
  KavelRTChunk chunk(&h.session(), &h.item());
  WriteThreadMapEntries(c, &chunk, entries, value);
  return h.Output();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ThreadMap, TheThreadOfTheCurrentDocumentIsListed) {
  // An entry holds its level, its UNID, its title and whether it is a document. Level 0 starts a
  // thread, so the current document 3 belongs to the one from "Root" to "<b>", and the entries
  // before and after stay out. Each level indents by three hard spaces. An empty title and an
  // entry that is no document both read "No Title".
  const std::vector<thread_entry> entries = {
      {0, Unid(1), "Other thread", true}, {0, Unid(2), "Root", true}, {1, Unid(3), "Answer", true},
      {2, Unid(4), "", true},             {1, Unid(5), "<b>", false}, {0, Unid(6), "Next", true}};
  const std::string out = ThreadMap(entries, 3, "15", "UseXMLEntities=Yes");
  EXPECT_EQ(out.find("<div><br /><hr style='width:100%' /><span style='font-size: "), 0u) << out;
  EXPECT_NE(out.find("<a href=\"11111111000000023333333322222222.html\">Root</a><br />"),
            std::string::npos) << out;
  EXPECT_NE(out.find("&#160;&#160;&#160;<a href=\"11111111000000033333333322222222.html\">Answer"
                     "&#160;&lt;&lt;&lt;</a><br />"), std::string::npos) << out;
  EXPECT_NE(out.find(">No Title</a>"), std::string::npos) << out;  // no title; not a document
  EXPECT_EQ(Count(out, "No Title"), 2u) << out;
  EXPECT_EQ(out.find("Other thread"), std::string::npos) << out;
  EXPECT_EQ(out.find("Next"), std::string::npos) << out;
  EXPECT_TRUE(EndsWith(out, "</span><hr style='width:100%' /><br /></div>")) << out;
}

TEST(ThreadMap, TheEntryCountAndAMissingDocument) {
  std::vector<thread_entry> entries = {{0, Unid(1), "Root", true}};
  for (uint32_t i = 2; i <= 41; ++i) entries.push_back({1, Unid(i), "R" + std::to_string(i), true});
  // The thread has 41 documents. A number is held between 3 and 30, so 50 gives 30 links, and 2
  // and -4 give 3. Zero and a text that is no number fall back to 15, while "Full" lists all 41.
  struct Case {
    const char* value;
    size_t links;
  } cases[] = {{"Full", 41}, {"50", 30}, {"2", 3}, {"-4", 3}, {"0", 15}, {"x", 15}};
  for (const Case& c : cases)
    EXPECT_EQ(Count(ThreadMap(entries, 2, c.value), "<a href=\"1"), c.links) << c.value;
  // Document 99 is not among the entries, so there is no thread to show: the map keeps its opening
  // and closing but has no links.
  const std::string none = ThreadMap(entries, 99, "Full");
  EXPECT_EQ(Count(none, "<a href="), 0u);  // no table of contents either
  EXPECT_TRUE(EndsWith(none, "</span></div>")) << none;
}

// The map's text is sized from the item's default font: 10 points are 100%.
TEST(ThreadMap, TheTextSizeIsThePercentageOfTenPoints) {
  const std::vector<thread_entry> entries = {{0, Unid(1), "Root", true}};
  const struct {
    uint8_t points;
    const char* size;
  } cases[] = {{9, "font-size: 90%;"}, {10, "font-size: 100%;"}, {12, "font-size: 120%;"}};
  for (const auto& c : cases) {
    const std::string out = ThreadMap(entries, 1, "15", "", c.points);
    EXPECT_NE(out.find(c.size), std::string::npos) << int(c.points) << "\n" << out;
  }
}

// The table of contents' icon that the link shows is a 30 by 30 picture,
// in the folder "icons" of the pages' folder, named with or without its
// closing separator.
TEST(ThreadMap, TheContentsIconIsWrittenBesideThePages) {
  for (const char* closing : {"/", ""}) {
    // A new directory for each spelling of the path, so the icon found in the second pass cannot
    // be the one written in the first.
    testsupport::TempDataDir dir;
    const std::vector<thread_entry> entries = {{0, Unid(1), "Root", true}};
    const std::string out = ThreadMap(entries, 1, "15", "IncludeTOC=Yes BasePathname=" + dir.path() + closing);
    EXPECT_NE(out.find("<img src=\"icons/tocicon.gif\""), std::string::npos) << out;
    std::FILE* file = std::fopen(dir.File("icons/tocicon.gif").c_str(), "rb");
    ASSERT_NE(file, nullptr) << "BasePathname=" << dir.path() << closing;
    // 24 bytes reach to the end of the height: a PNG file has 8 bytes of signature, then the
    // length and type of its first chunk in 4 bytes each, then the width at 16 and the height at
    // 20.
    unsigned char head[24] = {};
    const size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    ASSERT_EQ(read, sizeof head);
    EXPECT_EQ(std::memcmp(head, "\x89PNG\r\n\x1a\n", 8), 0);
    // PNG stores its numbers with the highest byte first, so the bytes 00 00 00 1E give 30.
    const auto word = [&](size_t at) { return uint32_t(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(word(16), 30u);  // width
    EXPECT_EQ(word(20), 30u);  // height
    // The type is judged by the content, which is PNG although the file's name ends in gif.
    EXPECT_EQ(testsupport::FileMimeType(dir.File("icons/tocicon.gif")), "image/png");
  }
}

}  // namespace

namespace {

// A URL link appended after text or after a button renders as one anchor
// around its text, made by AppendLink or imported from HTML alike.
TEST_F(GenerateHtml, AnAppendedLinkHoldsItsText) {
  const char* formula = "@Prompt([Ok]; \"a\"; \"b\")";
  // What precedes the link and how the link is made are varied independently, which gives four
  // combinations. The button takes the existing word "Press" as its text.
  const std::function<uint16_t(KavelRTChunk*)> before[] = {
      [](KavelRTChunk*) -> uint16_t { return 0; },
      [&](KavelRTChunk* c) -> uint16_t {
        return c->AppendHotspot("Button Formula", formula, uint16_t(std::strlen(formula)), nullptr, "Press", 5);
      }};
  const std::function<uint16_t(KavelRTChunk*)> links[] = {
      [](KavelRTChunk* c) -> uint16_t {
        return c->AppendLink("Example site", 12, "https://example.org", nullptr, nullptr, nullptr, 0, nullptr, 0,
                             nullptr, 0);
      },
      [](KavelRTChunk* c) -> uint16_t {
        return c->AppendHTML("INLINE", "<a href=\"https://example.org\">Example site</a>", "");
      }};
  for (size_t b = 0; b < std::size(before); ++b) {
    for (size_t l = 0; l < std::size(links); ++l) {
      SCOPED_TRACE(testing::Message() << "button " << b << ", link " << l);
      // Each combination starts from a new body; otherwise the links of the earlier ones would add
      // to the count of anchors.
      Connect(CdStream::TextParagraphs({"Press"}));
      KavelRTChunk* everything = Define("Everything");
      ASSERT_EQ(before[b](everything), 0);
      ASSERT_EQ(links[l](everything), 0);
      const std::string html = Render(everything, "HTML", "Generation='fragment'");
      // Exactly one anchor: the link is not split in two, and the button does not appear as an
      // anchor of its own.
      EXPECT_EQ(Occurrences(html, "<a "), 1u) << html;
      const size_t open = html.find("<a href=\"https://example.org\"");
      const size_t text = html.find("Example site");
      // The closing tag is searched from the link's own start, so one that stands earlier in the
      // text cannot satisfy the order checked below.
      const size_t close = html.find("</a>", open);
      ASSERT_NE(open, std::string::npos) << html;
      EXPECT_LT(open, text) << html;
      EXPECT_LT(text, close) << html;
    }
  }
}

}  // namespace
