// The conversion of a parsed page: the context's option copy, the write-out
// of the collected records, the driver's answers, the head's items and the
// text runs of the walk with their fonts and colour records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/css_rules.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/import_sink.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/cdrecord/record_node.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_records.h"
#include "tests/support/html_trees.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

// Records the writer is handed, each as its bytes.
struct Captured {
  std::vector<std::vector<uint8_t>> records;
  plat::STATUS fail = 0;
};

plat::STATUS Capture(const void* record, uint16_t, uint32_t length, void* sink) {
  auto* captured = static_cast<Captured*>(sink);
  const auto* bytes = static_cast<const uint8_t*>(record);
  captured->records.emplace_back(bytes, bytes + length);
  return captured->fail;
}

uint16_t Word(const std::vector<uint8_t>& r, size_t at) { return uint16_t(r[at] | (r[at + 1] << 8)); }

// "T<face>,<attributes>,<colour>,<size>:<text>" for text records, "B" and
// "E" for begin and end, "C<flags>" for colour records.
std::string Describe(const std::vector<uint8_t>& r) {
  char out[64];
  const uint16_t signature = Word(r, 0);
  if (signature == kSigText || signature == kSigTextRtl) {
    std::snprintf(out, sizeof out, "%sT%u,%u,%u,%u:", signature == kSigTextRtl ? "R" : "", r[4], r[5], r[6], r[7]);
    std::string text(r.begin() + 8, r.begin() + Word(r, 2));
    for (char& c : text)
      if (c == '\0') c = '|';
    return out + text;
  }
  if (r[0] == kSigBegin) return "B";
  if (r[0] == kSigEnd) return "E";
  if (r[0] == kSigColourMarker) {
    std::snprintf(out, sizeof out, "C%x", Word(r, 2));
    return out;
  }
  std::snprintf(out, sizeof out, "?%x", signature);
  return out;
}

bool IsParagraphRecord(const std::vector<uint8_t>& r) {
  return Word(r, 0) == kSigPabDefinition || r[0] == kSigParagraph || r[0] == kSigPabReference;
}

