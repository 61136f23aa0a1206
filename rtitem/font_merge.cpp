// Merging another note's font table into the item's note: the faces the
// source uses are added to this note's "$Fonts" under new IDs where they are
// missing, and the session's remap table translates the source's face IDs
// for the record copier.
#include <cstring>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr char kFontsItem[] = "$Fonts";
constexpr uint16_t kFontsItemLength = sizeof kFontsItem - 1;
constexpr uint8_t kFirstNoteFace = 5;
constexpr uint8_t kNoMapping = 255;
constexpr uint16_t kRemapEntries = 255;

bool NotFound(plat::STATUS status) { return (status & 0x3FFF) == plat::ERR_ITEM_NOT_FOUND; }

// A font table read from a "$Fonts" value or a record: the record as read
// (header and the entries that lie within it, the header saying so), and
// the stored value with the item flags that a note without a table takes.
struct font_table {
  std::vector<uint8_t> record;
  uint16_t count = 0;
  std::vector<uint8_t> stored;
  uint16_t flags = 0;
  const CDFACE* Entry(uint16_t i) const {
    return reinterpret_cast<const CDFACE*>(record.data() + kFontTableHeaderSize + i * sizeof(CDFACE));
  }
};

// False for a value shorter than the table's header. The copy's header
// states what the copy holds: the item's face list reads a table by its
// header's length.
[[nodiscard]] bool TakeRecord(font_table* table, const uint8_t* record, uint32_t available) {
  if (!record || available < kFontTableHeaderSize) return false;
  table->count = ReadableFaceCount(record, available);
  const uint32_t length = kFontTableHeaderSize + table->count * sizeof(CDFACE);
  table->record.assign(record, record + length);
  WriteWord(table->record.data() + 2, static_cast<uint16_t>(length));
  WriteWord(table->record.data() + 4, table->count);
  table->stored.assign(record, record + available);
  return true;
}

// 0 with the table read; `found` false without the item; 257 for an item
// that is not composite data or too short to hold a table; a platform
// status otherwise.
[[nodiscard]] plat::STATUS ReadFonts(plat::NOTEHANDLE note, font_table* table, bool* found,
                       plat::ItemRef* ref_out = nullptr) {
  plat::ItemRef ref{};
  *found = false;
  const plat::STATUS status = plat::ItemFind(note, kFontsItem, kFontsItemLength, &ref);
  if (NotFound(status)) return 0;
  if (status) return status & 0x3FFF;
  if (ref.type != plat::TYPE_COMPOSITE) return kStatusBadInput;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  const bool taken = value && ref.length >= 2 && TakeRecord(table, value + 2, ref.length - 2);
  if (value) plat::UnlockBlock(ref.value);
  if (!taken) return kStatusBadInput;
  table->flags = ref.flags;
  if (ref_out) *ref_out = ref;
  *found = true;
  return 0;
}

int FindNamesake(const font_table& table, const char* name) {
  for (uint16_t i = 0; i < table.count; ++i)
    if (CompareAsciiNoCaseUpTo(table.Entry(i)->Name, name, kFaceNameSize - 1) == 0) return i;
  return -1;
}

struct merge_result {
  bool all_found = true;
  bool same_ids = true;  // every namesake has the source face's ID: nothing to remap
};

merge_result Compare(const font_table& target, const font_table& source) {
  merge_result result;
  for (uint16_t i = 0; i < source.count; ++i) {
    const int at = FindNamesake(target, source.Entry(i)->Name);
    if (at < 0) {
      result.all_found = false;
      result.same_ids = false;
    } else if (target.Entry(static_cast<uint16_t>(at))->Face != source.Entry(i)->Face) {
      result.same_ids = false;
    }
  }
  return result;
}

uint8_t NextFaceId(const font_table& target) {
  int highest = kFirstNoteFace - 1;
  for (uint16_t i = 0; i < target.count; ++i)
    if (target.Entry(i)->Face > highest) highest = target.Entry(i)->Face;
  return static_cast<uint8_t>(highest + 1 > 255 ? 255 : highest + 1);
}

