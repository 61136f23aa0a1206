// The chunk's methods over a script: each handler reads its arguments by
// position and calls the chunk's method of the same name. A method that
// answers a value answers it through the typed result writers; a method
// that fails (the chunk's error or status word set) answers an error.
#include "json/chunk_dispatch.h"

#include <cjson/cJSON.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/script_arguments.h"
#include "json/script_responses.h"
#include "richtext/engine/engine.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

namespace {

constexpr int kRowTextSlots = 20;
constexpr double kTwipsPerInch = 1440;
constexpr long kDefaultPixelMultiplier = 96;
constexpr long kMaxPixelMultiplier = 999;
constexpr size_t kWidthAttributeRoom = 60;

// Append and Insert IDs: the flag the engine reads for every edit.
constexpr uint32_t kAppendIds[] = {2351, 2352, 2353, 2354, 2355, 2356, 2357, 2358, 2359, 2360, 2361, 2409, 2411,
                                   2417, 2423, 2424, 2433, 2438, 2440, 2442, 2443, 2448, 2808, 2809, 2812, 2829};
constexpr uint32_t kInsertIds[] = {2374, 2375, 2376, 2377, 2378, 2379, 2380, 2381, 2382, 2383, 2384, 2410, 2415,
                                   2425, 2426, 2429, 2434, 2439, 2441, 2445, 2446, 2449, 2810, 2811, 2813};

template <size_t N>
bool Contains(const uint32_t (&ids)[N], uint32_t id) {
  for (uint32_t i : ids)
    if (i == id) return true;
  return false;
}

struct Handler {
  RAZAviZiredod* session;
  KavelRTChunk* chunk;
  ScriptArguments& args;
  script_request* request;
  bool insert;
};

// The chunk's text of the return area as a text result.
int32_t AnswerReturnArea(Handler& h) {
  RAZAviZiredod* s = h.session;
  const uint32_t length = s->ReturnLength < kReturnAreaSize ? s->ReturnLength : kReturnAreaSize - 1;
  s->ReturnArea[length] = '\0';
  JSONRPCTextResult(s, h.request->id, s->ReturnArea, h.request->save, h.request->note);
  return kDispatchAnswered;
}

// Generated HTML, already in the output character set, answered as it is.
int32_t AnswerOwnedHTML(Handler& h, char* text) {
  JSONRPCOutputTextResult(h.session, h.request->id, text ? text : "", h.request->save, h.request->note);
  if (text) h.session->KavelDeallocPtr(text);
  return kDispatchAnswered;
}

// HTML given inline in a script is the script's own UTF-8 text whatever
// character set the properties name: the import reads the first "Charset=".
std::string InlineSourceOptions(const char* type, const char* properties) {
  if (!StartsNoCase(type, "IN")) return properties;
  return std::string("Charset='utf8' ") + properties;
}

void ClearEventSlots(KavelRTChunk* chunk) {
  for (uint16_t slot = 1; slot <= 6; ++slot) chunk->CleanupEventRetString(slot);
}

// A required text that is empty: error 20017.
bool Refuse(KavelRTChunk* chunk) {
  chunk->Error = kStatusMissingArgument;
  return true;
}

int32_t TextEdit(Handler& h) {
  uint16_t length = 0;
  const char* text = h.args.Text(nullptr, &length);
  const char* font = h.args.Text();
  if (!*text) return kDispatchDone;
  h.insert ? h.chunk->InsertText(text, length, font) : h.chunk->AppendText(text, length, font);
  return kDispatchDone;
}

int32_t DesignBody(Handler& h, uint32_t id) {
  const char* name = h.args.Text();
  if (!*name) return Refuse(h.chunk), kDispatchDone;
  uint16_t status = 0;
  switch (id) {
    case 2808: status = h.chunk->AppendFormBody(name); break;
    case 2810: status = h.chunk->InsertFormBody(name); break;
    case 2809: status = h.chunk->AppendPageBody(name); break;
    case 2811: status = h.chunk->InsertPageBody(name); break;
    default: status = h.chunk->AppendSubformBody(name, 0, h.insert ? 0 : 1); break;
  }
  h.chunk->Status = status;
  return kDispatchDone;
}

// One column of a new table from its argument: a number is a width in
// inches (negative: fixed), a text a column option text whose "Width="
// gives the width; anything else (left in place) an even share.
struct TableColumns {
  RAZAviZiredod* session;
  uint32_t total;  // the running total width
  uint16_t count;
  long pixel_multiplier;
};

uint16_t Twips(double value) {
  if (!(value > 0)) return 0;
  return value >= 65535 ? uint16_t(65535) : uint16_t(value);
}

bool LayColumnFromText(TableColumns& t, int column, const char* text) {
  SessionGlobals* g = t.session->Globals;
  uint16_t width = uint16_t(t.total / t.count), fixed = 0;
  if (*text) {
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(TARNO_ALLOC(t.session, uint32_t(length + kWidthAttributeRoom + 1), 1));
    if (!copy) return false;
    std::memcpy(copy, text, length + 1);
    g->CellTexts[column] = copy;
    char* value = t.session->ScratchText2;
    value[0] = '\0';
    if (GetOptionValue(text, "Width=", value)) {
      const float w = std::strtof(value, nullptr);
      const double size = w < 0 ? -double(w) : double(w);
      const long whole = long(size);
      if (FindNoCase(value, "px")) {
        width = Twips(size / double(t.pixel_multiplier) * kTwipsPerInch);
        std::snprintf(copy + length, kWidthAttributeRoom, " CellHTMLOther=\"width='%ld'\"", whole);
      } else if (std::strchr(value, '%')) {
        width = Twips(double(t.total) * size / 100);
        std::snprintf(copy + length, kWidthAttributeRoom, " CellHTMLOther=\"width='%ld%%'\"", whole);
      } else {
        width = Twips(size * kTwipsPerInch);
      }
      fixed = w > 0 ? 0 : 1;
    }
  }
  SetTableColumn(g, column, width, fixed);
  return true;
}

void ReleaseColumnTexts(RAZAviZiredod* session) {
  for (char*& slot : session->Globals->CellTexts) {
    if (slot) TARNO_FREE(session, slot);
    slot = nullptr;
  }
}

int32_t Table(Handler& h) {
  const uint16_t rows = h.args.Word();
  const uint16_t columns = h.args.Word();
  if (rows < 1 || rows > 255 || columns < 1 || columns > 64) return Refuse(h.chunk), kDispatchDone;
  RAZAviZiredod* s = h.session;
  SessionGlobals* g = s->Globals;
  const char* properties = h.args.Text();
  char* value = s->ScratchText2;
  value[0] = '\0';
  const bool has_width = GetOptionValue(properties, "TableWidth=", value) != 0;
  const int fit = !has_width || StartsNoCase(value, "FIT") ? 1 : 0;
  value[0] = '\0';
  GetOptionValue(properties, "PixelMultiplier=", value);
  long multiplier = std::atol(value);
  if (multiplier <= 0 || multiplier > kMaxPixelMultiplier) multiplier = kDefaultPixelMultiplier;
  TableColumns t{s, h.chunk->Item->DefaultTableWidth, columns, multiplier};
  ReleaseColumnTexts(s);
  for (int i = 0; i < kTableLayoutColumns; ++i) SetTableColumn(g, i, 0, 0);
  for (int column = 0; column < columns; ++column) {
    if (column >= kRowTextSlots) {
      SetTableColumn(g, column, uint16_t(t.total / columns), 0);
    } else if (h.args.NextIsNumeric()) {
      const float v = float(h.args.Number(1.0));
      const uint16_t width = Twips((v > 0 ? double(v) : -double(v)) * kTwipsPerInch);
      SetTableColumn(g, column, width, v > 0 ? 0 : 1);
      t.total += width;
    } else if (h.args.NextIsText()) {
      if (!LayColumnFromText(t, column, h.args.Text())) {
        ReleaseColumnTexts(s);
        h.chunk->Status = kStatusOutOfMemory;
        return kDispatchDone;
      }
    } else {
      SetTableColumn(g, column, uint16_t(t.total / columns), 0);
    }
  }
  g->table_width = uint16_t(t.total > 65535 ? 65535 : t.total);
  // An empty option text is no option text: the table builder then takes
  // the fit-to-window switch into the table's begin record.
  h.chunk->Status = AppendTableOverLayout(h.chunk, rows, columns, fit, *properties ? properties : nullptr);
  ReleaseColumnTexts(s);
  return kDispatchDone;
}

// The row a new row copies: "Row n" of a table (Row 1 for 0); a Row chunk
// is that row itself.
void RowToCopyName(KavelRTChunk* chunk, uint16_t row, char* name, size_t size) {
  name[0] = '\0';
  if (chunk->LastLevelType == CHUNK_TABLE) std::snprintf(name, size, "Row %u", unsigned(row ? row : 1));
}

int32_t Row(Handler& h) {
  ClearEventSlots(h.chunk);
  RAZAviZiredod* s = h.session;
  SessionGlobals* g = s->Globals;
  const int32_t copy = h.args.Boolean();
  const uint16_t row = h.args.Word();
  char name[32];
  RowToCopyName(h.chunk, row, name, sizeof name);
  ReleaseColumnTexts(s);
  for (int i = 0; i < kRowTextSlots && !copy; ++i) {
    const char* cell = h.args.Text();
    if (!*cell) continue;
    g->CellTexts[i] = KavelAllocateString(s, __LINE__, __FILE__, cell, uint32_t(std::strlen(cell)));
    if (!g->CellTexts[i]) {
      ReleaseColumnTexts(s);
      h.chunk->Status = kStatusOutOfMemory;
      return kDispatchDone;
    }
  }
  g->TargetFirstRecord = 0;
  g->TargetLastRecord = 0;
  h.chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, *name ? name : nullptr, nullptr);
  h.chunk->Status = 0;
  if (g->TargetFirstRecord)
    h.chunk->AlterRichText(kActionAppendRow, g->TargetFirstRecord, g->TargetLastRecord, uint32_t(copy), 0, nullptr,
                           nullptr, nullptr, nullptr);
  if (!copy) ReleaseColumnTexts(s);
  return kDispatchDone;
}

