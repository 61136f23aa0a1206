// The chunk's properties over a script, by property ID: each family is read
// or written where the engine answers it (the return area, a scratch text,
// the answer word, a located record), through the chunk's gateway with the
// property's action.
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/chunk_dispatch.h"
#include "json/chunk_properties.h"
#include "json/script_arguments.h"
#include "json/script_responses.h"
#include "platform/timedate.h"
#include "richtext/engine/engine.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

namespace {

constexpr uint32_t kReadOnlyProperty = 0x10000;
// Bytes of the MD5 texts cleared before they are read.
constexpr size_t kDigestRoom = 64;
// The smallest image ratio that is believed.
constexpr double kSmallestRatio = 0.001;

// A property's value as the getter found it.
struct PropertyValue {
  enum Kind { kLong, kShort, kDouble, kText } kind = kLong;
  int32_t number = 0;
  double real = 0;
  std::string text;
};

PropertyValue Long(int32_t n) { return {PropertyValue::kLong, n, 0, {}}; }
PropertyValue Truth(bool on) { return Long(on ? -1 : 0); }
PropertyValue Real(double r) { return {PropertyValue::kDouble, 0, r, {}}; }
PropertyValue Text(const char* t) { return {PropertyValue::kText, 0, 0, t ? t : ""}; }

void Act(KavelRTChunk* c, uint16_t action, uint32_t n1, uint32_t n2 = 0, const char* text1 = nullptr) {
  c->AlterRichText(action, n1, n2, 0, 0, const_cast<char*>(text1), nullptr, nullptr, nullptr);
}

// The item holds an open note and is connected.
bool Connected(const KavelRTChunk* c) { return c->Item && c->Item->Handle && c->Item->IsConnected; }

PropertyValue ReturnAreaText(RAZAviZiredod* s) {
  const size_t length = s->ReturnLength < kReturnAreaSize ? s->ReturnLength : kReturnAreaSize - 1;
  s->ReturnArea[length] = '\0';
  return Text(s->ReturnArea);
}

// A text the engine leaves in the return area.
PropertyValue ReturnAreaAnswer(KavelRTChunk* c, uint16_t action, uint32_t id, uint32_t n2 = 0) {
  RAZAviZiredod* s = c->Session;
  std::memset(s->ReturnArea, 0, 100);
  s->ReturnLength = 0;
  Act(c, action, id, n2);
  return ReturnAreaText(s);
}

// A text the engine leaves in the return area with its line breaks as zero
// bytes: the whole length it reports, each line break as a newline, instead
// of the text up to its first line break.
PropertyValue ReturnAreaLinesAnswer(KavelRTChunk* c, uint16_t action, uint32_t id, uint32_t n2 = 0) {
  RAZAviZiredod* s = c->Session;
  (void)ReturnAreaAnswer(c, action, id, n2);  // leaves the text and its length in the return area
  const size_t length = s->ReturnLength < kReturnAreaSize ? s->ReturnLength : kReturnAreaSize - 1;
  std::string text(s->ReturnArea, length);
  std::replace(text.begin(), text.end(), '\0', '\n');
  return {PropertyValue::kText, 0, 0, std::move(text)};
}

// An attachment's creation or modification time as the engine writes it
// into the return area; the session's work time for it starts at the present.
PropertyValue FileTime(KavelRTChunk* c, uint32_t id) {
  plat::TimeNow(&c->Session->Globals->attachment_time);
  return ReturnAreaAnswer(c, kActionFileTime, id);
}

// A cell's colour as a script reads it: the name of one of the sixteen
// standard colours, else "rgb(r,g,b)"; an empty text when the cell has none
// or the item is not connected.
PropertyValue CellColourAnswer(KavelRTChunk* c, uint32_t id) {
  SessionGlobals* g = c->Session->Globals;
  g->ColorIndex = 0;
  g->ColorRGB = 0;
  g->cell_colour_found = 0;
  if (!Connected(c)) return Text("");
  Act(c, kActionCellColorRead, id);
  if (!g->cell_colour_found) return Text("");
  uint32_t rgb = g->ColorRGB;
  if (!rgb && g->ColorIndex < kPaletteSize) rgb = PaletteColor(g->ColorIndex);
  char text[40];
  const int standard = BasicPaletteIndexOfColor(rgb);
  if (standard >= 0) {
    ColorIndexToName(uint16_t(standard), text, 0, ClientPreference(c->Session));
  } else {
    std::snprintf(text, sizeof text, "rgb(%u,%u,%u)", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  }
  return Text(text);
}

PropertyValue Scratch(char* scratch) {
  scratch[kScratchTextSize - 1] = '\0';
  return Text(scratch);
}

// A text the engine leaves in the first scratch text.
PropertyValue Scratch1Answer(KavelRTChunk* c, uint16_t action, uint32_t id) {
  RAZAviZiredod* s = c->Session;
  s->ScratchText1[0] = '\0';
  Act(c, action, id);
  return Scratch(s->ScratchText1);
}

// A text the engine leaves in the third scratch text, read only on a
// connected item; otherwise the placeholder.
PropertyValue Scratch3Answer(KavelRTChunk* c, uint16_t action, uint32_t id, const char* placeholder,
                             uint32_t n2 = 0) {
  RAZAviZiredod* s = c->Session;
  if (Connected(c)) {
    s->ScratchText3[0] = '\0';
    Act(c, action, id, n2);
  } else {
    std::snprintf(s->ScratchText3, kScratchTextSize, "%s", placeholder);
  }
  return Scratch(s->ScratchText3);
}

bool IsTrueText(const char* text) { return EqualsNoCase(text, std::strlen(text), "TRUE", 4); }

PropertyValue TruthFromScratch1(KavelRTChunk* c, uint16_t action, uint32_t id, bool clear_status) {
  RAZAviZiredod* s = c->Session;
  s->ScratchText1[0] = '\0';
  Act(c, action, id);
  if (clear_status) c->Status = 0;
  return Truth(IsTrueText(s->ScratchText1));
}

// The answer word of the test actions, which run by the property's ID.
PropertyValue TruthFromAnswerWord(KavelRTChunk* c, uint32_t id) {
  c->Session->Globals->PropertyTruth = 0;
  Act(c, uint16_t(id), id);
  c->Status = 0;
  return Truth(c->Session->Globals->PropertyTruth != 0);
}

// An attachment's size, which the engine sums in the third scratch text, read
// only on a connected item.
PropertyValue FileSizeFromScratch3(KavelRTChunk* c, uint16_t action, uint32_t id) {
  RAZAviZiredod* s = c->Session;
  if (!Connected(c)) return Long(0);
  std::snprintf(s->ScratchText3, kScratchTextSize, "0");
  Act(c, action, id);
  return Long(int32_t(std::atol(s->ScratchText3)));
}

PropertyValue RealFromScratch3(KavelRTChunk* c, uint16_t action, uint32_t id) {
  RAZAviZiredod* s = c->Session;
  if (!Connected(c)) return Real(0);
  s->ScratchText3[0] = '\0';
  Act(c, action, id);
  return Real(std::atof(s->ScratchText3));
}

PropertyValue LocatedRecord(KavelRTChunk* c, bool last) {
  const LocatedRecords located = LocateTarget(c, 0);
  return Long(int32_t(last ? located.last : located.first));
}

bool PlainLevel(const chunkdef_info* level) {
  return level && (level->relation == CHUNK_REL_CONTAINS || level->relation == CHUNK_REL_STARTS_WITH);
}

// The index the last level names, when it names one.
PropertyValue TargetNth(KavelRTChunk* c) {
  const chunkdef_info* last = LastChunkLevel(c);
  char* scratch = c->Session->ScratchText3;
  std::snprintf(scratch, kScratchTextSize, "0");
  if (PlainLevel(last) && last->range_count > 0)
    std::snprintf(scratch, kScratchTextSize, "%ld", long(last->range_from[0]));
  return Long(int32_t(std::atol(scratch)));
}

// The column or row of a cell named by a Row and a Column level.
PropertyValue TargetCell(KavelRTChunk* c, uint32_t id) {
  char* scratch = c->Session->ScratchText3;
  std::snprintf(scratch, kScratchTextSize, "0");
  const chunkdef_info* last = LastChunkLevel(c);
  const chunkdef_info* before = nullptr;
  for (const chunkdef_info* level = c->Context ? c->Context->Levels : nullptr; level && level != last;
       level = level->next)
    before = level;
  if (PlainLevel(last) && PlainLevel(before) &&
      ((last->type == CHUNK_ROW && before->type == CHUNK_COLUMN) ||
       (last->type == CHUNK_COLUMN && before->type == CHUNK_ROW)))
    Act(c, uint16_t(id), id);
  return Long(int32_t(std::atoi(scratch)));
}

PropertyValue Formula(KavelRTChunk* c, uint16_t action, uint32_t id) {
  RAZAviZiredod* s = c->Session;
  if (!Connected(c)) return Text("");
  s->ReturnLength = 0;
  Act(c, action, id);
  if (s->ReturnLength) DecompileReturnArea(s);
  return ReturnAreaText(s);
}

PropertyValue Digest(KavelRTChunk* c, bool rich) {
  (void)(rich ? c->GetRichTextMD5(nullptr) : c->GetTextMD5(nullptr));  // the digest is read from the scratch text, the failure from Status
  return Scratch(c->Session->ScratchText1);
}

// One property request: the chunk, the property's ID and its name in the
// script table.
struct PropertyCall {
  KavelRTChunk* c;
  uint32_t id;
  const char* name;
};

// The getters, named by the get column of chunk_properties.def; rows that
// share one answer alike, telling themselves apart by their ID.
PropertyValue GetFlag(const PropertyCall& p) {
  const uint16_t* flag = ChunkSearchSwitch(p.c, p.id);
  return Truth(flag && *flag != 0);
}
PropertyValue GetDefinition(const PropertyCall& p) { return Text(p.c->Definition); }
PropertyValue GetUnzoomedDefinition(const PropertyCall& p) {
  return Text(p.c->UnzoomedDefinition ? p.c->UnzoomedDefinition : p.c->Definition);
}

// The six event strings have consecutive codes, the slots' order.
constexpr bool EventStringsFollowOneAnother() {
  namespace codes = script_codes::chunk;
  constexpr uint32_t slots[] = {codes::kPropEventretString1, codes::kPropEventretString2,
                                codes::kPropEventRetString3, codes::kPropEventRetstring4,
                                codes::kPropEventRetString5, codes::kPropEventretString6};
  for (uint32_t i = 0; i < std::size(slots); ++i)
    if (slots[i] != codes::kPropEventretString1 + i) return false;
  return true;
}
static_assert(EventStringsFollowOneAnother(), "the event strings' codes are not the slots' order");
uint16_t EventSlot(uint32_t id) { return uint16_t(id - script_codes::chunk::kPropEventretString1 + 1); }

PropertyValue GetEventString(const PropertyCall& p) { return Text(p.c->EventRetString[EventSlot(p.id) - 1]); }
PropertyValue GetEventShort1(const PropertyCall& p) { return {PropertyValue::kShort, int16_t(p.c->EventRetShort1), 0, {}}; }
PropertyValue GetEventShort2(const PropertyCall& p) { return {PropertyValue::kShort, int16_t(p.c->EventRetShort2), 0, {}}; }
PropertyValue GetButtonText(const PropertyCall& p) { return ReturnAreaLinesAnswer(p.c, kActionButtonTextRead, p.id); }
PropertyValue GetPopUpText(const PropertyCall& p) { return ReturnAreaAnswer(p.c, kActionPopupTextRead, p.id); }
PropertyValue GetText(const PropertyCall& p) { return ReturnAreaLinesAnswer(p.c, kActionTextRead, p.id); }
PropertyValue GetUnformattedText(const PropertyCall& p) {
  return ReturnAreaLinesAnswer(p.c, kActionTextRead, p.id, 1);
}
PropertyValue GetClientJavaScript(const PropertyCall& p) {
  return Connected(p.c) ? ReturnAreaAnswer(p.c, kActionClientJavaScriptRead, p.id) : Text("");
}
PropertyValue GetWebJavaScript(const PropertyCall& p) {
  return Connected(p.c) ? ReturnAreaAnswer(p.c, kActionWebJavaScriptRead, p.id) : Text("");
}
PropertyValue GetFileTime(const PropertyCall& p) { return FileTime(p.c, p.id); }
PropertyValue GetFileName(const PropertyCall& p) { return Scratch1Answer(p.c, kActionFileNames, p.id); }
PropertyValue GetSectionTitle(const PropertyCall& p) { return Scratch1Answer(p.c, kActionSectionTitleRead, p.id); }
PropertyValue GetStyleName(const PropertyCall& p) { return Scratch1Answer(p.c, kActionStyleName, p.id); }

// A text whose reading leaves a status that is no failure of the request.
PropertyValue Scratch1AnswerClearingStatus(const PropertyCall& p, uint16_t action) {
  PropertyValue v = Scratch1Answer(p.c, action, p.id);
  p.c->Status = 0;
  return v;
}
PropertyValue GetRowLabel(const PropertyCall& p) { return Scratch1AnswerClearingStatus(p, kActionRowLabelRead); }
PropertyValue GetTargetFrame(const PropertyCall& p) { return Scratch1AnswerClearingStatus(p, kActionTargetFrameRead); }
PropertyValue GetGraphicFormat(const PropertyCall& p) { return Scratch1Answer(p.c, kActionGraphicFormat, p.id); }
PropertyValue GetGraphicOffset(const PropertyCall& p) { return Scratch1Answer(p.c, kActionGraphicOffset, p.id); }
PropertyValue GetGraphicContentID(const PropertyCall& p) { return Scratch1Answer(p.c, kActionGraphicContentId, p.id); }
PropertyValue GetGraphicStorage(const PropertyCall& p) { return Scratch1Answer(p.c, kActionGraphicStorageRead, p.id); }
PropertyValue GetFileCompression(const PropertyCall& p) {
  PropertyValue v = Scratch1Answer(p.c, kActionFileCompression, p.id);
  p.c->Session->ReturnLength = 0;
  return v;
}

// A digest the engine writes into the first scratch text, cleared first.
PropertyValue DigestAnswer(const PropertyCall& p, uint16_t action) {
  std::memset(p.c->Session->ScratchText1, 0, kDigestRoom);
  return Scratch1Answer(p.c, action, p.id);
}
PropertyValue GetGraphicMD5(const PropertyCall& p) { return DigestAnswer(p, kActionGraphicMD5); }
PropertyValue GetAttachmentMD5(const PropertyCall& p) { return DigestAnswer(p, kActionAttachmentMD5); }
PropertyValue GetResourceName(const PropertyCall& p) { return Scratch1Answer(p.c, kActionResourceName, p.id); }
PropertyValue GetFontText(const PropertyCall& p) { return Scratch3Answer(p.c, kActionTextFont, p.id, "Undefined"); }
PropertyValue GetPointSize(const PropertyCall& p) {
  return Long(int32_t(std::atol(GetFontText(p).text.c_str())));
}
PropertyValue GetLinkValue(const PropertyCall& p) { return Scratch3Answer(p.c, kActionLinkValue, p.id, "Not available"); }
PropertyValue GetParagraphStyle(const PropertyCall& p) {
  return Scratch3Answer(p.c, kActionParagraphStyle, p.id, "Undefined");
}
PropertyValue GetSimpleParagraphStyle(const PropertyCall& p) {
  return Scratch3Answer(p.c, kActionParagraphStyle, p.id, "Undefined", 1);
}
// The paragraph's kind ("p", "ul", "ol") and its list kind: the paragraph
// style's reading, which the property's ID turns into the short form.
PropertyValue GetParagraphKind(const PropertyCall& p) {
  return Scratch3Answer(p.c, kActionParagraphStyle, p.id, "Undefined");
}
// The unit a graphic's size reads in: "inches" or "pixels".
PropertyValue GetGraphicUnit(const PropertyCall& p) { return Scratch3Answer(p.c, kActionGraphicUnit, p.id, ""); }
PropertyValue GetLanguage(const PropertyCall& p) { return Scratch3Answer(p.c, kActionLanguageRead, p.id, ""); }
PropertyValue GetHotSpotBorder(const PropertyCall& p) {
  return TruthFromScratch1(p.c, kActionHotspotBorderRead, p.id, false);
}
PropertyValue GetTableFitToWindow(const PropertyCall& p) {
  return TruthFromScratch1(p.c, kActionTableFitToWindowRead, p.id, false);
}
PropertyValue GetImageInPixels(const PropertyCall& p) {
  return TruthFromScratch1(p.c, kActionImageInPixelsRead, p.id, true);
}
PropertyValue GetPassthruHTML(const PropertyCall& p) { return TruthFromScratch1(p.c, kActionPassthruRead, p.id, false); }
PropertyValue GetCellIsMerged(const PropertyCall& p) {
  RAZAviZiredod* s = p.c->Session;
  std::snprintf(s->ScratchText3, kScratchTextSize, "FALSE");
  s->Globals->TargetFirstRecord = 0;
  Act(p.c, kActionCellIsMerged, p.id);
  p.c->Status = 0;
  return Truth(IsTrueText(s->ScratchText3));
}
PropertyValue GetAnswerWord(const PropertyCall& p) { return TruthFromAnswerWord(p.c, p.id); }
PropertyValue GetFirstRecord(const PropertyCall& p) { return LocatedRecord(p.c, false); }
PropertyValue GetLastRecord(const PropertyCall& p) { return LocatedRecord(p.c, true); }
PropertyValue GetRecordType(const PropertyCall& p) {
  SessionGlobals* g = p.c->Session->Globals;
  g->TargetRecordType = 0;
  Act(p.c, kActionRecordType, p.id);
  return Long(g->TargetRecordType);
}
PropertyValue GetPABID(const PropertyCall& p) {
  SessionGlobals* g = p.c->Session->Globals;
  g->PABID = 0;
  Act(p.c, kActionParagraphId, p.id);
  return Long(g->PABID);
}
// The lengths the engine counts into the first located-record number, as the
// chunk's own property reading answers them.
PropertyValue GetLength(const PropertyCall& p) { return Long(int32_t(p.c->GetPropertyNumber(p.name))); }
PropertyValue GetFileSize(const PropertyCall& p) { return FileSizeFromScratch3(p.c, kActionFileSize, p.id); }
PropertyValue GetCompressedFileSize(const PropertyCall& p) {
  return FileSizeFromScratch3(p.c, kActionCompressedFileSize, p.id);
}
PropertyValue GetTargetNth(const PropertyCall& p) { return TargetNth(p.c); }
PropertyValue GetTargetCell(const PropertyCall& p) { return TargetCell(p.c, p.id); }
PropertyValue GetGraphicHeight(const PropertyCall& p) { return RealFromScratch3(p.c, kActionGraphicHeightRead, p.id); }
PropertyValue GetGraphicWidth(const PropertyCall& p) { return RealFromScratch3(p.c, kActionGraphicWidthRead, p.id); }
PropertyValue GetMargin(const PropertyCall& p) { return RealFromScratch3(p.c, kActionMarginsRead, p.id); }
PropertyValue GetGraphicRatio(const PropertyCall& p) {
  const double ratio = RealFromScratch3(p.c, kActionGraphicRatio, p.id).real;
  return Real(Connected(p.c) && ratio > kSmallestRatio ? ratio : 1);
}
PropertyValue GetActionFormula(const PropertyCall& p) { return Formula(p.c, kActionActionFormulaRead, p.id); }
PropertyValue GetHideFormula(const PropertyCall& p) { return Formula(p.c, kActionHideFormulaRead, p.id); }
PropertyValue GetExists(const PropertyCall& p) { return Truth(p.c->Exists() != 0); }
PropertyValue GetTargetType(const PropertyCall& p) {
  const chunkdef_info* last = LastChunkLevel(p.c);
  return Text(PlainLevel(last) ? ChunkTypeName(p.c->LastLevelType, "") : "");
}
PropertyValue GetTextMD5(const PropertyCall& p) { return Digest(p.c, false); }
PropertyValue GetRichTextMD5(const PropertyCall& p) { return Digest(p.c, true); }
PropertyValue GetAnchorText(const PropertyCall& p) {
  if (!Connected(p.c)) return Text("Not available");
  return ReturnAreaAnswer(p.c, kActionAnchorTextRead, p.id);
}
PropertyValue GetCellColor(const PropertyCall& p) { return CellColourAnswer(p.c, p.id); }

void Answer(RAZAviZiredod* s, const PropertyValue& v, script_request* r) {
  switch (v.kind) {
    case PropertyValue::kLong: JSONRPCLongResult(s, r->id, v.number, r->save, r->note); break;
    case PropertyValue::kShort: JSONRPCShortResult(s, r->id, int16_t(v.number), r->save, r->note); break;
    case PropertyValue::kDouble: JSONRPCDoubleResult(s, r->id, v.real, r->save, r->note); break;
    case PropertyValue::kText: JSONRPCTextResult(s, r->id, v.text.c_str(), r->save, r->note); break;
  }
}


// The setters, named by the set column of chunk_properties.def.
void SetFlag(const PropertyCall& p, ScriptArguments& args) {
  if (uint16_t* flag = ChunkSearchSwitch(p.c, p.id)) *flag = args.Long(0) != 0 ? 1 : 0;
}
void SetEventShort1(const PropertyCall& p, ScriptArguments& args) { p.c->EventRetShort1 = uint16_t(args.Long(0)); }
void SetEventShort2(const PropertyCall& p, ScriptArguments& args) { p.c->EventRetShort2 = uint16_t(args.Long(0)); }
void SetEventString(const PropertyCall& p, ScriptArguments& args) {
  uint16_t length = 0;
  const char* text = args.Text(nullptr, &length);
  p.c->SetEventRetString(EventSlot(p.id), text, length);
}
void SetHotSpotBorder(const PropertyCall& p, ScriptArguments& args) {
  Act(p.c, kActionHotspotBorderSet, p.id, uint32_t(args.Long(0)));
}
void SetTableFitToWindow(const PropertyCall& p, ScriptArguments& args) {
  Act(p.c, kActionTableFitToWindowSet, p.id, uint32_t(args.Long(0)));
}
void SetImageInPixels(const PropertyCall& p, ScriptArguments& args) {
  const int32_t on = args.Long(0);
  if (on && p.c->Context) p.c->Context->ImageInPixels = 1;
  Act(p.c, kActionImageInPixelsSet, p.id, uint32_t(on));
}

// A size in inches (twips are stored), or in pixels when the chunk's pixel
// switch is on; a graphic record holds 16 bits of it, so a size past them,
// or below 0, is refused instead of wrapping to another.
void SetGraphicSize(KavelRTChunk* c, uint16_t action, int32_t value) {
  const bool pixels = c->Context && c->Context->ImageInPixels;
  const int64_t size = pixels ? int64_t(value) : int64_t(value) * 1440;
  if (size < 0 || size > 0xFFFF) {
    c->Error = kStatusMissingArgument;
    return;
  }
  c->AlterRichText(action, 0, uint32_t(size), 0, 0, nullptr, nullptr, nullptr, nullptr);
}
void SetGraphicHeight(const PropertyCall& p, ScriptArguments& args) {
  SetGraphicSize(p.c, kActionGraphicHeightSet, args.Long(0));
}
void SetGraphicWidth(const PropertyCall& p, ScriptArguments& args) {
  SetGraphicSize(p.c, kActionGraphicWidthSet, args.Long(0));
}

// A point size as the font change's text; a size outside 1 to 98 is
// refused, the font left as it was.
void SetPointSize(const PropertyCall& p, ScriptArguments& args) {
  const int32_t size = args.Long(0);
  p.c->Status = 0;
  if (size < 1 || size > 98) {
    p.c->Error = kStatusMissingArgument;
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(size));
  Act(p.c, kActionChangeFont, 0, 0, text);
}
void SetPassthruHTML(const PropertyCall& p, ScriptArguments& args) {
  Act(p.c, kActionPassthruSet, uint32_t(args.Long(0)));
  Act(p.c, kActionPassthruHTML, 0);
}

// A text, empty or not, handed to the action with the property's ID and the
// text's length.
void SetTextWithLength(const PropertyCall& p, ScriptArguments& args, uint16_t action) {
  uint16_t length = 0;
  const char* text = args.Text(nullptr, &length);
  Act(p.c, action, p.id, length, text);
}
void SetButtonText(const PropertyCall& p, ScriptArguments& args) { SetTextWithLength(p, args, kActionButtonTextSet); }
void SetText(const PropertyCall& p, ScriptArguments& args) { SetTextWithLength(p, args, kActionSetText); }
void SetRowLabel(const PropertyCall& p, ScriptArguments& args) { SetTextWithLength(p, args, kActionRowLabel); }
void SetTargetFrame(const PropertyCall& p, ScriptArguments& args) { SetTextWithLength(p, args, kActionTargetFrameSet); }
void SetSectionTitle(const PropertyCall& p, ScriptArguments& args) {
  SetTextWithLength(p, args, kActionSectionTitleSet);
}
void SetPopUpText(const PropertyCall& p, ScriptArguments& args) { SetTextWithLength(p, args, kActionPopupTextSet); }

// The value text when the script gave one, an empty one too, else nullptr:
// the setters below do nothing without one.
const char* GivenText(ScriptArguments& args, uint16_t* length) {
  return args.Given() ? args.Text(nullptr, length) : nullptr;
}
// The value text when the script gave a non-empty one, else nullptr.
const char* NonEmptyText(ScriptArguments& args, uint16_t* length) {
  const char* text = GivenText(args, length);
  return text && *text ? text : nullptr;
}
void SetClientJavaScript(const PropertyCall& p, ScriptArguments& args) {
  uint16_t length = 0;
  if (const char* text = NonEmptyText(args, &length))
    Act(p.c, kActionClientJavaScriptSet, p.id, uint32_t(std::strlen(text)), text);
}
void SetWebJavaScript(const PropertyCall& p, ScriptArguments& args) {
  uint16_t length = 0;
  if (const char* text = NonEmptyText(args, &length))
    Act(p.c, kActionWebJavaScriptSet, p.id, uint32_t(std::strlen(text)), text);
}
// The text through an action with the property's ID or with 0 as its first
// number.
void ActOnGivenText(const PropertyCall& p, ScriptArguments& args, uint16_t action, uint32_t n1) {
  uint16_t length = 0;
  if (const char* text = GivenText(args, &length)) Act(p.c, action, n1, 0, text);
}
void SetFont(const PropertyCall& p, ScriptArguments& args) {
  uint16_t length = 0;
  if (const char* text = GivenText(args, &length)) {
    p.c->Status = 0;
    Act(p.c, kActionChangeFont, 0, 0, text);
  }
}
void SetParagraphStyle(const PropertyCall& p, ScriptArguments& args) {
  ActOnGivenText(p, args, kActionChangeParagraph, 0);
}
void SetLanguage(const PropertyCall& p, ScriptArguments& args) { ActOnGivenText(p, args, kActionChangeLanguage, 0); }
// The engine takes the address's length in bytes from the second number:
// without it the link would be left with an empty address.
void SetLinkURL(const PropertyCall& p, ScriptArguments& args) {
  uint16_t length = 0;
  if (const char* text = GivenText(args, &length))
    Act(p.c, kActionLinkURLSet, p.id, uint32_t(std::strlen(text)), text);
}
void SetGraphicStorage(const PropertyCall& p, ScriptArguments& args) {
  ActOnGivenText(p, args, kActionGraphicStorageSet, p.id);
}
// The name of the chunk's own property row of the script's property: the
// same name, or for the two whose names differ (the link's note and view
// IDs), the row of the same ID.
const char* ChunkRowName(const PropertyCall& p) {
  if (FindChunkProperty(p.name)) return p.name;
  for (const property_info& row : ChunkPropertyTable())
    if (row.name && row.id == p.id) return row.name;
  return p.name;
}

// Link retargeting, formulas, the anchor text and the cell colour go
// through the chunk's own property writing, which prepares what their
// actions read: a text given, an empty one too (an empty ID is all zeros,
// an empty hide formula removes the one in force).
void SetThroughChunk(const PropertyCall& p, ScriptArguments& args) {
  if (!args.Given()) return;
  uint16_t length = 0;
  const char* text = args.Text(nullptr, &length);
  // Its outcome is the chunk's Status and Error, read by the caller.
  (void)p.c->SetPropertyText(ChunkRowName(p), text, length ? length : uint16_t(std::strlen(text)));
}
// The hide formula without a text is an empty one: it is removed.
void SetHideFormula(const PropertyCall& p, ScriptArguments& args) {
  if (args.Given()) return SetThroughChunk(p, args);
  (void)p.c->SetPropertyText(ChunkRowName(p), "", 0);  // its outcome is the chunk's Status and Error
}
// A property that only reports what the chunk holds.
void SetRefused(const PropertyCall& p, ScriptArguments&) { p.c->Error = kStatusPropertyReadOnly; }

// The handlers of the chunk's properties, row for row of chunk_properties.def.
// A row naming a handler that is not written here does not compile; None is
// no handler.
using Getter = PropertyValue (*)(const PropertyCall&);
using Setter = void (*)(const PropertyCall&, ScriptArguments&);
constexpr Getter GetNone = nullptr;
constexpr Setter SetNone = nullptr;

struct property_handlers {
  uint32_t id;
  uint32_t flags;
  Getter get;
  Setter set;
};

constexpr property_handlers kPropertyHandlers[] = {
#define TARNO_CHUNK_PROPERTY(name, type, flags, get, set) {script_codes::chunk::kProp##name, flags, Get##get, Set##set},
#define TARNO_CHUNK_PROPERTY_UNNAMED(key, type, flags, get, set) {script_codes::chunk::kProp##key, flags, Get##get, Set##set},
#include "json/chunk_properties.def"
};

// A read-only property has no setter: setting it is refused before any
// handler runs.
constexpr bool ReadOnlyRowsHaveNoSetter() {
  for (const property_handlers& row : kPropertyHandlers)
    if ((row.flags & kReadOnlyProperty) && row.set) return false;
  return true;
}
static_assert(ReadOnlyRowsHaveNoSetter(), "chunk_properties.def: a read-only property names a setter");

const property_handlers* FindPropertyHandlers(uint32_t id) {
  for (const property_handlers& row : kPropertyHandlers)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

void ChunkPropertyHandled(uint32_t id, bool* readable, bool* settable) {
  const property_handlers* handlers = FindPropertyHandlers(id);
  *readable = handlers && handlers->get;
  *settable = handlers && handlers->set && handlers->set != &SetRefused;
}

uint16_t ChunkPropertyGet(KavelRTChunk* chunk, uint32_t id, script_request* request) {
  if (!chunk->Item) {
    chunk->Error = kStatusChunkWithoutItem;
    return 1;
  }
  chunk->Error = 0;
  const script::property_info* row = script::FindScriptProperty(script::kScriptChunk, id);
  const property_handlers* handlers = row ? FindPropertyHandlers(id) : nullptr;
  const PropertyValue value = handlers && handlers->get ? handlers->get({chunk, id, row->name}) : Long(0);
  Answer(chunk->Session, value, request);
  // The property's reading leaves its outcome in the status word; only a
  // refusal counts as a failure of the request.
  chunk->Status = 0;
  return 0;
}

uint16_t ChunkPropertySet(KavelRTChunk* chunk, uint32_t id, cJSON* params) {
  if (!chunk->Item) {
    chunk->Error = kStatusChunkWithoutItem;
    return 1;
  }
  chunk->Error = 0;
  chunk->Session->Globals->insertion_marking = 0;
  const script::property_info* row = script::FindScriptProperty(script::kScriptChunk, id);
  if (!row || !row->name) {
    if (row && (row->flags & kReadOnlyProperty)) chunk->Error = kStatusPropertyReadOnly;
    return 0;
  }
  if (row->flags & kReadOnlyProperty) {
    chunk->Error = kStatusPropertyReadOnly;
    return 0;
  }
  const property_handlers* handlers = FindPropertyHandlers(id);
  if (!handlers || !handlers->set) return 0;
  ScriptArguments arguments(chunk, params);
  try {
    handlers->set({chunk, id, row->name}, arguments);
  } catch (const ArgumentTooLong&) {
    chunk->Error = kStatusMissingArgument;  // refused before anything was set
  }
  return 0;
}
