// The element stacks and their push, test and close operations.
#include "render/element_stack.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/element_attributes.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "session/session.h"

namespace {

// Returns the address of the head pointer, not the head itself, so pushes and pops can replace the
// top through it. Any stack number other than 0 selects ElementStack2.
open_element_info** StackOf(render_info* c, uint16_t stack) {
  return stack == 0 ? &c->ElementStack : &c->ElementStack2;
}

// Tags are short and mostly differ within their first few bytes, so an inline
// byte walk beats a library call here.
bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  // The walk stops at the first difference or at the end of `a`, so this holds only when both
  // texts end together: "</t" against "</td>" compares NUL with "d" and fails.
  return *a == *b;
}

// The tag as entries are matched against it: null for null or "*", which
// equal no entry.
const char* Matchable(const char* closing) {
  // Only the one-character text "*" is special; a longer text that begins with "*" is matched like
  // an ordinary tag.
  return closing && !(closing[0] == '*' && closing[1] == '\0') ? closing : nullptr;
}

bool SameTag(const open_element_info* entry, const char* closing) {
  closing = Matchable(closing);
  return closing && SameText(entry->closing, closing);
}

// An entry holds its closing tag padded with NULs to at least kKeyBytes
// bytes (see element_tag).
constexpr size_t kKeyBytes = sizeof(uint64_t);

// Reads eight bytes whatever the tag's length, which relies on the padding PushOpenElementValue
// adds. The memcpy avoids any alignment demand on the text.
uint64_t EntryKey(const open_element_info* entry) {
  uint64_t word;
  std::memcpy(&word, entry->closing, kKeyBytes);
  return word;
}

bool Matches(const open_element_info* entry, const element_tag& tag) {
  if (!tag.text || EntryKey(entry) != tag.word) return false;
  // Equal words that contain a NUL settle the match. "</table>" fills all eight bytes, so the
  // comparison goes on at index 8, where an entry with the same word still has at least its
  // terminator.
  return tag.ends_in_word || SameText(entry->closing + kKeyBytes, tag.text + kKeyBytes);
}

bool SameTagNoCase(const char* a, const char* b) { return a && b && CompareAsciiNoCase(a, b) == 0; }

bool OnStackNoCase(const open_element_info* top, const char* closing) {
  for (const open_element_info* e = top; e; e = e->next)
    if (SameTagNoCase(e->closing, closing)) return true;
  return false;
}

bool IsOneOf(const char* tag, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (SameTagNoCase(tag, t)) return true;
  return false;
}

bool AnyOnStack(const open_element_info* top, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (OnStackNoCase(top, t)) return true;
  return false;
}

// A close bound to the current table finds the table elements it needs.
bool TableBoundAllows(const open_element_info* top, const char* closing) {
  if (IsOneOf(closing, {"</td>", "</th>"})) return AnyOnStack(top, {"</tr>", "</table>"});
  if (IsOneOf(closing, {"</tr>"})) return AnyOnStack(top, {"</table>"});
  if (IsOneOf(closing, {"</li>", "</div>", "</p>"}))
    return AnyOnStack(top, {"</td>", "</th>", "</tr>", "</table>"});
  // Other tags pass unchecked, among them null and "*", which IsOneOf finds in no list.
  return true;
}

// A close bound to the current list does not cross a table element.
bool ListBoundAllows(const open_element_info* top, const char* closing) {
  if (!IsOneOf(closing, {"</li>", "</ul>", "</ol>", "</div>", "</p>"})) return true;
  // Whichever is nearer the top decides. With "</p>", "</td>", "</li>" from the top, a close to
  // "</li>" meets "</td>" first and is refused.
  for (const open_element_info* e = top; e; e = e->next) {
    if (SameTagNoCase(e->closing, closing)) return true;
    if (IsOneOf(e->closing, {"</td>", "</th>", "</tr>", "</table>"})) return false;
  }
  return true;
}

bool EndsLine(const char* closing) {
  return IsOneOf(closing, {"</table>", "</tr>", "</body>", "</ul>", "</ol>", "</div>", "</p>"});
}

void AppendToDestination(char** destination, const char* end, const char* text) {
  if (!*destination) return;
  // `end` is one past the last usable byte, and one byte of the room is kept for the NUL.
  const size_t room = end > *destination ? static_cast<size_t>(end - *destination) : 0;
  if (room == 0) return;
  const size_t used = strnlen(*destination, room - 1);
  // Text that does not fit is cut. With room 10 and 4 bytes used, 5 characters remain, so
  // "</table>" is written as "</tab". `used` is at most room - 1, so the subtraction cannot wrap.
  const size_t n = std::min(std::strlen(text), room - 1 - used);
  std::memcpy(*destination + used, text, n);
  (*destination)[used + n] = '\0';
  *destination += used + n;
}

void WriteClosed(render_info* c, const char* closing, char** destination, const char* end) {
  // The body of an EPUB 2 page holds its content in one division.
  if (IsEpub2BookPage(c) && std::strcmp(closing, "</body>") == 0) closing = "</div></body>";
  // A button of an EPUB 2 page is its caption in a span (no form controls).
  if (IsEpub2BookPage(c) && std::strcmp(closing, "</button>") == 0) closing = "</span>";
  // Text for a caller's buffer gets neither the line break nor the cursor update, which belong to
  // the main output.
  if (destination) {
    AppendToDestination(destination, end, closing);
    return;
  }
  AppendOutputString(c, kMainOutput, closing);
  if ((c->OptionFlagsA & (genopt::NewlineCRLF | genopt::NewlineNL)) && EndsLine(closing))
    AppendOutputString(c, kMainOutput, "\r\n");
  CatchUpMainCursor(c);
}

}  // namespace