int32_t Replace(Handler& h) {
  uint16_t target_length = 0, with_length = 0;
  const char* target = h.args.Text(nullptr, &target_length);
  const char* with = h.args.Text(nullptr, &with_length);
  const char* filter = h.args.Text();
  if (!*target || !*with) return Refuse(h.chunk), kDispatchDone;
  h.chunk->Status = 0;
  h.chunk->AlterRichText(kActionReplaceText, with_length, target_length, ReplaceFilterFlags(filter), 0,
                         const_cast<char*>(with), const_cast<char*>(target), nullptr, nullptr);
  return kDispatchDone;
}

int32_t TextValue(Handler& h, int unformatted) {
  const char* sub_definition = h.args.Text();
  RAZAviZiredod* s = h.session;
  std::string sub(sub_definition);
  s->ReturnArea[0] = '\0';
  s->ReturnLength = 0;
  s->ScratchText1[0] = '\0';
  h.chunk->AlterRichText(kActionTextRead, 2332, uint32_t(unformatted), 0, 0, nullptr, nullptr,
                         sub.empty() ? nullptr : sub.c_str(), nullptr);
  if (h.chunk->Error || (h.chunk->Status && h.chunk->Status != kStatusReadOnlyDone)) return kDispatchDone;
  return AnswerReturnArea(h);
}

