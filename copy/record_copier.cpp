// The record copier: one record of a running copy written as the target
// needs it. Paragraph IDs are renumbered past the target's own, faces follow
// the merged font table, numbered links take their entries along, fields are
// re-created under names free in the target, OLE objects and attached files
// go into the target note, and definitions that land in a table cell take
// the cell's margins.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "copy/field_block_reuse.h"
#include "copy/image_size.h"
#include "copy/paragraph_id_map.h"
#include "copy/record_font_ids.h"
#include "copy/rendered_fields.h"
#include "copy/row_cells.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint16_t kListIndent = 480;  // twips more for bulleted and numbered paragraphs
constexpr uint32_t kImageWidth = 8;
constexpr uint32_t kImageHeight = 10;
constexpr uint32_t kGraphicVersion = 24;
constexpr uint32_t kGraphicFlags = 25;
constexpr uint8_t kGraphicWrapsText = 0x02;
constexpr uint32_t kStyleNamePabId = 6;

// Decides which way CopyOneRecord takes: a foreign copy goes through WriteForeignRecord and
// AfterForeignWrite, other actions write the record directly. An appended row is foreign only when
// number3 is set.
bool IsForeignCopy(const rtaction_info* c) {
  switch (c->action_code) {
    case kActionAppendRTChunk:
    case kActionAppendRTItem:
    case kActionAppendSubformBody:
    case kActionLinkMatching:
    case kActionAppendResource:
    case kActionAppendFormBody:
    case kActionAppendPageBody:
    case kActionAppendRenderedNote: return true;
    case kActionAppendRow: return c->number3 != 0;
    default: return false;
  }
}

bool IsRowCopy(const rtaction_info* c) {
  return c->action_code == kActionAppendRow || c->action_code == kActionSort;
}

bool FromDesignBody(const rtaction_info* c) {
  return c->action_code == kActionAppendSubformBody || c->action_code == kActionAppendFormBody ||
         c->action_code == kActionAppendPageBody;
}

// The record as it will be written: the source bytes until a rule changes
// them, then a copy of its own.
struct CopiedRecord {
  // Points at the source until Mutable moves it into `own`, so a pointer taken before a change may
  // be stale. The struct is passed by reference: a copied one would still point into the first
  // one's buffer.
  const uint8_t* bytes;
  uint32_t length;
  uint16_t signature;
  std::vector<uint8_t> own;

  // An empty `own` means that nothing has changed yet, so the source is copied at the first change
  // only. Callers check Has first, which also rules out an empty record.
  uint8_t* Mutable() {
    if (own.empty()) {
      own.assign(bytes, bytes + length);
      bytes = own.data();
    }
    return own.data();
  }
  // Adds in 64 bits so that an offset near the 32-bit limit cannot wrap round and pass: 0xFFFFFFFF
  // + 2 would otherwise come out as 1.
  bool Has(uint32_t offset, uint32_t width) const { return uint64_t(offset) + width <= length; }
  uint16_t Word(uint32_t offset) const { return Has(offset, 2) ? ReadWord(bytes + offset) : 0; }
  void SetWord(uint32_t offset, uint16_t value) {
    if (Has(offset, 2)) WriteWord(Mutable() + offset, value);
  }
};

[[nodiscard]] plat::STATUS Write(const CopiedRecord& r, rtaction_info* c) {
  return AppendCDRecord(r.bytes, r.signature, r.length, &c->writer);
}

// Both ways count from 1, because CopyOneRecord raises walked_records before it asks for the
// number.
uint32_t RecordNumber(const rtaction_info* c) {
  return c->node ? c->node->record_number : c->walked_records;
}

// Keeps the level inside the writer's per-level arrays: a negative level reads slot 0, and a level
// too deep shares the last slot.
int WriterLevel(const rtaction_info* c) {
  const int level = c->writer.table_level;
  return level < 0 ? 0 : level >= kWriterLevels ? kWriterLevels - 1 : level;
}

// ---- paragraph IDs

