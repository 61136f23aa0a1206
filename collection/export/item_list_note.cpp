// Item lists read from a definition note: "Main1Name", "Main1Type",
// "Main1Len", "Main1Formula", ... up to the end number.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "collection/export/item_list_entry.h"
#include "collection/export/item_lists.h"
#include "format/statuses.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "session/session.h"

namespace {

// The longest formula or literal a definition note's item is read for.
constexpr uint32_t kItemTextMost = 65535;

// At most `maximum` bytes, ending between whole characters.
std::string ReadTrimmed(plat::NOTEHANDLE note, const char* prefix, uint16_t n, const char* field, uint32_t maximum) {
  char name[40];
  snprintf(name, sizeof name, "%s%u%s", prefix, n, field);
  std::string text = ItemTextWhole(note, name, maximum);
  for (char& c : text)
    if (c == '\0') c = ' ';
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The Type word: a named kind, else up to three option letters.
void ReadTypeWord(const std::string& type, iter_item& item) {
  const char* t = type.c_str();
  struct word { const char* name; uint32_t flag; };
  static const word kWords[] = {{"Array", kItemArray},     {"Boolean", kItemBoolean}, {"Date", kItemDate},
                                {"Time", kItemTime},       {"Object", kItemObject},   {"Salary", kItemNumber},
                                {"Trimmed", kItemTrimmed}, {"Literal", kItemLiteral}};
  for (const word& w : kWords)
    if (CompareAsciiNoCase(t, w.name) == 0) {
      item.flags |= w.flag;
      return;
    }
  if (EqualNoCase(t, "Integer", type.size() < 7 ? type.size() + 1 : 7) && type.size() >= 7) {
    item.flags |= kItemNumber;
    ReadRange(t + 7, t + 7, item);
    return;
  }
  for (size_t i = 0; i < 3 && i < type.size(); ++i) {
    switch (UpperAscii(t[i])) {
      case '}': return;
      case 'A': item.flags |= kItemArray; break;
      case 'B': item.flags |= kItemBoolean; break;
      case 'H': item.flags = (item.flags | kItemOptionH) & ~kItemKeep; break;
      case 'M': item.flags = (item.flags | kItemOptionM) & ~kItemKeep; break;
      case 'N': item.flags |= kItemNumber; item.min_value = -9999999; item.max_value = kNoMaximum; break;
      case 'O': item.flags |= kItemObject; break;
      case 'P': item.flags |= kItemKeep; break;
      case 'R': item.flags |= kItemOptionR; break;
      case 'S': item.flags |= kItemOptionS | kItemTrimmed; break;
      case 'T': item.flags |= kItemTrimmed; break;
      case 'X': item.flags |= kItemOptionX; break;
      default: break;
    }
  }
}

// A formula is told as in a text list: a quote, "@", "(", "+", "*", "/" or
// "-" outside square brackets marks one.
bool MarksFormula(const std::string& text) {
  int depth = 0;
  for (const char c : text) {
    if (depth > 0) {
      if (c == ']') --depth;
      else if (c == '[') ++depth;
      continue;
    }
    if (c == '[') depth = 1;
    else if (c && std::strchr("\"@(+*/-", c)) return true;
  }
  return false;
}

}  // namespace

uint16_t ParseItemListFromNote(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* prefix, uint16_t first,
                               uint16_t end, uint16_t format, uint16_t* count, iter_item* entries) {
  if (!session || !note || !prefix || !*prefix || std::strlen(prefix) > 8 || !count || !entries)
    return kStatusBadArgument;
  entry_copies copies{session};
  uint16_t n = 0;
  for (uint16_t number = first; number < kItemListMax && number < end; ++number) {
    const std::string name = ReadTrimmed(note, prefix, number, "Name", 63);
    if (name.empty()) break;
    const std::string type = ReadTrimmed(note, prefix, number, "Type", 255);
    const std::string length_text = ReadTrimmed(note, prefix, number, "Len", 10);
    // A formula or literal is read whole: one cut short would be another.
    std::string text = ReadTrimmed(note, prefix, number, "Formula", kItemTextMost);
    if (text.empty()) text = name;
    iter_item& item = entries[n];
    std::memset(&item, 0, sizeof item);
    item.min_value = kNoMinimum;
    item.max_value = kNoMaximum;
    item.flags = kItemListed | (name.rfind("$$", 0) == 0 ? static_cast<uint32_t>(kItemKeep) : 0u);
    const unsigned long length = std::strtoul(length_text.c_str(), nullptr, 10);
    item.max_length = (length == 0 || length > kItemValueMax) ? kItemValueMax : static_cast<uint32_t>(length);
    std::string output = name;
    if (CompareAsciiNoCase(type.c_str(), "Literal") == 0) {
      item.name = CopyText(copies, name);
      item.argument = CopyText(copies, text);
    } else if ((text[0] == '#' || text[0] == '!') && text.size() > 1) {
      item.name = CopyText(copies, text);
      item.flags |= kItemSpecial;
    } else if (MarksFormula(text)) {
      // No chunk formulas here: every formula is compiled, and one that
      // does not compile uses up its number without an entry (memory that
      // ran out fails the list below).
      if (!StartFormulaComputation(copies, text, item) && !copies.failed) continue;
      item.name = CopyText(copies, name);
    } else {
      const std::string source = name.rfind("$$", 0) == 0 ? text : name;
      const size_t open = text.find('[');
      const std::string entry = open == std::string::npos ? source : source.substr(0, source.find('[')) + text.substr(open);
      (void)ReadItemEntry(copies, entry, entry_source::definition_note, item);  // always 0 for a definition note: a further property without its mark ends the reading
      output = text;
    }
    ReadTypeWord(type, item);
    output = SafeOutputName(output, format);
    if (!output.empty() && (!item.name || output != item.name))
      item.output_name = CopyText(copies, output);
    if (copies.failed) {
      for (uint16_t i = 0; i <= n; ++i) FreeItemEntry(session, entries[i]);
      return kStatusOutOfMemory;
    }
    ++n;
  }
  *count = n;
  return 0;
}
