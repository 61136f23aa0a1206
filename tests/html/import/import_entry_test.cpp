// The entry points of an HTML import, through the chunk's AppendHTML and
// directly: the sources, the options every source reads, the parse
// set-ups' checks and marks, and records read back from the stored note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "format/record_signatures.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "tests/support/cd_stream.h"
#include "tests/support/html_trees.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "zip/zip.h"
#include "richtext/model/action_context.h"

namespace {

using testsupport::CdStream;

std::string Nested(int tables, const std::string& inner) {
  std::string html;
  for (int i = 0; i < tables; ++i) html += "<table><tr><td>";
  html += inner;
  for (int i = 0; i < tables; ++i) html += "</td></tr></table>";
  return html;
}

class ImportEntry : public testsupport::DataDirTest {
 protected:
  ImportEntry() : db_("import_entry.nsf") { Connect(); }

  // A new note whose body is one paragraph of the text, connected.
  void Connect(const std::string& body = "before") {
    note_id_ = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                testsupport::CompositeItem("Body", CdStream::TextParagraphs({body}))});
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    chunk_ = item_->DefineChunk("Everything");
    ASSERT_NE(chunk_, nullptr);
  }
  KavelRTChunk* Everything() { return chunk_; }
  // A file of the test's folder that holds the page's bytes; its path.
  std::string WritePage(const char* name, const std::string& page) {
    const std::string path = data_dir().File(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file) return path;
    std::fwrite(page.data(), 1, page.size(), file);
    std::fclose(file);
    return path;
  }
  uint16_t Append(const char* type, const std::string& source, const char* options = "") {
    return Everything()->AppendHTML(type, source.c_str(), options);
  }
  // The texts of the stored body, as a fresh session reads them back.
  std::vector<std::string> StoredTexts() {
    EXPECT_EQ(item_->Save(), 0);
    item_.reset();
    testsupport::OpenNote note(db_.handle(), note_id_);
    std::vector<std::string> texts;
    for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body")))
      if (!r.Text().empty()) texts.push_back(r.Text());
    return texts;
  }
  // An action context over the item's default chunk, as the engine makes one.
  std::unique_ptr<rtaction_info> Action() {
    auto action = std::make_unique<rtaction_info>();
    action->session = session_.get();
    action->chunk = Everything();
    action->writer.item = item_.get();
    return action;
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
  KavelRTChunk* chunk_ = nullptr;
};

// The parser's dictionaries cannot be built for want of memory: the import
// answers 257 and the body keeps what it held; the next import works.
TEST_F(ImportEntry, AParserThatCannotStartAnswers257) {
  ShutdownHtmlParser();
  HtmlFailAllocationAfter(0);
  EXPECT_EQ(Append("INLINE", "<p>lost</p>"), kStatusBadInput);
  HtmlFailAllocationAfter(-1);
  ASSERT_EQ(Append("INLINE", "<p>kept</p>"), 0);
  const std::vector<std::string> texts = StoredTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "lost"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "kept"), texts.end());
}

TEST_F(ImportEntry, InlineTextIsStoredAndReadBack) {
  ASSERT_EQ(Append("INLINE", "<html><body>imported words</body></html>"), 0);
  const std::vector<std::string> texts = StoredTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "before");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "imported words"), texts.end());
}