class HtmlConvert : public testsupport::DataDirTest {
 protected:
  HtmlConvert() : db_("html_convert.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::TextItem("Subject", "x")});
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, "Body");
    item_->IsConnected = 1;
    action_.reset(new rtaction_info{});
    action_->session = &session_;
    action_->writer.item = item_.get();
    action_->writer.alternate_sink = &captured_;
    action_->writer.alternate_append = Capture;
    import_ = CreateImportContext(&session_);
  }
  ~HtmlConvert() override {
    ReleaseImportContext(action_.get(), import_, true);
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  // Parses the page into the context, as a set-up leaves it.
  void Parse(const std::string& html) {
    auto parsed = testsupport::ParseHtmlText(html);
    ASSERT_EQ(parsed->status, 0);
    import_->root = parsed->root;
    import_->lexer = parsed->lexer;
    parsed->root = nullptr;
    parsed->lexer = nullptr;
  }
  uint16_t Convert(const std::string& html, const char* options = nullptr) {
    if (options) {
      EXPECT_EQ(CopyImportOptions(import_, options, false), 0);
    }
    Parse(html);
    return ConvertHTMLToRichText("indent", action_.get(), import_);
  }
  // The text runs and colour records written, blank-separated.
  std::string Runs(const std::string& html, const char* options = nullptr) {
    captured_.records.clear();
    (void)Convert(html, options);  // the converters still to come answer failures
    std::string out;
    for (const auto& r : captured_.records) {
      if (IsParagraphRecord(r)) continue;  // the block converters' records
      out += (out.empty() ? "" : " ") + Describe(r);
    }
    return out;
  }
  std::string NoteText(const char* name) {
    char buffer[4096] = "";
    plat::ItemConvertToText(note_, name, buffer, sizeof buffer, ";");
    return buffer;
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
  std::unique_ptr<rtaction_info> action_;
  html_import_context* import_ = nullptr;
  Captured captured_;
};

TEST(ImportOptionCopy, HasRoomBehindTheText) {
  struct Case {
    uint32_t length;
    bool rich_text;
    uint32_t size;
  } cases[] = {{0, false, 1024}, {800, false, 1024}, {801, false, 1002},
               {0, true, 2048},  {800, true, 2048},  {801, true, 2202}};
  for (const Case& c : cases) EXPECT_EQ(ImportOptionCopySize(c.length, c.rich_text), c.size) << c.length;
}

TEST_F(HtmlConvert, OptionCopiesOfEachSource) {
  ASSERT_EQ(CopyImportOptions(import_, nullptr, false), 0);
  EXPECT_STREQ(import_->options, "");
  ASSERT_EQ(CopyImportOptions(import_, "A=1", true), 0);
  EXPECT_STREQ(import_->options, "A=1 indent");
}

TEST_F(HtmlConvert, WriteOutKeepsListOrderPadsOddRecordsAndEmptiesTheList) {
  const uint8_t first[4] = {1, 4, 0, 0};
  const uint8_t odd[7] = {2, 7, 1, 2, 3, 4, 5};
  const uint8_t last[4] = {3, 4, 0, 0};
  ASSERT_EQ(AppendImportedRecord(first, 1, 4, import_), 0);
  ASSERT_EQ(AppendImportedRecord(last, 3, 4, import_), 0);
  import_->insertion_point = import_->list_head;
  ASSERT_EQ(AppendImportedRecord(odd, 2, 7, import_), 0);
  EXPECT_EQ(WriteImportedRecords(action_.get(), import_), 0);
  ASSERT_EQ(captured_.records.size(), 3u);
  EXPECT_EQ(captured_.records[0][0], 1);
  EXPECT_EQ(captured_.records[1], (std::vector<uint8_t>{2, 7, 1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(captured_.records[2][0], 3);
  EXPECT_EQ(import_->list_head, nullptr);
  EXPECT_EQ(import_->list_tail, nullptr);
}

// The write-out to a real writer hands the collected nodes over where it
// can: the list holds each record as collected, an odd one with its zero pad
// byte, at lengths on both sides of the one from which bytes are shared.
TEST_F(HtmlConvert, WrittenOutRecordsKeepTheirBytesAtEveryLength) {
  ASSERT_EQ(InitRecordWriter(&action_->writer, &session_, item_.get()), 0);
  DivertRecordWriter(action_.get(), import_);
  std::vector<testsupport::Bytes> records;
  for (uint32_t length : {9u, 10u, kShareableRecordLength - 3, kShareableRecordLength - 2,
                          kShareableRecordLength - 1, kShareableRecordLength, kShareableRecordLength + 1}) {
    testsupport::Bytes record = testsupport::TextRecord(std::string(length - 8, 'a'));
    for (size_t i = 8; i < record.size(); ++i) record[i] = uint8_t('a' + i % 26);
    ASSERT_EQ(AppendImportedRecord(record.data(), kSigText, length, import_), 0);
    if (length & 1) record.push_back(0);
    records.push_back(record);
  }
  ASSERT_EQ(WriteImportedRecords(action_.get(), import_), 0);
  std::vector<testsupport::Bytes> stored;
  for (const cdrecord_info* n = item_->Backend->OutputRecords->first_record; n; n = n->next)
    stored.emplace_back(n->data, n->data + n->record_length);
  EXPECT_EQ(stored, records);
  ReleaseRecordList(&session_, item_->Backend->OutputRecords);
}

TEST_F(HtmlConvert, AFailedWriteIsAnsweredAndEveryRecordStillOffered) {
  const uint8_t record[4] = {1, 4, 0, 0};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(AppendImportedRecord(record, 1, 4, import_), 0);
  captured_.fail = kStatusOutOfMemory;
  EXPECT_EQ(WriteImportedRecords(action_.get(), import_), kStatusOutOfMemory);
  EXPECT_EQ(captured_.records.size(), 3u);
  EXPECT_EQ(import_->list_tail, nullptr);
}

TEST_F(HtmlConvert, TheDiversionEndsWithTheWriteOut) {
  DivertRecordWriter(action_.get(), import_);
  EXPECT_EQ(action_->writer.alternate_sink, import_);
  EXPECT_EQ(WriteImportedRecords(action_.get(), import_), 0);
  EXPECT_EQ(action_->writer.alternate_sink, nullptr);
}

// A page whose first block opens the body without a paragraph record marks
// what was written before that block's reference, once the reference comes;
// the mark goes with it.
TEST_F(HtmlConvert, AFirstBlockOfTheBodyMarksWhatWasWrittenBefore) {
  struct Case {
    const char* page;
    bool marked;
  } cases[] = {
      {"<body><p style='color:red'>x</p><p style='color:red'>y</p></body>", true},
      {"<body>x<p style='color:red'>y</p></body>", false},
  };
  for (const Case& c : cases) {
    action_->writer = cdwriter_info{};
    ASSERT_EQ(InitRecordWriter(&action_->writer, &session_, item_.get()), 0);
    // What the operation's set-up gives every writer: the text written before
    // the page makes the write-out start a paragraph for its first block.
    action_->paragraph_record[0] = uint8_t(kSigParagraph);
    action_->paragraph_record[1] = 2;
    const testsupport::Bytes before = testsupport::TextRecord("before");
    ASSERT_EQ(AppendCDRecord(before.data(), kSigText, uint32_t(before.size()), &action_->writer), 0);
    DivertRecordWriter(action_.get(), import_);
    (void)Convert(c.page);
    const rtbody_info* out = item_->Backend->OutputRecords;
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out->first_record, nullptr);
    bool reference_seen = false;
    for (const cdrecord_info* n = out->first_record; n; n = n->next) {
      reference_seen = reference_seen || n->record_type == kSigPabReference;
      EXPECT_EQ((n->flags & kNodeMarked) != 0, c.marked && !reference_seen) << c.page << " " << n->record_type;
    }
    EXPECT_TRUE(reference_seen) << c.page;
    EXPECT_EQ(action_->writer.mark_before_pab_ref, 0);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    ReleaseImportContext(action_.get(), import_, true);
    import_ = CreateImportContext(&session_);
  }
}

TEST_F(HtmlConvert, ParseErrorsConvertNothingAndGiveTheWriterBack) {
  DivertRecordWriter(action_.get(), import_);
  Parse("<b>text</b>");
  import_->lexer->errors = 1;
  EXPECT_EQ(ConvertHTMLToRichText("indent", action_.get(), import_), 2);
  EXPECT_EQ(action_->writer.alternate_sink, nullptr);
  EXPECT_EQ(import_->root, nullptr);
  EXPECT_EQ(import_->lexer, nullptr);
}

TEST_F(HtmlConvert, APageWithoutRecordsWritesNothing) {
  DivertRecordWriter(action_.get(), import_);
  (void)Convert("<html><head><title>t</title></head></html>");
  EXPECT_EQ(action_->writer.alternate_sink, nullptr);
  EXPECT_EQ(import_->list_head, nullptr);
}

TEST_F(HtmlConvert, AFailedWriteOutIsNotHiddenByWarnings) {
  captured_.fail = kStatusOutOfMemory;
  EXPECT_EQ(Convert("<b>x</b><zzz>"), kStatusOutOfMemory);
}

// Every allocation of the parser's memory that the conversion makes (inline
// styles and rules read, an attribute rewritten) fails in turn: the
// conversion answers 257, writes nothing and leaves no block behind, and
// the process goes on to convert the page whole once nothing fails.
TEST_F(HtmlConvert, RunningOutOfParserMemoryWhileConvertingWritesNothing) {
  const std::string page =
      "<html><head><style>.x{font-weight:bold; color:blue}</style></head><body>"
      "<p style='color:red'><span style='font-size:12px'>a</span> <b class=x>b</b></p>"
      "<table><tr><td style='background-color:yellow'>c</td></tr></table>"
      "<a href='x.html' style='font: 12px serif'>d</a></body></html>";
  ShutdownHtmlParser();
  const size_t before = HtmlLiveBlockCount();
  uint16_t status = kStatusBadInput;
  int64_t failing = 0;
  for (; status == kStatusBadInput && failing < 2000; ++failing) {
    SCOPED_TRACE(failing);
    captured_.records.clear();
    Parse(page);
    HtmlFailAllocationAfter(failing);
    status = ConvertHTMLToRichText("indent", action_.get(), import_);
    HtmlFailAllocationAfter(-1);
    if (status == kStatusBadInput) {
      EXPECT_TRUE(captured_.records.empty());
    }
    EXPECT_EQ(import_->root, nullptr);
    EXPECT_EQ(HtmlLiveBlockCount(), before);
  }
  EXPECT_GT(failing, 1) << "the conversion took no parser memory";
  EXPECT_LE(status, 1);
  EXPECT_FALSE(captured_.records.empty());
}

TEST_F(HtmlConvert, CharacterSetOfTheOptionsOrTheDocument) {
  (void)Convert("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\"></head>"
                "<body>x</body></html>");
  EXPECT_EQ(import_->charset, 80);
  (void)Convert("<html><body>x</body></html>");
  EXPECT_EQ(import_->charset, 0);  // none named: UTF-8, raw text the Notes character set
  (void)Convert("<html><body>x</body></html>", "charset=latin1");
  EXPECT_EQ(import_->charset, CharsetNameToID("latin1", 0));
}

TEST_F(HtmlConvert, EmMultiplierOutsideItsRangeGivesTheDefault) {
  struct Case {
    const char* options;
    float em;
  } cases[] = {{"EMMultiplier=0.04", 0.15f}, {"EMMultiplier=1", 1.0f}, {"EMMultiplier=0.05", 0.05f}};
  for (const Case& c : cases) {
    (void)Convert("x", c.options);
    EXPECT_FLOAT_EQ(import_->em_multiplier, c.em) << c.options;
  }
}

// Without an option copy of its own the conversion reads its words as the
// options, every word of them: one behind a long run of blanks still counts.
TEST_F(HtmlConvert, WordsReadAsOptionsAreReadWhole) {
  Parse("<html><body>x</body></html>");
  const std::string words = "indent" + std::string(3000, ' ') + "EMMultiplier=1";
  (void)ConvertHTMLToRichText(words.c_str(), action_.get(), import_);  // the options are what counts
  EXPECT_FLOAT_EQ(import_->em_multiplier, 1.0f);
}

TEST_F(HtmlConvert, FontsOfTheTextRuns) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      {"<b>bold</b> <i>it</i>", "T1,1,0,10:bold T1,0,0,10:  T1,2,0,10:it"},
      {"<a href=\"x.html\">link</a>", "T1,4,4,10:link"},
      {"<span style=\"background-color:yellow\">y</span>", "B T1,0,0,10:y C8000 E"},
      {"<span style=\"background-color:#ffff00\">y</span>", "T1,0,0,10:y"},
      {"<span style=\"font-size:12px\">s</span>", "T1,0,0,9:s"},
      {"<span style=\"font-size:2em\">s</span>", "T1,0,0,20:s"},
      {"<span style=\"font-size:150%\">s</span>", "T1,0,0,15:s"},
      // a percentage is a share of the size the font elements gave (24 points)
      {"<font size=\"6\"><span style=\"font-size:50%\">s</span></font>", "T1,0,0,12:s"},
      {"<font size=\"3\"><span style=\"font-size:smaller\">s</span></font>", "T1,0,0,10:s"},
      {"<font size=\"5\"><span style=\"font-size:larger\">s</span></font>", "T1,0,0,32:s"},
      {"<span style=\"color:#ff0000\">r</span>", "B T1,0,2,10:r C1 E"},
      {"<tt>m</tt><span style=\"font-family:serif\">s</span>", "T4,0,0,10:m T0,0,0,10:s"},
      {"<h2>head</h2>", "T1,1,0,16:head"},
      {"<sub>2</sub><u>u</u><strike>s</strike>", "T1,32,0,10:2 T1,4,0,10:u T1,8,0,10:s"},
      {"<unknownelement>kept</unknownelement>", "T1,0,0,10:kept"},
      // a size past any HTML size is none of them, however large
      {"<font size=\"65537\">s</font>", "T1,0,0,10:s"},
      {"<font size=\"99999999999\">s</font>", "T1,0,0,10:s"},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << c.html;
}

// Font elements, italic elements and styles, and families: runs as
// "T<face>,<attributes>,<colour>,<size>:<text>".
TEST_F(HtmlConvert, FontElementsItalicsAndFamilies) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      // font elements, outermost first, each over the font of those outside it
      {"<font size=5><font color='#0000ff'>s</font></font>", "B T1,0,4,18:s C1 E"},
      {"<font size=5><font size=+1>s</font></font>", "T1,0,0,24:s"},
      {"<font size=2><font size=-3>s</font></font>", "T1,0,0,8:s"},
      {"<font size=9>s</font>", "T1,0,0,10:s"},
      // a size past 16 bits is no size, and a step past it goes to the end of the scale
      {"<font size=65539>s</font>", "T1,0,0,10:s"},
      {"<font size=99999999999999999999>s</font>", "T1,0,0,10:s"},
      {"<font size=2><font size=+65537>s</font></font>", "T1,0,0,32:s"},
      {"<font size=5><font size=-65537>s</font></font>", "T1,0,0,8:s"},
      {"<font face=\"'Default Serif', Arial\">s</font>", "T0,0,0,10:s"},
      {"<font face='default user interface'>s</font>", "T3,0,0,10:s"},
      {"<font face='Default MultiLingual'>s</font>", "T2,0,0,10:s"},
      {"<font face=Courier style='font-family:serif'>s</font>", "T0,0,0,10:s"},
      // italic from the elements and the style
      {"<em>s</em>", "T1,2,0,10:s"},
      {"<var>s</var>", "T0,2,0,10:s"},
      {"<dfn><span>s</span></dfn>", "T0,2,0,10:s"},
      {"<span style='font-style:italic'>s</span>", "T1,2,0,10:s"},
      {"<span style='font-style:oblique'>s</span>", "T1,0,0,10:s"},
      {"<tt><var>s</var></tt>", "T4,2,0,10:s"},
      // families
      {"<code>c</code><kbd>k</kbd><samp>s</samp>", "T4,0,0,10:c T4,0,0,10:k T4,0,0,10:s"},
      {"<span style='font-family:Monotype Corsiva'>x</span>", "T4,0,0,10:x"},
      {"<span style=\"font-family:'Roman', Arial\">x</span>", "T0,0,0,10:x"},
      {"<span style='font-family:swiss'>x</span>", "T1,0,0,10:x"},
      {"<span style='font-family:Default Monospace'>x</span>", "T4,0,0,10:x"},
      {"<span style='font-family:serif'><font face=Courier>x</font></span>", "T4,0,0,10:x"},
      {"<span style='font-family:serif'><code>x</code></span>", "T4,0,0,10:x"},
      {"<code style='font-family:serif'>x</code>", "T0,0,0,10:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << c.html;
}

TEST_F(HtmlConvert, FontSizeKeywords) {
  const char* keywords[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"};
  const int sizes[] = {8, 9, 10, 12, 14, 18, 24};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Runs(std::string("<span style=\"font-size:") + keywords[i] + "\">k</span>"),
              "T1,0,0," + std::to_string(sizes[i]) + ":k")
        << keywords[i];
}

// The inline colour of the div beats the rule of the span's class.
TEST_F(HtmlConvert, InlineStylesBeatRules) {
  EXPECT_EQ(Runs("<html><head><style>.x{color:blue} p b{font-weight:bold}</style></head>"
                 "<body><div style=\"color:red\"><span class=\"x\">c</span></div></body></html>"),
            "T1,0,0,10: B T1,0,2,10:c C0 E")
      << "the div's paragraph starts with an empty run in its font";
}

// Texts that share ancestors, on branches of different depths: each text
// takes what its own ancestors give, and no more; the rules of a style
// element in the body hold for the texts around it.
TEST_F(HtmlConvert, TextsBelowSharedAncestors) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      {"<div style='font-weight:bold'><span>a</span><i>b<u>c</u></i></div><span>d</span>",
       "T1,1,0,10:a T1,3,0,10:b T1,7,0,10:c T1,0,0,10:d"},
      {"<p>a<b>b<i>c</i>d</b>e</p><p><i>f</i></p>",
       "T1,0,0,10:a T1,1,0,10:b T1,3,0,10:c T1,1,0,10:d T1,0,0,10:e T1,2,0,10:f"},
      // a walk from a cell climbs the table's parts; one from a span climbs on
      {"<table style='color:red'><tr><td>a<span>b</span></td></tr></table><div><tt>c</tt>d</div>",
       "?fffb ?ea3 ?12a4 T1,0,0,10: B T1,0,2,10:a C0 E B T1,0,2,10:b C0 E ?6a5 T4,0,0,10:c T1,0,0,10:d"},
      {"<div><span>a</span><style>div span{font-weight:bold} i{color:blue}</style><span>b</span><i>c</i></div>",
       "T1,1,0,10:a T1,1,0,10:b B T1,2,4,10:c C0 E"},
      {"<div dir=rtl><span style='font-size:20pt'>a<sub>b</sub></span></div><span>c</span>",
       "RT1,0,0,20:a RT1,32,0,20:b T1,0,0,10:c"},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << c.html;
}

// A single blank after a styled run ends that run's text when the run's
// last text is what it ends with; otherwise it is a run of its own. It is
// written once either way.
TEST_F(HtmlConvert, ABlankBetweenStyledRunsIsWrittenOnce) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      {"<span>a</span> <span>b</span>", "T1,0,0,10:a  T1,0,0,10:b"},
      {"<span>a<b>c</b></span> <span>d</span>", "T1,0,0,10:a T1,1,0,10:c T1,0,0,10:  T1,0,0,10:d"},
      {"<font><b>x</b>y</font> <span>z</span>", "T1,1,0,10:x T1,0,0,10:y  T1,0,0,10:z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << c.html;
}

// Texts whose style walks meet the same ancestors from different starts: a
// walk from a cell stops where the table's parts end, one from an inline
// element below it climbs on; a nearer value hides a farther one for the
// texts below it only.
TEST_F(HtmlConvert, WalksFromDifferentStartsOverTheSameAncestors) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      // the cell's own text stops at the table; the span's text climbs to the div
      {"<div style='font-style:italic'><table><tr><td>a<span>b</span>c</td></tr></table></div>",
       "B ?fffb E ?ea3 ?12a4 T1,0,0,10:a T1,2,0,10:b T1,0,0,10:c ?6a5 T1,0,0,10:"},
      {"<div style='font-weight:bold'><span>a</span><span style='font-weight:lighter'>b<i>c</i></span>"
       "<span>d</span></div>",
       "T1,1,0,10:a T1,0,0,10:b T1,2,0,10:c T1,1,0,10:d"},
      {"<div style='color:red'><p>a<span>b</span></p><span>c</span></div><p>d</p>",
       "T1,0,0,10: B T1,0,2,10:a C0 E B T1,0,2,10:b C0 E T1,0,0,10: B T1,0,2,10:c C0 E T1,0,0,10:d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << c.html;
}

// A decoration value between decorating elements changes what those below
// it gave, and those above it add theirs after; a family met before a
// monospace element hides it, one met after does not.
TEST_F(HtmlConvert, DecorationsAndFamiliesBetweenTheirElements) {
  struct Case {
    const char* html;
    const char* runs;
  } cases[] = {
      {"<u><span style='text-decoration:none'>a<s>b</s></span></u>",
       "T1,4,0,10:a T1,4,0,10:b"},
      {"<s><span style='text-decoration:underline'><u>a</u>b</span></s>",
       "T1,12,0,10:a T1,12,0,10:b"},
      {"<code><span style='font-family:serif'>a</span>b</code>",
       "T0,0,0,10:a T4,0,0,10:b"},
      {"<font face=Courier><span>a<tt>b</tt></span></font>",
       "T4,0,0,10:a T4,0,0,10:b"},
      // A family that names nothing hides nothing.
      {"<code><span style=\"font-family:''\">x</span></code>", "T4,0,0,10:x"},
      {"<code><span style='font-family: \" \"'>x</span></code>", "T4,0,0,10:x"},
      {"<table><tr><td style='background-color:yellow'><span>a</span></td></tr></table>",
       "?fffb ?ea3 ?12a4 T1,0,0,10:a ?ed3 ?6a5 T1,0,0,10:"},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.html), c.runs) << c.html;
}

