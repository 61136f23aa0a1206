// Paragraph records of the import: settings, shared definitions,
// paragraph records, references and font-carrying empty runs.
#include "html/import/import_paragraphs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "html/import/table_state.h"
#include "html/import/walk_memo.h"
#include "html/parser/parser.h"
#include "richtext/cdrecord/cdrecord.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Turns paragraph settings into definition, paragraph and reference records appended to the
// import's output list. Settings parsed into the action are applied to a definition buffer, which
// gets a fresh ID and is then written, unless an equal definition is indexed already. Either way
// `import->pab_id` ends as the ID that later references carry. The index behind
// `import->pab_index` is shared state: it maps bytes to IDs, IDs to bytes and IDs to list nodes,
// so whatever adds or drops a definition must keep it in step. The rest looks backwards from the
// insertion point to decide how paragraphs behave inside table cells.
constexpr uint16_t kTableFlagsMask = 134;
constexpr uint16_t kFifthMask = 4;
constexpr uint16_t kDefaultFace = 1;
// Bits 1 to 10: flags of 0xFFFF come out as 0xF801, with bit 0 and the top five bits kept.
constexpr uint16_t kClearedFlags = 0x07FE;

// The written definitions by their bytes without the ID.
struct PabIndex {
  // For equal definitions the first ID remembered stays here, because entries are added with
  // `emplace`.
  std::unordered_map<std::string, uint16_t> ids;
  // Holds full copies of `kPabRecordSize` bytes whatever length the record states, so a lookup can
  // copy that many back.
  std::unordered_map<uint16_t, std::string> definitions;
  // Every definition node of the output list by its ID (the last one
  // linked), whoever wrote it.
  std::unordered_map<uint16_t, const cdrecord_info*> nodes;
};

PabIndex* IndexOf(html_import_context* import) {
  if (!import->pab_index) import->pab_index = new PabIndex;
  return static_cast<PabIndex*>(import->pab_index);
}

// 0 stands for "no usable ID": a null node, another record type or a record too short to read.
// Both note functions below rely on it to skip such nodes.
uint16_t DefinitionId(const cdrecord_info* node) {
  if (!node || node->record_type != kSigPabDefinition || node->record_length < kPabFixedLength) return 0;
  return ReadWord(node->data + kPabId);
}

// With the ID bytes zeroed, two definitions that differ in nothing but their ID give the same key.
std::string KeyOf(const uint8_t* pab, uint16_t length) {
  std::string key(reinterpret_cast<const char*>(pab), length);
  key[kPabId] = key[kPabId + 1] = 0;
  return key;
}

// The length is the little-endian word at byte 2. A value outside the fixed length to the full
// record size, such as 0, counts as the full size, so callers can read that many bytes from a full
// buffer.
uint16_t LengthOf(const uint8_t* pab) {
  const uint16_t length = uint16_t(pab[2] | (pab[3] << 8));
  return length < kPabFixedLength || length > kPabRecordSize ? uint16_t(kPabRecordSize) : length;
}

}  // namespace

void ResetParagraphSettings(rtaction_info* context, const html_import_context* import) {
  pabstring_info* p = ActionParagraphChange(context);
  p->definitions[0].Flags = p->definitions[1].Flags = 0;
  p->definitions[0].Flags2 = p->definitions[1].Flags2 = 0;
  // Inside a table this mask starts out set, so it reaches the definition even when the element
  // has no paragraph words of its own.
  p->flags_set = import->table_level ? kTableFlagsMask : 0;
  p->flags_clear = p->flags2_set = p->flags2_clear = p->flags3_clear = 0;
  p->flags3_set = kFifthMask;
  p->list_set[0] = p->list_set[1] = p->list_clear[0] = p->list_clear[1] = 0;
  p->shift_left_offset = p->shift_right_offset = p->shift_left_percent = p->shift_right_percent = 0;
  std::memset(p->markers, 0, sizeof p->markers);
}

void ParseParagraphWords(rtaction_info* context, html_import_context* import, const char* words) {
  ParseParagraphWordsOnce(context, import, words);
}

