// The values of one record: every entry of the four item lists read (a
// literal, a special value, a formula or an item of the note), converted
// by its data type and handed to the format's writer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/iter_run.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "render/render.h"
#include "session/session.h"

namespace {

constexpr uint32_t kFormulaValueMax = 65242;
// The largest formula result taken whole; a longer one is refused (1033).
constexpr uint32_t kFormulaWholeMax = 64u << 20;
constexpr double kBoundLimit = 9999999;

bool Has(const char* text, const char* word) { return FindNoCase(text, word) != nullptr; }

char LowerAt(const std::string& v, size_t i) { return AsciiLower(v[i]); }

// Holds a number to the entry's bounds, with a log line for each change.
double HoldToBounds(iter_run& run, iter_item& item, double value) {
  if (item.max_value == 0 || !(item.max_value > item.min_value)) {
    item.min_value = -kBoundLimit;
    item.max_value = kNoMaximum;
    return value;
  }
  if (value < item.min_value && item.min_value > -kBoundLimit) {
    LogLine(run, "%s field '%s' value of %f below minimum of %f. Adjusted.\n", run.document_name, item.name, value,
            item.min_value);
    return item.min_value;
  }
  if (value > item.max_value && item.max_value < kBoundLimit) {
    LogLine(run, "%s field '%s' value of %f above maximum of %f. Adjusted.\n", run.document_name, item.name, value,
            item.max_value);
    return item.max_value;
  }
  return value;
}

uint32_t Put(RAZAviZiredod* session, const std::string& text) {
  return PutReturnText(session, text.data(), static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX)),
                       kItemValueMax);
}

// A value's text whole: in the return area when it fits, else in the run's
// long value.
uint32_t PutWhole(iter_run& run, std::string text) {
  if (text.size() <= kItemValueMax) return Put(run.session, text);
  run.session->ReturnArea[0] = '\0';
  run.long_value = std::move(text);
  return static_cast<uint32_t>(run.long_value.size());
}

// A text list joined whole. The joined text is at most the stored value
// with three bytes of separator for each entry's two-byte length.
std::string JoinedTextList(const uint8_t* data, uint32_t length, const char* separator) {
  std::string joined(size_t(length) * 3 + 16, '\0');
  const uint32_t n = plat::ValueToText(data - 2, length + 2, joined.data(), static_cast<uint32_t>(joined.size()), separator);
  joined.resize(n);
  return joined;
}

std::string Number(double value) {
  char text[40];
  snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string SpecialValue(iter_run& run, const iter_item& item) {
  const char* name = item.name;
  const bool db_name = CompareAsciiNoCase(name, "#DBName") == 0;
  const bool db_path = StartsWithNoCase(name, nullptr, "#DBPath");
  const bool db_full = StartsWithNoCase(name, nullptr, "#DBFullPath");
  if (db_name || db_path || db_full) {
    const plat::DBHANDLE db = run.collection->DatabaseHandles[run.collection->CurrentSlot];
    char path[1100] = {};
    const plat::STATUS status = db_full ? plat::DbGetFilePath(db, path, sizeof path) : plat::DbGetPath(db, path, sizeof path);
    if (status) {
      char text[1025] = {};
      plat::StatusText(status, text, sizeof text);
      return text;
    }
    if (!db_name) return path;
    return FileNamePart(path);
  }
  if (StartsWithNoCase(name, nullptr, "#UNID")) return run.unid_text;
  if (CompareAsciiNoCase(name, "#Responses") == 0) return "-1";
  return std::string();
}

// "$$" name of an entry that keeps its value, or of a rich text entry.
std::string KeepName(const iter_item& item) {
  const std::string base = ItemOutputName(item);
  return base.rfind("$$", 0) == 0 ? base : "$$" + base;
}

void StoreBack(plat::NOTEHANDLE note, const iter_item& item, const item_value& value) {
  if (!note || !(item.flags & (kItemKeep | kItemRichText))) return;
  const std::string name = KeepName(item);
  if (plat::ItemIsPresent(note, name.c_str(), static_cast<uint16_t>(name.size()))) return;
  const uint32_t length = value.length ? value.length : static_cast<uint32_t>(std::strlen(value.text ? value.text : ""));
  (void)plat::ItemSetText(note, name.c_str(), value.text ? value.text : "", static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF)));  // a copy the note refuses is not kept: the export goes on
}