// A definition padded to the full structure, as the comparison reads it.
struct PaddedPab {
  uint8_t bytes[kPabRecordSize] = {};
  explicit PaddedPab(const uint8_t* record, uint32_t length) {
    std::memcpy(bytes, record, length < kPabRecordSize ? length : kPabRecordSize);
  }
  const CDPABDEFEXT* pab() const { return reinterpret_cast<const CDPABDEFEXT*>(bytes); }
};

bool IsTargetDefinition(const cdrecord_info* node) {
  return node->record_type == kSigPabDefinition && node->record_length >= kPabId + 2;
}

bool EqualDefinition(const rtaction_info* c, const PaddedPab& source, const cdrecord_info* node, uint16_t* id) {
  const PaddedPab target(node->data, node->record_length);
  if (!ParagraphDefinitionsEqual(c->session, source.pab(), target.pab(), 1, 1)) return false;
  *id = ReadWord(node->data + kPabId);
  return true;
}

// The ID of the first definition of the target item equal to this one.
bool FindEqualTargetDefinition(const rtaction_info* c, const uint8_t* record, uint32_t length, uint16_t* id) {
  const rtbody_info* backend_records =
      c->chunk && c->chunk->Item && c->chunk->Item->Backend ? c->chunk->Item->Backend->records : nullptr;
  if (!backend_records) return false;
  const PaddedPab source(record, length);
  if (const TargetDefinitionsScope* gathered = TargetDefinitionsScope::Of(backend_records)) {
    std::string key;
    return ParagraphDefinitionEqualityKey(source.pab(), &key) && gathered->FindEqual(key, id);
  }
  for (const cdrecord_info* node = backend_records->first_record; node; node = node->next)
    if (IsTargetDefinition(node) && EqualDefinition(c, source, node, id)) return true;
  return false;
}

// The innermost scope of this thread; each scope holds the one before it in outer_, so they form a
// stack.
thread_local TargetDefinitionsScope* g_target_definitions = nullptr;

// The target ID of a source definition: an equal definition's, else the
// source ID shifted by the offset; the pair is recorded either way.
uint16_t TargetIdOfDefinition(const rtaction_info* c, const uint8_t* record, uint32_t length, bool* shifted) {
  const uint16_t source_id = ReadWord(record + kPabId);
  uint16_t target_id = 0;
  *shifted = !FindEqualTargetDefinition(c, record, length, &target_id);
  if (*shifted) target_id = uint16_t(source_id + c->pab_id_offset);
  RecordParagraphIdPair(source_id, target_id);
  return target_id;
}

// The source's definition of that ID before the current record.
const cdrecord_info* FindSourceDefinition(const rtaction_info* c, uint16_t id) {
  if (!c->node) return nullptr;
  for (const cdrecord_info* node = c->node->prev; node; node = node->prev)
    if (node->record_type == kSigPabDefinition && node->record_length >= kPabId + 2 &&
        ReadWord(node->data + kPabId) == id)
      return node;
  return nullptr;
}

// A definition written with another ID (and its own length).
[[nodiscard]] plat::STATUS WriteDefinitionWithId(const uint8_t* pab, uint32_t length, uint16_t id, rtaction_info* c) {
  if (length < kPabId + 2 || length > kSegmentSize) return kStatusBadStructure;
  std::vector<uint8_t> copy(pab, pab + length);
  WriteWord(copy.data() + kPabId, id);
  return AppendCDRecord(copy.data(), kSigPabDefinition, length, &c->writer);
}