uint16_t NextParagraphId(rtaction_info* context, html_import_context* import) {
  // 0 means that no ID has been handed out yet in this import.
  if (!import->largest_pab_id) {
    // The item's own definitions are looked at once per import.
    FindLargestPABID(context);
    const uint16_t found = *ActionMaxPabId(context);
    import->largest_pab_id = found > import->base_pab_id ? found : import->base_pab_id;
    // With nothing in use the count starts at 1, so the first new ID is 2; ID 1 remains the one
    // `ParagraphIdInForce` falls back on.
    if (!import->largest_pab_id) import->largest_pab_id = 1;
  }
  // The table converter takes IDs of its own from the action's count.
  if (*ActionMaxPabId(context) > import->largest_pab_id) import->largest_pab_id = *ActionMaxPabId(context);
  *ActionMaxPabId(context) = ++import->largest_pab_id;
  // The import's count and the action's are now equal. With 5 here and 7 in the action, both
  // become 8 and 8 is returned.
  return import->largest_pab_id;
}

void NewParagraphDefinition(rtaction_info* context, html_import_context* import, uint8_t* pab, bool clear_flags,
                            const uint8_t* from) {
  // `from` must point to a full record of `kPabRecordSize` bytes, even if its length word says
  // less.
  if (from) std::memcpy(pab, from, kPabRecordSize);
  else DefaultParagraphDefinition(pab);
  auto* definition = reinterpret_cast<CDPABDEFEXT*>(pab);
  // Done before the settings are applied; the other way round, flags that the settings had just
  // put in would be lost.
  if (clear_flags) definition->Flags = uint16_t(definition->Flags & ~kClearedFlags);
  ApplyParagraphSettings(context, pab);
  // Replaces the ID that came along with the copied or default bytes. If `WriteSharedDefinition`
  // then finds an equal definition, this number simply goes unused.
  definition->PABID = NextParagraphId(context, import);
}

void ApplyParagraphSettings(rtaction_info* context, uint8_t* pab) {
  auto* definition = reinterpret_cast<CDPABDEFEXT*>(pab);
  pabstring_info* p = ActionParagraphChange(context);
  // The first of each pair of settings goes in, though `ResetParagraphSettings` clears both.
  AdjustParagraphDefinition(definition, &p->definitions[0], p->flags_set, p->flags_clear, p->flags2_set,
                            p->flags2_clear, p->flags3_set, p->flags3_clear, p->list_set[0], p->list_clear[0],
                            p->shift_left_offset, p->shift_right_offset, p->shift_left_percent,
                            p->shift_right_percent, p->markers[0], uint32_t(ActionImpliedProperties(context)), 0);
}

[[nodiscard]] plat::STATUS WriteSharedDefinition(html_import_context* import, uint8_t* pab) {
  if (!import->pab_index) import->pab_index = new PabIndex;
  auto* index = static_cast<PabIndex*>(import->pab_index);
  const uint16_t length = LengthOf(pab);
  // The length is put right in the buffer first, since it is part of both the key and the written
  // record.
  WriteWord(pab + 2, length);
  const std::string key = KeyOf(pab, length);
  auto found = index->ids.find(key);
  // The caller's buffer keeps its own unused ID in this case, so the ID to refer to must be read
  // from `import->pab_id`.
  if (found != index->ids.end()) {
    import->pab_id = found->second;
    return 0;
  }
  // The definition is remembered only after the append succeeds; otherwise later equal ones would
  // share an ID that the list doesn't hold.
  if (plat::STATUS status = AppendImportedRecord(pab, kSigPabDefinition, length, import)) return status;
  RememberDefinition(import, pab);
  return 0;
}

void ForgetDefinition(html_import_context* import, uint16_t id) {
  auto* index = static_cast<PabIndex*>(import->pab_index);
  if (!index) return;
  auto found = index->definitions.find(id);
  if (found == index->definitions.end()) return;
  const auto* pab = reinterpret_cast<const uint8_t*>(found->second.data());
  auto named = index->ids.find(KeyOf(pab, LengthOf(pab)));
  // An equal definition with another ID may own this key, and its entry must stay. The stored copy
  // is erased last because `pab` points into it.
  if (named != index->ids.end() && named->second == id) index->ids.erase(named);
  index->definitions.erase(found);
}

void RememberDefinition(html_import_context* import, const uint8_t* pab) {
  if (!import->pab_index) import->pab_index = new PabIndex;
  auto* index = static_cast<PabIndex*>(import->pab_index);
  const uint16_t length = LengthOf(pab);
  const uint16_t id = ReadWord(pab + kPabId);
  index->ids.emplace(KeyOf(pab, length), id);
  // Reads `kPabRecordSize` bytes from `pab`, so the buffer must be that large even for a shorter
  // definition.
  index->definitions.emplace(id, std::string(reinterpret_cast<const char*>(pab), kPabRecordSize));
  import->pab_id = id;
}

