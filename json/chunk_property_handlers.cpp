// The chunk's properties over a script, by property ID: each family is read
// or written where the engine answers it (the return area, a scratch text,
// the answer word, a located record), through the chunk's gateway with the
// property's action.
#include <cjson/cJSON.h>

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
  SessionGlobals* g = c->Session->Globals;
  g->TargetFirstRecord = 0;
  g->TargetLastRecord = 0;
  Act(c, kActionLocate, 0);
  return Long(int32_t(last ? g->TargetLastRecord : g->TargetFirstRecord));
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

PropertyValue ReadProperty(KavelRTChunk* c, uint32_t id, const char* name) {
  RAZAviZiredod* s = c->Session;
  if (uint16_t* flag = ChunkSearchSwitch(c, id)) return Truth(*flag != 0);
  switch (id) {
    case script::kPropDefinition: return Text(c->Definition);
    case script::kPropUnzoomedDefinition: return Text(c->UnzoomedDefinition ? c->UnzoomedDefinition : c->Definition);
    case script::kPropEventretString1:
    case script::kPropEventretString2:
    case script::kPropEventRetString3:
    case script::kPropEventRetstring4:
    case script::kPropEventRetString5:
    case script::kPropEventretString6: return Text(c->EventRetString[id - script::kPropEventretString1]);
    case script::kPropEventRetshort1: return {PropertyValue::kShort, int16_t(c->EventRetShort1), 0, {}};
    case script::kPropEventRetShort2: return {PropertyValue::kShort, int16_t(c->EventRetShort2), 0, {}};
    case script::kPropButtonText: return ReturnAreaAnswer(c, kActionButtonTextRead, id);
    case script::kPropPopUpText: return ReturnAreaAnswer(c, kActionPopupTextRead, id);
    case script::kPropText: return ReturnAreaAnswer(c, kActionTextRead, id);
    case script::kPropUnformattedText: return ReturnAreaAnswer(c, kActionTextRead, id, 1);
    case script::kPropClientJavaScript:
      return Connected(c) ? ReturnAreaAnswer(c, kActionClientJavaScriptRead, id) : Text("");
    case script::kPropWebJavaScript: return Connected(c) ? ReturnAreaAnswer(c, kActionWebJavaScriptRead, id) : Text("");
    case script::kPropFileCreated: case script::kPropFileModified: return FileTime(c, id);
    case script::kPropOLEFileName:
    case script::kPropFileName:
    case script::kPropOriginalFileName: return Scratch1Answer(c, kActionFileNames, id);
    case script::kPropSectionTitle: return Scratch1Answer(c, kActionSectionTitleRead, id);
    case script::kPropStyleName: return Scratch1Answer(c, kActionStyleName, id);
    case script::kPropRowLabel: case script::kPropTargetFrame: {
      const uint16_t action = id == script::kPropRowLabel ? kActionRowLabelRead : kActionTargetFrameRead;
      PropertyValue v = Scratch1Answer(c, action, id);
      c->Status = 0;
      return v;
    }
    case script::kPropGraphicFormat: return Scratch1Answer(c, kActionGraphicFormat, id);
    case script::kPropGraphicOffset: return Scratch1Answer(c, kActionGraphicOffset, id);
    case script::kPropGraphicContentID: return Scratch1Answer(c, kActionGraphicContentId, id);
    case script::kPropGraphicStorage: return Scratch1Answer(c, kActionGraphicStorageRead, id);
    case script::kPropFileCompression: {
      PropertyValue v = Scratch1Answer(c, kActionFileCompression, id);
      s->ReturnLength = 0;
      return v;
    }
    case script::kPropGraphicMD5: case script::kPropAttachmentMD5:
      std::memset(s->ScratchText1, 0, kDigestRoom);
      return Scratch1Answer(c, id == script::kPropGraphicMD5 ? kActionGraphicMD5 : kActionAttachmentMD5, id);
    case script::kPropResourcename: case script::kPropSubformName: return Scratch1Answer(c, kActionResourceName, id);
    case script::kPropFont:
    case script::kPropFontColor:
    case script::kPropFontFace:
    case script::kPropTextAttributes: return Scratch3Answer(c, kActionTextFont, id, "Undefined");
    case script::kPropPointSize:
      return Long(int32_t(std::atol(Scratch3Answer(c, kActionTextFont, id, "Undefined").text.c_str())));
    case script::kPropLinkNoteUNID:
    case script::kPropLinkReplicaID:
    case script::kPropLinkViewUNID:
    case script::kPropLinkAnchorText:
    case script::kPropLinkHintServer:
    case script::kPropLinkPopupText:
    case script::kPropLinkURL:
      return Scratch3Answer(c, kActionLinkValue, id, "Not available");
    case script::kPropParagraphStyle: return Scratch3Answer(c, kActionParagraphStyle, id, "Undefined");
    case script::kPropSimpleParagraphStyle: return Scratch3Answer(c, kActionParagraphStyle, id, "Undefined", 1);
    case script::kPropLanguageTag:
    case script::kPropLanguageStyle: return Scratch3Answer(c, kActionLanguageRead, id, "");
    case script::kPropHotSpotBorder: return TruthFromScratch1(c, kActionHotspotBorderRead, id, false);
    case script::kPropTableFitToWindow: return TruthFromScratch1(c, kActionTableFitToWindowRead, id, false);
    case script::kPropImageInPixels: return TruthFromScratch1(c, kActionImageInPixelsRead, id, true);
    case script::kPropPassthruHTML: return TruthFromScratch1(c, kActionPassthruRead, id, false);
    case script::kPropCellIsMerged:
      std::snprintf(s->ScratchText3, kScratchTextSize, "FALSE");
      s->Globals->TargetFirstRecord = 0;
      Act(c, kActionCellIsMerged, id);
      c->Status = 0;
      return Truth(IsTrueText(s->ScratchText3));
    case script::kPropContainsSomething:
    case script::kPropContainsText:
    case script::kPropComplexText:
    case script::kPropInsideHotspot:
    case script::kPropOnlyAttachments: return TruthFromAnswerWord(c, id);
    case script::kPropFirstRecord: case script::kPropLastRecord: return LocatedRecord(c, id == script::kPropLastRecord);
    case script::kPropRecordType:
      s->Globals->TargetRecordType = 0;
      Act(c, kActionRecordType, id);
      return Long(s->Globals->TargetRecordType);
    case script::kPropPABID:
      s->Globals->PABID = 0;
      Act(c, kActionParagraphId, id);
      return Long(s->Globals->PABID);
    // The lengths the engine counts into the first located-record number, as
    // the chunk's own property reading answers them.
    case script::kPropTextLen:
    case script::kPropRichTextLen:
    case script::kPropGraphicLen: return Long(int32_t(c->GetPropertyNumber(name)));
    case script::kPropFileSize: return FileSizeFromScratch3(c, kActionFileSize, id);
    case script::kPropCompressedFileSize: return FileSizeFromScratch3(c, kActionCompressedFileSize, id);
    case script::kPropTargetNth: return TargetNth(c);
    case script::kPropTargetColumn: case script::kPropTargetRow: return TargetCell(c, id);
    case script::kPropGraphicHeight: return RealFromScratch3(c, kActionGraphicHeightRead, id);
    case script::kPropGraphicWidth: return RealFromScratch3(c, kActionGraphicWidthRead, id);
    case script::kPropMaxRightMargin:
    case script::kPropMinLeftMargin: return RealFromScratch3(c, kActionMarginsRead, id);
    case script::kPropGraphicratio: {
      const double ratio = RealFromScratch3(c, kActionGraphicRatio, id).real;
      return Real(Connected(c) && ratio > kSmallestRatio ? ratio : 1);
    }
    case script::kPropActionFormula: return Formula(c, kActionActionFormulaRead, id);
    case script::kPropHideFormula: return Formula(c, kActionHideFormulaRead, id);
    case script::kPropExists: return Truth(c->Exists() != 0);
    case script::kPropTargetType: {
      const chunkdef_info* last = LastChunkLevel(c);
      return Text(PlainLevel(last) ? ChunkTypeName(c->LastLevelType, "") : "");
    }
    case script::kPropTextMD5: case script::kPropRichTextMD5: return Digest(c, id == script::kPropRichTextMD5);
    case script::kPropAnchorText:
      if (!Connected(c)) return Text("Not available");
      return ReturnAreaAnswer(c, kActionAnchorTextRead, id);
    case script::kPropCellColor: return CellColourAnswer(c, id);
    default: return Long(0);
  }
}