std::string NumberList(const uint8_t* data, uint32_t length) {
  std::string out;
  if (length < 4) return out;
  uint16_t singles = 0;
  std::memcpy(&singles, data, 2);
  for (uint16_t i = 0; i < singles && 4u + (i + 1u) * 8u <= length; ++i) {
    double number = 0;
    std::memcpy(&number, data + 4 + size_t(i) * 8, 8);
    if (!out.empty()) out += ',';
    out += Number(number);
  }
  return out;
}

std::string TimeText(const plat::TIMEDATE& td) {
  char text[96] = {};
  (void)plat::TimeToText(&td, text, 81);  // a time that cannot be written as text gives an empty value
  return text;
}

std::string TimeList(iter_run& run, const uint8_t* data, uint32_t length) {
  std::string out;
  if (length < 4) return out;
  uint16_t singles = 0, ranges = 0;
  std::memcpy(&singles, data, 2);
  std::memcpy(&ranges, data + 2, 2);
  const char* separator = (run.format & kExportJSON) ? "];[" : ";";
  uint32_t at = 4;
  for (uint16_t i = 0; i < singles && at + 8 <= length; ++i, at += 8) {
    plat::TIMEDATE td{};
    std::memcpy(&td, data + at, 8);
    if (i) out += separator;
    out += TimeText(td);
  }
  for (uint16_t i = 0; i < ranges && at + 16 <= length; ++i, at += 16) {
    plat::TIMEDATE lower{}, upper{};
    std::memcpy(&lower, data + at, 8);
    std::memcpy(&upper, data + at + 8, 8);
    if (!out.empty()) out += ";";
    out += TimeText(lower) + " - " + TimeText(upper);
  }
  return out;
}

// The escaped text of `text` whole: in the return area when it fits, else
// in the run's long value. Escaping may make a text several times longer
// than the area, and a value cut there would lose its end unseen.
uint32_t EscapeWhole(iter_run& run, const std::string& text, bool raw) {
  char* area = run.session->ReturnArea;
  area[0] = '\0';
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF));
  EscapeTextForHTML(run.session, run.charset, text.data(), length, area, kItemValueMax + 1, raw ? 0 : 1, 0, 0, 0,
                    raw ? 1 : 0);
  const size_t written = std::strlen(area);
  // The longest escape of one character: a numeric reference.
  constexpr size_t kLongestEscape = 12;
  if (written + kLongestEscape <= kItemValueMax) return static_cast<uint32_t>(written);
  const size_t room = size_t(length) * kLongestEscape + 1;
  run.long_value.assign(room, '\0');
  EscapeTextForHTML(run.session, run.charset, text.data(), length, run.long_value.data(), static_cast<uint32_t>(room),
                    raw ? 0 : 1, 0, 0, 0, raw ? 1 : 0);
  run.long_value.resize(std::strlen(run.long_value.c_str()));
  if (run.long_value.size() <= kItemValueMax) {
    run.long_value.clear();
    return static_cast<uint32_t>(written);
  }
  return static_cast<uint32_t>(run.long_value.size());
}

// A text item: NULs at the ends dropped and inside made blanks, then
// escaped for HTML in the output character set (copied unchanged with C).
uint32_t ConvertText(iter_run& run, iter_item& item, const char* data, uint32_t length) {
  std::string text(data, length);
  while (!text.empty() && text.front() == '\0') text.erase(text.begin());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  if (item.flags & kItemBoolean) return Put(run.session, TextIsTrue(text, boolean_markers::text_item) ? "true" : "false");
  std::replace(text.begin(), text.end(), '\0', ' ');
  const uint32_t written = EscapeWhole(run, text, (item.flags & kItemOptionC) != 0);
  if (item.flags & kItemNumber) {
    run.long_value.clear();
    return Put(run.session, Number(HoldToBounds(run, item, std::strtod(run.session->ReturnArea, nullptr))));
  }
  return written;
}

