// The life of a renderer context: what a reset clears and keeps, the
// clean-up, and the context the session keeps between generations.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "render/element_stack.h"
#include "render/generation_run.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "session/session.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::CdStream;
using testsupport::RenderHarness;

bool AllZero(const uint8_t* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

TEST(RenderContext, AResetClearsExactlyThePerRunPart) {
  RenderHarness h;
  h.SetRecords(CdStream::TextParagraphs({"one", "two"}));
  render_info* c = h.Prepare({"HTML", "BrixLinks=Yes ImageHandling=DISK BasePathname=/srv/x"});
  h.Run();
  ResetOutputBuffer(c, kMainOutput, 0);  // the run's own text is not what is kept here
  // What a run leaves, and what the next one would set.
  PushOpenElementValue(c, 0, "</div>", 3);
  c->WikiBase = KavelAllocateString(&h.session(), __LINE__, __FILE__, "wiki", 0);
  c->RemapFromIds = static_cast<uint16_t*>(TARNO_ALLOC(&h.session(), 64, 1));
  c->RemapCount = 4;
  c->NewlineOnParagraph = c->ForceDirection = 1;
  std::strcpy(c->SideBuffer1, "side");
  std::strcpy(c->LanguageTag, "de");
  c->CurrentRecord = c->LastRecord = h.Records().front();
  ResetOutputBuffer(c, kMainOutput, 0);
  AppendOutputString(c, kMainOutput, "kept text");

  const auto* bytes = reinterpret_cast<const uint8_t*>(c);
  const std::vector<uint8_t> kept(bytes + kRenderPerRunSize, bytes + sizeof(render_info));
  h.session().ResetXMLProperties(c);
  EXPECT_TRUE(AllZero(bytes, kRenderPerRunSize));
  EXPECT_EQ(0, std::memcmp(kept.data(), bytes + kRenderPerRunSize, kept.size()));
  EXPECT_STREQ(c->MainBuffer, "kept text");
  EXPECT_EQ(c->BufferCapacity, 65406u);
  EXPECT_STREQ(c->BasePathname, "/srv/x");
  EXPECT_TRUE(c->OptionFlagsE & genopt::BrixLinksMode);
  EXPECT_EQ(c->MainCursor, nullptr);
  EXPECT_EQ(c->ElementStack, nullptr);

  h.session().ResetXMLProperties(nullptr);  // nothing happens
}

TEST(RenderContext, AReusedContextRendersWithItsFirstOptions) {
  RenderHarness h;
  h.SetRecords(CdStream::TextParagraphs({"one", "two"}));
  render_info* c = h.Prepare({"Plain Text", "Translation=Yes"});
  EXPECT_EQ(h.Run().output, "one\r\ntwo");
  h.session().ResetXMLProperties(c);
  // The next generation points the context at its records and runs it.
  c->Session = &h.session();
  c->RenderedItem = &h.item();
  c->MainCursor = c->MainBuffer;
  c->MainBuffer[0] = '\0';
  c->CurrentRecord = h.Records().front();
  c->LastRecord = h.Records().back();
  EXPECT_EQ(c->NewlineOnParagraph, 0);  // a per-run option: the reused context runs without it
  EXPECT_EQ(h.Run().output, "onetwo");
  EXPECT_TRUE(c->OptionFlagsA & genopt::Translation);
}

TEST(RenderContext, CleanupFreesTheTextsAndMayRunTwice) {
  RenderHarness h;
  render_info* c = h.Prepare({"HTML",
                              "IncludeCSSLink=a.css Onload=go() DefaultURLDirectory=/site "
                              "UseJavaScript=Yes CSSTabSelTextColor=red BrixLinks=Yes "
                              "SeeAttachedMsg=see"});
  ASSERT_NE(c->TabColours[5], nullptr);
  ASSERT_NE(c->SeeAttachedMsg, nullptr);
  h.session().CleanupXMLProperties(c);
  EXPECT_EQ(c->MainBuffer, nullptr);
  EXPECT_EQ(c->IncludeCSSLinks[0], nullptr);
  EXPECT_EQ(c->ImageURLDirectory, nullptr);
  EXPECT_EQ(c->TabColours[5], nullptr);
  EXPECT_EQ(c->SeeAttachedMsg, nullptr);
  EXPECT_EQ(c->OptionText, nullptr);
  h.session().CleanupXMLProperties(c);  // a second clean-up finds nothing to free
}

TEST(RenderContext, TheSessionReleasesTheContextItKeeps) {
  // Run under the leak checker: the kept context, its buffer, its texts and
  // an element left on its stack are all given back.
  auto* session = new RAZAviZiredod();
  render_info* c = AllocateRenderContext(session);
  ASSERT_NE(c, nullptr);
  session->Globals->cached_render = c;
  session->PreprocessXMLProperties(c, 0, 0, "HTML", "IncludeCSSLink=x.css ImageHandling=DISK", 0,
                                   0, nullptr);
  EXPECT_EQ(AttachMainBuffer(c, nullptr, 0), 0);
  PushOpenElement(c, 0, "</body>");
  ReleaseRenderContext(c);  // a kept context stays
  EXPECT_EQ(session->Globals->cached_render, c);
  delete session;
}

TEST(RenderContext, CleanupOfTheKeptContextClearsTheSlot) {
  RAZAviZiredod session;
  session.CleanupXMLProperties(nullptr);  // none kept: nothing happens
  render_info* c = AllocateRenderContext(&session);
  session.Globals->cached_render = c;
  session.PreprocessXMLProperties(c, 0, 0, "XHTML", "", 0, 0, nullptr);
  session.CleanupXMLProperties(nullptr);
  EXPECT_EQ(session.Globals->cached_render, nullptr);
}

}  // namespace

// An EPUB entry starts from its own list of switches: none that only the
// page and MIME renderings switch on.
TEST(RenderContext, AnEPubRunStartsFromItsOwnSwitches) {
  RenderHarness h;
  char entry[] = "OEBPS/page1.xhtml";
  render_info* c = OpenEPubRun(&h.session(), nullptr, entry);
  ASSERT_NE(c, nullptr);
  using namespace genopt;
  EXPECT_EQ(c->OptionFlagsA, uint32_t(NewlineCRLF | CSSBorders | WAICompliant | ForceParagraphs));
  EXPECT_EQ(c->OptionFlagsB, uint32_t(URLEncodeFilenames | RespectHiddenFormulas));
  EXPECT_EQ(c->OptionFlagsC, uint32_t(UseXMLEntities));
  EXPECT_EQ(c->OptionFlagsD, 0u);
  EXPECT_EQ(c->OptionFlagsE, uint32_t(EPubOutput | RelativePtSize | RelativePtSizePercent));
  EXPECT_EQ(c->ForceFontSize, 1);
  EXPECT_EQ(c->ForceFontFace, 0);
  EXPECT_EQ(c->MaxLineLength, 72u);
  EXPECT_STREQ(c->NbspText, "&#160;");
  CloseGenerationRun(&h.session(), c, false);
}