// A reference may come without its definition, as when the copied window starts after it. The
// definition is then looked up earlier in the source and written just ahead of the reference. An
// ID with no definition at all stays as it is.
[[nodiscard]] plat::STATUS RenumberReference(CopiedRecord& r, rtaction_info* c) {
  if (!r.Has(kPabRefId, 2)) return 0;
  const uint16_t source_id = r.Word(kPabRefId);
  uint16_t target_id = source_id;
  if (!FindMappedParagraphId(source_id, &target_id)) {
    target_id = source_id;
    if (const cdrecord_info* definition = FindSourceDefinition(c, source_id)) {
      bool shifted = false;
      target_id = TargetIdOfDefinition(c, definition->data, definition->record_length, &shifted);
      // Only a shifted ID is new to the target; an equal definition is there already and need not
      // be written again.
      if (shifted)
        if (plat::STATUS status = WriteDefinitionWithId(definition->data, definition->record_length, target_id, c))
          return status;
    }
  }
  r.SetWord(kPabRefId, target_id);
  if (RecordNumber(c) != 1) return 0;
  // The copy starts with this reference: the action's default definition
  // comes first, under the ID the reference now names.
  uint8_t default_pab[kPabRecordSize];
  std::memcpy(default_pab, c->found_pab, kPabRecordSize);
  // found_pab may hold no definition yet, which shows in its first word; a default one is built in
  // its place.
  if (ReadWord(default_pab) != kSigPabDefinition) DefaultParagraphDefinition(default_pab);
  // The length comes from the record itself, so it is held to the buffer's size before that many
  // bytes are read.
  const uint16_t length = ReadWord(default_pab + kRecordLengthField);
  return WriteDefinitionWithId(default_pab, length < kPabRecordSize ? length : kPabRecordSize, target_id, c);
}

// An ID without a recorded pair is left alone, so these records depend on their definition having
// been met earlier in the copy.
void ReplaceMappedId(CopiedRecord& r, uint32_t offset) {
  uint16_t target_id = 0;
  if (r.Has(offset, 2) && FindMappedParagraphId(r.Word(offset), &target_id)) r.SetWord(offset, target_id);
}

// Changes r in place and leaves its writing to the caller. A definition equal to one of the
// target's is not dropped here: it goes on under that one's ID. Records too short to hold an ID
// pass through unchanged.
[[nodiscard]] plat::STATUS RenumberParagraphIds(CopiedRecord& r, rtaction_info* c) {
  switch (r.signature) {
    case kSigPabDefinition:
      if (r.Has(kPabId, 2)) {
        bool shifted = false;
        r.SetWord(kPabId, TargetIdOfDefinition(c, r.bytes, r.length, &shifted));
      }
      return 0;
    case kSigPabReference: return RenumberReference(r, c);
    case kSigStyleName: ReplaceMappedId(r, kStyleNamePabId); return 0;
    case kSigPabFormulaPair:
      ReplaceMappedId(r, 2);
      ReplaceMappedId(r, 4);
      return 0;
    case kSigHideFormula: ReplaceMappedId(r, kHideFormulaPabId); return 0;
    default: return 0;
  }
}

// ---- pictures of an image resource copied in line

void ApplyImageOptions(CopiedRecord& r, const char* options) {
  char value[kOptionValueMax + 1];
  if (r.signature == kSigImageHeader) {
    if (GetOptionValue(options, "ImageWidth=", value)) r.SetWord(kImageWidth, imagesize::HeldDecimalSize(value));
    if (GetOptionValue(options, "ImageHeight=", value)) r.SetWord(kImageHeight, imagesize::HeldDecimalSize(value));
  } else if (r.signature == kSigGraphic && r.Has(kGraphicFlags, 1)) {
    r.Mutable()[kGraphicVersion] = 1;
    if (GetOptionValue(options, "WrapText=", value) && EqualNoCase(value, "WRAP", 4))
      r.Mutable()[kGraphicFlags] |= kGraphicWrapsText;
  }
}

// ---- paragraphs landing in table cells

uint16_t AddClamped(uint16_t a, int32_t b) {
  const int32_t sum = int32_t(a) + b;
  return uint16_t(sum < 0 ? 0 : sum > 0xFFFF ? 0xFFFF : sum);
}

uint16_t ListIndent(const CopiedRecord& r) {
  return (r.Word(kPabFlags) & (kPabFlagBullet | kPabFlagNumbered)) ? kListIndent : 0;
}