uint32_t ConvertItem(iter_run& run, iter_item& item, uint16_t type, const uint8_t* data, uint32_t length) {
  RAZAviZiredod* session = run.session;
  switch (type) {
    case plat::TYPE_TIME: {
      if (length < 8) return Put(session, "");
      plat::TIMEDATE td{};
      std::memcpy(&td, data, 8);
      char text[96] = {};
      uint16_t n = 0;
      if (FormatISODateTime(&td, text, &n, run.iso_date)) return Put(session, std::string(text, n));
      return Put(session, TimeText(td));
    }
    case plat::TYPE_TIME_RANGE: return Put(session, TimeList(run, data, length));
    case plat::TYPE_TEXT: return ConvertText(run, item, reinterpret_cast<const char*>(data), length);
    case plat::TYPE_TEXT_LIST:
      // The entries leave the Notes set as a text item's value does.
      return PutWhole(run, InOutputCharset(run, JoinedTextList(data, length, (run.format & kExportJSON) ? "];[" : ";")));
    case plat::TYPE_NUMBER: {
      if (length < 8) return Put(session, "");
      double number = 0;
      std::memcpy(&number, data, 8);
      number = HoldToBounds(run, item, number);
      if (item.flags & kItemBoolean) return Put(session, number != 0 ? "true" : "false");
      return Put(session, Number(number));
    }
    case plat::TYPE_NUMBER_RANGE: return Put(session, NumberList(data, length));
    case plat::TYPE_NOTEREF_LIST: {
      if (length < 2) return Put(session, "");
      uint16_t count = 0;
      std::memcpy(&count, data, 2);
      if (2u + count * 16u > length || count > 2000) return Put(session, "");
      boundedtext_info out = ReturnAreaText(session, kItemValueMax);
      return FormatUNIDList(data, &out, (run.format & kExportJSON) ? "];[" : ";");
    }
    default:
      if (!(item.flags & kItemKeep)) session->ReturnArea[0] = '\0';
      return 0;
  }
}

// The entries of a text list item, every one whole.
std::vector<std::string> ListEntries(plat::NOTEHANDLE note, const char* name) {
  std::vector<std::string> entries;
  std::string entry(0xFFFF, '\0');
  const uint16_t count = plat::ItemTextListCount(note, name);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t n = plat::ItemGetTextListEntry(note, name, i, entry.data(), static_cast<uint16_t>(entry.size()));
    entries.emplace_back(entry.data(), n);
  }
  return entries;
}

// A formula's result whole: evaluated into the return area, and while it
// outgrows its room (refused, or its text cut) again into the run's long
// value, four times larger each time, up to the largest result taken; a
// result longer still is refused (1033), never cut.
// `evaluate(text, room, &cut)` answers the status.
template <typename Evaluate>
plat::STATUS EvaluateWhole(iter_run& run, const Evaluate& evaluate) {
  char* area = run.session->ReturnArea;
  uint32_t room = kFormulaValueMax + 1;
  bool cut = false;
  plat::STATUS status = evaluate(area, room, &cut);
  const auto outgrew = [&] { return status == kStatusBufferTooSmall || (status == 0 && cut); };
  if (!outgrew()) return status;
  bool outgrown = true;
  while (outgrown && room < kFormulaWholeMax) {
    room = std::min<uint32_t>(room * 4, kFormulaWholeMax);
    run.long_value.assign(room, '\0');
    status = evaluate(run.long_value.data(), room, &cut);
    outgrown = outgrew();
  }
  area[0] = '\0';
  if (outgrown || status != 0) {
    run.long_value.clear();
    return status ? status : plat::STATUS(kStatusBufferTooSmall);
  }
  run.long_value.resize(std::strlen(run.long_value.c_str()));
  if (run.long_value.size() <= kItemValueMax) {
    (void)Put(run.session, run.long_value);  // fits: the value is in the return area as usual
    run.long_value.clear();
  }
  return 0;
}

// A formula with chunk calls, evaluated for the row's chunk into the value area.
uint16_t EvaluateChunkFormula(iter_run& run, const iter_item& item, plat::NOTEHANDLE note, uint16_t& type) {
  if (!note) return kStatusNotFound;
  std::string formula(kFormulaValueMax + 1, '\0');
  snprintf(formula.data(), formula.size(), "%s", item.name);
  (void)ReplaceChunkFunctions(run.session, run.repeat_state.row_chunk, note, formula.data(),  // the new length is not needed: the text is zero-ended
                              static_cast<uint16_t>(std::min<size_t>(formula.size(), 0xFFFF)), run.format,
                              run.plain_text ? 1 : 0);
  return static_cast<uint16_t>(EvaluateWhole(run, [&](char* text, uint32_t room, bool* cut) {
    return EvaluateFormulaToTextEx(run.session, note, formula.c_str(), 0, 0, &type, text, room, 0, run.iso_date, 0, 0, 0,
                                   nullptr, nullptr, cut);
  }));
}

