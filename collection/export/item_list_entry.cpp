// One entry of an item list: formulas, bracket texts and option letters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RAZAviZiredod.h"
#include "collection/export/item_list_entry.h"
#include "format/statuses.h"
#include "html/parser/parser.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Turns one entry of an item list into an iter_item. ReadItemEntry splits the name from the
// bracket text, and ReadBracket takes off argument or markers, then the property, then the chunk
// definition, setting the flags that tell the entry's kind. ReadFormulaEntry handles formulas
// instead, while ReadOptionLetters and CapitaliseTagName refine the same item, the latter relying
// on flags already set. Texts are copied through CopyText, which notes a failed allocation in the
// shared entry_copies, so callers must check that mark besides the statuses. FreeItemEntry
// releases what an item holds.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(' ');
  return text.substr(start, end - start + 1);
}

// A text of the bracket is kept only when it is not empty.
char* Copy(entry_copies& copies, const std::string& text) { return text.empty() ? nullptr : CopyText(copies, text); }

// The closing "]" of a bracket text: the first "]" followed by "{", "," or the end.
size_t ClosingBracket(const std::string& text) {
  // A "]" inside the bracket text is passed over unless "{", "," or the end follows: in
  // "a]b]{T20}" the one at 3 closes, not the one at 1. Without a match the whole text is used.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == ']' && (i + 1 == text.size() || text[i + 1] == '{' || text[i + 1] == ','))
      return i;
  return text.size();
}

// Markers and argument; returns the part of the bracket text that holds the
// chunk definition and properties.
std::string ReadMarkersAndArgument(entry_copies& copies, const std::string& bracket, iter_item& item) {
  const size_t colon = bracket.find(':');
  const size_t first_gt = bracket.find('>');
  // A colon ahead of any ">" makes the rest the argument, and no markers are read. A colon behind
  // the first ">" is part of a marker text.
  if (colon != std::string::npos && (first_gt == std::string::npos || first_gt > colon)) {
    item.argument = Copy(copies, bracket.substr(colon + 1));
    return bracket.substr(0, colon);
  }
  // "P>Start>x<End" gives the start marker "Start", the end marker "End" and returns "P". Without
  // a second ">" the start marker runs to the end and there is no end marker.
  if (first_gt != std::string::npos && first_gt + 1 < bracket.size()) {
    const size_t second_gt = bracket.find('>', first_gt + 1);
    item.start_marker = Copy(copies, bracket.substr(first_gt + 1, (second_gt == std::string::npos ? bracket.size() : second_gt) - first_gt - 1));
    if (second_gt != std::string::npos) {
      const size_t lt = bracket.find('<', second_gt + 1);
      if (lt != std::string::npos && lt + 1 < bracket.size()) {
        const size_t lt2 = bracket.find('<', lt + 1);
        item.end_marker = Copy(copies, bracket.substr(lt + 1, (lt2 == std::string::npos ? bracket.size() : lt2) - lt - 1));
      }
    }
    return bracket.substr(0, first_gt);
  }
  return bracket;
}

// Where the first property marker stands, or npos.
size_t PropertyMarker(const std::string& part, entry_source source) {
  if (source == entry_source::definition_note) {
    // Here the kind of marker outranks its position: a "#" anywhere is taken before a "$" or "%"
    // that stands further left.
    for (char marker : {'#', '$', '%'}) {
      size_t at = part.find(marker);
      if (at != std::string::npos) return at;
    }
    return std::string::npos;
  }
  // In other sources the leftmost marker counts, but only within the first 200 characters and
  // before any "]", "<", ">" or ":".
  const size_t limit = std::min<size_t>(200, part.find_first_of("]<>:"));
  const size_t at = part.find_first_of("$%#");
  return at < limit ? at : std::string::npos;
}

// Up to five further properties, each with its "%" or "$". 0 or 257.
uint16_t ReadMoreProperties(entry_copies& copies, const std::string& rest, entry_source source, iter_item& item) {
  size_t at = 0;
  for (int k = 0; k < 5 && at < rest.size(); ++k) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    if (at >= rest.size()) break;
    // A part without its marker is an error only in a text list; elsewhere it quietly ends the
    // reading and the properties read so far stay.
    if (rest[at] != '%' && rest[at] != '$') return source == entry_source::text_list ? kStatusBadInput : 0;
    size_t end = rest.find_first_of(";]=", at);
    if (end == std::string::npos) end = rest.size();
    // The marker stays in these texts, unlike in the first property: "%Rows; $Name" is stored as
    // "%Rows" and "$Name".
    item.more_properties[k] = Copy(copies, Trim(rest.substr(at, end - at)));
    // Several properties need a container, so the entry becomes an object unless it is already
    // marked as array or object.
    if (!(item.flags & (kItemArray | kItemObject))) item.flags |= kItemObject;
    at = end + 1;
  }
  return 0;
}