// Left, first-line and right margins under the cell's margin-keeping
// switches: the first keeps all three, the second the left ones.
void SetCellMargins(CopiedRecord& r, const cdwriter_info& w, int level, uint16_t left, uint16_t first,
                    uint16_t right) {
  const bool keeps = w.cell_keeps_margins[level] != 0;
  if (!keeps && !w.cell_wide[level]) {
    r.SetWord(kPabLeftMargin, left);
    r.SetWord(kPabFirstLineMargin, first);
  }
  if (!keeps) r.SetWord(kPabRightMargin, right);
}

// Null for a column beyond the saved ones; the callers then write the record without the saved
// definition.
const uint8_t* SavedColumnPab(const cdwriter_info& w, int level) {
  const uint16_t column = w.cell_column[level];
  return column < kCellPabColumns ? w.cell_pabs[level].pab[column] : nullptr;
}

// Rules for paragraph records inside a cell of the target's table: true
// when one applied (the record is then written).
bool CellParagraphRule(CopiedRecord& r, rtaction_info* c, plat::STATUS* status) {
  cdwriter_info& w = c->writer;
  const int level = WriterLevel(c);
  if (!w.in_table[level]) return false;
  const bool cell_start = w.cell_pab_pending[level] != 0;
  const bool first_row = w.cell_row[level] == 0;
  const bool foreign = IsForeignCopy(c);
  if (r.signature == kSigPabReference && cell_start && first_row && IsRowCopy(c)) {
    const uint8_t* saved = SavedColumnPab(w, level);
    // A slot counts as saved only if it starts with a definition's signature; ID 0 stands for
    // none, and the reference is then written alone.
    const uint16_t saved_id = saved && ReadWord(saved) == kSigPabDefinition ? ReadWord(saved + kPabId) : 0;
    if (saved_id) {
      uint8_t pab[kPabRecordSize];
      // Works on a copy, so that settling the length leaves the saved definition as it was for
      // later cells.
      std::memcpy(pab, saved, sizeof pab);
      const uint16_t length = SettleParagraphDefinitionLength(pab);
      w.pending_pab_id = saved_id;
      *status = AppendCDRecord(pab, kSigPabDefinition, length, &w);
      if (*status) return true;
      // Set again so that the reference written next finds the saved ID pending, whatever the
      // append left in the writer.
      w.pending_pab_id = saved_id;
    }
    *status = Write(r, c);
    return true;
  }
  if (!foreign) return false;
  // In later rows a cell's first reference is pointed at the paragraph definition kept for the
  // table at this level. With none kept (0) it goes out under its own ID.
  if (r.signature == kSigPabReference && cell_start && !first_row) {
    if (const uint16_t id = w.table_pab_id[level]) {
      w.pending_pab_id = id;
      r.SetWord(kPabRefId, id);
    }
    *status = Write(r, c);
    return true;
  }
  if (r.signature != kSigPabDefinition) return false;
  const uint16_t indent = ListIndent(r);
  // The first paragraph of a first-row cell takes its margins from the cell's edges. With a left
  // edge of 1000, an inset of 100 and a bullet, the left and first-line margins are 1000 + 100 +
  // 480 = 1580; a right edge of 5000 gives 4900.
  if (cell_start && first_row) {
    const uint16_t left = AddClamped(w.cell_left[level], int32_t(w.cell_inset[level]) + indent);
    const uint16_t right = AddClamped(w.cell_right[level], -int32_t(w.cell_inset[level]));
    // Other definitions follow the one saved for the column, with the list indent added on the
    // left only: a saved left margin of 1440 becomes 1920 for a numbered paragraph. Without a
    // saved one the margins stay.
    SetCellMargins(r, w, level, left, left, right);
  } else if (const uint8_t* saved = SavedColumnPab(w, level)) {
    SetCellMargins(r, w, level, AddClamped(ReadWord(saved + kPabLeftMargin), indent),
                   AddClamped(ReadWord(saved + kPabFirstLineMargin), indent), ReadWord(saved + kPabRightMargin));
  }
  *status = Write(r, c);
  return true;
}

// ---- faces