// The parser hands the walk its text in UTF-8 whatever the page or the
// caller says its characters are: the stored text keeps every character,
// entities and letters beyond ASCII, in pre too and beyond the 16-bit range.
TEST_F(ImportEntry, TextKeepsItsCharactersWhateverTheDeclaredCharset) {
  const std::string meta_1252 =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head><body>";
  const struct {
    const char* label;
    std::string html;
    const char* options;
    std::string text;  // the imported texts joined, in UTF-8
  } cases[] = {
      {"no-break space, us-ascii", "<p>a&nbsp;b</p>", "charset=us-ascii", "a\xC2\xA0" "b"},
      {"spacer paragraph, UTF-8", "<p>a</p><p>&nbsp;</p><p>b</p>", "", "a\xC2\xA0" "b"},
      {"letter, iso-8859-1", "<p>caf\xC3\xA9</p>", "charset=iso-8859-1", "caf\xC3\xA9"},
      {"entity, MIME label", "<p>caf&eacute; 5&euro;</p>", "Charset='us-ascii'", "caf\xC3\xA9 5\xE2\x82\xAC"},
      {"meta windows-1252", meta_1252 + "<p>na&iuml;ve</p></body></html>", "", "na\xC3\xAFve"},
      {"pre, UTF-8", "<pre>Fran\xC3\xA7" "ais</pre>", "", "Fran\xC3\xA7" "ais"},
      {"pre, us-ascii", "<pre>caf&eacute;\nx</pre>", "charset=us-ascii", std::string("caf\xC3\xA9\0x", 7)},
      {"beyond 16 bits", "<p>&Kopf; \xF0\x9F\x98\x80</p>", "charset=us-ascii", "\xF0\x9D\x95\x82 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Connect();
    ASSERT_EQ(Append("INLINE", c.html, c.options), 0);
    std::string joined;
    for (const std::string& text : StoredTexts())
      if (text != "before") joined += plat::LmbcsToUtf8(text);
    EXPECT_EQ(joined, c.text);
  }
}

// A no-break space is text the author put there to stay: read from a file in
// a single-byte encoding it is kept as in UTF-8, at the start of a paragraph
// or a cell, alone in one, and between words, and stored as the no-break
// space of the Notes character set.
TEST_F(ImportEntry, NoBreakSpacesAreKeptInEverySingleByteEncoding) {
  const struct {
    const char* html;
    const char* texts;  // the imported texts in UTF-8, joined by "|"
  } cases[] = {
      {"<p>&nbsp;a</p>", "\xC2\xA0" "a"},
      {"<table><tr><td>&nbsp;a</td></tr></table>", "\xC2\xA0" "a"},
      {"<p>x</p><p>&nbsp;</p><p>y</p>", "x|\xC2\xA0|y"},
      {"<p>x</p><p><span>&nbsp;</span></p><p>y</p>", "x|\xC2\xA0|y"},
      {"<table><tr><td>&nbsp;</td></tr></table>", "\xC2\xA0"},
      {"<p>a &#160;b</p>", "a \xC2\xA0" "b"},
  };
  for (const char* encoding : {"utf-8", "windows-1252", "iso-8859-1", "us-ascii"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(encoding) + " " + c.html);
      Connect();
      const std::string page = data_dir().File("spaces.htm");
      std::FILE* file = std::fopen(page.c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fputs(c.html, file);
      std::fclose(file);
      ASSERT_EQ(Append("FILE", page, (std::string("CharEncoding=") + encoding).c_str()), 0);
      std::string joined;
      for (const std::string& text : StoredTexts())
        if (text != "before") joined += (joined.empty() ? "" : "|") + plat::LmbcsToUtf8(text);
      EXPECT_EQ(joined, c.texts);
    }
  }
}

// The characters a page names by reference and those it holds as bytes
// reach the rich text as themselves, whatever the encoding it is read in:
// raw bytes of a page that names no charset are the Notes character set,
// in which the parser writes references and no-break spaces there too.
// (The memory import reads UTF-8 whatever its options say.)
TEST_F(ImportEntry, PageCharactersArriveAsThemselvesInEveryEncoding) {
  const std::string letters = "\xC2\xA0\xC3\xA9 \xC3\xBC \xE2\x82\xAC \xE4\xB8\xAD";  // nbsp é ü € 中
  const std::string references = "&nbsp;&eacute; &uuml; &euro; &#x4E2D;";
  const struct {
    const char* type;
    const char* encoding;
    std::string bytes;  // nbsp é ü € 中 as the page holds them
  } cases[] = {
      {"FILE", "raw", plat::Utf8ToLmbcs(letters)},
      {"FILE", "utf8", letters},
      {"FILE", "latin1", "\xA0\xE9 \xFC \x80 &#20013;"},
      {"INLINE", "raw", letters},
      {"INLINE", "utf8", letters},
      {"INLINE", "latin1", letters},
  };
  for (const auto& c : cases) {
    const std::string options = std::string("CharEncoding=") + c.encoding;
    SCOPED_TRACE(std::string(c.type) + " " + options);
    Connect();
    const std::string page = "<p>" + references + " " + c.bytes + "</p>";
    const bool file = std::string(c.type) == "FILE";
    ASSERT_EQ(Append(c.type, file ? WritePage("characters.htm", page) : page, options.c_str()), 0);
    std::string joined;
    for (const std::string& text : StoredTexts())
      if (text != "before") joined += plat::LmbcsToUtf8(text);
    EXPECT_EQ(joined, letters + " " + letters);
  }
}

// A raw page whose charset the caller or the page itself names keeps its
// no-break spaces as blanks between words, as it always did: its text is
// read in that set, not in the Notes character set.
TEST_F(ImportEntry, ARawPageThatNamesItsCharsetKeepsNoBreakSpacesAsBlanks) {
  const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">";
  const struct {
    std::string page;
    const char* options;
    const char* text;  // in UTF-8
  } cases[] = {
      {meta + "<p>a&nbsp;b</p>", "CharEncoding=raw", "a b"},
      {"<p>a&nbsp;b</p>", "CharEncoding=raw charset=iso-8859-1", "a b"},
      {"<p>a&nbsp;b</p>", "CharEncoding=raw", "a\xC2\xA0" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page + " " + c.options);
    Connect();
    ASSERT_EQ(Append("FILE", WritePage("named.htm", c.page), c.options), 0);
    std::string joined;
    for (const std::string& text : StoredTexts())
      if (text != "before") joined += plat::LmbcsToUtf8(text);
    EXPECT_EQ(joined, c.text);
  }
}

// A raw page whose text is read as UTF-8 (the caller or the page names
// UTF-8, or a set the platform does not know) gets the characters it names
// by reference in UTF-8 too, beside its own bytes; the first set named is
// the one read.
TEST_F(ImportEntry, ARawPageReadAsUtf8KeepsTheCharactersItNamesByReference) {
  const std::string letters = "caf\xC3\xA9 \xE4\xB8\xAD";  // café 中
  const std::string page = "<p>caf\xC3\xA9 \xE4\xB8\xAD caf&eacute; &#x4E2D;</p>";
  auto meta = [](const char* name) {
    return std::string("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + name + "\"></head>";
  };
  const struct {
    std::string page;
    const char* options;
  } cases[] = {
      {meta("utf-8") + page, "CharEncoding=raw"},
      {page, "CharEncoding=raw charset=utf-8"},
      {page, "CharEncoding=raw charset=x-no-such-set"},
      {meta("x-no-such-set") + meta("iso-8859-1") + page, "CharEncoding=raw"},
      {meta("iso-8859-1") + page, "CharEncoding=raw charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page + " " + c.options);
    Connect();
    ASSERT_EQ(Append("FILE", WritePage("utf8.htm", c.page), c.options), 0);
    std::string joined;
    for (const std::string& text : StoredTexts())
      if (text != "before") joined += plat::LmbcsToUtf8(text);
    EXPECT_EQ(joined, letters + " " + letters);
  }
}

// An item's own text is in the Notes character set: imported as HTML it is
// read as such in every encoding, its letters, its no-break spaces and the
// characters it names by reference alike.
TEST_F(ImportEntry, TheItemsOwnCharactersArriveAsThemselvesInEveryEncoding) {
  const std::string letters = "\xC2\xA0\xC3\xA9 \xC3\xBC \xE2\x82\xAC \xE4\xB8\xAD";  // nbsp é ü € 中
  const std::string body = "<p>" + plat::Utf8ToLmbcs(letters) + " &nbsp;&eacute; &uuml; &euro; &#x4E2D;</p>";
  for (const char* options : {"", "CharEncoding=utf8", "CharEncoding=raw", "CharEncoding=latin1"}) {
    SCOPED_TRACE(options);
    Connect(body);
    ASSERT_EQ(chunk_->AppendHTML("BodyContext", nullptr, options), 0);
    const std::vector<std::string> texts = StoredTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(plat::LmbcsToUtf8(texts[1]), letters + " " + letters);
  }
}

// Pages of other scripts: the text of a paragraph, a table cell, a form
// field's value and a word processor's code paragraph is stored as the page
// holds it, read from UTF-8, from the Notes character set (raw bytes, no
// charset named) and from the set the caller or the page names.
TEST_F(ImportEntry, TextOfEveryScriptIsStoredAsThePageHoldsIt) {
  const struct {
    const char* script;
    const char* charset;   // a set of its own for the script
    std::string letters;   // in UTF-8
  } scripts[] = {
      {"Latin", "ISO-8859-1", "ma\xC3\xB1" "ana est\xC3\xA1 \xC3\xA1gil"},
      {"Greek", "ISO88597", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      {"Cyrillic", "windows-1251", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"CJK", "GB2312", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87"},
      {"Arabic", "ISO88596", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
  };
  // The page's bytes in a set: from the Notes character set into it.
  auto in_set = [](const std::string& utf8, uint16_t charset) {
    plat::NlsInfo* info = nullptr;
    EXPECT_EQ(plat::NlsLoad(charset, &info), 0);
    const std::string lmbcs = plat::Utf8ToLmbcs(utf8);
    std::string out(lmbcs.size() * 4 + 4, '\0');
    uint32_t length = uint32_t(out.size());
    EXPECT_EQ(plat::NlsTranslate(lmbcs.data(), uint32_t(lmbcs.size()), out.data(), &length,
                                 plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE, info),
              0);
    plat::NlsUnload(info);
    out.resize(length);
    return out;
  };
  for (const auto& s : scripts) {
    const uint16_t charset = CharsetNameToID(s.charset, 0);
    ASSERT_NE(charset, 0) << s.charset;
    const std::string meta =
        std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + s.charset + "\">";
    const struct {
      const char* label;
      std::string head;
      std::string bytes;
      std::string options;
    } forms[] = {
        {"utf8", "", s.letters, "CharEncoding=utf8"},
        {"raw, Notes set", "", plat::Utf8ToLmbcs(s.letters), "CharEncoding=raw"},
        {"raw, caller's set", "", in_set(s.letters, charset), std::string("CharEncoding=raw charset=") + s.charset},
        {"raw, page's set", meta, in_set(s.letters, charset), "CharEncoding=raw"},
    };
    for (const auto& f : forms) {
      SCOPED_TRACE(std::string(s.script) + ", " + f.label);
      Connect();
      const std::string page = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head>" + f.head +
                               "</head><body><p>" + f.bytes + "</p><table><tr><td>" + f.bytes +
                               "</td></tr></table><p><input value=\"" + f.bytes + "\"></p><p class=Code>" +
                               f.bytes + "</p></body></html>";
      const int32_t word_2000 = g_parser_options.word_2000;
      g_parser_options.word_2000 = 1;
      const uint16_t status = Append("FILE", WritePage("script.htm", page), f.options.c_str());
      g_parser_options.word_2000 = word_2000;
      ASSERT_EQ(status, 0);
      // The paragraph, the cell, the field and the code paragraph (its line
      // break is a text of its own).
      std::vector<std::string> stored;
      for (const std::string& text : StoredTexts())
        if (text != "before" && text != std::string(1, '\0')) stored.push_back(plat::LmbcsToUtf8(text));
      EXPECT_EQ(stored, std::vector<std::string>(4, s.letters));
    }
    // The item's own text, in the Notes character set, as HTML: a form
    // field's value too.
    for (const char* options : {"", "CharEncoding=raw"}) {
      SCOPED_TRACE(std::string(s.script) + ", the item's text " + options);
      const std::string lmbcs = plat::Utf8ToLmbcs(s.letters);
      Connect("<p>" + lmbcs + "</p><p><input value=\"" + lmbcs + "\"></p>");
      ASSERT_EQ(chunk_->AppendHTML("BodyContext", nullptr, options), 0);
      std::vector<std::string> stored;
      for (const std::string& text : StoredTexts()) stored.push_back(plat::LmbcsToUtf8(text));
      ASSERT_EQ(stored.size(), 3u);
      EXPECT_EQ(stored[1], s.letters);
      EXPECT_EQ(stored[2], s.letters);
    }
  }
}

// A text is converted in pieces: one of several pieces whose LMBCS is
// half again as long as its UTF-8 (characters beyond the 16-bit range) is
// stored whole, as the conversion of the whole text gives it.
TEST_F(ImportEntry, ALongTextIsStoredWholeWhateverItsConversionAddsToIt) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "\xF0\x9F\x98\x80";
  text += " end";
  ASSERT_EQ(Append("INLINE", "<p>" + text + "</p>"), 0);
  std::string joined;
  for (const std::string& stored : StoredTexts())
    if (stored != "before") joined += stored;
  const std::string expected = plat::Utf8ToLmbcs(text);
  ASSERT_EQ(expected.size(), text.size() * 3 / 2 - 2);
  EXPECT_EQ(joined.size(), expected.size());
  EXPECT_TRUE(joined == expected);
}

// Appended after text, HTML that opens with a block starts a paragraph of
// its own; inline HTML goes on in the paragraph it is appended to.
TEST_F(ImportEntry, ABlockAppendedAfterTextStartsItsOwnParagraph) {
  const struct {
    const char* html;
    bool own_paragraph;
  } cases[] = {
      {"<p>See here</p>", true},
      {"<html><body><div>See here</div></body></html>", true},
      {"<h2>See here</h2>", true},
      {"<b>See here</b>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    Connect();
    ASSERT_EQ(Append("INLINE", c.html), 0);
    ASSERT_EQ(item_->Save(), 0);
    item_.reset();
    testsupport::OpenNote note(db_.handle(), note_id_);
    const auto records = testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"));
    size_t before = records.size(), imported = records.size();
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].Text() == "before") before = i;
      if (records[i].Text() == "See here") imported = i;
    }
    ASSERT_LT(before, imported);
    // A paragraph start, and a reference to its definition after it.
    bool paragraph = false, reference = false;
    for (size_t i = before + 1; i < imported; ++i) {
      paragraph |= records[i].signature == kSigParagraph;
      reference |= paragraph && records[i].signature == kSigPabReference;
    }
    EXPECT_EQ(paragraph, c.own_paragraph);
    EXPECT_EQ(reference, c.own_paragraph);
  }
}

// "UseStyleSheet=" names a file resource of the item's database: the rules
// its file data holds style the imported text.
TEST_F(ImportEntry, TheStyleSheetOfAFileResourceStylesTheImport) {
  db_.AddDesignNote(testsupport::DesignKind::FileResource, "site.css");
  {
    KavelRTItem sheet(session_.get());
    ASSERT_EQ(sheet.ConnectFileResource("", db_.path().c_str(), "site.css", nullptr), 0);
    const std::string css = "p { font-weight: bold; }";
    ASSERT_EQ(sheet.CreateFileResourceRichTextItemFromBuffer("css", css.c_str(), uint32_t(css.size())), 0);
    ASSERT_EQ(sheet.Save(), 0);
  }
  ASSERT_EQ(Append("INLINE", "<p>styled words</p>", "UseStyleSheet=site.css"), 0);
  ASSERT_EQ(item_->Save(), 0);
  testsupport::OpenNote note(db_.handle(), note_id_);
  bool seen = false, bold = false;
  for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body")))
    if (r.Text().find("styled") != std::string::npos) {
      seen = true;
      bold = (r.Font().attributes & 0x01) != 0;
    }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(bold);
}

TEST_F(ImportEntry, TheItemsOwnTextIsASource) {
  ASSERT_EQ(Everything()->AppendHTML("BodyContext", nullptr, ""), 0);
  const std::vector<std::string> texts = StoredTexts();
  EXPECT_GE(std::count(texts.begin(), texts.end(), "before"), 2) << "the item's text read as HTML and appended";
}

// An item with no records holds no HTML to read: the import answers so and
// says it in the chunk's error word, as a file that cannot be opened does.
TEST_F(ImportEntry, AnEmptyItemIsNoSourceOfHTML) {
  const plat::NOTEID empty = db_.AddDocument({testsupport::TextItem("Subject", "empty")});
  KavelRTItem item(session_.get());
  ASSERT_EQ(item.Connect("", db_.path().c_str(), empty, "Body", 1, ""), 0);
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->AppendHTML("BodyContext", nullptr, ""), kStatusNoNote);
  EXPECT_EQ(chunk->Error, 20029);
}

TEST_F(ImportEntry, FileAndPackageEntryAreSources) {
  const std::string page = data_dir().File("page.htm");
  {
    std::FILE* file = std::fopen(page.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("from a file", file);
    std::fclose(file);
  }
  ASSERT_EQ(Append("FILE", page), 0);
  const std::string zip = data_dir().File("pages.zip");
  {
    zipstorage writer(session_.get());
    ASSERT_EQ(writer.OpenZipForWriting(0, zip.c_str()), 0);
    ASSERT_EQ(writer.AddDataToZip("in/page.htm", "from a package", 14, 1, 1, 0), 0);
    ASSERT_EQ(writer.CloseZipWriter(), 0);
  }
  const std::string options = "Package=" + zip;
  ASSERT_EQ(Append("FILE", "in/page.htm", options.c_str()), 0);
  EXPECT_EQ(Append("FILE", "in/missing.htm", options.c_str()), kStatusBadArgument);
  // A path that is absent or names a folder is no HTML to read.
  for (const std::string& unreadable : {data_dir().File("absent.htm"), data_dir().path()}) {
    Everything()->Error = 0;
    EXPECT_EQ(Append("FILE", unreadable), kStatusNoNote) << unreadable;
    EXPECT_EQ(Everything()->Error, 20029) << unreadable;
  }
  const std::vector<std::string> texts = StoredTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "from a file"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "from a package"), texts.end());
}

TEST_F(ImportEntry, NullTextSetsTheChunkErrorOnlyWhenConverting) {
  auto action = Action();
  Everything()->Error = 0;
  EXPECT_EQ(ImportHTMLFromMemory(nullptr, 0, "", action.get(), nullptr, 1), kStatusNoNote);
  EXPECT_EQ(Everything()->Error, 0);
  EXPECT_EQ(ImportHTMLFromMemory(nullptr, 0, "", action.get(), nullptr, 0), kStatusNoNote);
  EXPECT_EQ(Everything()->Error, 20029);
}

TEST_F(ImportEntry, TablesNestedTenDeepAreRefused) {
  auto action = Action();
  const std::string nine = Nested(9, "deep"), ten = Nested(10, "deep");
  EXPECT_EQ(ImportHTMLFromMemory(nine.c_str(), 0, "", action.get(), nullptr, 1), 0);
  EXPECT_EQ(ImportHTMLFromMemory(ten.c_str(), 0, "", action.get(), nullptr, 1), kStatusTablesTooDeep);
  EXPECT_EQ(Append("INLINE", ten), kStatusTablesTooDeep);
  EXPECT_EQ(Everything()->Error, kStatusTablesTooDeep);
  const std::vector<std::string> texts = StoredTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "deep"), texts.end()) << "nothing is converted";
}