[[nodiscard]] plat::STATUS WriteParagraphRecord(html_import_context* import) {
  const cdrecord_info* anchor = ImportAnchorRecord(import);
  // Keeps two paragraph records from following each other directly. Without an insertion point,
  // the last record linked is the one looked at.
  if (anchor && anchor->record_type == kSigParagraph) return 0;
  const uint8_t record[2] = {uint8_t(kSigParagraph), 2};
  return AppendImportedRecord(record, kSigParagraph, 2, import);
}

uint16_t ParagraphIdInForce(const html_import_context* import) {
  return import->pab_id ? import->pab_id : (import->base_pab_id ? import->base_pab_id : 1);
}

[[nodiscard]] plat::STATUS WriteParagraphReference(html_import_context* import) {
  const uint16_t id = ParagraphIdInForce(import);
  // The ID is stored low byte first: 300 (0x012C) gives the bytes 0x2C, 0x01.
  const uint8_t record[4] = {uint8_t(kSigPabReference), 4, uint8_t(id), uint8_t(id >> 8)};
  return AppendImportedRecord(record, kSigPabReference, 4, import);
}

uint32_t CurrentImportFont(const html_import_context* import) {
  // An open heading's font is the one in force.
  if (import->heading_size) return import->heading_font;
  // A depth beyond the stack falls back to the outermost entry.
  const uint32_t font = import->font_stack[import->font_depth < kImportFontStack ? import->font_depth : 0];
  // A font of 0 means none was set. The size sits in the top byte, so face 1 at 10 points is
  // 0x0A000001.
  return font ? font : kDefaultFace | uint32_t(ImportBasePointSize(import)) << 24;
}

void CurrentFontHeader(const html_import_context* import, uint8_t* header) {
  const uint32_t font = CurrentImportFont(import);
  // The first four bytes stay zero here; `CreateImportedTextRecord` fills in signature and length
  // for each record it makes.
  std::memset(header, 0, 8);
  header[4] = uint8_t(font);
  header[5] = uint8_t(font >> 8);
  header[6] = uint8_t(font >> 16);
  header[7] = uint8_t(font >> 24);
}

[[nodiscard]] plat::STATUS WriteCurrentFontRun(html_import_context* import, const char* text, uint32_t length) {
  uint8_t header[8];
  CurrentFontHeader(import, header);
  return AppendImportedText(text, length, header, import);
}

[[nodiscard]] plat::STATUS WriteEmptyRun(html_import_context* import) {
  // `AppendImportedText` adds 20 to the paragraph's count even for an empty text, so the count is
  // reset after the call, not before.
  const plat::STATUS status = WriteCurrentFontRun(import, "", 0);
  import->paragraph_text = 0;
  return status;
}

[[nodiscard]] plat::STATUS StartNextParagraph(html_import_context* import) {
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  return WriteEmptyRun(import);
}

void ReleaseParagraphIndex(html_import_context* import) {
  // The context holds the index as an untyped pointer, so it has to be deleted through its real
  // type. Clearing the pointer lets a later write start a new index.
  delete static_cast<PabIndex*>(import->pab_index);
  import->pab_index = nullptr;
}

// Replaces all stops of the definition; null or empty words leave it with none. "L0.5 C2 R3.25"
// gives positions 720, 2880 and 4680 with types 0, 3 and 1, packed two bits each from the low end:
// 0 + 12 + 16 = 28.
void ApplyNotesTabs(uint8_t* pab, const char* words) {
  auto* definition = reinterpret_cast<CDPABDEFEXT*>(pab);
  uint16_t count = 0;
  uint32_t types = 0;
  const char* at = words;
  while (at && *at) {
    while (*at == ' ') ++at;
    if (!*at) break;
    const char kind = *at;
    char* end = nullptr;
    const double inches = std::strtod(at + 1, &end);
    if (count < kImportTabStops) {
      // More stops than the definition holds are left out.
      const uint32_t type = kind == 'C' ? 3 : kind == 'D' ? 2 : kind == 'R' ? 1 : 0;
      // A stop holds 0 to 32,767 twips: positions outside stay at its ends.
      const double twips = inches * 1440;
      // Written as "not above 0" so that a NaN from `strtod` also ends at 0 and never reaches the
      // integer conversion.
      definition->Tab[count] = int16_t(!(twips > 0) ? 0 : twips > INT16_MAX ? INT16_MAX : twips);
      types |= type << (2 * (count % 16));
      ++count;
    }
    // Without a number `strtod` stops where it began; stepping past the letter still moves the
    // scan forward.
    at = end && end > at + 1 ? end : at + 1;
    while (*at && *at != ' ') ++at;
  }
  definition->Tabs = count;
  definition->TabTypes = types;
}

