// The copy engine: the records of another rich text source written into the
// output of the running action, each through the record copier, with the
// fonts merged and the paragraph IDs renumbered.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "copy/copy_sources.h"
#include "copy/field_block_reuse.h"
#include "copy/paragraph_id_map.h"
#include "copy/row_cells.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {


// A load that memory ran short for: no list where one was due, or a list
// cut off by a shortage.
bool LoadFellShort(const rtbody_info* list) {
  return !list || list->load_status == kStatusOutOfMemory || list->load_status == plat::ERR_NO_MEMORY;
}

// Why a loaded source cannot be copied: 263 for a shortage; the status
// that stopped a damaged source part way (1027 when the load only marked it
// short), since copying what came before would pass a part for the whole;
// else 0.
[[nodiscard]] plat::STATUS SourceLoadStatus(const rtbody_info* list) {
  if (LoadFellShort(list)) return kStatusOutOfMemory;
  if (list->load_status) return list->load_status;
  return RecordListIsComplete(list) ? 0 : kStatusBadStructure;
}

// The records of the source: the target item's own loaded list when the
// source is that item (loaded now if need be, and kept), else a list loaded
// for this copy (owned). Null when there is nothing to load; 263 when the
// source could not be loaded whole for want of memory, the load's status
// when a damaged source stopped it.
[[nodiscard]] plat::STATUS OpenSourceRecords(rtaction_info* c, const CopySource& s, rtbody_info** records,
                                             bool* owned) {
  *owned = false;
  *records = nullptr;
  KavelRTItem* target = c->chunk->Item;
  rtbackend_info* backend = target->Backend;
  const bool same_item = s.database == target->DatabaseHandle && s.note == target->Handle &&
                         s.item_name && target->FieldName && CompareAsciiNoCase(s.item_name, target->FieldName) == 0;
  if (same_item) {
    if (!backend->records && target->Handle && *target->FieldName) {
      rtbody_info* list = LoadRichTextRecords(target, nullptr, int(backend->empty_text), 0, nullptr);
      if (const plat::STATUS status = SourceLoadStatus(list)) {
        if (list) ReleaseRecordList(c->session, list);
        return status;
      }
      backend->records = list;
    }
    *records = backend->records;
    return 0;
  }
  if (!s.note || !s.item_name || !*s.item_name) return 0;
  rtbody_info* list = LoadRichTextRecords(target, nullptr, int(backend->empty_text), s.note, s.item_name);
  if (const plat::STATUS status = SourceLoadStatus(list)) {
    if (list) ReleaseRecordList(c->session, list);
    return status;
  }
  *records = list;
  *owned = true;
  return 0;
}

bool OpensWithParagraph(uint16_t code) {
  return code == kActionAppendRTChunk || code == kActionAppendRTItem || code == kActionAppendSubformBody ||
         code == kActionAppendFormBody || code == kActionAppendPageBody || code == kActionAppendResource;
}

// The copied material starts a paragraph of its own when the source starts
// with a paragraph definition or reference.
[[nodiscard]] plat::STATUS WriteLeadingParagraph(rtaction_info* c, const cdrecord_info* first) {
  const uint16_t signature = first ? first->record_type : 0;
  if (!first || !OpensWithParagraph(c->action_code)) {
    c->previous_record_type = 0;
    return 0;
  }
  if (signature == kSigParagraph) return 0;
  if (signature != kSigPabDefinition && signature != kSigPabReference) {
    c->previous_record_type = 0;
    return 0;
  }
  const uint8_t paragraph[2] = {uint8_t(kSigParagraph), 2};
  c->previous_record_type = kSigParagraph;
  return AppendCDRecord(paragraph, kSigParagraph, sizeof paragraph, &c->writer);
}

bool PastWindow(const rtaction_info* c, const cdrecord_info* node) {
  return c->window_first && node->record_number > c->window_last;
}

// Every record from the first through the copier. The record writer keeps
// the table level for the table records it writes; the walk leaves it alone.
// The copier may move the node on (a field group it passed over).
[[nodiscard]] plat::STATUS CopyRecords(rtaction_info* c, rtbody_info* list) {
  for (cdrecord_info* node = list->first_record; node; node = GetNextRecordNode(list, c->node)) {
    if (PastWindow(c, node)) break;  // the copier would pass over every record from here
    c->node = node;
    plat::STATUS status = CopyOneRecord(node->data, node->record_type, node->record_length, c);
    if (status == kStatusNotFound || status == kStatusRecordSkipped) status = 0;
    if (status) return status;
    c->previous_record_type = c->node->record_type;
  }
  return 0;
}

// Inside a section what follows the copied material returns to the
// action's paragraph.
[[nodiscard]] plat::STATUS CloseInSection(rtaction_info* c) {
  if (c->chunk->LastLevelType != CHUNK_SECTION) return 0;
  const uint16_t length = ReadWord(c->found_pab + kRecordLengthField);
  const uint32_t pab_length = length >= kPabFixedLength && length <= kPabRecordSize ? length : kPabFixedLength;
  WriteWord(c->found_pab + kRecordLengthField, uint16_t(pab_length));
  if (plat::STATUS status = AppendCDRecord(c->found_pab, kSigPabDefinition, pab_length, &c->writer))
    return status;
  return AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, kPabRefLength, &c->writer);
}

[[nodiscard]] plat::STATUS CopyFromSource(rtaction_info* c, const CopySource& source) {
  bool owned = false;
  rtbody_info* list = nullptr;
  if (plat::STATUS status = OpenSourceRecords(c, source, &list, &owned)) return status;
  plat::STATUS status = WriteLeadingParagraph(c, list ? list->first_record : nullptr);
  if (!status && list) status = CopyRecords(c, list);
  if (!status) status = FinishRowCells(c);
  if (owned) ReleaseRecordList(c->session, list);
  if (!status) status = CloseInSection(c);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS CopyForeignRecords(KavelRTChunk* chunk, rtaction_info* c, int32_t base) {
  if (!c || !c->session || !c->session->Globals || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend)
    return kStatusBadInput;
  SessionGlobals* g = c->session->Globals;
  c->pab_id_offset = 0;
  ClearParagraphIdMap();
  CopySource source;
  plat::STATUS status = PrepareCopySource(chunk, c, uint16_t(base), &source);
  if (!status && source.copies) {
    if (c->action_code == kActionAppendRow && c->number3 == 0) StartRowCells(c);
    c->database_handle = source.database;
    c->note_handle = source.note;
    FieldNameScope field_names(c->chunk->Item->Handle);
    const TargetDefinitionsScope definitions(c->chunk->Item->Backend->records);
    const FieldBlocksScope field_blocks(c->chunk);
    CarryingScope carrying(c);
    status = CopyFromSource(c, source);
    const plat::STATUS written = field_names.Finish();
    if (!status) status = written;
    // A failed copy's records are not kept; nor are the objects and files
    // it carried into the note for them.
    if (status) carrying.Undo(c->writer.note_handle);
  }
  if (source.close_note) plat::NoteClose(source.note);
  g->font_remap_active = 0;
  return status;
}
