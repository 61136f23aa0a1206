// Formula items of the connected note: compiled from text when set, turned
// back into text when read.
#include <cstdio>
#include <cstring>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kMessageTextMax = 1000;

// "Tarno: " and the platform's text for the status, shown and logged.
void ReportCompileFailure(RAZAviZiredod* session, plat::STATUS status) {
  char* text = session->ReturnArea;
  int used = std::snprintf(text, kReturnAreaSize, "%s: ", session->ProductName);
  if (used < 0) used = 0;
  plat::StatusText(status & 0x3FFF, text + used, kMessageTextMax + 1);
  ShowStatusMessage(text);
  LogText(status, "%s", text);
}

}  // namespace

uint16_t KavelRTItem::SetFormulaItem(const char* item_name, const char* formula, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Handle || !item_name) return kStatusBadInput;
    const uint16_t name_length = uint16_t(std::strlen(item_name));
    if (length == 0 || !formula) {
      (void)plat::ItemDelete(Handle, item_name, name_length);  // none there is the same outcome
      return 0;
    }
    plat::DHANDLE compiled = 0;
    uint32_t compiled_length = 0;
    if (plat::STATUS status = plat::FormulaCompile(formula, length, &compiled, &compiled_length)) {
      if (Session) ReportCompileFailure(Session, status);
      Error = kStatusMissingArgument;
      return kStatusBadInput;
    }
    const uint32_t even = (compiled_length + 1) & ~1u;
    std::vector<uint8_t> value(even, 0);
    std::memcpy(value.data(), plat::MemLock(compiled), compiled_length);
    plat::MemUnlock(compiled);
    plat::MemFree(compiled);
    // The old item goes only once the new one is written.
    return plat::ItemReplace(Handle, 0, item_name, name_length, plat::TYPE_FORMULA, value.data(), even);
  });
}

uint16_t KavelRTItem::GetFormulaItem(const char* item_name, char* destination) {
  return Guarded(this, [&]() -> uint16_t {
    if (!destination) return 0;
    destination[0] = 0;
    plat::ItemRef ref{};
    if (!Handle || !item_name ||
        plat::ItemFind(Handle, item_name, uint16_t(std::strlen(item_name)), &ref) ||
        ref.type != plat::TYPE_FORMULA || ref.length <= 2)
      return 0;
    const uint8_t* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    plat::DHANDLE text = 0;
    uint32_t text_length = 0;
    const plat::STATUS status = plat::FormulaDecompile(value + 2, ref.length - 2, &text, &text_length);
    plat::UnlockBlock(ref.value);
    if (status) return 0;
    // The destination is a return area: the text is cut to what it holds.
    if (text_length > kReturnAreaSize - 1) text_length = kReturnAreaSize - 1;
    std::memcpy(destination, plat::MemLock(text), text_length);
    destination[text_length] = 0;
    plat::MemUnlock(text);
    plat::MemFree(text);
    return uint16_t(text_length);
  });
}
