// Item values of the iteration export as child elements of a record's XML
// element: the start tag with its attributes, the escaped value or a CDATA
// section, the end tag, the elements of missing items and the wrapping
// elements of grouped entries. A text item arrives with its entities from
// the conversion and is not escaped a second time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/iter_run.h"
#include "platform/types.h"
#include "session/session.h"

namespace {

void AppendEscaped(iter_run& run, const char* text, size_t length) {
  const std::string escaped = XMLEscaped(run, std::string(text, length));
  Append(run, escaped.data(), escaped.size());
}

bool RichTextToFiles(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  return PairText(run, "RTFieldsToFiles=", value, kOptionValueMax) && value[0] && CompareAsciiNoCase(value, "No") != 0;
}

bool RendersWhole(const iter_item& item) {
  return item.property || item.compute || (item.flags & (kItemLiteral | kItemSpecial | kItemChunkFormula | kItemCount));
}

bool OpensCDATA(iter_run& run, const iter_item& item, const item_value& value) {
  if (!PairYesNo(run, "UseCDATA=", true)) return false;
  if (item.flags & kItemOptionC) return true;
  return IsRichTextValue(value) && !RendersWhole(item) && !RichTextToFiles(run);
}

void EnterGroup(iter_run& run, const iter_item& item) {
  const std::string group = item.group ? item.group : "";
  if (!run.open_group.empty() && group != run.open_group) CloseOpenGroup(run);
  if (group.empty() || !run.open_group.empty()) return;
  AppendFormat(run, "<%s>", group.c_str());
  run.open_group = group;
}

void WriteMissing(iter_run& run, const iter_item& item, const std::string& name) {
  const char* content = (item.flags & kItemBoolean) ? "false" : (item.flags & kItemNumber) ? "0" : "";
  AppendFormat(run, "<%s%s>%s</%s>\n", name.c_str(), ItemPosition(run, item).c_str(), content, name.c_str());
}

// A text list's entries, each in an element of its own, or joined by ";".
// The entries of an item or a formula's list come one by one; a list given
// only as its joined text is split at ";".
void WriteListEntries(iter_run& run, const item_value& value, const std::string& name, bool cdata) {
  const bool separate = PairYesNo(run, "SeparateListEntries=", true);
  std::vector<std::string> entries = value.list_entries;
  if (entries.empty()) {
    const std::string all(value.text, value.length);
    for (size_t at = 0;;) {
      const size_t cut = all.find(';', at);
      entries.push_back(all.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
      if (cut == std::string::npos) break;
      at = cut + 1;
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      if (separate) AppendFormat(run, cdata ? "]]></%s>\n<%s><![CDATA[" : "</%s>\n<%s>", name.c_str(), name.c_str());
      else Append(run, ";");
    }
    AppendEscaped(run, entries[i].data(), entries[i].size());
  }
}

void WriteContent(iter_run& run, const iter_item& item, item_value value, const std::string& name, bool cdata) {
  if (IsRichTextValue(value)) {
    if (WriteRichTextValue(run, item, value) != 0) run.collection->DocumentErrorMark = 42;  // the element stays empty
    return;
  }
  const bool number = (item.flags & kItemNumber) || value.type == plat::TYPE_NUMBER || value.type == plat::TYPE_NUMBER_RANGE;
  if (number) {
    const bool quoted = (item.flags & kItemTrimmed) != 0;
    if (quoted) Append(run, "\"");
    AppendEscaped(run, value.text, value.length);
    if (quoted) Append(run, "\"");
  } else if (value.type == plat::TYPE_TEXT_LIST) {
    WriteListEntries(run, value, name, cdata);
  } else if (value.type == plat::TYPE_TEXT && !item.compute && !(item.flags & kItemOptionC)) {
    std::string text(value.text, value.length);  // entities from the conversion
    ReplaceXMLControls(text.data(), text.size());
    Append(run, text.data(), text.size());
  } else {
    AppendEscaped(run, value.text, value.length);
  }
}

}  // namespace

uint16_t WriteXMLElement(iter_run& run, const iter_item& item, const item_value& value) {
  if (item.flags & kItemKeep) return 0;
  if (value.status == kStatusBadInput) return 0;
  const bool gathered = !(item.flags & kItemListed);
  // A gathered item that holds nothing has no element; one whose value
  // converts to an empty text has an empty one.
  if (value.status == 0 && gathered && !run.all_items && value.stored_empty && !IsRichTextValue(value)) return 0;
  EnterGroup(run, item);
  const std::string name = EntryName(run, item);
  if (value.status != 0) {
    WriteMissing(run, item, name);
    return 0;
  }
  const bool cdata = OpensCDATA(run, item, value);
  const char* attribute = (!run.rss && IsRichTextValue(value) && RichTextToFiles(run)) ? " contentDisposition=\"file\"" : "";
  AppendFormat(run, "<%s%s%s>%s", name.c_str(), ItemPosition(run, item).c_str(), attribute, cdata ? "<![CDATA[" : "");
  WriteContent(run, item, value, name, cdata);
  AppendFormat(run, "%s</%s>\n", cdata ? "]]>" : "", name.c_str());
  return 0;
}
