// The element stacks: elements that stay open across records are remembered
// by their closing tag, and closed later by popping down to a wanted tag,
// with rules that keep a close from crossing a table, row or list boundary.
// Stack 0 is ElementStack, stack 1 ElementStack2 (nothing pushes on it; its
// closes write like stack 0's). Tags compare exactly, except the boundary
// tests of CloseOpenElements, which ignore case. The tag "*" equals no
// entry, so a close to "*" pops the whole stack; a null tag pops the top.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "render/render_context.h"

// A tag as the tests compare it with the entries, which keep their tags
// padded with NULs to eight bytes: its first eight bytes as one word (NULs
// past its end), the rest compared byte by byte where it is longer. Read
// where the test is called, so that the word of a literal tag is folded
// when it is compiled. The text is null for null or "*", equal to no entry.
struct element_tag {
  const char* text = nullptr;
  uint64_t word = 0;
  bool ends_in_word = false;
};
constexpr element_tag ElementTag(const char* closing) {
  if (!closing || (closing[0] == '*' && closing[1] == '\0')) return {};
  const size_t length = std::char_traits<char>::length(closing);
  std::array<char, sizeof(uint64_t)> head{};
  const size_t taken = length < head.size() ? length : head.size();
  if (std::is_constant_evaluated())
    for (size_t i = 0; i < taken; ++i) head[i] = closing[i];
  else
    std::memcpy(head.data(), closing, taken);
  return {closing, std::bit_cast<uint64_t>(head), length < head.size()};
}

// Pushes the tag with value 0 / with a value. Null (nothing pushed) when no
// memory can be had or the tag is null; else the context.
render_info* PushOpenElement(render_info* context, uint16_t stack, const char* closing);
render_info* PushOpenElementValue(render_info* context, uint16_t stack, const char* closing,
                                  uint16_t value);

// 1 when an entry with exactly that tag is on the stack (only the top one
// with top_only).
int IsTagOpen(render_info* context, uint16_t stack, const element_tag& tag, int top_only);
inline int IsElementOpen(render_info* context, uint16_t stack, const char* closing, int top_only) {
  return IsTagOpen(context, stack, ElementTag(closing), top_only);
}
// From the top, among the `newest` entries nearest it, the first entry equal
// to the tag or to a stopper decides: 1 for the tag, 0 for a stopper or when
// neither is met. Stoppers may be null.
int IsTagOpenBefore(render_info* context, uint16_t stack, const element_tag& tag, const element_tag& stopper1,
                    const element_tag& stopper2, const element_tag& stopper3, uint32_t newest);
inline int IsElementOpenBefore(render_info* context, uint16_t stack, const char* closing,
                               const char* stopper1, const char* stopper2, const char* stopper3) {
  return IsTagOpenBefore(context, stack, ElementTag(closing), ElementTag(stopper1), ElementTag(stopper2),
                         ElementTag(stopper3), UINT32_MAX);
}
inline int IsElementOpenWithin(render_info* context, uint16_t stack, const char* closing,
                               const char* stopper1, const char* stopper2) {
  return IsElementOpenBefore(context, stack, closing, stopper1, stopper2, nullptr);
}
inline int IsElementOpenWithinNewest(render_info* context, uint16_t stack, const char* closing,
                                     const char* stopper1, const char* stopper2, uint32_t newest) {
  return IsTagOpenBefore(context, stack, ElementTag(closing), ElementTag(stopper1), ElementTag(stopper2),
                         ElementTag(nullptr), newest);
}
// The number of entries on the stack.
uint32_t OpenElementCount(render_info* context, uint16_t stack);
// The value of the topmost entry with that tag and a value other than 0 (with
// top_only: the top entry's value when it has that tag); 0 when none.
uint16_t GetOpenElementValue(render_info* context, uint16_t stack, const char* closing,
                             int top_only);

// Pops entries down to the tag (see the rules in element_stack.cpp); 1 when
// at least one entry was popped. With `write` each popped tag is written: at
// *destination (moved to the new end, never past destination_end) when a
// destination is given, else at MainCursor.
int CloseOpenElements(render_info* context, uint16_t stack, const char* closing, int write,
                      int only_if_open, char** destination, const char* destination_end,
                      int exclusive, int table_bound, int list_bound);
int CloseOpenElementsNoText(render_info* context, uint16_t stack, const char* closing, int write,
                            int only_if_open, int exclusive, int table_bound, int list_bound);

// Frees every entry of both stacks without writing anything.
void DiscardElementStacks(render_info* context);