bool RemapFace(CopiedRecord& r, const SessionGlobals* g) {
  const int offset = RecordFontIdOffset(r.signature);
  if (offset < 0 || !r.Has(uint32_t(offset), 4)) return false;
  const uint8_t face = r.bytes[offset];
  const uint8_t target = RemappedFace(g, face);
  if (target != face) {
    uint8_t* bytes = r.Mutable();
    SetRecordFontID(r.signature, bytes, (FindRecordFontID(r.signature, bytes) & ~0xFFu) | target);
  }
  return true;
}

// ---- records kept for a rebuild after the write step

bool IsFieldGroup(uint16_t signature) {
  return signature == kSigField || signature == kSigFieldFFB0 || signature == kSigFieldFFFE;
}

// Relies on copy_group_signature, which WriteForeignRecord sets at a BEGIN record and clears at
// the matching END.
bool InFieldGroup(const rtaction_info* c) {
  return c->copy_group_signature == kSigFieldFFF7 || c->copy_group_signature == kSigField;
}

// True holds the record back: AfterForeignWrite rebuilds links and fields from it. HTML attributes
// of a field are not kept there; WriteCopiedField finds them again through the record list.
bool IsKeptForRebuild(const CopiedRecord& r, const rtaction_info* c) {
  if (IsNumberedLinkRecord(r.bytes, r.signature, r.length) || IsFieldGroup(r.signature)) return true;
  // A field's control record goes out once, with the field.
  if (r.signature == kSigFieldFFF7) return InFieldGroup(c);
  return r.signature == kSigHtmlAttributes && InFieldGroup(c);
}

[[nodiscard]] plat::STATUS WriteForeignRecord(CopiedRecord& r, rtaction_info* c) {
  const SessionGlobals* g = c->session->Globals;
  // A field is left out here because a true RemapFace writes the record at once, while a field has
  // to be rebuilt. WriteCopiedField remaps its face instead.
  if (g->font_remap_active && r.signature != kSigField && RemapFace(r, g)) return Write(r, c);
  if (IsKeptForRebuild(r, c)) return 0;
  if (r.signature == kSigBegin) c->copy_group_signature = r.Word(kGroupSignature);
  if (r.signature == kSigEnd && r.Word(kGroupSignature) == c->copy_group_signature) c->copy_group_signature = 0;
  return Write(r, c);
}

// ---- after the write: links, objects, files and fields

plat::NOTEHANDLE SourceNote(const rtaction_info* c) {
  if (c->action_code == kActionAppendRTChunk && c->other_chunk && c->other_chunk->Item)
    return c->other_chunk->Item->Handle;
  return c->note_handle;
}

// A numbered link holds an index into its own note's links, which means nothing in the target. The
// entry is fetched from the source side and written out with the link. If the lookup fails, no
// link is written and the copy gets the status.
[[nodiscard]] plat::STATUS RebuildLink(const CopiedRecord& r, rtaction_info* c) {
  uint16_t index = 0;
  if (!NumberedLinkIndex(r.bytes, r.signature, r.length, &index)) return kStatusBadStructure;
  uint8_t entry[kLinksEntrySize] = {};
  plat::STATUS status;
  if (c->action_code == kActionAppendRenderedNote)
    status = GetLinksEntry(c->session, c->session->Globals->lookup_note, entry, index, 0, 1);
  else if (FromDesignBody(c))
    status = GetLinksEntry(c->session, SourceNote(c), entry, index, 0, 1);
  else
    status = GetLinksEntry(c->session, SourceNote(c), entry, index, 1, 0);
  if (status) return status;
  return WriteRebuiltLink(r.bytes, r.signature, r.length, entry, &c->writer);
}

int FieldBlockIndex(uint16_t signature) {
  switch (signature) {
    case kSigField: return kFieldBlockField;
    case kSigFieldFFB0: return kFieldBlockExtension;
    case kSigFieldFFFE: return kFieldBlockExtension2;
    case kSigFieldFFF7: return kFieldBlockControl;
    default: return kFieldBlockAttributes;
  }
}

