// The record stream driver: its buffer rules, the interruption hook, the
// records it handles itself, the range and the end of a run.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/attach.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "render/bottom_attachments.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "richtext/engine/engine.h"
#include "tests/support/cd_records.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::RenderHarness;
using testsupport::RenderSetup;

std::vector<std::string> g_messages;
int g_hook_calls = 0;

[[nodiscard]] plat::STATUS KeepMessage(const char* text, uint16_t) {
  g_messages.emplace_back(text);
  return 0;
}
uint16_t InterruptAtOnce() {
  ++g_hook_calls;
  return 1;
}
uint16_t NeverInterrupt() {
  ++g_hook_calls;
  return 0;
}

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() {
    g_messages.clear();
    g_hook_calls = 0;
    plat::SetHostMessageHandler(KeepMessage);
  }
  ~DriverTest() override {
    SetInterruptionHook(nullptr);
    plat::SetHostMessageHandler(nullptr);
  }
  RenderHarness h_;
};

Bytes Text(const std::string& text) { return testsupport::TextRecord(text); }
Bytes Paragraph() { return testsupport::ParagraphRecord(); }

TEST_F(DriverTest, BlockSizeZeroStopsBeforeTheBufferFills) {
  // 200 text records of 400 characters: 80,000 characters for a buffer of 65,406.
  CdStream records;
  for (int i = 0; i < 200; ++i) records.Add(Text(std::string(400, 'a' + i % 26)));
  h_.SetRecords(records);
  const testsupport::RenderResult r = h_.Render({"Plain Text", "OutputToEvent=No"});
  EXPECT_EQ(h_.context()->BlockSize, 0u);
  EXPECT_EQ(r.status, 263);
  EXPECT_EQ(r.output.size(), 65405u);  // filled to its end, never past it
}

TEST_F(DriverTest, MoreThanCapacityLessTheReserveEnds263) {
  h_.SetRecords(CdStream{Text("x"), Paragraph(), Text("y")});
  // A fragment: the head adds nothing to the text that stands in the buffer.
  render_info* c = h_.Prepare({"HTML", "OutputToEvent=No Generation=Fragment", false, false, "", 1000});
  AppendOutputString(c, kMainOutput, std::string(501, 'h').c_str());  // a head of 501
  const testsupport::RenderResult r = h_.Run();
  EXPECT_EQ(r.status, 263);
  EXPECT_EQ(c->InternedTextCount, 0);

  // The text "x<br>y" after a head of 490 stays within the reserve.
  c = h_.Prepare({"HTML", "OutputToEvent=No Generation=Fragment SuppressFonts=all", false, false,
                  "", 1000});
  AppendOutputString(c, kMainOutput, std::string(490, 'h').c_str());
  EXPECT_EQ(h_.Run().status, 0);
}

TEST_F(DriverTest, BlocksAreFlushedPastThreeQuarters) {
  // Without a destination the flush keeps the block; the run goes on.
  h_.SetRecords(CdStream{Text(std::string(7000, 'b')), Paragraph(), Text("end")});
  const testsupport::RenderResult r =
      h_.Render({"Plain Text", "OutputToEvent=8192", false, false, "", 200000});
  EXPECT_EQ(h_.context()->BlockSize, 8192u);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, std::string(7000, 'b') + "\r\nend");
}

TEST_F(DriverTest, ALargeCallersBufferIsMeasuredWhole) {
  // More than 65,535 characters in a caller's buffer of 200,000 bytes.
  CdStream records;
  for (int i = 0; i < 10; ++i) records.Add(Text(std::string(7000, 'c')));
  h_.SetRecords(records);
  const testsupport::RenderResult r =
      h_.Render({"Plain Text", "OutputToEvent=No", false, false, "", 200000});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.size(), 70000u);
}

TEST_F(DriverTest, AnInterruptionBeforeTheFirstRecordClosesTheDocument) {
  h_.SetRecords(CdStream{Text("never")});
  // The head of a fragment writes nothing and closes the frame it finds.
  render_info* c = h_.Prepare({"HTML", "Generation=Fragment"});
  AppendOutputString(c, kMainOutput, "<html><body>");
  SetInterruptionHook(InterruptAtOnce);
  const testsupport::RenderResult r = h_.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "<html><body></body></html>");
  EXPECT_EQ(g_hook_calls, 1);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "TARNO: Interrupted by user!");
  EXPECT_EQ(c->ElementStack, nullptr);
}