TEST_F(HtmlConvert, HeadAndStyleTextGiveNoRecords) {
  EXPECT_EQ(Runs("<html><head><title>T</title><style>b{x:1}</style></head><body>body</body></html>"),
            "T1,0,0,10:body");
}

TEST_F(HtmlConvert, TextAfterAStyleElementIsNoCss) {
  import_->in_head = 0;
  EXPECT_EQ(Runs("<body><b>a</b><style>i{x:1}</style>after</body>"), "T1,1,0,10:a T1,0,0,10:after");
}

TEST_F(HtmlConvert, PreformattedTextKeepsItsLineBreaks) {
  import_->in_pre = 1;
  EXPECT_EQ(Runs("<body><pre>a\nb</pre></body>"), "T4,0,0,10:a|b");
}

TEST_F(HtmlConvert, TextPastOneRecordIsSplitIntoRuns) {
  const std::string text(70000, 'a');
  (void)Convert("<b>" + text + "</b>");
  size_t total = 0;
  for (const auto& r : captured_.records) {
    ASSERT_EQ(Word(r, 0), kSigText);
    total += Word(r, 2) - 8u;
  }
  EXPECT_GT(captured_.records.size(), 1u);
  EXPECT_EQ(total, text.size());
}

// A style element is CSS unless its type names something else; a script in
// the head is never read.
TEST_F(HtmlConvert, HeadStyleElementsByType) {
  const struct {
    const char* style;
    bool bold;
  } cases[] = {
      {"<style>span{font-weight:bold}</style>", true},
      {"<style type=\"TEXT/CSS\">span{font-weight:bold}</style>", true},
      {"<style type>span{font-weight:bold}</style>", true},
      {"<style type=\"text/javascript\">span{font-weight:bold}</style>", false},
      {"<script>span{font-weight:bold}</script>", false},
  };
  for (const auto& c : cases) {
    ReleaseImportContext(action_.get(), import_, true);  // a fresh style sheet for each case
    import_ = CreateImportContext(&session_);
    EXPECT_EQ(Runs(std::string("<html><head>") + c.style + "</head><body><span>a</span></body></html>"),
              c.bold ? "T1,1,0,10:a" : "T1,0,0,10:a")
        << c.style;
  }
}

