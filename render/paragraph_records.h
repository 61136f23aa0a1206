// Reading the records that the head and the paragraph renderers walk: fields
// by offset (0 past a record's end), paragraph definitions through their
// 90-byte work area, and the questions the walks ask of a record.
#pragma once
#include <cstdint>
#include <cstring>

#include "richtext/records/records.h"

namespace pararec {

// Offsets within a paragraph definition (0xFF82), header included, besides
// those of the record layout (kPabId, kPabLeftMargin, kPabFlags, kPabFlags2).
enum : uint32_t {
  kJustify = 6, kLineSpacing = 8, kSpaceBefore = 10, kSpaceAfter = 12,
  kRightMargin = kPabRightMargin, kFirstLine = kPabFirstLineMargin, kTabCount = 20, kTabs = kPabFirstTab,
  kTabTypes = 64, kLeftOffset = kPabExtension, kLeftPercent = 72,
  kFirstOffset = 74, kFirstPercent = 76, kRightOffset = 78, kRightPercent = 80,
};
// Flags.
enum : uint16_t {
  kPageBreak = 0x0001, kHideRead = 0x0010, kHidePrint = 0x0040, kBullets = 0x0400,
  kFormulaHides = 0x0800, kNumbers = 0x1000, kHideNotes = 0x8000, kAnyList = 0x1400,
};
// Second flags.
enum : uint16_t {
  kHideWeb = 0x0001, kLeftByOffset = 0x0004, kLeftByPercent = 0x0008, kFirstByOffset = 0x0010,
  kFirstByPercent = 0x0020, kRightByOffset = 0x0040, kRightByPercent = 0x0080,
  kDefaultMargins = 0x0300, kMarginDefault = 0x0100, kRightDefault = 0x0400,
  kRightToLeft = 0x4000, kListStyleBits = 0x3802,
};

inline uint8_t Byte(const cdrecord_info* r, uint32_t offset) {
  return r && r->data && r->record_length > offset ? r->data[offset] : 0;
}
inline uint16_t Word(const cdrecord_info* r, uint32_t offset) {
  return r && r->data && r->record_length >= offset + 2 ? ReadWord(r->data + offset) : 0;
}
inline uint32_t Dword(const cdrecord_info* r, uint32_t offset) {
  return r && r->data && r->record_length >= offset + 4 ? ReadDword(r->data + offset) : 0;
}
inline uint16_t Sig(const cdrecord_info* r) { return r ? r->record_type : 0; }

// A BEGIN record (221) naming the signature.
inline bool BeginNames(const cdrecord_info* r, uint16_t signature) {
  return Sig(r) == kSigBegin && Word(r, 4) == signature;
}
inline bool EndNames(const cdrecord_info* r, uint16_t signature) {
  return Sig(r) == kSigEnd && Word(r, 4) == signature;
}
// A table begin: 163, 207, the pre-table record or a BEGIN naming it.
inline bool BeginsTable(const cdrecord_info* r) {
  const uint16_t s = Sig(r);
  return IsTableBeginSignature(s) || s == kSigPreTable || BeginNames(r, kSigPreTable);
}

// A paragraph definition read through its zero-filled 90-byte work area.
struct pab_view {
  uint8_t b[90];
  explicit pab_view(const cdrecord_info* r) {
    std::memset(b, 0, sizeof b);
    if (!r || !r->data) return;
    const uint32_t n = r->record_length < sizeof b ? r->record_length : sizeof b;
    std::memcpy(b, r->data, n);
    if (r->record_length < 71 && !(W(kPabFlags2) & 0x003C))
      std::memset(b + kLeftOffset, 0, sizeof b - kLeftOffset);
  }
  uint16_t W(uint32_t offset) const { return ReadWord(b + offset); }
  uint16_t id() const { return W(kPabId); }
  uint16_t flags() const { return W(kPabFlags); }
  uint16_t flags2() const { return W(kPabFlags2); }
  bool list() const { return flags() & kAnyList; }
  bool numbered() const { return flags() & kNumbers; }
  bool bulleted() const { return flags() & kBullets; }
};

inline bool IsListDefinition(const cdrecord_info* r) { return Word(r, kPabFlags) & kAnyList; }

}  // namespace pararec