void Answer(RAZAviZiredod* s, const PropertyValue& v, script_request* r) {
  switch (v.kind) {
    case PropertyValue::kLong: JSONRPCLongResult(s, r->id, v.number, r->save, r->note); break;
    case PropertyValue::kShort: JSONRPCShortResult(s, r->id, int16_t(v.number), r->save, r->note); break;
    case PropertyValue::kDouble: JSONRPCDoubleResult(s, r->id, v.real, r->save, r->note); break;
    case PropertyValue::kText: JSONRPCTextResult(s, r->id, v.text.c_str(), r->save, r->note); break;
  }
}

}  // namespace

uint16_t ChunkPropertyGet(KavelRTChunk* chunk, uint32_t id, script_request* request) {
  if (!chunk->Item) {
    chunk->Error = kStatusChunkWithoutItem;
    return 1;
  }
  chunk->Error = 0;
  const script::property_info* row = script::FindScriptProperty(script::kScriptChunk, id);
  const PropertyValue value = row ? ReadProperty(chunk, id, row->name) : Long(0);
  Answer(chunk->Session, value, request);
  // The property's reading leaves its outcome in the status word; only a
  // refusal counts as a failure of the request.
  chunk->Status = 0;
  return 0;
}

namespace {

// The set families whose value is a text handed to an action with the
// property's ID and the text's length.
uint16_t TextSetAction(uint32_t id) {
  switch (id) {
    case script::kPropButtonText: return kActionButtonTextSet;
    case script::kPropText: case script::kPropUnformattedText: return kActionSetText;
    case script::kPropRowLabel: return kActionRowLabel;
    case script::kPropTargetFrame: return kActionTargetFrameSet;
    case script::kPropSectionTitle: return kActionSectionTitleSet;
    case script::kPropPopUpText: return kActionPopupTextSet;
    default: return 0;
  }
}

// A point size as the font change's text; sizes outside 1 to 98 do nothing.
void SetPointSize(KavelRTChunk* c, int32_t size) {
  c->Status = 0;
  if (size < 1 || size > 98) return;
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(size));
  Act(c, kActionChangeFont, 0, 0, text);
}