uint16_t ReadBracket(entry_copies& copies, const std::string& bracket, entry_source source, iter_item& item) {
  const std::string part = ReadMarkersAndArgument(copies, bracket, item);
  const size_t marker = PropertyMarker(part, source);
  std::string definition = Trim(part.substr(0, marker == std::string::npos ? part.size() : marker));
  if (marker != std::string::npos) {
    std::string property = part.substr(marker + 1);
    std::string rest;
    const char separator = source == entry_source::text_list ? ';' : '!';
    const size_t stop = property.find_first_of("]=");
    // The search starts at index 2, so a separator among the first two characters does not split
    // the property.
    const size_t semi = property.size() > 2 ? property.find(separator, 2) : std::string::npos;
    if (semi != std::string::npos && semi < stop) {
      rest = property.substr(semi + 1);
      property = property.substr(0, semi);
    }
    property = Trim(property);
    const char kind = part[marker];
    // "%" has two meanings: before a chunk type name it asks for a count, as "#" does, otherwise
    // for a property read as a number. "TABLE 2%Rows" gives the definition "TABLE 2" and, if
    // "Rows" is no chunk type, the number property "Rows".
    if (kind == '#' || (kind == '%' && ChunkTypeFromName(property.c_str()) != 0)) {
      item.flags |= kItemCount;
    } else {
      item.flags |= kItemProperty | (kind == '%' ? static_cast<uint32_t>(kItemPropertyNumber) : 0u);
    }
    item.property = Copy(copies, property);
    item.flags |= kItemKindKnown | kItemRichText;
    // On an error the item keeps the copies made so far, so it still has to go through
    // FreeItemEntry.
    if (uint16_t status = ReadMoreProperties(copies, rest, source, item)) return status;
  }
  if (!definition.empty()) {
    item.chunk_definition = Copy(copies, definition);
    item.flags |= kItemChunkDefinition | kItemKindKnown | kItemRichText;
  }
  return 0;
}

double NumberAt(const char* text) { return text && *text ? std::strtod(text, nullptr) : 0.0; }

}  // namespace

char* CopyText(entry_copies& copies, const std::string& text) {
  char* copy = KavelAllocateString(copies.session, __LINE__, __FILE__, text.c_str(), 0);
  if (!copy) copies.failed = true;
  return copy;
}

void ReadFormulaEntry(entry_copies& copies, const std::string& formula, int number, iter_item& item) {
  char numbered[24];
  snprintf(numbered, sizeof numbered, "Formula%d", number);
  // A formula with chunk calls is kept as text in the name and not compiled, because those calls
  // have no value until a chunk is at hand.
  if (FindNoCase(formula.c_str(), "@ChunkStr(") || FindNoCase(formula.c_str(), "@ChunkNum(")) {
    item.name = Copy(copies, formula);
    item.flags |= kItemChunkFormula;
    return;
  }
  if (!StartFormulaComputation(copies, formula, item)) return;  // it still counts, with no name and no computation
  item.name = Copy(copies, numbered);
}

// Only a lack of memory is recorded in copies; a formula that does not compile just returns false.
// The computation then belongs to the item and is ended by FreeItemEntry, so the item must not
// hold one yet.
bool StartFormulaComputation(entry_copies& copies, const std::string& formula, iter_item& item) {
  plat::DHANDLE compiled = 0;
  uint32_t length = 0;
  const plat::STATUS compile = plat::FormulaCompile(formula.c_str(), static_cast<uint32_t>(formula.size()), &compiled, &length);
  if (compile != 0) {
    if (compile == plat::ERR_NO_MEMORY) copies.failed = true;
    return false;
  }
  const void* bytes = plat::MemLock(compiled);
  plat::FORMULAHANDLE compute = 0;
  const plat::STATUS started = plat::FormulaComputeStart(bytes, length, &compute);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  if (started == plat::ERR_NO_MEMORY) copies.failed = true;
  if (started != 0) return false;
  item.compute = compute;
  return true;
}