// Stores one record of a field until the field is written. The blocks are allocated together at
// first use, so a null field block stands for all of them.
[[nodiscard]] plat::STATUS KeepInFieldBlock(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (length > kSegmentSize) return kStatusBadStructure;
  if (!FieldBlockOf(c->chunk, kFieldBlockField))
    if (plat::STATUS status = AllocateFieldBlocks(c->chunk)) return status;
  const int which = FieldBlockIndex(signature);
  // Room for the record and the byte the writer pads an odd one with.
  if (plat::STATUS status = ReserveFieldBlock(c->chunk->Context, which, std::min(length + 1, kSegmentSize)))
    return status;
  // Looked up after the reserve, so the pointer holds even if the block was moved to grow. The old
  // content is zeroed before the copy, or the tail of a longer record would remain behind a
  // shorter one.
  uint8_t* block = FieldBlockOf(c->chunk, which);
  if (FieldBlocksScope* kept = FieldBlocksScope::Of(c->chunk)) kept->Clear(which, length);
  else std::memset(block, 0, FieldBlockSize(c->chunk->Context, which));
  std::memcpy(block, record, length);
  return 0;
}

// After a field is written its blocks start zeroed again for the next one.
void ReleaseFieldBlocks(rtaction_info* c) {
  // Without a scope the blocks are freed and the next field allocates them anew. Within one they
  // stay allocated, and only the bytes in use are zeroed.
  FieldBlocksScope* kept = FieldBlocksScope::Of(c->chunk);
  if (!kept) return FreeFieldBlocks(c->chunk);
  // The writer may rename the field in place and pads odd records by a
  // byte: each block's own length word, plus one, bounds what it touched.
  for (int i = 0; i < kFieldBufferCount; ++i)
    if (const uint8_t* block = FieldBlockOf(c->chunk, i)) kept->Touched(i, ReadWord(block + 2) + 1u);
  kept->ClearTouched();
}

// A BEGIN or END record that opens or closes a field's group.
bool BoundsFieldGroup(const cdrecord_info* node) {
  if (node->record_type != kSigBegin && node->record_type != kSigEnd) return false;
  const uint16_t group = BegunSignature(node->data, node->record_length);
  return group == kSigField || group == kSigFieldFFF7;
}

// The field's HTML attributes follow it within its own group: before the
// next text or paragraph, the group's end or the next field. A field
// without them never takes those of the field after it.
const cdrecord_info* FieldAttributes(const rtaction_info* c) {
  if (!c->node) return nullptr;
  for (const cdrecord_info* node = c->node->next; node; node = node->next) {
    if (node->record_type == kSigText || node->record_type == kSigParagraph) return nullptr;
    if (node->record_type == kSigField || BoundsFieldGroup(node)) return nullptr;
    if (node->record_type == kSigHtmlAttributes) return node;
  }
  return nullptr;
}

// Gathers the field and its attributes in the blocks, next to the extension and control records
// kept before it, then has AppendFieldRecords write the field.
[[nodiscard]] plat::STATUS WriteCopiedField(const CopiedRecord& r, rtaction_info* c) {
  if (plat::STATUS status = KeepInFieldBlock(r.bytes, r.signature, r.length, c)) return status;
  if (c->session->Globals->font_remap_active) {
    uint8_t* field = FieldBlockOf(c->chunk, kFieldBlockField);
    // The length check is made on the source record, but the face changes in the kept block, since
    // r is read-only here.
    if (r.Has(uint32_t(RecordFontIdOffset(kSigField)), 4)) {
      const uint32_t font_id = FindRecordFontID(kSigField, field);
      SetRecordFontID(kSigField, field, (font_id & ~0xFFu) | RemappedFace(c->session->Globals, uint8_t(font_id)));
    }
  }
  plat::STATUS status = 0;
  if (const cdrecord_info* attributes = FieldAttributes(c))
    status = KeepInFieldBlock(attributes->data, attributes->record_type, attributes->record_length, c);
  if (!status) status = AppendFieldRecords(nullptr, nullptr, 0, c->number4 ? "Raw" : "Copy", c);
  // Runs after a failed write too, so that nothing of this field is left for the next one.
  ReleaseFieldBlocks(c);
  return status;
}