void SetGraphicSize(KavelRTChunk* c, uint16_t action, int32_t value) {
  const bool pixels = c->Context && c->Context->ImageInPixels;
  c->AlterRichText(action, 0, uint32_t(uint16_t(pixels ? value : value * 1440)), 0, 0, nullptr, nullptr, nullptr,
                   nullptr);
}

void WriteProperty(KavelRTChunk* c, uint32_t id, const char* name, ScriptArguments& args) {
  if (uint16_t* flag = ChunkSearchSwitch(c, id)) {
    *flag = args.Long(0) != 0 ? 1 : 0;
    return;
  }
  switch (id) {
    case script::kPropEventRetshort1: c->EventRetShort1 = uint16_t(args.Long(0)); return;
    case script::kPropEventRetShort2: c->EventRetShort2 = uint16_t(args.Long(0)); return;
    case script::kPropEventretString1:
    case script::kPropEventretString2:
    case script::kPropEventRetString3:
    case script::kPropEventRetstring4:
    case script::kPropEventRetString5:
    case script::kPropEventretString6: {
      uint16_t length = 0;
      const char* text = args.Text(nullptr, &length);
      c->SetEventRetString(uint16_t(id - script::kPropEventretString1 + 1), text, length);
      return;
    }
    case script::kPropHotSpotBorder: Act(c, kActionHotspotBorderSet, id, uint32_t(args.Long(0))); return;
    case script::kPropTableFitToWindow: Act(c, kActionTableFitToWindowSet, id, uint32_t(args.Long(0))); return;
    case script::kPropImageInPixels: {
      const int32_t on = args.Long(0);
      if (on && c->Context) c->Context->ImageInPixels = 1;
      Act(c, kActionImageInPixelsSet, id, uint32_t(on));
      return;
    }
    case script::kPropGraphicHeight: SetGraphicSize(c, kActionGraphicHeightSet, args.Long(0)); return;
    case script::kPropGraphicWidth: SetGraphicSize(c, kActionGraphicWidthSet, args.Long(0)); return;
    case script::kPropPointSize: SetPointSize(c, args.Long(0)); return;
    case script::kPropPassthruHTML:
      Act(c, kActionPassthruSet, uint32_t(args.Long(0)));
      Act(c, kActionPassthruHTML, 0);
      return;
    default: break;
  }
  uint16_t length = 0;
  const char* text = args.Text(nullptr, &length);
  if (const uint16_t action = TextSetAction(id)) {
    Act(c, action, id, length, text);
    return;
  }
  if (!*text) return;
  switch (id) {
    case script::kPropClientJavaScript:
      Act(c, kActionClientJavaScriptSet, id, uint32_t(std::strlen(text)), text); return;
    case script::kPropWebJavaScript: Act(c, kActionWebJavaScriptSet, id, uint32_t(std::strlen(text)), text); return;
    case script::kPropAnchorText: Act(c, kActionAnchorTextSet, id, 0, text); return;
    case script::kPropFont: case script::kPropFontColor: case script::kPropFontFace: case script::kPropTextAttributes:
      c->Status = 0;
      Act(c, kActionChangeFont, 0, 0, text);
      return;
    case script::kPropParagraphStyle:
    case script::kPropSimpleParagraphStyle: Act(c, kActionChangeParagraph, 0, 0, text); return;
    case script::kPropLanguageTag: case script::kPropLanguageStyle: Act(c, kActionChangeLanguage, 0, 0, text); return;
    case script::kPropLinkURL: Act(c, kActionLinkURLSet, id, 0, text); return;
    case script::kPropGraphicStorage: Act(c, kActionGraphicStorageSet, id, 0, text); return;
    default:
      // Link retargeting, formulas and the cell colour go through the
      // chunk's own property writing, which prepares what their actions read.
      (void)c->SetPropertyText(name, text, length);  // its outcome is the chunk's Status, read by the caller
      return;
  }
}

}  // namespace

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
  ScriptArguments arguments(chunk, params);
  WriteProperty(chunk, id, row->name, arguments);
  return 0;
}