// `pab` is left untouched when false is returned.
bool FindWrittenDefinition(const html_import_context* import, uint16_t id, uint8_t* pab) {
  const auto* index = static_cast<const PabIndex*>(import->pab_index);
  if (!index) return false;
  auto found = index->definitions.find(id);
  if (found == index->definitions.end()) return false;
  std::memcpy(pab, found->second.data(), kPabRecordSize);
  return true;
}

namespace {

constexpr uint16_t kInch = 1440;
constexpr uint32_t kExtensionOffsets[2] = {kPabExtension, kPabExtension + 4};

bool IsCellRecord(const cdrecord_info* r) { return IsTableCellSignature(r->record_type); }

// The column of the cell record that holds the insertion point at the
// current table level: the cell the walk placed last at that level, else
// found backwards, passing whole tables nested in the cell; -1 outside any
// cell.
int EnclosingCellColumn(const html_import_context* import) {
  // The level is used as an index unchecked here; `FitDefinitionToCell` has already tested it and
  // `tables`.
  const cdrecord_info* placed = import->tables->last_cell[import->table_level];
  if (placed && placed->record_length > table_cell::kColumn) return placed->data[table_cell::kColumn];
  int depth = 0;
  for (const cdrecord_info* r = ImportAnchorRecord(const_cast<html_import_context*>(import)); r; r = r->prev) {
    // Going backwards, an end record enters a nested table and its begin record leaves it. Cells
    // count only at depth 0; a begin met there opens the surrounding table, so no cell holds this
    // place.
    if (IsTableEndSignature(r->record_type)) ++depth;
    else if (IsTableBeginSignature(r->record_type) && --depth < 0) return -1;
    else if (depth == 0 && IsCellRecord(r) && r->record_length > table_cell::kColumn) return r->data[table_cell::kColumn];
  }
  return -1;
}

}  // namespace

bool IsFirstInCell(const html_import_context* import, const html_node* node) {
  if (import->table_level < 1 || node->previous || !node->parent || !node->parent->element) return false;
  return CompareAsciiNoCase(node->parent->element, "td") == 0 || CompareAsciiNoCase(node->parent->element, "th") == 0;
}

bool HoldsText(const cdrecord_info* r) { return IsTextSignature(r->record_type) && !IsEmptyImportedText(r); }

bool DropCellDefinition(html_import_context* import) {
  cdrecord_info* point = import->insertion_point;
  cdrecord_info* found = point;
  // Paragraph records, references and empty texts are passed over. Stopping at a cell or at real
  // text means there is nothing to replace.
  while (found && !IsCellRecord(found) && found->record_type != kSigPabDefinition && !HoldsText(found))
    found = found->prev;
  if (!found || found->record_type != kSigPabDefinition || found->record_length < kPabId + 2) return false;
  // The references to it up to the insertion point go with it: none is left
  // naming a definition that is no more.
  const uint16_t id = ReadWord(found->data + kPabId);
  for (cdrecord_info* r = found->next; r;) {
    // The next node is read before the drop, which frees the current one.
    cdrecord_info* next = r == point ? nullptr : r->next;
    if (r->record_type == kSigPabReference && r->record_length >= 4 && ReadWord(r->data + 2) == id)
      DropImportedRecord(import, r);
    r = next;
  }
  import->insertion_point = found->prev;
  // Without this, a later equal definition would share the ID of the dropped one instead of being
  // written.
  ForgetDefinition(import, id);
  DropImportedRecord(import, found);
  return true;
}

bool CellHoldsText(const html_import_context* import) {
  bool text = false;
  for (const cdrecord_info* r = import->insertion_point; r; r = r->prev) {
    if (IsCellRecord(r)) return text;
    // Text after the nearest definition doesn't count: the answer is false even if some was
    // already seen.
    if (r->record_type == kSigPabDefinition) return false;
    text = text || HoldsText(r);
  }
  return false;
}

