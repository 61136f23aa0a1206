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
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/chunk_methods.h"
#include "json/chunk_properties.h"
#include "json/script_arguments.h"
#include "json/script_responses.h"
#include "platform/charset.h"
#include "platform/composite.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"
#include "session/status_text.h"

namespace {

constexpr int kRowTextSlots = 20;
static_assert(kRowTextSlots <= kTableColumnTexts, "a column text argument without a slot in the table layout");
constexpr double kTwipsPerInch = 1440;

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

int32_t MethodText(Handler& h) {
  uint16_t length = 0;
  const char* text = h.args.Text(nullptr, &length);
  const char* font = h.args.Text();
  if (!*text) return kDispatchDone;
  h.insert ? h.chunk->InsertText(text, length, font) : h.chunk->AppendText(text, length, font);
  // One text record holds the text: a longer one is refused whole.
  if (h.chunk->Error == kStatusRefusedStructure)
    h.request->expected = "a text of at most 64,000 bytes (one text record); add a longer text in parts";
  return kDispatchDone;
}

// The name of the design element a body method reads; an empty one is
// refused (error 20017) and answers nullptr.
const char* DesignName(Handler& h) {
  const char* name = h.args.Text();
  if (*name) return name;
  Refuse(h.chunk);
  return nullptr;
}

// One column of a new table from its argument: a number is a width in
// inches (negative: fixed), a text a column option text whose "Width="
// gives the width (read as the chunk's own AppendTable reads it, with a
// percentage of the running total); anything else (left in place) an even
// share.
struct TableColumns {
  RAZAviZiredod* session;
  uint32_t total;  // the running total width
  uint16_t count;
  ColumnWidthRules rules;
  TableColumnLayout layout;
};

uint16_t Twips(double value) {
  if (!(value > 0)) return 0;
  return value >= 65535 ? uint16_t(65535) : uint16_t(value);
}

void SetColumn(TableColumns& t, int column, uint16_t width, uint16_t fixed) {
  t.layout.widths[column] = width;
  t.layout.fixed[column] = fixed;
}

bool LayColumnFromText(TableColumns& t, int column, const char* text) {
  uint16_t width = uint16_t(t.total / t.count), fixed = 0;
  if (*text) {
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(TARNO_ALLOC(t.session, uint32_t(length + kColumnWidthAttributeRoom + 1), 1));
    if (!copy) return false;
    std::memcpy(copy, text, length + 1);
    t.layout.texts[column] = copy;
    t.rules.percent_of = double(t.total);
    (void)ApplyColumnWidth(t.session, t.rules, text, copy, &width, &fixed);  // without a usable width: an even share
  }
  SetColumn(t, column, width, fixed);
  return true;
}

void ReleaseTexts(RAZAviZiredod* session, std::span<char*> texts) {
  for (char*& text : texts) {
    if (text) TARNO_FREE(session, text);
    text = nullptr;
  }
}

void ReleaseColumnTexts(RAZAviZiredod* session) { ReleaseTexts(session, session->Globals->CellTexts); }

int32_t MethodTable(Handler& h) {
  const uint16_t rows = h.args.Word();
  const uint16_t columns = h.args.Word();
  if (!TableSizeFits(rows, columns)) return Refuse(h.chunk), kDispatchDone;
  RAZAviZiredod* s = h.session;
  const char* properties = h.args.Text();
  char* value = s->ScratchText2;
  value[0] = '\0';
  const bool has_width = GetOptionValue(properties, "TableWidth=", value) != 0;
  const int fit = !has_width || StartsNoCase(value, "FIT") ? 1 : 0;
  const ColumnWidthRules rules = ReadColumnWidthRules(s, properties, 0);
  TableColumns t{s, h.chunk->Item->DefaultTableWidth, columns, rules, {}};
  ReleaseColumnTexts(s);
  for (int column = 0; column < columns; ++column) {
    // Past the argument slots no argument is read: an even share, as for an
    // argument that is neither a number nor a text.
    if (column >= kRowTextSlots) {  // NOLINT(bugprone-branch-clone)
      SetColumn(t, column, uint16_t(t.total / columns), 0);
    } else if (h.args.NextIsNumeric()) {
      const float v = float(h.args.Number(1.0));
      const uint16_t width = Twips((v > 0 ? double(v) : -double(v)) * kTwipsPerInch);
      SetColumn(t, column, width, v > 0 ? 0 : 1);
      t.total += width;
    } else if (h.args.NextIsText()) {
      if (!LayColumnFromText(t, column, h.args.Text())) {
        ReleaseTexts(s, t.layout.texts);
        h.chunk->Status = kStatusOutOfMemory;
        return kDispatchDone;
      }
    } else {
      SetColumn(t, column, uint16_t(t.total / columns), 0);
    }
  }
  t.layout.table_width = uint16_t(t.total > 65535 ? 65535 : t.total);
  // An empty option text is no option text: the table builder then takes
  // the fit-to-window switch into the table's begin record.
  h.chunk->Status = AppendTableOverLayout(h.chunk, rows, columns, fit, *properties ? properties : nullptr, t.layout);
  ReleaseTexts(s, t.layout.texts);
  return kDispatchDone;
}

// The chunk's own AppendRow adds the row (under the append flag the
// dispatcher set) and answers as it does: 546 when the table has no such
// row to copy, 263 when a cell text cannot be copied.
int32_t MethodRow(Handler& h) {
  const int copy = h.args.Boolean() ? 1 : 0;
  const uint16_t row = h.args.Word();
  const char* cells[kTableColumnTexts] = {};  // as many as the method reads
  for (int i = 0; i < kRowTextSlots && !copy; ++i) cells[i] = h.args.Text();
  h.chunk->Status = h.chunk->AppendRow(copy, row, const_cast<char**>(cells), h.insert ? 0 : 1);
  return kDispatchDone;
}

int32_t MethodReplaceText(Handler& h) {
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
  h.chunk->AlterRichText(kActionTextRead, script_codes::chunk::kPropText, uint32_t(unformatted), 0, 0, nullptr, nullptr,
                         sub.empty() ? nullptr : sub.c_str(), nullptr);
  if (h.chunk->Error || (h.chunk->Status && h.chunk->Status != kStatusReadOnlyDone)) return kDispatchDone;
  return AnswerReturnArea(h);
}

int32_t MethodGenerate(Handler& h) {
  h.chunk->Error = 0;
  const std::string definition = h.args.Text("");
  const std::string kind = h.args.Text("");
  uint16_t length = 0;
  const char* properties = h.args.Text(nullptr, &length);
  char* html = h.chunk->GenerateHTML(definition.empty() ? nullptr : definition.c_str(),
                                     kind.empty() ? nullptr : kind.c_str(), properties, length);
  if (h.chunk->Error || (h.chunk->Status && h.chunk->Status != kStatusReadOnlyDone)) {
    if (html) h.session->KavelDeallocPtr(html);
    // Without an output file the HTML must fit the answer's buffer: the
    // caller asked for more than an answer carries.
    if (h.chunk->Status == kStatusOutOfMemory) {
      h.request->reason = "the HTML is longer than a script's answer can carry (65,341 bytes)";
      h.request->expected = "a chunk whose HTML fits an answer (a smaller part of the item); a rendering into a file "
                            "writes it whole";
    }
    return kDispatchDone;
  }
  return AnswerOwnedHTML(h, html);
}

int32_t MethodGetEncodedValue(Handler& h) {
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

// The handlers of the chunk's methods, named by the handler column of
// chunk_methods.def; a pair of Append and Insert methods shares one.
int32_t MethodAnchor(Handler& h) {
  uint16_t length = 0;
  const char* text = h.args.Text(nullptr, &length);
  h.insert ? h.chunk->InsertAnchor(text, length) : h.chunk->AppendAnchor(text, length);
  return kDispatchDone;
}

int32_t MethodField(Handler& h) {
  ScriptArguments& a = h.args;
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
  h.chunk->Status = h.chunk->AppendField(name, type, edit, formula, l4, translation, l5, validation, l6, font,
                                         choices, l8, description, properties);
  return kDispatchDone;
}

int32_t MethodFormBody(Handler& h) {
  if (const char* name = DesignName(h))
    h.chunk->Status = h.insert ? h.chunk->InsertFormBody(name) : h.chunk->AppendFormBody(name);
  return kDispatchDone;
}

int32_t MethodPageBody(Handler& h) {
  if (const char* name = DesignName(h))
    h.chunk->Status = h.insert ? h.chunk->InsertPageBody(name) : h.chunk->AppendPageBody(name);
  return kDispatchDone;
}

int32_t MethodSubformBody(Handler& h) {
  if (const char* name = DesignName(h)) h.chunk->Status = h.chunk->AppendSubformBody(name, 0, h.insert ? 0 : 1);
  return kDispatchDone;
}

int32_t MethodGraphic(Handler& h) {
  ClearEventSlots(h.chunk);
  const char* type = h.args.Text();
  // A file path or image data: as the script gave it.
  const char* value = h.args.Utf8Text();
  const char* properties = h.args.Text();
  h.chunk->Status = h.chunk->AppendGraphic(type, value, properties);
  return kDispatchDone;
}

int32_t MethodHtml(Handler& h) {
  ClearEventSlots(h.chunk);
  const char* type = h.args.Text();
  // A path, or HTML that the import decodes as the script's own UTF-8.
  const char* source = h.args.Utf8Text();
  const char* properties = h.args.Text("");
  h.chunk->Status = h.chunk->AppendHTML(type, source, InlineSourceOptions(type, properties).c_str());
  if (h.chunk->Status == kStatusBadArgument) h.request->expected = "a source type of FILE, INLINE, BodyContext or NONE";
  if (h.chunk->Error == kStatusTextFileUnreadable) h.request->expected = "the path of an HTML file that can be read";
  // An import that failed on what it was given: the source is not HTML
  // (binary bytes), or nests its tables too deep.
  if (h.chunk->Error == kStatusDependencyFailed && h.chunk->Status == kStatusBadInput)
    h.request->expected = "HTML text that the parser can read (not binary bytes)";
  if (h.chunk->Status == kStatusTablesTooDeep)
    h.request->expected = "HTML whose tables nest at most nine deep";
  return kDispatchDone;
}

int32_t MethodNewLines(Handler& h) {
  const uint16_t count = h.args.Word();
  const int32_t paragraph = h.args.Boolean();
  if (count != 0 || paragraph == 1)
    h.insert ? h.chunk->InsertNewLines(count, paragraph) : h.chunk->AppendNewLines(count, paragraph);
  return kDispatchDone;
}

int32_t MethodPageBreak(Handler& h) {
  h.chunk->AlterRichText(kActionAppendPageBreak, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return kDispatchDone;
}


int32_t MethodTabs(Handler& h) {
  const uint16_t count = h.args.Word();
  h.chunk->Status = count == 0 ? 0 : h.insert ? h.chunk->InsertTabs(count) : h.chunk->AppendTabs(count);
  return kDispatchDone;
}


// XML sources are refused when empty; the XML import is not offered.
int32_t MethodXml(Handler& h) {
  const char* source = h.args.Text();
  if (!*source) return Refuse(h.chunk), kDispatchDone;
  return kNotOffered;
}

int32_t MethodChangeFont(Handler& h) {
  const char* font = h.args.Text();
  const char* match = h.args.Text();
  h.chunk->Status = h.chunk->ChangeFont(font, match, h.args.Boolean());
  return kDispatchDone;
}

int32_t MethodChangeTable(Handler& h) {
  uint16_t length = 0;
  const char* properties = h.args.Text(nullptr, &length);
  h.chunk->Status = h.chunk->ChangeTable(properties, length);
  return kDispatchDone;
}

int32_t MethodConvertBitmaps(Handler& h) {
  h.chunk->ConvertBitmaps(h.args.Text());
  return kDispatchDone;
}

int32_t MethodRemove(Handler& h) {
  h.chunk->Status = h.chunk->Remove();
  return kDispatchDone;
}

int32_t MethodFontInUse(Handler& h) {
  const char* font = h.args.Text();
  h.chunk->Status = 0;
  return AnswerBool(h, h.chunk->FontInUse(font));
}


int32_t MethodGetCount(Handler& h) {
  const char* type = h.args.Text();
  if (!*type) return Refuse(h.chunk), kDispatchDone;
  return AnswerLong(h, int32_t(h.chunk->GetCount(type)));
}

int32_t MethodGetLastTarget(Handler& h) { return AnswerBool(h, h.chunk->GetLastTarget(1)); }
int32_t MethodGetNextTarget(Handler& h) { return AnswerBool(h, h.chunk->GetNextTarget(1)); }
int32_t MethodGetPreviousTarget(Handler& h) { return AnswerBool(h, h.chunk->GetPreviousTarget(1)); }
int32_t MethodGetTextValue(Handler& h) { return TextValue(h, 0); }
int32_t MethodGetUnformattedText(Handler& h) { return TextValue(h, 1); }

int32_t MethodHighlight(Handler& h) {
  h.chunk->Highlight(h.args.Boolean());
  return kDispatchDone;
}

int32_t MethodHighlightText(Handler& h) {
  uint16_t length = 0;
  const char* text = h.args.Text(nullptr, &length);
  if (*text) h.chunk->Status = h.chunk->HighlightText(text, length);
  return kDispatchDone;
}

int32_t MethodRemoveHotspots(Handler& h) {
  h.chunk->RemoveHotspots();
  return kDispatchDone;
}

int32_t MethodRemoveLinks(Handler& h) {
  h.chunk->RemoveLinks(h.args.Boolean());
  return kDispatchDone;
}

int32_t MethodRemoveSections(Handler& h) {
  h.chunk->RemoveSections();
  return kDispatchDone;
}


int32_t MethodSetTextValue(Handler& h) {
  const std::string sub = h.args.Text();
  uint16_t length = 0;
  const char* text = h.args.Text("", &length);
  const char* font = h.args.Text();
  h.chunk->Status = h.chunk->SetTextValue(sub.c_str(), text, length, font);
  return kDispatchDone;
}

int32_t MethodSortByRow(Handler& h) {
  KavelRTChunk* c = h.chunk;
  if (c->LastLevelType != CHUNK_TABLE) return c->Error = kStatusNotATable, kDispatchDone;
  const uint16_t row = h.args.Word();
  if (row == 0) return Refuse(c), kDispatchDone;
  const int32_t skip = h.args.Boolean(), numeric = h.args.Boolean(), reverse = h.args.Boolean();
  c->Status = c->SortByRow(row, skip, numeric, reverse, h.args.Text());
  return kDispatchDone;
}

int32_t MethodSplitCells(Handler& h) {
  h.chunk->AlterRichText(kActionSplitCells, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return kDispatchDone;
}

// A definition of a part the chunk does not hold (a "Table 99" of a body
// with two tables) is refused here, naming the part, and the chunk stays as
// it was: an append after the zoom would fail far from the request at fault.
int32_t MethodZoomIn(Handler& h) {
  const char* definition = h.args.Text();
  if (!*definition) return Refuse(h.chunk), kDispatchDone;
  const std::unique_ptr<KavelRTChunk> part(h.chunk->DefineSubChunk(definition));
  if (!part) return Refuse(h.chunk), kDispatchDone;  // a definition that does not parse
  if (part->LastLevelType != CHUNK_EVERYTHING && part->Exists() == 0) {
    h.chunk->Status = kStatusNotFound;
    h.request->reason = "the part \"" + plat::LmbcsToUtf8(definition) + "\" was not found";
    h.request->expected = "a definition of a part that the chunk holds";
    return kDispatchDone;
  }
  if (h.chunk->ZoomIn(definition) == 0) Refuse(h.chunk);
  return kDispatchDone;
}

int32_t MethodZoomOut(Handler& h) {
  h.chunk->ZoomOut();
  return kDispatchDone;
}

// The handler column of chunk_methods.def, row for row: a row whose handler
// is None has none. A row naming a handler that is not written here does not
// compile.
using MethodHandler = int32_t (*)(Handler&);
constexpr MethodHandler MethodNone = nullptr;
constexpr MethodHandler kMethodHandlers[] = {
#define TARNO_CHUNK_METHOD(name, edit, handler, flags, signature) Method##handler,
#include "json/chunk_methods.def"
};
static_assert(std::size(kMethodHandlers) == std::size(script::kChunkMethodRows));

// The handler of a row, or none.
MethodHandler HandlerOfRow(const script::chunk_method_row* row) {
  return row ? kMethodHandlers[row - script::kChunkMethodRows] : nullptr;
}

int32_t RunMethod(Handler& h, const script::chunk_method_row* row) {
  const MethodHandler handler = HandlerOfRow(row);
  return handler ? handler(h) : kNotOffered;
}

// A request that left the chunk's error word, or a failing status word.
int32_t Outcome(KavelRTChunk* chunk, script_request* request) {
  const bool status_failed = chunk->Status && chunk->Status != kStatusReadOnlyDone;
  if (!chunk->Error && !status_failed) return kDispatchDone;
  request->failed_status = chunk->Error ? chunk->Error : chunk->Status;
  // An error word that names a failure in general (an import or a copy
  // failed) comes with the status that says what failed.
  if (chunk->Error && status_failed && chunk->Status != chunk->Error) request->cause_status = chunk->Status;
  const bool argument_fault = chunk->Error == kStatusMissingArgument || request->expected;
  return argument_fault ? kRpcInvalidParams : kRpcInternalError;
}

[[nodiscard]] plat::STATUS CountRecord(void* context, const char*, uint16_t, uint32_t) {
  ++*static_cast<uint32_t*>(context);
  return 0;
}

// A request that failed as invalid rich text on an item whose stored
// records are damaged says so, and after which record, in place of the
// status's general text.
void SayItemDamage(KavelRTChunk* chunk, script_request* request) {
  if (chunk->Status != kStatusBadStructure || chunk->Error == kStatusRefusedStructure || !request->reason.empty())
    return;
  const KavelRTItem* item = chunk->Item;
  if (!item || !item->Handle || !item->FieldName) return;
  uint32_t records = 0;
  const plat::STATUS damage = plat::CompositeEnumerateItems(item->Handle, item->FieldName, &CountRecord, &records);
  if (damage == plat::NOERROR || damage == plat::ERR_ITEM_NOT_FOUND) return;
  request->reason = "the item \"" + plat::LmbcsToUtf8(item->FieldName) + "\" is damaged after record " +
                    std::to_string(records) + ": " + StatusText(uint16_t(damage)) + " (status " +
                    std::to_string(damage) + ")";
}

// An append or insert at a chunk that names a part of the item (not the
// whole of it) where the item has no such part: the engine would add
// nothing and answer success.
bool AddsWhereNothingIsFound(KavelRTChunk* chunk, script::ChunkEdit edit) {
  if (edit != script::ChunkEdit::kAppend && edit != script::ChunkEdit::kInsert) return false;
  if (chunk->LastLevelType == CHUNK_EVERYTHING) return false;
  return chunk->Exists() == 0;
}

}  // namespace

// The XML handler only turns an empty source away: the XML import is not
// offered.
bool ChunkMethodCarriedOut(uint32_t id) {
  const MethodHandler handler = HandlerOfRow(script::FindChunkMethodRow(id));
  return handler && handler != &MethodXml;
}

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

int32_t BeginChunkRequest(RAZAviZiredod* session, KavelRTChunk* chunk, script_request* request) {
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
  return kDispatchDone;
}

int32_t ChunkJSONDispatch(RAZAviZiredod* session, KavelRTItem* item, KavelRTChunk* chunk, uint32_t id,
                          cJSON* params, script_request* request) {
  (void)item;
  if (const int32_t refused = BeginChunkRequest(session, chunk, request)) return refused;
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
  // The append flag the engine reads for every edit, for this request.
  const script::chunk_method_row* row = script::FindChunkMethodRow(id);
  const script::ChunkEdit edit = row ? row->edit : script::ChunkEdit::kOther;
  const bool insert = edit == script::ChunkEdit::kInsert;
  std::optional<ChunkPlacement> placement;
  if (edit != script::ChunkEdit::kOther) placement.emplace(chunk, insert ? 0 : 1);
  int32_t result = kDispatchDone;
  // Rows are added to a table or at a row: any other chunk is turned away
  // here with 20020, before the row method (which answers 20016) runs.
  if ((id == kActionAppendRow || id == kActionInsertRow) && chunk->LastLevelType != CHUNK_ROW &&
      chunk->LastLevelType != CHUNK_TABLE) {
    chunk->Error = kStatusNotATable;
  } else if (AddsWhereNothingIsFound(chunk, edit)) {
    chunk->Status = kStatusNotFound;
  } else {
    ScriptArguments arguments(chunk, params);
    Handler handler{session, chunk, arguments, request, insert};
    try {
      result = RunMethod(handler, row);
    } catch (const ArgumentTooLong&) {
      chunk->Error = kStatusMissingArgument;
      request->expected = kArgumentTooLongExpected;
      result = kDispatchDone;
    }
  }
  placement.reset();
  if (result == kDispatchAnswered) return result;
  SayItemDamage(chunk, request);
  const int32_t outcome = Outcome(chunk, request);
  return outcome != kDispatchDone ? outcome : result;
}