int32_t Generate(Handler& h) {
  h.chunk->Error = 0;
  const std::string definition = h.args.Text("");
  const std::string kind = h.args.Text("");
  uint16_t length = 0;
  const char* properties = h.args.Text(nullptr, &length);
  char* html = h.chunk->GenerateHTML(definition.empty() ? nullptr : definition.c_str(),
                                     kind.empty() ? nullptr : kind.c_str(), properties, length);
  if (h.chunk->Error || (h.chunk->Status && h.chunk->Status != kStatusReadOnlyDone)) {
    if (html) h.session->KavelDeallocPtr(html);
    return kDispatchDone;
  }
  return AnswerOwnedHTML(h, html);
}

int32_t EncodedValue(Handler& h) {
  const double maximum = h.args.Number(0);
  const char* object = h.args.Text();
  const char* encoding = h.args.Text();
  const int64_t whole = TruncatedWhole(maximum);
  const uint16_t size = whole == 0 ? 4096 : whole < 0 || whole >= 65342 ? 65341 : uint16_t(whole);
  const uint16_t mark = StartsNoCase(object, "File") || StartsNoCase(object, "Att") ? 1 : 0;
  const uint16_t kind = FindNoCase(encoding, "CRLF") ? 1 : FindNoCase(encoding, "binary") ? 2 : 0;
  const char* value = h.chunk->GetEncodedValue(size, mark, kind);
  JSONRPCTextResult(h.session, h.request->id, value ? value : "", h.request->save, h.request->note);
  return kDispatchAnswered;
}