// Attribute values may hold markup (a tooltip's or a script's template);
// a page that has them is imported, and only one whose quote runs on into
// the next attribute's text is refused as a parse error.
TEST_F(ImportEntry, MarkupInsideAttributeValuesIsNoParseError) {
  const std::string value = "<ul><li>a</li><li>b</li><li>c</li></ul>";
  ASSERT_EQ(Append("INLINE", "<!DOCTYPE html><html><body><p data-content=\"" + value + "\" title='" + value +
                                 "'>kept</p></body></html>"),
            0);
  const std::vector<std::string> texts = StoredTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "kept"), texts.end());
  Connect();
  EXPECT_EQ(Append("INLINE", "<html><body><p title=\"x>a<b>c</b><i>d</i><u>e</u> <a href=\"y\">z</a></body></html>"),
            kStatusBadInput);
}

TEST(ParseChecks, NestingCountsTablesAboveEachNode) {
  auto nine = testsupport::ParseHtmlText(Nested(9, "x"));
  auto empty_tenth = testsupport::ParseHtmlText(Nested(9, "<table></table>"));
  auto ten = testsupport::ParseHtmlText(Nested(10, "x"));
  EXPECT_EQ(TablesNestedTooDeep(nine->root, kImportTableNestingLimit, 0), 0);
  EXPECT_EQ(TablesNestedTooDeep(empty_tenth->root, kImportTableNestingLimit, 0), 0);
  EXPECT_EQ(TablesNestedTooDeep(ten->root, kImportTableNestingLimit, 0), 1);
  EXPECT_EQ(TablesNestedTooDeep(nine->root, 0, 0), 1) << "limit 0 means 8";
}

