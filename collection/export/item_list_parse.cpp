// Item-list texts: "Subject,Body[Table 1#Row],@Left(Subject;5){T10}=Short".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/item_list_entry.h"
#include "collection/export/item_lists.h"
#include "format/statuses.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Names in the JSON and plain formats are built from these characters; the XML branch of
// MakeOutputNameSafe keeps a set of its own.
bool IsNameCharacter(char c) { return IsAsciiAlnum(c) || c == '$' || c == '_'; }

// Only spaces are trimmed, which is enough because ParseItemList has already dropped every byte
// below 32.
std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : TrimmedRight(text.substr(start));
}

// Where one entry of the list ends, and what it holds.
struct entry_scan {
  // Not trimmed on the right; ParseItemList does that before using it.
  std::string text;         // the entry before its options and rename
  std::string options;      // the text inside "{...}"
  std::string rename;       // the output name after "="
  bool formula = false;
  // When set, the scan stopped early and the text and `next` were not filled, so this must be
  // checked before them.
  bool refused = false;
  size_t next = 0;          // where the next entry starts (npos at the end)
};

// A special value ends at the first "," outside quotes and brackets; its
// last "=" outside them starts a rename.
entry_scan ScanSpecialValue(const std::string& list, size_t start) {
  entry_scan scan;
  bool quoted = false;
  int brackets = 0;
  size_t equals = std::string::npos, end = list.size();
  for (size_t i = start; i < list.size(); ++i) {
    const char c = list[i];
    // A quote after a backslash does not open or close a string. An unclosed quote makes the rest
    // of the list part of this entry.
    if (c == '"' && (i == start || list[i - 1] != '\\')) quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++brackets;
    else if (c == ']' && brackets > 0) --brackets;
    else if (brackets == 0 && c == '=') equals = i;
    else if (brackets == 0 && c == ',') { end = i; break; }
  }
  // With the last "=" deciding, "#a=b=c" gives the text "#a=b" and the rename "c".
  scan.text = list.substr(start, (equals != std::string::npos ? equals : end) - start);
  if (equals != std::string::npos) scan.rename = Trimmed(list.substr(equals + 1, end - equals - 1));
  // A trailing comma gives `next` the list's size, where ParseItemList stops without adding an
  // empty entry.
  scan.next = end < list.size() ? end + 1 : std::string::npos;
  return scan;
}

// The end of a rename: the next "," (not nesting-aware).
void ReadRename(const std::string& list, size_t at, entry_scan& scan) {
  size_t start = at;
  while (start < list.size() && list[start] == ' ') ++start;
  size_t comma = list.find(',', start);
  size_t end = comma == std::string::npos ? list.size() : comma;
  // The rename runs to the comma, so braces after "=" belong to it and are not read as options:
  // "Body=Main{T}" gives "Main{T}", which MakeOutputNameSafe later cuts to "Main".
  scan.rename = TrimmedRight(list.substr(start, end - start));
  scan.next = comma == std::string::npos ? std::string::npos : comma + 1;
}

// Walks the entry once, marking it a formula as soon as a sign of one appears. In
// "@Left(Subject;5){T10}=Short", "@" marks the formula, the brackets are passed over, "{" ends the
// text at "@Left(Subject;5)", "T10" becomes the options, and "=" before a letter gives the rename
// "Short".
entry_scan ScanEntry(const std::string& list, size_t start) {
  entry_scan scan;
  int depth = 0;
  char closing = 0, opening = 0;
  size_t text_end = std::string::npos;
  size_t i = start;
  for (; i < list.size(); ++i) {
    const char c = list[i];
    // Inside brackets only the same kind of bracket is counted, so a comma or "=" there neither
    // ends the entry nor starts a rename.
    if (depth > 0) {
      if (c == closing) --depth;
      else if (opening && c == opening) ++depth;
      continue;
    }
    if (c == '{') {
      if (text_end == std::string::npos) text_end = i;
      size_t close = list.find('}', i + 1);
      scan.options = list.substr(i + 1, (close == std::string::npos ? list.size() : close) - i - 1);
      // Without a closing brace the options take the rest of the list, and this becomes the last
      // entry.
      if (close == std::string::npos) { i = list.size(); break; }
      i = close;
      continue;
    }
    if (c == '"') {
      scan.formula = true;
      size_t close = list.find('"', i + 1);
      if (close == std::string::npos) { i = list.size(); break; }
      i = close;
      continue;
    }
    if (c == ',') break;
    // A letter must follow directly, and ":=" is left alone as a formula's assignment. Any other
    // "=" stays in a formula's text ("@x=1") but gets a plain item refused ("Subject= Short").
    if (c == '=' && i + 1 < list.size() && IsAsciiLetter(list[i + 1]) && (i == start || list[i - 1] != ':')) {
      if (text_end == std::string::npos) text_end = i;
      ReadRename(list, i + 1, scan);
      scan.text = list.substr(start, text_end - start);
      return scan;
    }
    if (c == '@' || c == '+' || c == '*' || c == '/' || c == '-') { scan.formula = true; continue; }
    if (c == '(') { scan.formula = true; depth = 1; closing = ')'; opening = '('; continue; }
    // Square brackets do not mark a formula, since an item's bracket text uses them too.
    if (c == '[') { depth = 1; closing = ']'; opening = '['; continue; }
    // The check applies only until a formula sign has been met: "a|@b" is refused at "|", while
    // "@b|a" passes.
    if (!scan.formula && !IsAsciiAlnum(c) && c != '$' && c != '_' && c != '.' && c != ' ') {
      scan.refused = true;
      return scan;
    }
  }
  if (text_end == std::string::npos) text_end = i;
  scan.text = list.substr(start, text_end - start);
  scan.next = i < list.size() ? i + 1 : std::string::npos;
  return scan;
}