// Object and file records are in the target by now, and what they name is carried after them.
// Links and fields were held back and are written here. Extension and control records wait in
// their blocks for the field record, so they must come before it.
[[nodiscard]] plat::STATUS AfterForeignWrite(const CopiedRecord& r, rtaction_info* c) {
  const plat::NOTEHANDLE target = c->writer.note_handle;
  std::string name;
  if (OleObjectName(r.bytes, r.signature, r.length, &name))
    return CarryOleObject(SourceNote(c), target, name, c->writer.item_name, CarryingScope::Current(c));
  // Passes false because only a file hotspot takes its file along; other hotspots merely refer to
  // one.
  if (HotspotFileName(r.bytes, r.signature, r.length, false, &name))
    return CarryAttachedFile(SourceNote(c), target, name, CarryingScope::Current(c));
  if (IsNumberedLinkRecord(r.bytes, r.signature, r.length)) return RebuildLink(r, c);
  if (r.signature == kSigField) return WriteCopiedField(r, c);
  // Outside a field's group a control record was already written as it stands, so it must not be
  // kept for a later field.
  if (r.signature == kSigFieldFFB0 || r.signature == kSigFieldFFFE ||
      (r.signature == kSigFieldFFF7 && InFieldGroup(c)))
    return KeepInFieldBlock(r.bytes, r.signature, r.length, c);
  return 0;
}

// The BEGIN record counts as well, so RenderNoteField sees the group before any of it has been
// written.
bool StartsRenderedField(const CopiedRecord& r) {
  return r.signature == kSigField || (r.signature == kSigBegin && r.Word(kGroupSignature) == kSigField);
}

}  // namespace

// Takes the records in source order, as the ID pairs, the field group and the field blocks carry
// over from one call to the next. Each rule works on what the rule before it left in r, and the
// first failure ends the record.
[[nodiscard]] plat::STATUS CopyOneRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (!c || !c->session || !c->session->Globals || !c->chunk || !record) return kStatusBadInput;
  // Counted before the window is tested, so that skipped records keep their place in the
  // numbering.
  ++c->walked_records;
  // A window_first of 0 means no window. For records 3 to 5, numbers 1 and 2 return 0, and number
  // 6 returns kStatusNotFound, which tells the walk that nothing more is wanted.
  if (c->window_first) {
    const uint32_t number = RecordNumber(c);
    if (number < c->window_first) return 0;
    if (number > c->window_last) return kStatusNotFound;
  }
  const bool append_row = c->action_code == kActionAppendRow;
  CopiedRecord r{record, length, signature, {}};
  // With no offset the IDs stay as they are and no pairs are recorded.
  if (c->pab_id_offset)
    if (plat::STATUS status = RenumberParagraphIds(r, c)) return status;
  if (c->action_code == kActionAppendResource && c->copy_options) ApplyImageOptions(r, c->copy_options);
  if (c->action_code == kActionAppendRenderedNote && StartsRenderedField(r)) {
    bool pass_over = false;
    if (plat::STATUS status = RenderNoteField(r.bytes, r.signature, r.length, c, &pass_over)) return status;
    if (pass_over) return 0;
  }
  if (append_row) {
    RowRecord outcome = RowRecord::kWrite;
    if (plat::STATUS status = ApplyRowCellRules(r.bytes, r.signature, r.length, c, &outcome)) return status;
    // Any outcome but kWrite means that the row rules have dealt with the record, so it must not
    // be written again.
    if (outcome != RowRecord::kWrite) return 0;
  }
  plat::STATUS status = 0;
  if (CellParagraphRule(r, c, &status)) return status;
  const bool foreign = IsForeignCopy(c);
  status = foreign ? WriteForeignRecord(r, c) : Write(r, c);
  if (!status && foreign) status = AfterForeignWrite(r, c);
  if (!status && append_row && signature == kSigPabReference) status = FollowRowReference(c);
  return status;
}

