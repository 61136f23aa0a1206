// What the value actions share: their answers, the text a setter
// passes, rebuilt records, and formulas turned back into text.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "richtext/engine/action_families.h"

class RAZAviZiredod;
struct AnswerText;
struct PropertyText;
struct rtaction_info;

// The text a setter passes: text 1 with number 2 bytes.
struct ValueText {
  const char* bytes;
  uint32_t length;
};
// 1028 for a negative length or one that no record could hold; an absent
// text is empty.
[[nodiscard]] plat::STATUS TakeValueText(const rtaction_info* context, ValueText* text);

// The bytes as the operation's long answer, with its length.
void AnswerLongText(rtaction_info* context, const void* bytes, uint32_t length);
// The text (the platform's set), cut between whole characters to the 4,095
// bytes a short answer holds, as that answer.
void AnswerShortText(AnswerText* answer, const void* bytes, uint32_t length);
// The text cut between whole characters to the 4,095 bytes of a short
// answer.
std::string ShortText(const void* bytes, uint32_t length);
// The long answer as the terminated output text of the property writers,
// which append to it record by record within the room of the session's
// return area. The buffer is opened at the first output() and cut back to
// its terminated text when the writer goes; the answer is set (empty) from
// the start.
class LongAnswerWriter {
 public:
  explicit LongAnswerWriter(rtaction_info* context);
  ~LongAnswerWriter();
  LongAnswerWriter(const LongAnswerWriter&) = delete;
  LongAnswerWriter& operator=(const LongAnswerWriter&) = delete;
  PropertyText output();
  // Whether a pair was left out for want of room.
  bool full() const { return full_; }

 private:
  std::string* text_;
  bool open_ = false;
  bool full_ = false;
};

// A short answer formatted as printf formats, cut to 4,095 bytes.
void AnswerFormatted(AnswerText* answer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Rebuilds the record in a new pool block that the routine gives back after
// the write: its first `keep` bytes, then `length` bytes of content, then a
// zero when `terminated`; one zero more when that is odd. The routine
// re-emits the block with its even length; *exact gets the length before
// that pad. The length word is the caller's. 263 without a block, 1028 when
// the record would be longer than any record may be.
[[nodiscard]] plat::STATUS RebuildRecord(rtaction_info* context, ReemitRecord* out, const uint8_t* record, uint32_t keep,
                           const void* content, uint32_t length, bool terminated, uint8_t** rebuilt,
                           uint32_t* exact);

// The text of a compiled formula into `text` (`size` bytes, cut between
// whole characters to fit, terminated); the platform's status when it does
// not turn back into text.
[[nodiscard]] plat::STATUS FormulaText(const void* compiled, uint32_t length, char* text, uint32_t size);

// Marks the item of the action modified.
void MarkValueModified(rtaction_info* context);