// The identifier of an entry in the JSON clash check.
const char* Identifier(const iter_item& item) {
  if (item.group) return item.group;
  return item.output_name ? item.output_name : item.name;
}

// Two entries that both have a group are not compared, so several can share one group. Otherwise a
// group counts against the other entry's output name, without regard to case. Empty entries have
// no name and are passed over.
bool ClashesWithEarlier(RAZAviZiredod* session, const iter_item* entries, uint16_t count, const iter_item& item) {
  const char* mine = item.group ? item.group : (item.output_name ? item.output_name : item.name);
  if (!mine) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const iter_item& earlier = entries[i];
    if (item.group && earlier.group) continue;
    const char* theirs = item.group ? (earlier.group ? nullptr : (earlier.output_name ? earlier.output_name : earlier.name))
                                    : Identifier(earlier);
    if (theirs && CompareAsciiNoCase(theirs, mine) == 0) {
      snprintf(session->ScratchText2, sizeof session->ScratchText2,
               "Identifer '%s' may not be used twice in item list.", mine);
      return true;
    }
  }
  return false;
}

// "/" splits an output name into its group and name (JSON and XML).
std::string SplitGroup(entry_copies& copies, uint16_t format, std::string name, iter_item& item) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  std::string group = name.substr(0, slash);
  size_t inner = group.rfind('/');
  if (inner != std::string::npos) group = group.substr(inner + 1);
  MakeOutputNameSafe(group.data(), format);
  item.group = CopyText(copies, group);
  return name.substr(slash + 1);
}

}  // namespace