// Reads the entry's value into the session's return area.
item_value Obtain(iter_run& run, iter_item& item, plat::NOTEHANDLE note, plat::ItemRef* found) {
  item_value value;
  RAZAviZiredod* session = run.session;
  value.text = session->ReturnArea;
  session->ReturnArea[0] = '\0';
  if (const std::string* piece = RepeatedPiece(run, item)) {
    value.type = plat::TYPE_TEXT;
    value.length = Put(session, *piece);
  } else if (item.flags & kItemLiteral) {
    value.length = Put(session, item.argument ? item.argument : "");
  } else if (item.flags & kItemSpecial) {
    value.length = Put(session, SpecialValue(run, item));
  } else if ((item.flags & kItemChunkFormula) && run.chunk_row && run.repeat_state.row_chunk && item.name) {
    run.long_value.clear();
    value.status = EvaluateChunkFormula(run, item, note, value.type);
    value.text = run.long_value.empty() ? session->ReturnArea : run.long_value.c_str();
    value.length = static_cast<uint32_t>(std::strlen(value.text));
  } else if (item.compute) {
    if (!note) {
      value.status = kStatusNotFound;
      return value;
    }
    uint16_t type = 0;
    const std::string keep = (item.flags & kItemKeep) ? KeepName(item) : std::string();
    run.long_value.clear();
    value.status = static_cast<uint16_t>(EvaluateWhole(run, [&](char* text, uint32_t room, bool* cut) {
      return EvaluateFormulaToTextEx(session, note, nullptr, 0, item.compute, &type, text, room, 0, run.iso_date, 0, 0,
                                     (run.format & kExportJSON) && (item.flags & kItemArray),
                                     keep.empty() ? nullptr : keep.c_str(),
                                     (run.format & kExportXML) ? &value.list_entries : nullptr, cut);
    }));
    value.type = type;
    value.text = run.long_value.empty() ? session->ReturnArea : run.long_value.c_str();
    value.length = static_cast<uint32_t>(std::strlen(value.text));
  } else if (item.name && item.name[0]) {
    if (!note || plat::ItemFind(note, item.name, static_cast<uint16_t>(std::strlen(item.name)), found) != 0) {
      value.status = kStatusNotFound;
      return value;
    }
    value.type = found->type;
    value.item_flags = found->flags;
    value.flags_known = true;
    if (found->type == plat::TYPE_COMPOSITE || found->type == plat::TYPE_MIME_PART) return value;
    const auto* bytes = static_cast<const uint8_t*>(plat::LockBlock(found->value));
    if (!bytes || found->length < 2) {
      if (bytes) plat::UnlockBlock(found->value);
      value.status = kStatusNotFound;
      return value;
    }
    run.long_value.clear();
    value.length = ConvertItem(run, item, found->type, bytes + 2, found->length - 2);
    if (!run.long_value.empty()) value.text = run.long_value.c_str();
    value.html_text = found->type == plat::TYPE_TEXT && !(item.flags & kItemOptionC);
    plat::UnlockBlock(found->value);
    if ((run.format & kExportXML) && found->type == plat::TYPE_TEXT_LIST)
      value.list_entries = ListEntries(note, item.name);
  } else {
    value.status = kStatusBadInput;
  }
  return value;
}

// Whether the entry takes part in the row at all.
bool TakesPart(const iter_run& run, const iter_item& item) {
  if (run.repeat == repeat_mode::attachment && (item.flags & kItemRichText)) return false;  // saved as files
  return !(item.flags & kItemPassedOver);
}