TEST_F(HtmlConvert, TitleIntoTheNamedItemCutAt1024Bytes) {
  (void)Convert("<html><head><title>" + std::string(1500, 't') + "</title></head><body></body></html>",
                "TitleField=PageTitle");
  EXPECT_EQ(NoteText("PageTitle"), std::string(1024, 't'));
}

// The note's items hold the platform's character set: a title and meta
// data outside ASCII read back as the page wrote them, and a title cut at
// 1,024 bytes ends between whole characters.
TEST_F(HtmlConvert, TitleAndMetaDataAreStoredInTheNotesCharacterSet) {
  const struct {
    std::string title;
    std::string stored;
  } cases[] = {
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {std::string(1023, 't') + "\xE4\xB8\xAD", std::string(1023, 't')},
  };
  for (const auto& c : cases) {
    ReleaseImportContext(action_.get(), import_, true);
    import_ = CreateImportContext(&session_);
    (void)Convert("<html><head><title>" + c.title + "</title><meta name=\"kw\" content=\"\xC3\xA9t\xC3\xA9\">"
                  "</head><body></body></html>",
                  "TitleField=PageTitle StoreMetaData=yes");
    EXPECT_EQ(plat::LmbcsToUtf8(NoteText("PageTitle")), c.stored);
    EXPECT_EQ(plat::LmbcsToUtf8(NoteText("kw")), "\xC3\xA9t\xC3\xA9");
  }
}