void ReduceCellIndent(const html_import_context* import, uint8_t* pab) {
  // A length word no larger than the fixed part means there is no extension to change.
  if (import->table_level < 1 || ReadWord(pab + 2) <= kPabFixedLength) return;
  for (uint32_t at : kExtensionOffsets) {
    const uint16_t value = ReadWord(pab + at);
    // Each offset is handled by itself: 2160 becomes 720, while 1000 stays as it is.
    if (value >= kInch) WriteWord(pab + at, uint16_t(value - kInch));
  }
}

void FitDefinitionToCell(const html_import_context* import, uint8_t* pab) {
  if (import->table_level < 1) return;
  ReduceCellIndent(import, pab);
  // A right margin that is already set wins over the column width.
  if (ReadWord(pab + kPabRightMargin) != 0 || !import->tables) return;
  if (import->table_level >= kTableLevels) return;
  const int column = EnclosingCellColumn(import);
  if (column < 0 || column >= kGridColumns) return;
  WriteWord(pab + kPabRightMargin, import->tables->column_widths[import->table_level][column]);
}

plat::STATUS TableParagraphAfterBlock(rtaction_info* context, html_import_context* import, uint16_t* id) {
  *id = 0;
  const int level = import->table_level;
  if (level < 1 || level >= kTableLevels || !import->tables) return 0;
  *id = import->tables->saved_pab[level];
  alignas(4) uint8_t pab[kPabRecordSize];
  // The import's own definitions come after the item's: they are looked at first.
  if (!*id || !(FindWrittenDefinition(import, *id, pab) || ItemParagraphDefinition(*id, context, pab)) ||
      ReadWord(pab + 2) <= kPabFixedLength)
    return 0;
  // With less than an inch in both offsets, the saved definition serves as it is and nothing is
  // written.
  if (ReadWord(pab + kExtensionOffsets[0]) < kInch && ReadWord(pab + kExtensionOffsets[1]) < kInch) return 0;
  ReduceCellIndent(import, pab);
  // The bytes have changed, so the old ID, which earlier references may name, can't be used for
  // them.
  WriteWord(pab + kPabId, NextParagraphId(context, import));
  // The ID is taken from `pab_id` afterwards because an equal definition may have been shared. As
  // the table keeps the result, repeated calls go on reducing: an offset of 2880 becomes 1440,
  // then 0, and then stays.
  if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
  *id = import->tables->saved_pab[level] = import->pab_id;
  return 0;
}

cdrecord_info* CellOwnParagraph(const html_import_context* import) {
  const cdrecord_info* point = import->insertion_point;
  // A text record of length 8 is all header and holds no characters.
  if (import->table_level < 1 || !point || !IsTextSignature(point->record_type) || point->record_length != 8) return nullptr;
  cdrecord_info* reference = point->prev;
  if (!reference || reference->record_type != kSigPabReference) return nullptr;
  cdrecord_info* definition = reference->prev;
  if (!definition || definition->record_type != kSigPabDefinition || definition->record_length < kPabRecordSize)
    return nullptr;
  return definition;
}

void NoteDefinitionLinked(html_import_context* import, const cdrecord_info* node) {
  // A later node with the same ID replaces the earlier one.
  if (const uint16_t id = DefinitionId(node)) IndexOf(import)->nodes[id] = node;
}

void NoteDefinitionUnlinked(html_import_context* import, const cdrecord_info* node) {
  const uint16_t id = DefinitionId(node);
  auto* index = static_cast<PabIndex*>(import->pab_index);
  if (!id || !index) return;
  auto found = index->nodes.find(id);
  // The entry goes only if it still names this node; a later one with the same ID stays findable.
  // `DropImportedRecord` calls this before freeing the node, so no freed pointer remains.
  if (found != index->nodes.end() && found->second == node) index->nodes.erase(found);
}

const cdrecord_info* ImportedDefinitionNode(const html_import_context* import, uint16_t id) {
  const auto* index = static_cast<const PabIndex*>(import->pab_index);
  if (!index) return nullptr;
  auto found = index->nodes.find(id);
  return found == index->nodes.end() ? nullptr : found->second;
}

void ForgetDefinitionNodes(html_import_context* import) {
  // The byte and ID maps stay, so definitions written before the list was emptied can still be
  // shared.
  if (auto* index = static_cast<PabIndex*>(import->pab_index)) index->nodes.clear();
}
