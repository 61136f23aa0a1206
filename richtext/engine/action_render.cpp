// The engine's part of a rendering run (GenerateXML and the design rendered
// to HTML in place).
#include "richtext/engine/action_render.h"

#include <cstring>
#include <limits>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/database.h"
#include "render/render.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "rtchunk/chunk_context.h"
#include "rtitem/rtbackend.h"
#include "session/session.h"

namespace {

constexpr uint32_t kParagraphTableBytes = 16384;
constexpr uint16_t kParagraphDefsKept = kParagraphDefSlots - 1;
constexpr uint16_t kDesignMarkBit = 0x0001;

render_info* RendererOf(const rtaction_info* c) {
  return c->chunk && c->chunk->Context ? c->chunk->Context->Render : nullptr;
}

rtbody_info* LoadedList(const rtaction_info* c) {
  KavelRTItem* item = c->chunk ? c->chunk->Item : nullptr;
  return item && item->Backend ? item->Backend->records : nullptr;
}

void WriteReplicaId(const rtaction_info* c, render_info* r) {
  KavelRTItem* item = c->chunk ? c->chunk->Item : nullptr;
  plat::DbInfo info{};
  if (item && item->DatabaseHandle && plat::DbGetInfo(item->DatabaseHandle, &info) == 0)
    std::memcpy(r->ReplicaId, &info.replica_id, sizeof r->ReplicaId);
}

// Consolidation runs once per context: a context that holds its results
// keeps them. It rewrites the loaded records, which the entry point then
// lets the item load again; an item whose cached records hold edits not
// yet saved is not consolidated, so that a later Save stores no rewrite.
[[nodiscard]] plat::STATUS ConsolidateOnce(rtaction_info* c, render_info* r) {
  if (r->ConsolidatedDefs || r->RemapCount) return 0;
  KavelRTItem* item = c->chunk ? c->chunk->Item : nullptr;
  if (item && item->CacheRecords && item->Modified) return 0;
  return ConsolidateParagraphDefinitions(c, r);
}

}  // namespace

void PrepareRenderRun(rtaction_info* c, bool sub_definition) {
  if (render_info* r = RendererOf(c)) r->SubDefinitionRun = sub_definition ? 1 : 0;
}

void GiveRendererRecordTables(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!r) return;
  if (!r->ParagraphDefs)
    r->ParagraphDefs = static_cast<cdrecord_info**>(TARNO_ALLOC(c->session, kParagraphTableBytes, 1));
  if (r->StyleNameCount < kStyleNameSlots) r->StyleNameRecords[r->StyleNameCount++] = nullptr;
  r->ParagraphDefCount = 0;
  rtbody_info* list = LoadedList(c);
  for (cdrecord_info* node = list ? list->first_record : nullptr; node; node = node->next) {
    if (node->record_type == kSigPabDefinition && r->ParagraphDefs &&
        r->ParagraphDefCount < kParagraphDefsKept)
      r->ParagraphDefs[++r->ParagraphDefCount] = node;
    else if (node->record_type == kSigStyleName && r->StyleNameCount < kStyleNameSlots)
      r->StyleNameRecords[r->StyleNameCount++] = node;
  }
}

[[nodiscard]] plat::STATUS FinishRenderRun(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!r || !r->SubDefinitionRun) return 0;
  if (plat::STATUS status = ConsolidateOnce(c, r)) return status;
  WriteReplicaId(c, r);
  r->CurrentRecord = nullptr;
  return ProcessXMLStream(r, 0, 0, 2);
}

[[nodiscard]] plat::STATUS MarkRenderRange(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!c->render_start) c->render_start = c->node;
  if (r) r->LastRecord = c->node;
  return 0;
}

[[nodiscard]] plat::STATUS MarkDesignForRendering(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* c, ReemitRecord* out) {
  if (!c->render_start) c->render_start = c->node;
  if (render_info* r = RendererOf(c)) r->LastRecord = c->node;
  if (c->number1 == 1) {
    out->length = 0;
    return 0;
  }
  if (signature == kSigPabDefinition && length >= kPabFlags2 + 2 && c->node &&
      c->node->data == record) {
    WriteWord(c->node->data + kPabFlags2, ReadWord(record + kPabFlags2) | kDesignMarkBit);
    MarkItemModified(c);
  }
  return 0;
}

[[nodiscard]] plat::STATUS RenderMarkedRange(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!r || !c->render_start) return 0;
  r->CurrentRecord = c->render_start;
  plat::STATUS status = ConsolidateOnce(c, r);
  if (!status) {
    WriteReplicaId(c, r);
    status = ProcessXMLStream(r, 0, 0, r->SubDefinitionRun ? 1 : 0);
  }
  c->render_start = nullptr;
  return status;
}

[[nodiscard]] plat::STATUS RenderDesignRange(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!r || !c->render_start) return 0;
  r->CurrentRecord = c->render_start;
  r->ActionContext = c;
  r->RecordOutput = static_cast<uint16_t>(c->number1);
  plat::STATUS status = ConsolidateOnce(c, r);
  if (!status) {
    WriteReplicaId(c, r);
    status = ProcessXMLStream(r, 0, 0, 0);
  }
  r->ActionContext = nullptr;
  r->RecordOutput = 0;
  c->render_start = nullptr;
  c->copy_from = std::numeric_limits<uint32_t>::max();
  c->done = 1;
  MarkItemModified(c);
  return status;
}