// `entries` needs room for kItemListMax entries; what follows them in the text is ignored. On
// failure `count` is left untouched and the entries filled so far are freed.
uint16_t ParseItemList(RAZAviZiredod* session, uint16_t format, const char* text, uint16_t* count,
                       iter_item* entries, int32_t* system_fields) {
  if (!session || !text || !*text || !count || !entries) return kStatusBadArgument;
  std::string list;
  // The unsigned comparison keeps bytes from 128 up, which a signed char would make negative and
  // drop.
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 32) list.push_back(*p);
  entry_copies copies{session};
  uint16_t n = 0;
  size_t at = 0;
  uint16_t status = 0;
  while (at != std::string::npos && n < kItemListMax) {
    while (at < list.size() && list[at] == ' ') ++at;
    if (at >= list.size()) break;
    iter_item& item = entries[n];
    // Must come before any break below: the cleanup frees entry n as well, and would otherwise
    // read pointers that were never set.
    std::memset(&item, 0, sizeof item);
    item.min_value = kNoMinimum;
    item.max_value = kNoMaximum;
    item.flags = kItemListed;
    // An empty entry keeps its place without a name, so "A,,B" yields three entries.
    if (list[at] == ',') {  // an empty entry
      ++n;
      ++at;
      continue;
    }
    entry_kind kind = entry_kind::item;
    entry_scan scan;
    // A "#" or "!" standing alone goes to ScanEntry instead, which refuses it.
    if ((list[at] == '#' || list[at] == '!') && at + 1 < list.size() && list[at + 1] != ',') {
      scan = ScanSpecialValue(list, at);
      kind = entry_kind::special;
    } else {
      scan = ScanEntry(list, at);
      if (scan.refused) { status = kStatusBadInput; break; }
      if (scan.formula) kind = entry_kind::formula;
    }
    std::string output;
    if (kind == entry_kind::special) {
      item.name = CopyText(copies, TrimmedRight(scan.text));
      item.flags |= kItemSpecial;
      output = scan.rename.empty() ? TrimmedRight(scan.text) : scan.rename;
    } else if (kind == entry_kind::formula) {
      // The number is the entry's place in the list, not a count of formulas: in "Subject,@Now"
      // the formula is named "Formula2".
      ReadFormulaEntry(copies, TrimmedRight(scan.text), n + 1, item);
      char numbered[24];
      snprintf(numbered, sizeof numbered, "Formula%d", n + 1);
      output = scan.rename.empty() ? std::string(numbered) : scan.rename;
    } else {
      status = ReadItemEntry(copies, TrimmedRight(scan.text), entry_source::text_list, item);
      if (status) break;
      // The flag is only ever raised here, so the caller has to give it its starting value.
      if (item.name && item.name[0] == '$' && system_fields) *system_fields = 1;
      output = scan.rename.empty() ? TrimmedRight(scan.text) : scan.rename;
    }
    if (!output.empty()) {
      // The split comes first because SafeOutputName would turn the "/" into "_".
      if (format & (kExportJSON | kExportXML)) output = SplitGroup(copies, format, output, item);
      output = SafeOutputName(output, format);
      // An output name equal to the name is not stored; ItemOutputName then falls back to the
      // name.
      if (!item.name || output != item.name)
        item.output_name = CopyText(copies, output);
    }
    // Failed copies are gathered in `copies` and checked once here, before the clash check reads
    // the names.
    if (copies.failed) {
      status = kStatusOutOfMemory;
      break;
    }
    if ((format & kExportJSON) && ClashesWithEarlier(session, entries, n, item)) {
      FreeItemEntry(session, item);
      status = kStatusBadInput;
      break;
    }
    ReadOptionLetters(scan.options.c_str(), item);
    // This can follow the clash check because that check ignores case.
    if (kind == entry_kind::item) CapitaliseTagName(item);
    ++n;
    at = scan.next;
  }
  if (status) {
    // The failing entry gives back what it took as well (a clash freed its own already).
    for (uint16_t i = 0; i <= n; ++i) FreeItemEntry(session, entries[i]);
    return status;
  }
  *count = n;
  return 0;
}

std::string SafeOutputName(std::string name, uint16_t format) {
  MakeOutputNameSafe(name.data(), format);
  // MakeOutputNameSafe may have cut the name with a zero byte, which does not shorten the string
  // itself. The reserved word test needs the cut form: "class[1]" becomes "class", then "_class".
  name.resize(std::strlen(name.c_str()));
  // As one character: GCC 12 at -O2 falsely reports an overlapping copy
  // (-Wrestrict) inside std::string when a literal is inserted here.
  if ((format & kExportJSON) && IsJavaScriptReservedWord(name.c_str())) name.insert(0, 1, '_');
  return name;
}

// Characters are replaced or cut but never added, so the buffer need not grow. XML takes
// precedence when both format bits are set.
void MakeOutputNameSafe(char* name, uint16_t format) {
  if (!name || !*name) return;
  const bool xml = (format & kExportXML) != 0;
  const bool json = !xml && (format & kExportJSON) != 0;
  if (xml) {
    // XML reserves names beginning with "xml", so "xmlData" becomes "MmlData"; "1st" becomes
    // "Mst".
    if (!IsAsciiLetter(name[0]) || (std::strlen(name) >= 3 && EqualNoCase(name, "xml", 3))) name[0] = 'M';
  } else if (json) {
    // A leading digit is allowed here, unlike in the plain format, where "1st" becomes "$st".
    if (!IsNameCharacter(name[0])) name[0] = '$';
  } else if (name[0] != '!' && !IsAsciiLetter(name[0]) && name[0] != '$' && name[0] != '_') {
    name[0] = '$';
  }
  for (char* p = name + 1; *p; ++p) {
    // Drops a bracket text, so "Body[Table 1#Row]" is written as "Body". The loop starts at the
    // second character, so a leading bracket is replaced above instead of emptying the name.
    if (*p == '[' || *p == '{') {
      *p = '\0';
      break;
    }
    if (xml) {
      if (!IsAsciiAlnum(*p) && *p != ':' && *p != '-' && *p != '.') *p = '_';
    } else if (!IsNameCharacter(*p) && (json || *p != '!')) {
      *p = '_';
    }
  }
}
