// The renderer's part of the engine's rendering runs (GenerateXML and the
// design rendered to HTML in place): the tables the run needs, and the
// rendering of each range the engine marks.
#include "render/engine_runs.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/database.h"
#include "render/paragraph_consolidation.h"
#include "render/render_parts.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/engine/render_hook.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kParagraphTableBytes = 16384;
constexpr uint16_t kParagraphDefsKept = kParagraphDefSlots - 1;

render_info* RendererOf(const rtaction_info* c) {
  KavelRTChunk* chunk = ActionChunk(c);
  return chunk && chunk->Context ? chunk->Context->Render : nullptr;
}

KavelRTItem* ItemOf(const rtaction_info* c) {
  KavelRTChunk* chunk = ActionChunk(c);
  return chunk ? chunk->Item : nullptr;
}

rtbody_info* LoadedList(const rtaction_info* c) {
  KavelRTItem* item = ItemOf(c);
  return item && item->Backend ? item->Backend->records : nullptr;
}

// The run's replica ID is read from the item's database when it is first
// asked for (RunReplicaId).
void NoteReplicaIdDatabase(const rtaction_info* c, render_info* r) {
  KavelRTItem* item = ItemOf(c);
  r->ReplicaIdDatabase = item ? item->DatabaseHandle : 0;
}

// Consolidation runs once per context: a context that holds its results
// keeps them. It rewrites the loaded records, which the entry point puts
// back when the run ends (or lets the item load again); an item whose
// cached records hold edits not yet saved is not consolidated, so that a
// later Save stores no rewrite.
bool WillConsolidate(rtaction_info* c, const render_info* r) {
  if (r->ConsolidatedDefs || r->RemapCount) return false;
  const KavelRTItem* item = ItemOf(c);
  return !(item && item->CacheRecords && item->Modified);
}

plat::STATUS ConsolidateOnce(rtaction_info* c, render_info* r) {
  return WillConsolidate(c, r) ? ConsolidateParagraphDefinitions(c, r) : 0;
}

void PrepareRun(rtaction_info* c, bool sub_definition) {
  render_info* r = RendererOf(c);
  if (!r) return;
  r->SubDefinitionRun = sub_definition ? 1 : 0;
  r->RangeRendered = 0;
}

void TakeRecordTables(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!r) return;
  if (!r->ParagraphDefs)
    r->ParagraphDefs = static_cast<cdrecord_info**>(TARNO_ALLOC(ActionSession(c), kParagraphTableBytes, 1));
  if (r->StyleNameCount < kStyleNameSlots) r->StyleNameRecords[r->StyleNameCount++] = nullptr;
  r->ParagraphDefCount = 0;
  ++r->RecordTablesTaken;
  rtbody_info* list = LoadedList(c);
  // The same walk surveys the list for consolidation.
  if (WillConsolidate(c, r))
    BeginConsolidationSurvey(r, list);
  else
    FreeConsolidationSurvey(r);
  uint32_t place = 0;
  for (cdrecord_info* node = list ? list->first_record : nullptr; node; node = node->next) {
    PrefetchAhead(node);
    ++place;
    if (!NotedBySurvey(node->record_type)) continue;
    if (node->record_type == kSigPabDefinition && r->ParagraphDefs &&
        r->ParagraphDefCount < kParagraphDefsKept)
      r->ParagraphDefs[++r->ParagraphDefCount] = node;
    else if (node->record_type == kSigStyleName && r->StyleNameCount < kStyleNameSlots)
      r->StyleNameRecords[r->StyleNameCount++] = node;
    SurveyForConsolidation(r, node, place);
  }
  EndConsolidationSurvey(r);
  NoteParagraphDefOrder(r);
}

// Ends the run's document: the ranges of a sub-definition were rendered
// open, and are closed here. When the chunk's target was not found no range
// was rendered at all: the document is written without records, its head
// and an empty body, and closed like any other.
plat::STATUS FinishRun(rtaction_info* c) {
  render_info* r = RendererOf(c);
  if (!r || (!r->SubDefinitionRun && r->RangeRendered)) return 0;
  if (plat::STATUS status = ConsolidateOnce(c, r)) return status;
  NoteReplicaIdDatabase(c, r);
  r->CurrentRecord = nullptr;
  return ProcessXMLStream(r, 0, 0, r->RangeRendered ? 2 : 0);
}

void NoteLastRecord(rtaction_info* c) {
  if (render_info* r = RendererOf(c)) r->LastRecord = ActionNode(c);
}

// A design's records are rendered in place: the run writes records, not
// HTML, and the action context tells where.
plat::STATUS RenderRange(rtaction_info* c, bool design, bool* rendered) {
  render_info* r = RendererOf(c);
  *rendered = r != nullptr;
  if (!r) return 0;
  r->CurrentRecord = ActionRenderStart(c);
  if (design) {
    r->ActionContext = c;
    r->RecordOutput = static_cast<uint16_t>(ActionNumber1(c));
  }
  plat::STATUS status = ConsolidateOnce(c, r);
  if (!status) {
    NoteReplicaIdDatabase(c, r);
    status = ProcessXMLStream(r, 0, 0, design ? 0 : (r->SubDefinitionRun ? 1 : 0));
    r->RangeRendered = 1;
  }
  if (design) {
    r->ActionContext = nullptr;
    r->RecordOutput = 0;
  }
  return status;
}

constexpr RendererHook kRendererHook = {PrepareRun, TakeRecordTables, FinishRun, NoteLastRecord, RenderRange};

}  // namespace

void RegisterEngineRendering() { RegisterRendererHook(&kRendererHook); }

const uint8_t* RunReplicaId(render_info* c) {
  if (c->ReplicaIdDatabase) {
    plat::DbInfo info{};
    if (plat::DbGetInfo(c->ReplicaIdDatabase, &info) == 0)
      std::memcpy(c->ReplicaId, &info.replica_id, sizeof c->ReplicaId);
    c->ReplicaIdDatabase = 0;
  }
  return c->ReplicaId;
}