void WriteEntry(iter_run& run, iter_item& item, plat::NOTEHANDLE note, int& columns) {
  if (!TakesPart(run, item)) return;
  if (item.flags & kItemKeep) {
    const std::string name = KeepName(item);
    if (note) (void)plat::ItemDelete(note, name.c_str(), static_cast<uint16_t>(name.size()));  // none there is the same outcome
  }
  plat::ItemRef found{};
  item_value value = Obtain(run, item, note, &found);
  const bool view = (run.format & kExportHTMLView) != 0;
  if (value.status == kStatusBadInput) {  // no source: nothing is written
    if (view) ViewCellStart(run);         // its cell stays open; the next start ends it
    return;
  }
  if (value.status == 0) StoreBack(note, item, value);
  if (item.flags & kItemKeep) {  // kept, not written
    if (value.status == 0 && IsRichTextValue(value) && note == run.note && KeepRichTextProperty(run, item) != 0)
      run.collection->DocumentErrorMark = 42;
    return;
  }
  const bool gathered = !(item.flags & kItemListed);
  if (value.status != 0 && gathered && !run.all_items) return;
  if (run.format & (kExportCSV | kExportHTMLView)) {
    if (columns++ > 0 && (run.format & kExportCSV)) Append(run, run.separator);
    if (view) ViewCellStart(run);
    if (value.status == 0 && IsRichTextValue(value)) {
      if (WriteRichTextValue(run, item, value) != 0) {
        run.collection->DocumentErrorMark = 42;  // the field stays empty
        value.length = 0;
        run.session->ReturnArea[0] = '\0';
      }
      StoreBack(note, item, value);
      if (view) ViewCellEnd(run, true);
      return;
    }
    if (value.status == 0) WriteCSVField(run, item, value, false);
    else WriteCSVMissing(run, item);
    if (view) ViewCellEnd(run, value.status == 0);
  } else {
    const uint16_t status = (run.format & kExportJSON) ? WriteJSONMember(run, item, value)
                                                       : WriteXMLElement(run, item, value);
    if (status) run.collection->Error = status;
  }
}

}  // namespace

bool TextIsTrue(const std::string& v, boolean_markers markers) {
  const size_t n = v.size();
  if (n == 0) return false;
  if (n == 1 && (v[0] == '1' || LowerAt(v, 0) == 't' || LowerAt(v, 0) == 'y')) return true;
  const std::string& text = v;
  if (Has(text.c_str(), "yes") || Has(text.c_str(), "true")) return true;
  if (n == 1 && (v[0] == '0' || LowerAt(v, 0) == 'f' || LowerAt(v, 0) == 'n')) return false;
  if (Has(text.c_str(), "no") || Has(text.c_str(), "false")) return false;
  const bool property = markers == boolean_markers::property;
  const char* f = FindNoCase(text.c_str(), "f");
  if (!f && property) f = FindNoCase(text.c_str(), "n");
  if (!f && property) f = FindNoCase(text.c_str(), "0");
  const char* t = FindNoCase(text.c_str(), "t");
  if (!t) t = FindNoCase(text.c_str(), "y");
  if (!t) t = FindNoCase(text.c_str(), "pos");
  if (!t && !property) t = FindNoCase(text.c_str(), "certain");
  if (f && !t) return false;
  if (t && !f) return true;
  if (f && t && f < t) return false;
  return true;
}

bool IsRichTextValue(const item_value& value) {
  return value.type == plat::TYPE_COMPOSITE || value.type == plat::TYPE_MIME_PART;
}

std::string EntryText(iter_run& run, iter_item& item, plat::NOTEHANDLE note) {
  plat::ItemRef found{};
  const item_value value = Obtain(run, item, note, &found);
  if (value.status != 0 || IsRichTextValue(value) || !value.text) return std::string();
  return std::string(value.text, value.length);
}

// CSV item rows with their repeat information: the row number opens each list.
void WriteRowNumberCell(iter_run& run, const iter_itemlist& list, int& columns) {
  if (!(run.format & kExportCSV) || run.repeat != repeat_mode::item || !run.repeat_state.info || list.count == 0)
    return;
  if (columns > 0) Append(run, run.separator);
  AppendFormat(run, "%u%s", run.repeat_state.row, run.separator);
  columns = 0;
}

void WriteRecordValues(iter_run& run) {
  int columns = 0;
  struct list_source { iter_itemlist* list; plat::NOTEHANDLE note; };
  const list_source sources[] = {{&run.lists->Main, run.note},
                                 {&run.lists->Resp, run.response},
                                 {&run.lists->Prnt, run.response},
                                 {&run.lists->Link, run.response}};
  for (const list_source& source : sources) {
    WriteRowNumberCell(run, *source.list, columns);
    for (uint16_t i = 0; i < source.list->count && !run.collection->Error; ++i) {
      WriteEntry(run, source.list->items[i], source.note, columns);
      FlushAfterValue(run);
    }
    CloseOpenGroup(run);
  }
}
