// The renderer's hooks into the folders above it when nothing is
// registered: the element renderers answer a failure and write nothing, and
// a document has no position in a collection; and the engine's hook into the
// renderer: without it a rendering run fails rather than render nothing.
#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "collection/document_positions.h"
#include "format/statuses.h"
#include "render/elements/elements.h"
#include "render/render.h"
#include "render/render_parts.h"
#include "richtext/engine/render_hook.h"
#include "richtext/model/chunk_context.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::CdStream;
using testsupport::RenderHarness;

TEST(RendererHooks, WithoutElementRenderersEachElementFailsAndWritesNothing) {
  RenderHarness h;
  h.SetRecords(CdStream::TextParagraphs({"x"}));
  render_info* c = h.Prepare({"HTML", ""});
  RegisterElementRenderers(nullptr);
  const ElementRenderers& none = RegisteredElementRenderers();
  int same_note = 0;
  const uint16_t statuses[] = {none.table(c, 0, 0),         none.layer(c, 0, 0),   none.hotspot(c, 0, 0),
                               none.field(c, 0),            none.graphic(c, 0, 0), none.doclink(c, 0, 0, 1, &same_note),
                               none.passthru(c, 0),         none.layout(c, 0),     none.choice_field(c, nullptr, 0, 0)};
  RegisterElementRendering();
  for (uint16_t status : statuses) EXPECT_EQ(status, kStatusDependencyFailed);
  EXPECT_EQ(MainTextLength(c), 0u);
  EXPECT_EQ(RegisteredElementRenderers().table, &ProcessXMLTable);
}

TEST(RendererHooks, WithoutACollectionFinderNoDocumentHasAPosition) {
  RAZAviZiredod session;
  KavelCollection collection(&session);
  const uint8_t unid[16] = {1};
  RegisterCollectionPositionFinder(nullptr);
  EXPECT_EQ(CollectionDocumentPosition(&collection, unid), 0u);
  RegisterDocumentPositions();  // as the library's start-up left it
}

TEST(RendererHooks, WithoutTheRendererARenderingRunFails) {
  RenderHarness h;
  h.SetRecords(CdStream::TextParagraphs({"x"}));
  render_info* context = AllocateRenderContext(&h.session());
  ASSERT_NE(context, nullptr);
  KavelRTChunk chunk(&h.session(), &h.item());
  chunk.Context->Render = context;
  RegisterRendererHook(nullptr);
  chunk.GenerateXML(0, 0, "", "HTML", "", 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr);
  const uint16_t status = chunk.Status;
  RegisterEngineRendering();  // as the library's start-up left it
  EXPECT_EQ(status, kStatusDependencyFailed);
  chunk.Status = 0;
  chunk.GenerateXML(0, 0, "", "HTML", "", 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr);
  EXPECT_EQ(chunk.Status, 0);
  chunk.Context->Render = nullptr;
  ReleaseRenderContext(context);
}

}  // namespace