TEST_F(DriverTest, TheHookIsPolledBeforeEveryRecord) {
  h_.SetRecords(CdStream{Text("a"), Paragraph(), Text("b"), Paragraph(), Text("c")});
  h_.Prepare({"HTML", ""});
  SetInterruptionHook(NeverInterrupt);
  EXPECT_EQ(h_.Run().status, 0);
  EXPECT_EQ(g_hook_calls, 5);
}

Bytes HotspotEnd() { return testsupport::PlainRecord(170); }

TEST_F(DriverTest, TwoHotspotEndsAtLevelZeroAreOneStep) {
  h_.SetRecords(CdStream{HotspotEnd(), HotspotEnd(), Text("after")});
  h_.Prepare({"HTML", ""});
  SetInterruptionHook(NeverInterrupt);
  EXPECT_EQ(h_.Run().status, 0);
  EXPECT_EQ(g_hook_calls, 2);  // the ends, then the text
}

TEST_F(DriverTest, AHotspotEndReturnsFromANestedRun) {
  h_.SetRecords(CdStream{HotspotEnd(), HotspotEnd(), Text("after")});
  render_info* c = h_.Prepare({"HTML", ""});
  const std::vector<cdrecord_info*> records = h_.Records();
  EXPECT_EQ(ProcessXMLStream(c, 0xFFAD, 1, 0), 0);
  EXPECT_EQ(c->CurrentRecord, records[0]);
}

TEST_F(DriverTest, ARangeFromAHigherToALowerRecordRendersNothing) {
  h_.SetRecords(CdStream{Text("one"), Paragraph(), Text("two")});
  h_.Prepare({"Plain Text", ""});
  h_.SetRange(2, 0);
  EXPECT_EQ(h_.Run().output, "");
  h_.Prepare({"HTML", ""});
  SetInterruptionHook(NeverInterrupt);
  h_.SetRange(2, 0);
  EXPECT_EQ(h_.Run().status, 0);
  EXPECT_EQ(g_hook_calls, 0);
}

TEST_F(DriverTest, ParagraphRecordsWriteOneLineBreak) {
  // Inside a cell's content (a nested run), after text: no block start.
  const Bytes large_on = testsupport::Record(0xFF68, {0, 0, 1, 0});
  struct Row {
    CdStream records;
    const char* out;
  } rows[] = {
      {CdStream{Paragraph(), Paragraph()}, "<br>"},
      {CdStream{Paragraph(), Paragraph(), Paragraph()}, "<br><br>"},
      {CdStream{large_on, Paragraph(), Paragraph(), Paragraph()}, ""},
  };
  for (const Row& row : rows) {
    h_.SetRecords(row.records);
    render_info* c = h_.Prepare({"HTML", ""});
    EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
    EXPECT_EQ(h_.Output(), row.out);
  }
}

TEST_F(DriverTest, PlainTextOfTextGraphicsAndTabs) {
  const Bytes alt = testsupport::ByteWriter()
                        .U16(0xFFCA).U16(12 + 13).U16(13).U16(0).U32(0).Text("Logo: big!\xFF" "ok")
                        .Take();
  h_.SetRecords(CdStream{Text("a\tb"), Paragraph(), testsupport::GraphicRecord(), alt,
                         Text(std::string("x\0y\xFFz", 5))});
  // Plain text reads no "PreserveTabs=" (it comes after the keys plain text
  // takes); the product presets give 3.
  testsupport::RenderResult r = h_.Render({"Plain Text", "PreserveTabs=3"});
  EXPECT_EQ(r.output, "a b\r\n[Logo big ok]x\r\ny z");
  r = h_.Render({"Plain Text", "BrixLinks=Yes"});
  EXPECT_EQ(r.output, "a   b\r\n[Logo big ok]x\r\ny z");
  r = h_.Render({"Plain Text", "Ravelmont=Yes SupportRoundtrip=Yes"});
  EXPECT_EQ(r.output.substr(0, 38), "a<kbd class='NotesTab'>   </kbd>b\r\n[Lo");
}

// The note's "$TextProperties" as a composite value: a table of three words
// (the third the entry count), then each entry's id, name length and name.
void StoreTextProperties(RenderHarness& h, uint16_t type) {
  std::string value = std::string("\x01\x00\x00\x00\x01\x00", 6);
  value += std::string("\x05\x00\x00\x00\x02\x00", 6) + "EN";
  ASSERT_EQ(plat::ItemAppend(h.item().Handle, 0, "$TextProperties", 15, type, value.data(),
                             uint32_t(value.size())),
            0);
}