// Builds the whole index before it becomes the current scope. A null target gives an empty index
// that Of does not return.
TargetDefinitionsScope::TargetDefinitionsScope(const rtbody_info* target)
    : list_(target), outer_(g_target_definitions) {
  std::string key;
  for (const cdrecord_info* node = target ? target->first_record : nullptr; node; node = node->next) {
    if (!IsTargetDefinition(node)) continue;
    const PaddedPab definition(node->data, node->record_length);
    // emplace leaves an existing key alone: if definitions 3 and 9 are equal, the index keeps 3. A
    // definition without a key is left out.
    if (ParagraphDefinitionEqualityKey(definition.pab(), &key)) first_ids_.emplace(key, ReadWord(node->data + kPabId));
  }
  g_target_definitions = this;
}

// Scopes must end on their own thread in the reverse order of their start, or outer_ would bring
// back a scope that is gone.
TargetDefinitionsScope::~TargetDefinitionsScope() { g_target_definitions = outer_; }

// Only the innermost scope is asked; one further out for the same list is not searched.
const TargetDefinitionsScope* TargetDefinitionsScope::Of(const rtbody_info* list) {
  const TargetDefinitionsScope* scope = g_target_definitions;
  return scope && list && scope->list_ == list ? scope : nullptr;
}

bool TargetDefinitionsScope::FindEqual(const std::string& key, uint16_t* id) const {
  const auto found = first_ids_.find(key);
  if (found == first_ids_.end()) return false;
  *id = found->second;
  return true;
}

thread_local FieldBlocksScope* g_field_blocks = nullptr;

// Active only if the chunk had no field blocks at the start, so the scope does not free blocks
// that someone else allocated.
FieldBlocksScope::FieldBlocksScope(KavelRTChunk* chunk)
    : chunk_(chunk), active_(chunk && !FieldBlockOf(chunk, kFieldBlockField)), outer_(g_field_blocks) {
  g_field_blocks = this;
}

FieldBlocksScope::~FieldBlocksScope() {
  if (active_) FreeFieldBlocks(chunk_);
  g_field_blocks = outer_;
}

// Null until the blocks exist, so callers may use them at once. An inactive scope is not returned
// either, and its users fall back to clearing or freeing whole blocks.
FieldBlocksScope* FieldBlocksScope::Of(const KavelRTChunk* chunk) {
  FieldBlocksScope* scope = g_field_blocks;
  return scope && scope->active_ && chunk && scope->chunk_ == chunk && FieldBlockOf(scope->chunk_, 0) ? scope
                                                                                                      : nullptr;
}

// Zeroes the larger of the old and new extents, then notes the new one. After 100 bytes, a record
// of 40 clears 100 and leaves 40 on record; after 40, one of 100 clears 100. The caller must have
// reserved room for `bytes`.
void FieldBlocksScope::Clear(int block, uint32_t bytes) {
  assert(block >= 0 && block < kFieldBufferCount);
  Touched(block, bytes);
  std::memset(FieldBlockOf(chunk_, block), 0, touched_[block]);
  touched_[block] = bytes;
}

// The mark only grows here and stops at the block's size, so that a later memset stays within the
// block.
void FieldBlocksScope::Touched(int block, uint32_t bytes) {
  assert(block >= 0 && block < kFieldBufferCount);
  const uint32_t size = FieldBlockSize(chunk_->Context, block);
  const uint32_t bounded = bytes < size ? bytes : size;
  if (bounded > touched_[block]) touched_[block] = bounded;
}

// Brings the blocks back to all zeros, provided that each write to them was reported through Clear
// or Touched. Counts are reset even for a block that does not exist.
void FieldBlocksScope::ClearTouched() {
  for (int i = 0; i < kFieldBufferCount; ++i) {
    if (uint8_t* block = FieldBlockOf(chunk_, i)) std::memset(block, 0, touched_[i]);
    touched_[i] = 0;
  }
}
