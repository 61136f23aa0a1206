// Small pieces the field-definition steps share.
#include "richtext/construct/field_build.h"

#include <cstring>

#include "platform/formula.h"
#include "platform/memory.h"
#include "format/field_layout.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {

// The pointer alone is not enough: a field without a control may still have a record here, with
// signature 0.
bool FieldRecords::has_control() const { return control && GetWord(control, 0) == kSigFieldFFF7; }

void SwitchDword(PropertyReader& options, const char* key, uint8_t* record, uint32_t offset, uint32_t bits) {
  const char* value = options.Value(key);
  if (!value) return;
  // Any value other than YES clears the bits, a misspelt one included; only an absent key keeps
  // what the record already held.
  if (CompareAsciiNoCase(value, "YES") == 0) OrDword(record, offset, bits);
  else ClearDword(record, offset, bits);
}

void SwitchWord(PropertyReader& options, const char* key, uint8_t* record, uint32_t offset, uint16_t bits) {
  const char* value = options.Value(key);
  if (!value) return;
  if (CompareAsciiNoCase(value, "YES") == 0) OrWord(record, offset, bits);
  else ClearWord(record, offset, bits);
}

[[nodiscard]] plat::STATUS CompileFormula(const char* text, uint32_t length, std::vector<uint8_t>* compiled) {
  // Cleared first, so that a failed compile does not leave the bytes of an earlier formula behind.
  compiled->clear();
  plat::DHANDLE handle = 0;
  uint32_t compiled_length = 0;
  if (plat::STATUS status = plat::FormulaCompile(text, length, &handle, &compiled_length)) return status;
  // The bytes are copied out while the block is locked, because the handle is freed below. If the
  // lock gives null, the result stays empty and the status is still 0.
  if (const auto* code = static_cast<const uint8_t*>(plat::MemLock(handle))) {
    compiled->assign(code, code + compiled_length);
    plat::MemUnlock(handle);
  }
  plat::MemFree(handle);
  return 0;
}

}  // namespace construct_detail