TEST_F(DriverTest, ALanguageRunWithAnUnknownIdRendersWithoutItsTag) {
  // Only id 5 is named; the rest of the body renders whatever the id.
  struct Case {
    uint8_t id;
    const char* lang;  // the attribute the run's text carries, "" none
  } cases[] = {{5, "lang=\"en\""}, {9, ""}, {0, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.id));
    RenderHarness h;
    testsupport::FontId bold;
    bold.attributes = 0x01;  // a run of its own font carries the tag
    h.SetRecords(CdStream{Text("a"), testsupport::Record(111, {k.id, 0, 0, 0}), testsupport::TextRecord("b", bold),
                          testsupport::Record(110, {}), Paragraph(), Text("c")});
    StoreTextProperties(h, 1);
    const testsupport::RenderResult r = h.Render({"HTML", "Generation=Fragment"});
    EXPECT_EQ(r.status, 0);
    const size_t b = r.output.find('b');
    ASSERT_NE(b, std::string::npos) << r.output;
    EXPECT_NE(r.output.find('c', b), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("lang=") != std::string::npos, *k.lang != '\0') << r.output;
    if (*k.lang) {
      EXPECT_NE(r.output.find(k.lang), std::string::npos) << r.output;
    }
  }
}

TEST_F(DriverTest, AFailingStepStillClosesTheDocumentAndIsReported) {
  // A language run whose "$TextProperties" item cannot be read (it is no
  // composite value) fails its step: the run closes its document and hands
  // the failure on.
  const Bytes language = testsupport::Record(111, {5, 0, 0, 0});
  h_.SetRecords(CdStream{Text("a"), language, Text("b")});
  StoreTextProperties(h_, 1280);
  render_info* c = h_.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  AppendOutputString(c, kMainOutput, "<html><body>");
  const testsupport::RenderResult r = h_.Run();
  EXPECT_EQ(r.status, 257);
  EXPECT_EQ(r.output, "<html><body>a</body></html>");
  EXPECT_EQ(c->ElementStack, nullptr);
  EXPECT_EQ(c->LanguageActive, 0);
}

TEST_F(DriverTest, ANestedRunPastTheReserveEnds263AndClosesNothing) {
  h_.SetRecords(CdStream{Text("x")});
  render_info* c = h_.Prepare({"HTML", "OutputToEvent=No", false, false, "", 1000});
  PushOpenElement(c, 0, "</body>");
  AppendOutputString(c, kMainOutput, std::string(450, 'h').c_str());
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  AppendOutputString(c, kMainOutput, std::string(100, 'h').c_str());
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 263);
  EXPECT_NE(c->ElementStack, nullptr);
}

TEST_F(DriverTest, BottomAttachmentsGoInsideTheBody) {
  h_.SetRecords(CdStream{Text("x")});
  render_info* c =
      h_.Prepare({"HTML", "ImageAttachmentsAtBottom=Yes Generation=Fragment SuppressFonts=all"});
  AppendOutputString(c, kMainOutput, "<html><body>");
  ASSERT_TRUE(KeepForBottom(c, "<img src=\"<[a.png]>\">"));
  EXPECT_EQ(h_.Run().status, 0);
  EXPECT_EQ(h_.Output(), "<html><body>x<img src=\"<[a.png]>\"></body></html>");
  EXPECT_TRUE(BottomMarkup(c).empty());

  c = h_.Prepare(
      {"HTML", "ImageAttachmentsAtBottom=Yes DataImages=Yes Generation=Fragment SuppressFonts=all"});
  ASSERT_TRUE(KeepForBottom(c, "<img src=\"data:,<[a.png]>\"><[]>"));
  EXPECT_EQ(h_.Run().status, 0);
  EXPECT_EQ(h_.Output(), "x<img src=\"data:,\"><[]>");  // the note holds no a.png
}