TEST(ParseChecks, RemoteImagesAreThoseOfAServer) {
  struct Case {
    const char* html;
    int remote;
  } cases[] = {{"<img src='HTTPS://x/a.png'>", 1}, {"<p><img src='http:a.png'></p>", 1},
               {"<img src='a.png'>", 0},          {"<img src='ftp://x/a.png'>", 0}};
  for (const Case& c : cases) {
    auto parsed = testsupport::ParseHtmlText(c.html);
    EXPECT_EQ(HasRemoteImages(parsed->root), c.remote) << c.html;
  }
}

TEST_F(ImportEntry, RemoteImagesMarkTheNoteUnlessItAllowsThem) {
  const std::string page = "<body>a<img src='https://example.invalid/a.png'></body>";
  (void)Append("INLINE", page);  // the image converter decides the status
  double delayed = 0;
  ASSERT_TRUE(plat::ItemGetNumber(item_->Handle, "$DelayedImages", &delayed));
  EXPECT_EQ(delayed, 17);
  ASSERT_EQ(plat::ItemSetText(item_->Handle, "$DelayedImagesOK", "ok", 2), 0);
  (void)Append("INLINE", page);
  EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "$DelayedImages", 14));
}

TEST_F(ImportEntry, SharedOptions) {
  struct Case {
    const char* options;
    uint8_t base;
  } cases[] = {{"", 10}, {"BasePtSize=0", 10}, {"BasePtSize=5", 8}, {"BasePtSize=40", 16}, {"BasePtSize=300", 16}};
  auto action = Action();
  for (const Case& c : cases) {
    html_import_context* import = CreateImportContext(session_.get());
    ASSERT_EQ(CopyImportOptions(import, c.options, false), 0);
    ASSERT_EQ(ReadSharedImportOptions(action.get(), import), 0);
    EXPECT_EQ(import->base_point_size, c.base) << c.options;
    EXPECT_EQ(item_->DefaultFont[0], c.base) << "the item's default font takes the size";
    ReleaseImportContext(action.get(), import, true);
  }
  html_import_context* import = CreateImportContext(session_.get());
  ASSERT_EQ(CopyImportOptions(import, "H2Fmt= Size3=300 LocalResourcePrefix= SupportRoundtrip=Yes", false), 0);
  ASSERT_EQ(ReadSharedImportOptions(action.get(), import), 0);
  EXPECT_EQ(import->heading_sizes[1], 16);
  EXPECT_EQ(import->heading_attributes[1], 1) << "bold";
  EXPECT_EQ(import->size_points[2], 44) << "a size is kept in 8 bits";
  EXPECT_STREQ(import->local_resource_prefix, "/images/");
  EXPECT_STREQ(import->image_view, "$RvmIV");
  EXPECT_EQ(import->import_flags & kImportRoundtrip, kImportRoundtrip);
  ReadAutoAttach(import);
  EXPECT_EQ(import->auto_attach_files, 1) << "absent";
  ReleaseImportContext(action.get(), import, true);
  import = CreateImportContext(session_.get());
  ASSERT_EQ(CopyImportOptions(import, "H1Fmt='Italic 14' AutoAttachFiles=No RavelmontEditor=FCKeditor", false), 0);
  ASSERT_EQ(ReadSharedImportOptions(action.get(), import), 0);
  EXPECT_EQ(import->heading_sizes[0], 14);
  ReadAutoAttach(import);
  EXPECT_EQ(import->auto_attach_files, 0);
  char scratch[kOptionValueMax + 1];
  ASSERT_EQ(ReadEditorOption(import, EditorNameOf(import->options, scratch), false), 0);
  EXPECT_STREQ(import->local_resource_prefix, "/FCKeditor/");
  EXPECT_EQ(import->resolve_doclinks, 1);
  ReleaseImportContext(action.get(), import, true);
}

