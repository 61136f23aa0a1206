// Small pieces the field-definition steps share.
#include "richtext/construct/field_build.h"

#include <cstring>

#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/construct/field_layout.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {

bool FieldRecords::has_control() const { return control && Word(control, 0) == kSigEmbeddedControl; }

uint16_t Word(const uint8_t* record, uint32_t offset) { return ReadWord(record + offset); }
void SetWord(uint8_t* record, uint32_t offset, uint16_t value) { WriteWord(record + offset, value); }
void OrWord(uint8_t* record, uint32_t offset, uint16_t bits) {
  SetWord(record, offset, uint16_t(Word(record, offset) | bits));
}
void ClearWordBits(uint8_t* record, uint32_t offset, uint16_t bits) {
  SetWord(record, offset, uint16_t(Word(record, offset) & ~bits));
}
uint32_t Dword(const uint8_t* record, uint32_t offset) { return ReadDword(record + offset); }
void SetDword(uint8_t* record, uint32_t offset, uint32_t value) { WriteDword(record + offset, value); }
void OrDword(uint8_t* record, uint32_t offset, uint32_t bits) { SetDword(record, offset, Dword(record, offset) | bits); }
void ClearDwordBits(uint8_t* record, uint32_t offset, uint32_t bits) {
  SetDword(record, offset, Dword(record, offset) & ~bits);
}

void SwitchDword(OptionValues& options, const char* key, uint8_t* record, uint32_t offset, uint32_t bits) {
  const char* value = options.Get(key);
  if (!value) return;
  if (CompareNoCase(value, "YES") == 0) OrDword(record, offset, bits);
  else ClearDwordBits(record, offset, bits);
}

void SwitchWord(OptionValues& options, const char* key, uint8_t* record, uint32_t offset, uint16_t bits) {
  const char* value = options.Get(key);
  if (!value) return;
  if (CompareNoCase(value, "YES") == 0) OrWord(record, offset, bits);
  else ClearWordBits(record, offset, bits);
}

plat::STATUS CompileFormula(const char* text, uint32_t length, std::vector<uint8_t>* compiled) {
  compiled->clear();
  plat::DHANDLE handle = 0;
  uint32_t compiled_length = 0;
  if (plat::STATUS status = plat::FormulaCompile(text, length, &handle, &compiled_length)) return status;
  if (const auto* code = static_cast<const uint8_t*>(plat::MemLock(handle))) {
    compiled->assign(code, code + compiled_length);
    plat::MemUnlock(handle);
  }
  plat::MemFree(handle);
  return 0;
}

}  // namespace construct_detail