TEST_F(HtmlConvert, MetaContentsAppendedInOrderOnce) {
  const std::string page =
      "<html><head><meta name=\"keywords\" content=\"one\"><meta name=\"keywords\" content=\"two\">"
      "<meta name=\"keywords\" content=\"one\"></head><body></body></html>";
  (void)Convert(page, "StoreMetaData=yes");
  EXPECT_EQ(NoteText("keywords"), "one;two");
}

TEST_F(HtmlConvert, MetaDataOnlyWhenAsked) {
  (void)Convert("<html><head><meta name=\"author\" content=\"me\"></head><body></body></html>",
                "StoreMetaData=No");
  EXPECT_FALSE(plat::ItemIsPresent(note_, "author", 6));
}

// A page's meta names never reach the system's own items: "$Readers" or
// "$Authors" from a page would change who may read or edit the note.
TEST_F(HtmlConvert, MetaNamesOfSystemItemsAreNotStored) {
  (void)Convert("<html><head><meta name=\"$Readers\" content=\"Nobody\"><meta name=\"$Authors\" content=\"x\">"
                "<meta name=\"keywords\" content=\"k\"></head><body></body></html>",
                "StoreMetaData=yes");
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$Readers", 8));
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$Authors", 8));
  EXPECT_EQ(NoteText("keywords"), "k");
}