// A page in memory takes the item's database path as its base: a link to
// a document of that database by its path is a Notes link.
TEST_F(ImportEntry, ALinkByTheDatabasesPathIsANotesLink) {
  char path[256] = {};
  ASSERT_EQ(plat::DbGetPath(item_->DatabaseHandle, path, sizeof path), 0);
  const std::string href = "/" + std::string(path) + "/" + std::string(32, 'a') + "/" + std::string(32, 'b') +
                           "?OpenDocument";
  ASSERT_EQ(Append("INLINE", "<html><body><a href='" + href + "'>doc</a></body></html>", "ResolveDoclinks=Yes"), 0);
  ASSERT_EQ(item_->Save(), 0);
  testsupport::OpenNote note(db_.handle(), note_id_);
  size_t links = 0;
  for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body")))
    links += r.signature == kSigDocLinkInline;
  EXPECT_EQ(links, 1u);
}

TEST_F(ImportEntry, DoclinkTextFromTheSettingOrTheWords) {
  html_import_context* import = CreateImportContext(session_.get());
  ASSERT_EQ(ReadDoclinkText(import, "DoclinkText='Go'"), 0);
  EXPECT_STREQ(import->doclink_text, "Go");
  auto action = Action();
  ReleaseImportContext(action.get(), import, true);
  const std::string seventy(70, 'd');
  ASSERT_EQ(plat::EnvSetString("BrixLinksDocLinkText", ("\"" + seventy + "\"").c_str()), 0);
  import = CreateImportContext(session_.get());
  ASSERT_EQ(ReadDoclinkText(import, "DoclinkText='Go'"), 0);
  EXPECT_EQ(std::string(import->doclink_text), std::string(64, 'd')) << "unquoted, cut to 64";
  ReleaseImportContext(action.get(), import, true);
  ASSERT_EQ(plat::EnvSetString("BrixLinksDocLinkText", nullptr), 0);
  import = CreateImportContext(session_.get());
  ASSERT_EQ(ReadDoclinkText(import, "DoclinkText=Link"), 0);
  EXPECT_EQ(import->doclink_text, nullptr);
  ReleaseImportContext(action.get(), import, true);
}

