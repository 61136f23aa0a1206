// Text matches by mode and the note's link table.
#include "richtext/records/scans.h"

#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/record_header.h"
#include "session/session.h"

// Decides whether a text matches a pattern under a given mode, and copies one numbered entry out
// of a note's link items. The match runs one pattern search and lets the mode judge the position
// and length it gives. The link lookup treats same-named items as one continuous table: it walks
// them adding up their entry counts, then turns the index into an offset within the item it
// stopped at. Lookup failures show a message unless the session suppresses messages, and return a
// nonzero status.
int MatchTextByMode(const char* text, uint32_t text_length, const char* pattern,
                    uint32_t pattern_length, uint16_t mode, int wildcards, int case_sensitive,
                    int accent_sensitive, int word_boundaries, int regular_expression,
                    const void* charset_data, uint32_t* match_length) {
  // Returns before any search, so *match_length keeps the caller's value.
  if (mode == kMatchAny) return 1;
  int32_t position = 0;
  uint32_t length = 0;
  // An empty pattern skips the search and counts as found at 0 with length 0: starts-with and
  // contains then succeed, while equals and ends-with succeed only for an empty text.
  if (pattern_length)
    position = FindTextPattern(text, text_length, pattern, pattern_length, wildcards,
                               case_sensitive, accent_sensitive, word_boundaries,
                               regular_expression, &length, charset_data);
  if (match_length) *match_length = length;
  const bool found = position >= 0;
  switch (mode) {
    case kMatchEquals: return found && position == 0 && length >= text_length;
    case kMatchStartsWith: return position == 0;
    // In a text of 10 bytes, a match at 7 of length 3 ends at 10 and passes.
    case kMatchEndsWith: return found && uint32_t(position) + length == text_length;
    case kMatchContains: return found;
    default: return 1;
  }
}

namespace {

constexpr uint32_t kLinksHeader = 4;  // type word and entry count

void ShowLinksMessage(const RAZAviZiredod* session, const char* text) {
  if (!MessagesSuppressed(session)) ShowStatusMessage(text);
}

uint16_t EntryCount(const plat::ItemRef& ref) {
  // Too short to hold the header, so the count word must not be read.
  if (ref.length < kLinksHeader) return 0;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  const uint16_t count = value ? ReadWord(value + 2) : 0;
  plat::UnlockBlock(ref.value);
  return count;
}

// Finds the item of the name that holds entry `index`; *before gets the
// entries of the items ahead of it.
[[nodiscard]] plat::STATUS FindEntryItem(plat::NOTEHANDLE note, const char* name, uint16_t index,
                           plat::ItemRef* ref, uint32_t* before) {
  const uint16_t name_length = uint16_t(std::strlen(name));
  plat::STATUS status = plat::ItemFind(note, name, name_length, ref);
  *before = 0;
  uint32_t counted = status ? 0 : EntryCount(*ref);
  // With items of 3 and 2 entries, index 4 passes the first (before = 3, counted = 5) and stops at
  // the second. Items without entries are stepped over.
  while (status == 0 && index >= counted) {
    *before = counted;
    status = plat::ItemFindNext(note, ref->item, name, name_length, ref);
    if (status == 0) counted += EntryCount(*ref);
  }
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS GetLinksEntry(RAZAviZiredod* session, plat::NOTEHANDLE note, void* entry, uint16_t index, int use_links,
                           int use_form_links) {
  if (!entry || !note || (!use_links && !use_form_links)) {
    ShowLinksMessage(session, "TARNO: Inaccessible $Links reference");
    return kStatusBadInput;
  }
  static const char kLinks[] = "$Links";
  static const char kFormLinks[] = "$FormLinks";
  plat::ItemRef ref{};
  uint32_t before = 0;
  // Without use_links the status starts as a failure, which sends control to the $FormLinks lookup
  // below.
  plat::STATUS status = use_links ? FindEntryItem(note, kLinks, index, &ref, &before)
                                  : plat::STATUS(kStatusBadArgument);
  // The index is not carried over: counting starts again at 0 in $FormLinks.
  if (status && use_form_links && plat::ItemIsPresent(note, kFormLinks, sizeof kFormLinks - 1))
    status = FindEntryItem(note, kFormLinks, index, &ref, &before);
  if (status) {
    ShowLinksMessage(session, use_links && use_form_links ? "TARNO: Inaccessible $Links and $FormLinks to reference"
                     : use_form_links            ? "TARNO: Inaccessible $FormLinks to reference"
                                                 : "TARNO: Inaccessible $Links to reference");
    return status;
  }
  const uint32_t within = index - before;
  const uint64_t end = kLinksHeader + uint64_t(within + 1) * kLinksEntrySize;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  // The count is the item's own claim, so the entry's end is also checked against the stored
  // length before copying.
  if (!value || within >= EntryCount(ref) || end > ref.length) {
    plat::UnlockBlock(ref.value);
    ShowLinksMessage(session, "TARNO: Broken $Links reference");
    return kStatusBadInput;
  }
  std::memcpy(entry, value + kLinksHeader + within * kLinksEntrySize, kLinksEntrySize);
  plat::UnlockBlock(ref.value);
  return 0;
}