int32_t AnswerLong(Handler& h, int32_t value) {
  JSONRPCLongResult(h.session, h.request->id, value, h.request->save, h.request->note);
  return kDispatchAnswered;
}

int32_t AnswerBool(Handler& h, int value) {
  JSONRPCBoolResult(h.session, h.request->id, value, h.request->save, h.request->note);
  return kDispatchAnswered;
}

// Methods that answer -32601 over a script: their handlers are not offered
// (the subsystem they need is not built, or nothing would be done).
constexpr int32_t kNotOffered = kRpcMethodNotFound;

int32_t RunMethod(Handler& h, uint32_t id) {
  KavelRTChunk* c = h.chunk;
  ScriptArguments& a = h.args;
  switch (id) {
    case 2351: case 2374: {
      uint16_t length = 0;
      const char* text = a.Text(nullptr, &length);
      h.insert ? c->InsertAnchor(text, length) : c->AppendAnchor(text, length);
      return kDispatchDone;
    }
    case 2411: case 2415: {
      uint16_t l4 = 0, l5 = 0, l6 = 0, l8 = 0;
      const char* name = a.Text("Untitled");
      const char* type = a.Text("Text");
      const char* edit = a.Text("Editable");
      const char* formula = a.Text(nullptr, &l4);
      const char* translation = a.Text(nullptr, &l5);
      const char* validation = a.Text(nullptr, &l6);
      const char* font = a.Text();
      const char* choices = a.Text(nullptr, &l8);
      const char* description = a.Text();
      const char* properties = a.Text();
      // The field method builds the field in the chunk's field buffers and
      // adds it under the append flag as the dispatch set it.
      c->Status = c->AppendField(name, type, edit, formula, l4, translation, l5, validation, l6, font, choices, l8,
                                 description, properties);
      return kDispatchDone;
    }
    case 2808: case 2810: case 2809: case 2811: case 2358: case 2381:
      return DesignBody(h, id);
    case 2438: case 2439: {
      ClearEventSlots(c);
      const char* type = a.Text();
      // A file path or image data: as the script gave it.
      const char* value = a.Utf8Text();
      const char* properties = a.Text();
      c->Status = c->AppendGraphic(type, value, properties);
      return kDispatchDone;
    }
    case 2448: case 2449: {
      ClearEventSlots(c);
      const char* type = a.Text();
      // A path, or HTML that the import decodes as the script's own UTF-8.
      const char* source = a.Utf8Text();
      const char* properties = a.Text("");
      c->Status = c->AppendHTML(type, source, InlineSourceOptions(type, properties).c_str());
      if (c->Status == kStatusBadArgument) h.request->expected = "a source type of FILE, INLINE, URL, BodyContext or NONE";
      return kDispatchDone;
    }
    case 2354: case 2377: {
      const uint16_t count = a.Word();
      const int32_t paragraph = a.Boolean();
      if (count != 0 || paragraph == 1) h.insert ? c->InsertNewLines(count, paragraph) : c->AppendNewLines(count, paragraph);
      return kDispatchDone;
    }
    case 2409: case 2410:
      c->AlterRichText(kActionAppendPageBreak, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      return kDispatchDone;
    case 2355: case 2378: return Row(h);
    case 2359: case 2382: return Table(h);
    case 2360: case 2383: {
      const uint16_t count = a.Word();
      c->Status = count == 0 ? 0 : h.insert ? c->InsertTabs(count) : c->AppendTabs(count);
      return kDispatchDone;
    }
    case 2361: case 2384: return TextEdit(h);
    case 2433: case 2434: {
      const char* source = a.Text();
      if (!*source) return Refuse(c), kDispatchDone;
      return kNotOffered;
    }
    case 2363: {
      const char* font = a.Text();
      const char* match = a.Text();
      c->Status = c->ChangeFont(font, match, a.Boolean());
      return kDispatchDone;
    }
    case 2413: {
      uint16_t length = 0;
      const char* properties = a.Text(nullptr, &length);
      c->Status = c->ChangeTable(properties, length);
      return kDispatchDone;
    }
    case 2807: c->ConvertBitmaps(a.Text()); return kDispatchDone;
    case 2366: c->Status = c->Remove(); return kDispatchDone;
    case 2368: {
      const char* font = a.Text();
      c->Status = 0;
      return AnswerBool(h, c->FontInUse(font));
    }
    case 2419: case 2431: return Generate(h);
    case 2435: {
      const char* type = a.Text();
      if (!*type) return Refuse(c), kDispatchDone;
      return AnswerLong(h, int32_t(c->GetCount(type)));
    }
    case 2825: return EncodedValue(h);
    case 2432: return AnswerBool(h, c->GetLastTarget(1));
    case 2369: return AnswerBool(h, c->GetNextTarget(1));
    case 2370: return AnswerBool(h, c->GetPreviousTarget(1));
    case 2371: return TextValue(h, 0);
    case 2418: return TextValue(h, 1);
    case 2372: c->Highlight(a.Boolean()); return kDispatchDone;
    case 2373: {
      uint16_t length = 0;
      const char* text = a.Text(nullptr, &length);
      if (*text) c->Status = c->HighlightText(text, length);
      return kDispatchDone;
    }
    case 2389: c->RemoveHotspots(); return kDispatchDone;
    case 2390: c->RemoveLinks(a.Boolean()); return kDispatchDone;
    case 2391: c->RemoveSections(); return kDispatchDone;
    case 2392: return Replace(h);
    case 2395: {
      const std::string sub = a.Text();
      uint16_t length = 0;
      const char* text = a.Text("", &length);
      const char* font = a.Text();
      c->Status = c->SetTextValue(sub.c_str(), text, length, font);
      return kDispatchDone;
    }
    case 2397: {
      if (c->LastLevelType != CHUNK_TABLE) return c->Error = kStatusNotATable, kDispatchDone;
      const uint16_t row = a.Word();
      if (row == 0) return Refuse(c), kDispatchDone;
      const int32_t skip = a.Boolean(), numeric = a.Boolean(), reverse = a.Boolean();
      c->Status = c->SortByRow(row, skip, numeric, reverse, a.Text());
      return kDispatchDone;
    }
    case 2406:
      c->AlterRichText(kActionSplitCells, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      return kDispatchDone;
    case 2400: {
      const char* definition = a.Text();
      if (!*definition || c->ZoomIn(definition) == 0) Refuse(c);
      return kDispatchDone;
    }
    case 2402: c->ZoomOut(); return kDispatchDone;
    default:
      return kNotOffered;
  }
}

// A request that left the chunk's error word, or a failing status word.
int32_t Outcome(KavelRTChunk* chunk, script_request* request) {
  if (chunk->Error) {
    request->failed_status = chunk->Error;
    return chunk->Error == kStatusMissingArgument ? kRpcInvalidParams : kRpcInternalError;
  }
  if (chunk->Status && chunk->Status != kStatusReadOnlyDone) {
    request->failed_status = chunk->Status;
    return kRpcInternalError;
  }
  return kDispatchDone;
}

// An append or insert at a chunk that names a part of the item (not the
// whole of it) where the item has no such part: the engine would add
// nothing and answer success.
bool AddsWhereNothingIsFound(KavelRTChunk* chunk, uint32_t id, bool insert) {
  if (!insert && !Contains(kAppendIds, id)) return false;
  if (chunk->LastLevelType == CHUNK_EVERYTHING) return false;
  return chunk->Exists() == 0;
}

}  // namespace

uint32_t ReplaceFilterFlags(const char* include_filter) {
  if (!include_filter || !*include_filter) return kScopeTextRuns;
  std::string filter(include_filter);
  for (char& c : filter) c = AsciiUpper(c);
  uint32_t flags = filter.find("EVERYTHING") != std::string::npos ? uint32_t(kScopeAll) : 0u;
  if (filter.find("NONTEXT") != std::string::npos) flags |= kScopeOtherTexts;
  if (filter.find("FORMULA") != std::string::npos) flags |= kScopeFormulas;
  if (filter.find("HIDEWHEN") != std::string::npos) flags |= kScopeHideWhen;
  if (filter.find("URL") != std::string::npos) flags |= kScopeUrls;
  const size_t text = filter.find("TEXT");
  if (text != std::string::npos && (text == 0 || filter[text - 1] != 'N')) flags |= kScopeTextRuns;
  return flags;
}

int32_t ChunkJSONDispatch(RAZAviZiredod* session, KavelRTItem* item, KavelRTChunk* chunk, uint32_t id,
                          cJSON* params, script_request* request) {
  (void)item;
  assert(request);
  if (!chunk) return kRpcNoChunk;
  chunk->Error = 0;
  chunk->Status = 0;
  request->failed_status = 0;
  if (!chunk->Item) {
    chunk->Error = kStatusChunkWithoutItem;
    return Outcome(chunk, request);
  }
  session->Globals->insertion_marking = 0;
  if (request->mode != script::ScriptMode::kMethod) {
    // Only the chunk's own properties are read and set over a script.
    if (!script::FindScriptProperty(script::kScriptChunk, id)) return kNotOffered;
    if (request->mode == script::ScriptMode::kGet) {
      if (ChunkPropertyGet(chunk, id, request) != 0 || chunk->Error) return Outcome(chunk, request);
      return kDispatchAnswered;
    }
    (void)ChunkPropertySet(chunk, id, params);  // its outcome is in the chunk's Error and Status
    return Outcome(chunk, request);
  }
  const bool insert = Contains(kInsertIds, id);
  if (insert) chunk->AppendFlag = 0;
  else if (Contains(kAppendIds, id)) chunk->AppendFlag = 1;
  int32_t result = kDispatchDone;
  if ((id == 2355 || id == 2378) && chunk->LastLevelType != CHUNK_ROW && chunk->LastLevelType != CHUNK_TABLE) {
    chunk->Error = kStatusNotATable;
  } else if (AddsWhereNothingIsFound(chunk, id, insert)) {
    chunk->Status = kStatusNotFound;
  } else {
    ScriptArguments arguments(chunk, params);
    Handler handler{session, chunk, arguments, request, insert};
    result = RunMethod(handler, id);
  }
  if (insert) chunk->AppendFlag = 1;
  if (result == kDispatchAnswered) return result;
  const int32_t outcome = Outcome(chunk, request);
  return outcome != kDispatchDone ? outcome : result;
}