// A page read as XML gets no head element from the parser: its text is
// converted once, by the walk of its body, and a fragment without a body
// too.
TEST_F(ImportEntry, AnXmlPageWithoutAHeadGivesItsTextOnce) {
  const std::string page = data_dir().File("page.xml");
  const std::string fragment = data_dir().File("fragment.xml");
  std::FILE* file = std::fopen(page.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("<html><body><p>one</p><p>two</p></body></html>", file);
  std::fclose(file);
  file = std::fopen(fragment.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("<p>three</p>", file);
  std::fclose(file);
  ASSERT_EQ(Append("FILE", page, "xml"), 0);
  ASSERT_EQ(Append("FILE", fragment, "xml"), 0);
  EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"before", "one", "two", "three"}));
}

// Converting a caller's context needs a page parsed into it: one that
// holds none (never parsed, or a parse-only check released it) is refused.
TEST_F(ImportEntry, ConvertingAContextWithoutAParsedPageIsRefused) {
  auto action = Action();
  html_import_context unparsed{};
  unparsed.session = session_.get();
  EXPECT_EQ(ImportHTMLFromMemory(nullptr, 0, "", action.get(), &unparsed, 2), kStatusBadArgument);
  html_import_context checked{};
  ASSERT_EQ(ImportHTMLFromMemory("<p>checked</p>", 0, "", action.get(), &checked, 1), 0);
  EXPECT_EQ(ImportHTMLFromMemory(nullptr, 0, "", action.get(), &checked, 2), kStatusBadArgument);
  EXPECT_EQ(action->writer.alternate_sink, nullptr);
}