// Nested pages whose texts and blocks share long runs of ancestors: font
// elements past the depth of the font stack, on sibling branches, around
// and inside headings, with more faces than the face table holds; spans,
// blocks and lists with rules for some levels; ordered and unordered lists
// in tables, blockquotes and divs, resumed after nested lists, and nested
// past the levels the import keeps apart. Their text runs (for the long
// pages the digest alone), and a digest of every record written, are those
// the conversion gave when each text still read its ancestors afresh and
// each list counted the lists around it anew.
std::string NestedFonts(int depth) {
  std::string html;
  for (int i = 0; i < depth; ++i) {
    static const char* const kOpen[] = {"<font face=Arial>", "<font size=+1>", "<font color=#336699>",
                                        "<font face=Courier size=2>", "<font size=-1 color=red>"};
    html += std::string(kOpen[i % 5]) + "w" + std::to_string(i);
  }
  for (int i = 0; i < depth; ++i) html += "</font>t" + std::to_string(i);
  return html;
}

std::string ManyFaces(int count) {
  std::string html;
  for (int i = 0; i < count; ++i) html += "<font face=Face" + std::to_string(i) + ">f" + std::to_string(i);
  for (int i = 0; i < count; ++i) html += "</font>g" + std::to_string(i);
  return html;
}

// Lists nested `depth` deep, ordered and unordered by turns, some with a
// margin from the rules; after each inner list its item goes on with text
// (`resumed`) or, every third level, with another item.
std::string NestedLists(int depth, bool resumed) {
  static const char* const kOpen[] = {"<ol>", "<ul class=m>", "<ul>"};
  static const char* const kClose[] = {"</ol>", "</ul>", "</ul>"};
  std::string html = "<style>.m{margin-left:0.3in} .p{margin-left:4%}</style>";
  for (int i = 0; i < depth; ++i)
    html += std::string(i % 6 == 3 ? "<ol class=p>" : kOpen[i % 3]) + "<li>w" + std::to_string(i);
  for (int i = depth - 1; i >= 0; --i) {
    html += std::string("</li>") + (i % 3 == 2 ? "<li>s" + std::to_string(i) + "</li>" : "") + kClose[i % 3];
    if (resumed && i % 2) html += "r" + std::to_string(i);
  }
  return html;
}

// Lists nested `depth` deep in a div of an item, each the last of its
// item, with text after the div: each list that closes resumes its item.
std::string ListsInItemDiv(int depth) {
  std::string html = "<ul><li><div>a";
  for (int i = 0; i < depth; ++i) html += std::string(i % 2 ? "<ol><li>w" : "<ul><li>w") + std::to_string(i);
  for (int i = depth - 1; i >= 0; --i) html += i % 2 ? "</li></ol>" : "</li></ul>";
  return html + "</div>tail</li></ul>";
}

uint64_t RecordsDigest(const std::vector<std::vector<uint8_t>>& records) {
  uint64_t hash = 1469598103934665603ull;
  for (const auto& r : records) {
    for (uint8_t b : r) hash = (hash ^ b) * 1099511628211ull;
    hash = (hash ^ 0xFF) * 1099511628211ull;
  }
  return hash;
}

