/*
 * Builds records for the editing tests, one function per record kind. Each builder writes the body
 * field by field through a ByteWriter and passes it to Record with the signature. Length words
 * come from the texts themselves, cast to 16 bits. LinkBytes supplies links for InlineLinkRecord
 * and LinkTableItem, and CompiledFormula supplies the formula for HideWhenRecord.
 */
#include "tests/support/cd_records_edits.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/formula.h"
#include "platform/memory.h"

namespace testsupport {

// The bytes are copied out before the handle is unlocked and freed. The string takes its size from
// `length`, so zero bytes within the formula survive.
std::string CompiledFormula(const char* formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  // EXPECT_EQ marks the test as failed but lets it run on, hence the check of the handle before it
  // is locked.
  EXPECT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length), 0) << formula;
  if (!handle) return {};
  std::string out(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return out;
}

Bytes HotspotWithData(uint16_t type, uint32_t flags, const std::string& data) {
  ByteWriter w;
  w.U16(type).U32(flags).U16(uint16_t(data.size())).Text(data);
  return Record(0xFFAD, w.Take());
}

Bytes OleObjectRecord(const std::string& name) {
  ByteWriter w;
  w.Zeros(8).U16(uint16_t(name.size())).Zeros(4).Text(name);
  Bytes ole = Record(0xFFA7, w.Take());
  // CdStream::Add finds this record even and adds no second pad.
  if (ole.size() & 1) ole.push_back(0);  // the declared length leaves the pad out
  return ole;
}

Bytes SectionBarRecord(const std::string& title, uint32_t font_id, uint32_t flags) {
  ByteWriter w;
  w.U32(flags).U32(font_id);
  // This flag puts an extra word between font and title, moving the title from body offset 8 to
  // 10.
  if (flags & 0x4000000) w.U16(5);
  return Record(0xFFAC, w.Text(title).Take());
}

Bytes ButtonRecord(const std::string& label, uint32_t font_id) {
  ByteWriter w;
  w.U16(2880).U16(3).U32(0x11).U32(font_id).Text(label);
  return Record(0xFFAB, w.Take());
}

Bytes ResourceRecord(uint32_t flags, uint16_t type, uint16_t link_class, const std::string& hint,
                     const std::string& popup, const Bytes& between, const std::string& main) {
  ByteWriter w;
  // The length of `main` precedes those of hint and pop-up, although its text is written last. The
  // size of `between` is not stored.
  w.U32(flags).U16(type).U16(link_class).U16(uint16_t(main.size())).U16(uint16_t(hint.size()));
  w.U16(uint16_t(popup.size())).Zeros(8).Text(hint).Text(popup).Raw(between).Text(main);
  return Record(0xFFF6, w.Take());
}

Bytes IndexedLinkRecord(uint16_t index, const std::string& texts) {
  ByteWriter w;
  w.U16(index).Text(texts);
  return Record(0xFF91, w.Take());
}

Bytes InlineLinkRecord(const Bytes& link, const std::string& texts) {
  ByteWriter w;
  w.Raw(link).Text(texts);
  return Record(0xFF92, w.Take());
}

Bytes LinkBytes(uint32_t seed) {
  ByteWriter w;
  // Seed 1 gives 0x11111111 up to 0xAAAAAAAA; a product past 32 bits wraps.
  for (uint32_t i = 0; i < 10; ++i) w.U32(0x11111111u * (seed + i));
  return w.Take();
}

ItemSpec LinkTableItem(const std::vector<Bytes>& links) {
  ByteWriter w;
  w.U16(uint16_t(links.size()));
  for (const Bytes& link : links) w.Raw(link);
  return {"$Links", 0, 0, w.Take()};
}

Bytes HideWhenRecord(uint16_t pab_id, const std::string& compiled) {
  ByteWriter w;
  w.U16(pab_id).Zeros(8).Text(compiled);
  return Record(0xFFBB, w.Take());
}

Bytes NameRecord(const std::string& text) {
  ByteWriter w;
  // The text may have at most 136 bytes, as the subtraction is unsigned.
  w.Text(text).Zeros(136 - text.size());
  return Record(0xFFE3, w.Take());
}

Bytes ColourMarkerRecord(uint32_t rgb) {
  ByteWriter w;
  // The lowest byte goes first: 0x332211 is written as 11 22 33.
  w.U16(1).U8(uint8_t(rgb)).U8(uint8_t(rgb >> 8)).U8(uint8_t(rgb >> 16)).U8(0);
  return Record(210, w.Take());
}

}  // namespace testsupport