// The item's font table has room for so many faces: a face named when it
// is full leaves the text in the face in force (a font element's and a
// style's alike), never in the serif face whose number a failed
// definition answers.
TEST_F(ImportEntry, AFaceTheFontTableHasNoRoomForKeepsTheFaceInForce) {
  std::string html = "<p>";
  for (int i = 0; i < 300; ++i) html += "<font face='Face" + std::to_string(i) + "'>w" + std::to_string(i) + "</font>";
  html += "<span style=\"font-family: 'Styled Face'\">styled</span></p>";
  ASSERT_EQ(Append("INLINE", html), 0);
  ASSERT_EQ(item_->Save(), 0);
  item_.reset();
  testsupport::OpenNote note(db_.handle(), note_id_);
  int checked = 0;
  for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"))) {
    const std::string text = r.Text();
    if (text.empty() || text == "before") continue;
    EXPECT_NE(r.Font().face, 0) << text;
    ++checked;
  }
  EXPECT_EQ(checked, 301);
}

TEST_F(ImportEntry, TheWordErrorsConvertsNothing) {
  const std::string page = data_dir().File("errors.htm");
  std::FILE* file = std::fopen(page.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("not converted", file);
  std::fclose(file);
  EXPECT_EQ(Append("FILE", page, "errors"), 0);
  const std::vector<std::string> texts = StoredTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "not converted"), texts.end());
}