TEST_F(HtmlConvert, NestedPagesKeepTheirRecords) {
  struct Case {
    std::string html;
    const char* runs;
    uint64_t digest;
  } cases[] = {
      {NestedFonts(13),
       "T5,0,0,10:w0 T5,0,0,12:w1 B T5,0,0,12:w2 C1 E B T4,0,0,10:w3 C1 E B T4,0,2,8:w4 C0 E B"
       " T5,0,2,8:w5 C0 E B T5,0,2,10:w6 C0 E B T5,0,0,10:w7 C1 E B T4,0,0,10:w8 C1 E B T4,0,2,8:w9 C0"
       " E B T5,0,2,8:w10 C0 E B T5,0,2,10:w11 C0 E B T5,0,0,10:w12 C1 E B T5,0,2,10:t0 C0 E B"
       " T5,0,2,8:t1 C0 E B T4,0,2,8:t2 C0 E B T4,0,0,10:t3 C1 E B T5,0,0,10:t4 C1 E B T5,0,2,10:t5 C0"
       " E B T5,0,2,8:t6 C0 E B T4,0,2,8:t7 C0 E B T4,0,0,10:t8 C1 E B T5,0,0,12:t9 C1 E T5,0,0,12:t10"
       " T5,0,0,10:t11 T1,0,0,10:t12",
       0x351e542ab3ee7c77ull},
      {"<font face=Arial><font size=5>a</font><font color=red>b<font face=Courier>c</font>d</font>e</font>"
       "<font size=1>f<font face=Arial>g</font></font>",
       "T5,0,0,18:a B T5,0,2,10:b C0 E B T4,0,2,10:c C0 E B T5,0,2,10:d C0 E T5,0,0,10:e T1,0,0,8:f"
       " T5,0,0,8:g",
       0x2b324e6fe1374f48ull},
      {"<font size=2 color=blue><h1>x<font face=Times>y</font></h1>z<h2><font size=+1>w<b>v</b></font></h2></font>",
       "T1,1,0,20:x T1,1,0,20:y T1,0,0,10: B T1,0,4,10:z C0 E T1,1,0,16:w T1,1,0,16:v",
       0x796f271c891d9d6cull},
      {ManyFaces(12),
       "T7,0,0,10:f0 T8,0,0,10:f1 T9,0,0,10:f2 T10,0,0,10:f3 T11,0,0,10:f4 T12,0,0,10:f5 T13,0,0,10:f6"
       " T14,0,0,10:f7 T15,0,0,10:f8 T16,0,0,10:f9 T17,0,0,10:f10 T18,0,0,10:f11 T17,0,0,10:g0"
       " T16,0,0,10:g1 T15,0,0,10:g2 T14,0,0,10:g3 T13,0,0,10:g4 T12,0,0,10:g5 T11,0,0,10:g6"
       " T10,0,0,10:g7 T9,0,0,10:g8 T8,0,0,10:g9 T7,0,0,10:g10 T1,0,0,10:g11",
       0xcac354c6b16a9936ull},
      {"<style>.k{font-style:italic} .m{margin-left:20px}</style><font color=blue><span style='font-weight:bold'>a"
       "<span class=k>b<span>c<font size=6>d<span>e</span></font></span></span>f</span>g</font>",
       "B T1,1,4,10:a C0 E B T1,3,4,10:b C0 E B T1,3,4,10:c C0 E B T1,3,4,24:d C0 E B T1,3,4,24:e C0 E"
       " B T1,1,4,10:f C0 E B T1,0,4,10:g C0 E",
       0x7c12d5e704cf199full},
      {"<style>.m{margin-left:20px;color:green} div{padding-left:3px}</style><blockquote>a<blockquote class=m>b"
       "<blockquote>c<table><tr><td><div>d<div class=m>e<div>f</div></div></div></td></tr></table>g</blockquote>"
       "</blockquote>h</blockquote><div>i</div>",
       "T1,0,0,10:a T1,0,0,10: B T1,0,3,10:b C0 E T1,0,0,10: B T1,0,3,10:c C0 E ?fffb ?ea3 ?12a4"
       " T1,0,0,10:d T1,0,0,10: B T1,0,3,10:e C0 E T1,0,0,10: B T1,0,3,10:f C0 E ?6a5 T1,0,0,10: B"
       " T1,0,3,10:g C0 E T1,0,0,10: T1,0,0,10:h T1,0,0,10: T1,0,0,10:i",
       0x49a3d655ee5de7abull},
      {"<style>.m{margin-left:20px}</style><ul><li>a<ol><li>b<ul class=m><li>c<ul><li>d</li></ul></li></ul>e</li>"
       "</ol></li><li>f</li></ul>",
       "T1,0,0,10:a T1,0,0,10:b T1,0,0,10:c T1,0,0,10:d T1,0,0,10:e T1,0,0,10:f",
       0xa6b736ea86ffc31bull},
      // Lists: mixed kinds, items of several paragraphs, text and items after
      // nested lists, lists in tables and blockquotes, margins in inches and
      // percent, and nesting past the levels the import keeps apart.
      {"<ol><li><p>a</p><p>b</p><ul><li>c<ol type=i><li>d</li></ol>e</li><li>f<ul><li>g</li></ul></li></ul>h</li>"
       "<li>i<ul><li>j<ol><li>k</li></ol></li></ul></li><li>l</li></ol>m",
       "T1,0,0,10:a T1,0,0,10:b T1,0,0,10:c T1,0,0,10:d T1,0,0,10:e T1,0,0,10:f T1,0,0,10:g T1,0,0,10:h"
       " T1,0,0,10:i T1,0,0,10:j T1,0,0,10:k T1,0,0,10:l T1,0,0,10:m",
       0x4759fa8945d20cf3ull},
      {"<blockquote><ul><li>a<table><tr><td><ol><li>b<ul><li>c</li></ul>d</li></ol></td></tr></table>e</li>"
       "<li>f<blockquote><ol><li>g<ul><li>h</li></ul></li></ol>i</blockquote></li></ul></blockquote>"
       "<table><tr><td><ul><li>j<ol><li>k</li></ol></li></ul></td><td>l</td></tr></table>",
       "T1,0,0,10: T1,0,0,10:a ?fffb ?ea3 ?12a4 T1,0,0,10:b T1,0,0,10:c T1,0,0,10:d T1,0,0,10: ?6a5"
       " T1,0,0,10: T1,0,0,10:e T1,0,0,10:f T1,0,0,10: T1,0,0,10:g T1,0,0,10:h T1,0,0,10:i T1,0,0,10:"
       " T1,0,0,10: ?fffb ?ea3 ?12a4 T1,0,0,10:j T1,0,0,10:k T1,0,0,10: ?12a4 T1,0,0,10:l ?6a5 T1,0,0,10:",
       0x8b278d69e198138bull},
      {"<style>ul{margin-left:0.5in;padding-left:2px} .p{margin-left:10%;padding-left:5%}</style>"
       "<div><ul><li>a<ol class=p><li>b<ul><li>c<ol><li>d</li></ol></li></ul>e</li></ol></li></ul></div>"
       "<UL><LI>f<OL><LI>g</LI></OL></LI></UL>",
       "T1,0,0,10:a T1,0,0,10:b T1,0,0,10:c T1,0,0,10:d T1,0,0,10:e T1,0,0,10:f T1,0,0,10:g",
       0x8719935de4c40a24ull},
      {"<ul><li>a<ul><li>b<ul><li>c<ul><li>d</li></ul></li></ul></li></ul>t</li><li>u<ol><li>v<ol><li>w</li></ol>"
       "</li></ol></li></ul>x",
       "T1,0,0,10:a T1,0,0,10:b T1,0,0,10:c T1,0,0,10:d T1,0,0,10:t T1,0,0,10:u T1,0,0,10:v T1,0,0,10:w"
       " T1,0,0,10:x",
       0xffff25b222f65aecull},
      {"<ul><li><div>a<ul><li>b<ol><li>c</li></ol></li></ul></div>t<ul><li>d</li></ul></li></ul>",
       "T1,0,0,10:a T1,0,0,10:b T1,0,0,10:c T1,0,0,10: T1,0,0,10: T1,0,0,10:t T1,0,0,10:d",
       0xb4b7c462d7b8c899ull},
      {NestedLists(8, true), nullptr, 0x422ca1058462fae4ull},
      {NestedLists(64, true), nullptr, 0x15092c3091cf48a9ull},
      {NestedLists(70, false), nullptr, 0x46dce47ceeadf6afull},
      {ListsInItemDiv(60), nullptr, 0x19d76659c2314f49ull},
  };
  for (const Case& c : cases) {
    const std::string runs = Runs(c.html);
    if (c.runs) {
      EXPECT_EQ(runs, c.runs) << c.html;
    }
    EXPECT_EQ(RecordsDigest(captured_.records), c.digest) << c.html;
  }
}