uint16_t ReadItemEntry(entry_copies& copies, const std::string& text, entry_source source, iter_item& item) {
  const size_t open = text.find('[');
  // "Body [TABLE 2%Rows]{A}" gives the name "Body" and the bracket text "TABLE 2%Rows"; the
  // options in braces are not read here. Without a bracket just the name is set.
  std::string name = text.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  item.name = Copy(copies, name);
  if (open == std::string::npos) return 0;
  std::string bracket = text.substr(open + 1);
  bracket = bracket.substr(0, ClosingBracket(bracket));
  return ReadBracket(copies, bracket, source, item);
}

void ReadRange(const char* after_letter, const char* options, iter_item& item) {
  double minimum = NumberAt(after_letter);
  // strtod stops at the semicolon, so "5;10" gives 5 as the minimum and 10 as the maximum. A
  // maximum that is missing or 0 becomes kNoMaximum.
  const char* semi = options ? std::strchr(options, ';') : nullptr;
  double maximum = semi ? NumberAt(semi + 1) : 0.0;
  if (maximum == 0) maximum = kNoMaximum;
  if (minimum > maximum) std::swap(minimum, maximum);
  // Limits given the wrong way round were swapped above; equal ones, as in "5;5", span no range
  // and open both ends.
  if (maximum == 0 || !(maximum > minimum)) {
    minimum = kNoMinimum;
    maximum = kNoMaximum;
  }
  item.min_value = minimum;
  item.max_value = maximum;
}

void ReadOptionLetters(const char* options, iter_item& item) {
  if (!options) return;
  // Just the first three characters are looked at. Digits among them match no case, so in "T20"
  // only the "T" acts, and "}" ends the options early.
  for (int i = 0; i < 3 && options[i]; ++i) {
    const char letter = UpperAscii(options[i]);
    const char* after = options + i + 1;
    switch (letter) {
      case '}': return;
      case 'A': item.flags |= kItemArray; break;
      case 'B': item.flags |= kItemBoolean; break;
      case 'C': item.flags |= kItemOptionC; break;
      case 'H': item.flags |= kItemOptionH; break;
      case 'M': item.flags |= kItemOptionM; break;
      case 'N': item.flags |= kItemNumber; ReadRange(after, options, item); break;
      case 'O': item.flags |= kItemObject; break;
      // Order matters: "P" has no effect once "H" or "M" has been read.
      case 'P': if (!(item.flags & (kItemOptionH | kItemOptionM))) item.flags |= kItemKeep; break;
      case 'R': item.flags |= kItemOptionR; break;
      case 'S': item.flags |= kItemOptionS; [[fallthrough]];
      case 'T': {
        item.flags |= kItemTrimmed;
        // The digit test keeps out a sign, which strtoul would accept, turning "-1" into a huge
        // length. "S50" sets both flags and the length 50; no digits give 0, and larger numbers
        // are held to kItemValueMax.
        const unsigned long length = IsAsciiDigit(*after) ? std::strtoul(after, nullptr, 10) : 0;
        item.max_length = length > kItemValueMax ? kItemValueMax : static_cast<uint32_t>(length);
        break;
      }
      case 'X': item.flags |= kItemOptionX; break;
      default: break;
    }
  }
}

void CapitaliseTagName(iter_item& item) {
  char* output = item.output_name;
  if (!output || !(output[0] >= 'a' && output[0] <= 'z')) return;
  // The entry's flags must be complete before this runs; without one of these four the name keeps
  // its lower-case first letter.
  if (!(item.flags & (kItemRichText | kItemOptionM | kItemOptionH | kItemOptionC))) return;
  if (IsKnownTagName(output)) output[0] = UpperAscii(output[0]);
}

void FreeItemEntry(RAZAviZiredod* session, iter_item& item) {
  // A text member added to iter_item must be added here as well, or its copy is never released.
  for (char* text : {item.name, item.output_name, item.chunk_definition, item.property, item.argument,
                     item.end_marker, item.start_marker, item.group})
    if (text) TARNO_FREE(session, text);
  for (char* text : item.more_properties)
    if (text) TARNO_FREE(session, text);
  if (item.compute) (void)plat::FormulaComputeEnd(item.compute);  // a release
  // Clearing the item makes a second call harmless, as it finds only null pointers. It also
  // requires iter_item to stay a plain structure without members that need construction.
  std::memset(&item, 0, sizeof item);
}
