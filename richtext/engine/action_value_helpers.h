// What the value actions share: their result slots, the text a setter
// passes, rebuilt records, and formulas turned back into text.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/engine/action_families.h"

class RAZAviZiredod;
struct rtaction_info;

// The text a setter passes: text 1 with number 2 bytes.
struct ValueText {
  const char* bytes;
  uint32_t length;
};
// 1028 for a negative length or one that no record could hold; an absent
// text is empty.
[[nodiscard]] plat::STATUS TakeValueText(const rtaction_info* context, ValueText* text);

// Copies bytes into the session's return area (cut to fit), terminated, and
// sets the return length.
void SetReturnText(RAZAviZiredod* session, const void* bytes, uint32_t length);
// Copies bytes into a scratch text of the session, cut to 4,095 bytes, terminated.
void SetScratchText(char* scratch, const void* bytes, uint32_t length);

// Rebuilds the record in a new pool block that the routine gives back after
// the write: its first `keep` bytes, then `length` bytes of content, then a
// zero when `terminated`; one zero more when that is odd. The routine
// re-emits the block with its even length; *exact gets the length before
// that pad. The length word is the caller's. 263 without a block, 1028 when
// the record would be longer than any record may be.
[[nodiscard]] plat::STATUS RebuildRecord(rtaction_info* context, ReemitRecord* out, const uint8_t* record, uint32_t keep,
                           const void* content, uint32_t length, bool terminated, uint8_t** rebuilt,
                           uint32_t* exact);

// The text of a compiled formula into `text` (`size` bytes, cut to fit,
// terminated); the platform's status when it does not turn back into text.
[[nodiscard]] plat::STATUS FormulaText(const void* compiled, uint32_t length, char* text, uint32_t size);

// Marks the item of the action modified.
void MarkValueModified(rtaction_info* context);