// A tree far deeper than any call stack would carry is walked.
TEST_F(HtmlConvert, DeepTreesAreWalkedWithoutRecursion) {
  constexpr int kDepth = 200000;
  Parse("<b>x</b>");
  html_node* body = GetBodyElement(import_->root);
  ASSERT_NE(body, nullptr);
  html_node* parent = body;
  for (int i = 0; i < kDepth; ++i) {
    html_node* child = AllocateNode();
    child->type = StartTag;
    child->element = HtmlStrDup("i");
    child->tag = g_tags.i;
    parent = AppendChildNode(parent, child);
  }
  ConvertHTMLNode(action_.get(), import_, body, 1);
  EXPECT_EQ(import_->list_head != nullptr, true);
  ShutdownHtmlParser();
}

}  // namespace

namespace {

// Style text past 65,535 bytes is read whole: the rule behind a long
// comment is filed.
TEST_F(HtmlConvert, LongStyleTextsAreReadWhole) {
  Parse("<html><head><style>/*" + std::string(70000, 'c') + "*/ p{color:red}</style></head><body></body></html>");
  ConvertHTMLHead(action_.get(), import_, LocateHeadElement(import_->root), 1);
  ASSERT_NE(import_->style_sheet, nullptr);
  ASSERT_NE(import_->style_sheet->element_rules, nullptr);
  EXPECT_STREQ(import_->style_sheet->element_rules->declaration_text, "color:red");
  EXPECT_EQ(import_->in_head, 0);
  EXPECT_EQ(import_->in_style, 0);
}

}  // namespace

namespace {

TEST_F(HtmlConvert, OnlyCssStyleElementsAreRead) {
  Parse("<html><head><style type=\"text/javascript\">b{x:1}</style><style type=\"TEXT/CSS\">i{y:2}</style>"
        "<style>u{z:3}</style></head><body></body></html>");
  ConvertHTMLHead(action_.get(), import_, LocateHeadElement(import_->root), 1);
  ASSERT_NE(import_->style_sheet, nullptr);
  std::string elements;
  for (const css_rule* rule = import_->style_sheet->element_rules; rule; rule = rule->next)
    elements += std::string(rule->selector->element) + " ";
  EXPECT_EQ(elements.find("b "), std::string::npos) << elements;
  EXPECT_NE(elements.find("i "), std::string::npos) << elements;
  EXPECT_NE(elements.find("u "), std::string::npos) << elements;
}

TEST_F(HtmlConvert, ScriptsAndCommentsGiveNothing) {
  EXPECT_EQ(Runs("<body><script>var x = 1;</script><!-- note --><b>b</b></body>"), "T1,1,0,10:b");
}

}  // namespace
