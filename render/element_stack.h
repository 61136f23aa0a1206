// The element stacks: elements that stay open across records are remembered
// by their closing tag, and closed later by popping down to a wanted tag,
// with rules that keep a close from crossing a table, row or list boundary.
// Stack 0 is ElementStack, stack 1 ElementStack2 (nothing pushes on it; its
// closes write like stack 0's). Tags compare exactly, except the boundary
// tests of CloseOpenElements, which ignore case. The tag "*" equals no
// entry, so a close to "*" pops the whole stack; a null tag pops the top.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// Pushes the tag with value 0 / with a value. Null (nothing pushed) when no
// memory can be had or the tag is null; else the context.
render_info* PushOpenElement(render_info* context, uint16_t stack, const char* closing);
render_info* PushOpenElementValue(render_info* context, uint16_t stack, const char* closing,
                                  uint16_t value);

// 1 when an entry with exactly that tag is on the stack (only the top one
// with top_only).
int IsElementOpen(render_info* context, uint16_t stack, const char* closing, int top_only);
// From the top, the first entry equal to the tag or to a stopper decides:
// 1 for the tag, 0 for a stopper or when neither is met. Stoppers may be null.
int IsElementOpenBefore(render_info* context, uint16_t stack, const char* closing,
                        const char* stopper1, const char* stopper2, const char* stopper3);
int IsElementOpenWithin(render_info* context, uint16_t stack, const char* closing,
                        const char* stopper1, const char* stopper2);
// As IsElementOpenWithin, among the `newest` entries nearest the top only.
int IsElementOpenWithinNewest(render_info* context, uint16_t stack, const char* closing,
                              const char* stopper1, const char* stopper2, uint32_t newest);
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