// The data stands where its marker stood, after the text written before
// it, whether or not the run flushes in blocks: in the output file, where
// it goes straight, and without one on the text's own road (the text kept
// for the caller, or the host's event).
TEST_F(DriverTest, BottomAttachmentDataFollowsTheTextBeforeIt) {
  testsupport::TempDataDir dir;
  for (const bool to_file : {true, false})
    for (const char* flushing : {"OutputToEvent=No", "OutputToEvent=Yes"}) {
      SCOPED_TRACE(std::string(flushing) + (to_file ? " to a file" : " kept"));
      RenderHarness h;
      h.SetRecords(CdStream{Text("x")});
      render_info* c = h.Prepare({"HTML", std::string("ImageAttachmentsAtBottom=Yes DataImages=Yes "
                                                      "Generation=Fragment SuppressFonts=all ") +
                                              flushing});
      ASSERT_EQ(plat::AttachBytes(h.item().Handle, "PNGDATA", 7, "a.png", 0), 0);
      const std::string path = dir.File("out.htm");
      if (to_file) {
        c->OutputFile = std::fopen(path.c_str(), "wb");
        ASSERT_NE(c->OutputFile, nullptr);
      }
      AppendOutputString(c, kMainOutput, "<html><body>");
      ASSERT_TRUE(KeepForBottom(c, "<img src=\"data:image/png;base64,<[a.png]>\">"));
      const testsupport::RenderResult r = h.Run();
      EXPECT_EQ(r.status, 0);
      std::string written = r.output;
      if (to_file) {
        std::fclose(c->OutputFile);
        c->OutputFile = nullptr;
        std::ifstream file(path);
        std::stringstream bytes;
        bytes << file.rdbuf();
        written = bytes.str();
      }
      EXPECT_EQ(written, "<html><body>x<img src=\"data:image/png;base64,UE5HREFUQQ==\n\"></body></html>");
    }
}

TEST_F(DriverTest, ATableLeftOpenGoesOnAndIsClosedByTheFinishingCall) {
  h_.SetRecords(CdStream{Text("x")});
  render_info* c = h_.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  AppendOutputString(c, kMainOutput, "<table><tr><td>1</td></tr></table>");
  c->TableOpenAcrossRuns = 1;
  c->RowOpenAcrossRuns = 1;
  c->PendingCloseText = "</font>";
  EXPECT_EQ(h_.Run(1).status, 0);
  EXPECT_EQ(h_.Output(), "<table><tr><td>1</td></tr>x");
  EXPECT_EQ(h_.Run(2).status, 0);
  EXPECT_EQ(h_.Output(), "<table><tr><td>1</td></tr>x</tr></table></font>");
}

TEST_F(DriverTest, TheDocumentIdIsAPlainName) {
  h_.SetRecords(CdStream{Text("x")});
  struct Row {
    std::string options;
    bool unid;            // the note's universal ID
    const char* name;     // else this name
  } rows[] = {
      {"AttachmentHandling=DISK UniqueIDCalculated=C:\\docs\\Report7", false, "Report7"},
      {"AttachmentHandling=DISK UniqueIDCalculated=docs/sub/Plan", false, "Plan"},
      {"AttachmentHandling=DISK UniqueIDCalculated=..", true, nullptr},
      {"AttachmentHandling=DISK UniqueIDCalculated=C:\\docs\\", true, nullptr},
      {"AttachmentHandling=DISK UniqueIDCalculated=a:b", true, nullptr},
      {"AttachmentHandling=DISK UniqueIDFormula='\"..\"'", true, nullptr},
      {"AttachmentHandling=DISK UniqueIDFormula='\"../../etc\"'", false, "etc"},
      {"AttachmentHandling=DISK UniqueIDFormula='\"x/\" + \"Doc1\"'", false, "Doc1"},
      {"UniqueIDCalculated=Report7", true, nullptr},
  };
  for (const Row& row : rows) {
    render_info* c = h_.Prepare({"HTML", row.options});
    h_.Run();
    if (row.unid) {
      EXPECT_EQ(std::strlen(c->DocumentUniqueId), 32u) << row.options;
      EXPECT_EQ(std::strspn(c->DocumentUniqueId, "0123456789ABCDEF"), 32u) << row.options;
    } else {
      EXPECT_STREQ(c->DocumentUniqueId, row.name) << row.options;
    }
  }
}

TEST_F(DriverTest, TheRenderingNoteIsSetForTheRunOnly) {
  h_.SetRecords(CdStream{Text("x")});
  h_.Prepare({"HTML", ""});
  EXPECT_EQ(h_.item().EvalNoteHandle, 0u);
  h_.Run();
  EXPECT_EQ(h_.item().EvalNoteHandle, 0u);
  EXPECT_EQ(h_.context()->OutputCharset, nullptr);
}

}  // namespace