// Fills the remap table and, when faces are missing, the extended table.
// A face that would need an ID above 254 stays unmapped (255).
void BuildRemap(SessionGlobals* g, const font_table& target, const font_table& source,
                std::vector<uint8_t>* extended, uint16_t* extended_count) {
  int next = NextFaceId(target);
  const uint16_t entries = source.count < kRemapEntries ? source.count : kRemapEntries;
  for (uint16_t i = 0; i < entries; ++i) {
    const CDFACE* face = source.Entry(i);
    g->font_remap[0][i] = face->Face;
    g->font_remap[1][i] = kNoMapping;
    const int at = FindNamesake(target, face->Name);
    if (at >= 0) {
      g->font_remap[1][i] = target.Entry(static_cast<uint16_t>(at))->Face;
      if (g->font_remap[1][i] != face->Face) g->font_remap_active = static_cast<uint16_t>(i + 1);
      continue;
    }
    if (!extended || next >= kNoMapping || *extended_count >= kRemapEntries) continue;
    CDFACE entry = *face;
    entry.Face = static_cast<uint8_t>(next++);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    extended->insert(extended->end(), bytes, bytes + sizeof entry);
    ++*extended_count;
    g->font_remap[1][i] = entry.Face;
    g->font_remap_active = static_cast<uint16_t>(i + 1);
  }
}

}  // namespace

namespace fontmerge {

// The merge of both methods: `source` is the source table; without a
// table of its own this note takes the source's stored value and flags.
uint16_t Merge(KavelRTItem* item, const font_table& source, bool early_return) {
  SessionGlobals* g = item->Session->Globals;
  g->font_remap_active = 0;
  font_table target;
  bool found = false;
  plat::ItemRef ref{};
  if (plat::STATUS status = ReadFonts(item->Handle, &target, &found, &ref)) return uint16_t(status);
  if (!found) {
    const plat::STATUS status =
        plat::ItemAppend(item->Handle, source.flags, kFontsItem, kFontsItemLength, plat::TYPE_COMPOSITE,
                         source.stored.data(), static_cast<uint32_t>(source.stored.size()));
    if (status) return uint16_t(status & 0x3FFF);
    std::vector<uint8_t> copy(source.record);
    item->RecordFontFaces(reinterpret_cast<char*>(copy.data()));
    return 0;
  }
  const merge_result compared = Compare(target, source);
  // Faces found under the IDs the source gives them need no remapping,
  // wherever they stand in the tables.
  if (early_return && compared.all_found && compared.same_ids) return 0;
  std::vector<uint8_t> extended(target.record);
  uint16_t count = target.count;
  BuildRemap(g, target, source, compared.all_found ? nullptr : &extended, &count);
  if (compared.all_found || count == target.count) return 0;
  const uint32_t length = static_cast<uint32_t>(extended.size());
  WriteWord(extended.data() + 2, static_cast<uint16_t>(length));
  WriteWord(extended.data() + 4, count);
  if (length & 1) extended.push_back(0);
  // One replace: a failed write leaves the note with its old table.
  const plat::STATUS status =
      plat::ItemReplace(item->Handle, ref.flags, kFontsItem, kFontsItemLength,
                        plat::TYPE_COMPOSITE, extended.data(), static_cast<uint32_t>(extended.size()));
  if (status) return uint16_t(status & 0x3FFF);
  item->RecordFontFaces(reinterpret_cast<char*>(extended.data()));
  return 0;
}

// A merge that failed part way leaves no remapping behind: the faces it
// would have added under new IDs are not in the note's table.
[[nodiscard]] uint16_t ForgetRemapOnFailure(KavelRTItem* item, uint16_t status) {
  if (status && item->Session && item->Session->Globals) item->Session->Globals->font_remap_active = 0;
  return status;
}

}  // namespace fontmerge

uint16_t KavelRTItem::MergeFontTables(uint32_t source_note_handle) {
  return fontmerge::ForgetRemapOnFailure(this, Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals) return kStatusBadArgument;
    Session->Globals->font_remap_active = 0;
    font_table source;
    bool found = false;
    if (plat::STATUS status = ReadFonts(source_note_handle, &source, &found)) return uint16_t(status);
    if (!found) return 0;
    return fontmerge::Merge(this, source, true);
  }));
}

uint16_t KavelRTItem::MergeWithCDFONTTABLE(const char* record, uint16_t, uint32_t length) {
  return fontmerge::ForgetRemapOnFailure(this, Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals) return kStatusBadInput;
    Session->Globals->font_remap_active = 0;
    font_table source;
    if (!TakeRecord(&source, reinterpret_cast<const uint8_t*>(record), length)) return kStatusBadInput;
    return fontmerge::Merge(this, source, false);
  }));
}