// The item's own text holds the Notes character set, whose no-break space
// is a byte of its own: read in a single-byte encoding it stays a no-break
// space, at the start of the paragraph and between words alike.
TEST_F(ImportEntry, TheItemsOwnNoBreakSpacesAreKept) {
  for (const char* encoding : {"latin1", "us-ascii", "mac"}) {
    SCOPED_TRACE(encoding);
    Connect("<p>\xFF" "a b\xFF" "c</p>");
    ASSERT_EQ(chunk_->AppendHTML("BodyContext", nullptr, (std::string("CharEncoding=") + encoding).c_str()), 0);
    const std::vector<std::string> texts = StoredTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "\xFF" "a b\xFF" "c");
  }
}

}  // namespace

namespace {

// The rich-text set-up reads the text records under a cursor, marking the
// delimited sections first when the options ask for it.
TEST(RichTextSetUp, MarkedSectionsParseAsLiteralText) {
  RAZAviZiredod session;
  std::string record(8, '\0');
  record[0] = char(kSigText & 0xFF);
  record[1] = char(kSigText >> 8);
  record += "<p>a{{<b>x</b>}}b</p>";
  record[2] = char(record.size());
  cdrecord_info* node = NewOwningRecordNode(record.data(), kSigText, uint32_t(record.size()), uint32_t(record.size() + 2));
  ASSERT_NE(node, nullptr);
  // The stream starts reading after the cursor's record.
  const uint8_t paragraph[2] = {uint8_t(kSigParagraph), 2};
  cdrecord_info* first = NewOwningRecordNode(paragraph, kSigParagraph, 2, 2);
  ASSERT_NE(first, nullptr);
  LinkRecordNodeAfter(first, node);
  html_record_cursor cursor{first, nullptr};
  for (const char* options : {"MarkPassthruHTML=Yes PassthruHTMLStart={{ PassthruHTMLEnd=}}"}) {
    html_import_context* import = CreateImportContext(&session);
    ASSERT_EQ(CopyImportOptions(import, options, true), 0);
    ASSERT_EQ(ParseHTMLRichText(&cursor, nullptr, import->options, import), 0);
    const std::string tree = testsupport::DumpHtmlTree(import->lexer, import->root);
    EXPECT_NE(tree.find("\"a[<b>x</b>]b\""), std::string::npos) << tree;
    EXPECT_EQ(import->passthru_start, nullptr);
    ReleaseImportContext(nullptr, import, true);
    ShutdownHtmlParser();
  }
  html_import_context* none = CreateImportContext(&session);
  EXPECT_EQ(ParseHTMLRichText(nullptr, nullptr, "", none), kStatusNoNote);
  ReleaseImportContext(nullptr, none, true);
  ShutdownHtmlParser();
  for (cdrecord_info* n = first; n;) {
    cdrecord_info* next = n->next;
    ReleaseRecordNode(&session, n);
    n = next;
  }
}

}  // namespace