render_info* PushOpenElementValue(render_info* c, uint16_t stack, const char* closing,
                                  uint16_t value) {
  if (!c || !closing) return nullptr;
  const size_t length = std::strlen(closing);
  // "</p>" needs 5 bytes and gets 8; "</button>" needs 10 and gets 10.
  const size_t room = length + 1 > kKeyBytes ? length + 1 : kKeyBytes;
  // The entry and its copy of the tag share one block, so a single free releases both and the
  // caller's string need not outlive the call.
  void* memory = std::malloc(sizeof(open_element_info) + room);
  if (!memory) return nullptr;
  auto* entry = static_cast<open_element_info*>(memory);
  char* text = static_cast<char*>(memory) + sizeof(open_element_info);
  std::memcpy(text, closing, length + 1);
  // Without these zeros the bytes EntryKey reads after a short tag would be indeterminate, and
  // equal tags could fail to match.
  std::memset(text + length + 1, 0, room - (length + 1));
  open_element_info** top = StackOf(c, stack);
  *entry = {text, value, *top};
  *top = entry;
  return c;
}

render_info* PushOpenElement(render_info* c, uint16_t stack, const char* closing) {
  return PushOpenElementValue(c, stack, closing, 0);
}

int IsTagOpen(render_info* c, uint16_t stack, const element_tag& tag, int top_only) {
  if (!c) return 0;
  for (const open_element_info* e = *StackOf(c, stack); e; e = e->next) {
    if (Matches(e, tag)) return 1;
    if (top_only) break;
  }
  return 0;
}

int IsTagOpenBefore(render_info* c, uint16_t stack, const element_tag& tag, const element_tag& stopper1,
                    const element_tag& stopper2, const element_tag& stopper3, uint32_t newest) {
  if (!c) return 0;
  uint32_t seen = 0;
  for (const open_element_info* e = *StackOf(c, stack); e && seen < newest; e = e->next, ++seen) {
    // The tag is tested before the stoppers, so a tag that is also given as a stopper counts as
    // found.
    if (Matches(e, tag)) return 1;
    if (Matches(e, stopper1) || Matches(e, stopper2) || Matches(e, stopper3)) return 0;
  }
  return 0;
}

uint32_t OpenElementCount(render_info* c, uint16_t stack) {
  if (!c) return 0;
  uint32_t count = 0;
  for (const open_element_info* e = *StackOf(c, stack); e; e = e->next) ++count;
  return count;
}

uint16_t GetOpenElementValue(render_info* c, uint16_t stack, const char* closing, int top_only) {
  if (!c) return 0;
  const open_element_info* top = *StackOf(c, stack);
  // Here a value of 0 from a matching top entry is returned as it is. The search below passes over
  // such entries: with "</td>" pushed with 3 and then with 0, it yields 3.
  if (top_only) return top && SameTag(top, closing) ? top->value : 0;
  for (const open_element_info* e = top; e; e = e->next)
    if (SameTag(e, closing) && e->value != 0) return e->value;
  return 0;
}

int CloseOpenElements(render_info* c, uint16_t stack, const char* closing, int write,
                      int only_if_open, char** destination, const char* destination_end,
                      int exclusive, int table_bound, int list_bound) {
  if (!c) return 0;
  open_element_info** top = StackOf(c, stack);
  if (!*top) return 0;
  // Null and "*" match no entry, so combined with only_if_open they close nothing.
  if (only_if_open && !IsElementOpen(c, stack, closing, 0)) return 0;
  // Both boundary tests run before the first pop, so a refused close leaves the stack and the
  // output unchanged.
  if (table_bound && !TableBoundAllows(*top, closing)) return 0;
  if (list_bound && !ListBoundAllows(*top, closing)) return 0;
  int popped = 0;
  // From the top "</b>", "</p>", "</td>", a close to "</p>" pops the first two, or only "</b>"
  // when exclusive. A tag that is not on the stack empties it unless one of the tests above
  // refused.
  while (*top) {
    open_element_info* entry = *top;
    if (exclusive && SameTag(entry, closing)) break;
    *top = entry->next;
    // The tag's text lies inside the entry's block, so writing it and comparing it must both come
    // before the free.
    if (write) WriteClosed(c, entry->closing, destination, destination_end);
    const bool reached = SameTag(entry, closing);
    std::free(entry);
    popped = 1;
    // A null tag ends the loop after one pop.
    if (!closing || reached) break;
  }
  return popped;
}

int CloseOpenElementsNoText(render_info* c, uint16_t stack, const char* closing, int write,
                            int only_if_open, int exclusive, int table_bound, int list_bound) {
  // With a null destination, written tags go to the main output.
  return CloseOpenElements(c, stack, closing, write, only_if_open, nullptr, nullptr, exclusive,
                           table_bound, list_bound);
}

void DiscardElementStacks(render_info* c) {
  if (!c) return;
  // Each head is moved on before its entry is freed and ends up null, so the stacks can be pushed
  // on or discarded again afterwards.
  for (open_element_info** top : {&c->ElementStack, &c->ElementStack2}) {
    while (open_element_info* entry = *top) {
      *top = entry->next;
      std::free(entry);
    }
  }
}
