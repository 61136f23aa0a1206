// A layer: a positioned box of rich text floating over the item, with its
// position, size, background, a first paragraph of its own and a first
// text run.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/layer.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/pab_utils.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

constexpr uint16_t kLayerVersion = 2;
constexpr uint32_t kLayerLength = 18;
constexpr uint16_t kHiddenByFormula = 0x0800;
constexpr uint32_t kHideFormulaHead = 14;

bool Usable(const rtaction_info* c) {
  return c && c->session && c->session->Globals && c->chunk && c->chunk->Item && c->chunk->Item->Backend;
}

[[nodiscard]] plat::STATUS WriteLayerAttributes(rtaction_info* c, const char* options) {
  if (!options || !FindNoCase(options, "LayerHTML")) return 0;
  return WriteHtmlAttributeRecord(c->session, kSigHtmlAttributes, "Layer", options, &c->writer);
}

// The layer's paragraph definition: the default one with the action's
// paragraph settings, numbered above every definition of the item, hidden
// when a compiled formula is given.
[[nodiscard]] plat::STATUS WriteLayerParagraph(rtaction_info* c, std::string_view formula, uint16_t* id) {
  const uint16_t formula_length = uint16_t(formula.size());
  if (formula_length && !FitsScratch(kHideFormulaHead, formula_length)) return kStatusBadInput;
  // An item whose definitions reach the last ID takes no layer: its
  // definition would share an ID with another.
  if (!TakeNextParagraphId(c, id)) return kStatusBadStructure;
  if (plat::STATUS status = AppendCDRecord(c->paragraph_record, kSigParagraph, 2, &c->writer)) return status;
  alignas(4) uint8_t bytes[kPabRecordSize];
  DefaultParagraphDefinition(bytes);
  auto* pab = reinterpret_cast<CDPABDEFEXT*>(bytes);
  pabstring_info* p = &c->paragraph_change;
  AdjustParagraphDefinition(pab, &p->definitions[0], p->flags_set, p->flags_clear, p->flags2_set, p->flags2_clear,
                            p->flags3_set, p->flags3_clear, p->list_set[0], p->list_clear[0],
                            p->shift_left_offset, p->shift_right_offset, p->shift_left_percent,
                            p->shift_right_percent, p->markers[0], uint32_t(c->implied_properties), 0);
  pab->PABID = *id;
  c->chunk->Item->Modified = 1;
  if (formula_length) pab->Flags = uint16_t(pab->Flags | kHiddenByFormula);
  uint16_t length = pab->Length;
  if (length < 70 || length > kPabRecordSize) length = kPabRecordSize;
  if (plat::STATUS status = AppendCDRecord(bytes, kSigPabDefinition, length + (length & 1u), &c->writer))
    return status;
  if (!formula_length) return 0;
  if (plat::STATUS status = WriteHideFormulaRecord(*id, formula.data(), formula_length, &c->writer))
    return status;
  c->hide_pab_id = *id;
  c->hide_written = 1;
  return 0;
}

// The whole "Text=" value (a value is never longer than the text that
// holds it); false when the options do not give it.
bool WholeLayerText(const char* options, std::string* text) {
  if (!options) return false;
  const uint16_t room = ShortTextLength(options);
  std::string value(room + 1, '\0');
  if (!GetOptionValueN(options, "Text=", value.data(), room)) return false;
  text->assign(value.c_str());
  return true;
}

// The first text run, in the item's text template with "TextFont=" (or,
// with PermanentPen, the action's font) applied to it for good.
[[nodiscard]] plat::STATUS WriteLayerText(rtaction_info* c, const char* options) {
  KavelRTItem* item = c->chunk->Item;
  uint8_t* text_template = item->Backend->TextTemplate;
  PropertyReader o(nullptr, options);
  bool apply = item->PermanentPen != 0;
  if (const char* font = o.Value("TextFont=")) {
    ParseItemFontSpec(c, font);
    apply = true;
  }
  if (apply) {
    SessionGlobals* g = c->session->Globals;
    uint32_t font_id = ReadDword(text_template + 4);
    ApplyFontSpec(&font_id, &g->pending_colour, &g->text_colour_flags, &c->fonts[0], &c->font_masks[0]);
    WriteDword(text_template + 4, font_id);
  }
  std::string text;
  WholeLayerText(options, &text);
  if (text.size() > UINT16_MAX - kTextChars) return kStatusBadInput;
  return AppendCDText(text.c_str(), uint16_t(text.size()), text_template, &c->writer);
}

}  // namespace

[[nodiscard]] plat::STATUS CreateLayer(uint16_t z_index, rtaction_info* c, const char* options, const char* position,
                                       std::string_view hide_formula) {
  if (!Usable(c)) return kStatusBadInput;
  cdwriter_info* w = &c->writer;
  if (plat::STATUS status = AppendCDBegin(kSigLayer, kLayerVersion, w)) return status;
  ScratchRecord layer(HeaderForm::kByte, kSigLayer, kLayerLength);
  if (plat::STATUS status = layer.Write(w)) return status;
  if (plat::STATUS status = WriteLayerAttributes(c, options)) return status;
  if (plat::STATUS status = WriteLayerPosition(c, z_index, options, position)) return status;
  if (plat::STATUS status = WriteLayerBackground(c, options)) return status;
  uint16_t id = 0;
  if (plat::STATUS status = WriteLayerParagraph(c, hide_formula, &id)) return status;
  WriteWord(w->current_pab_ref + 2, id);
  if (plat::STATUS status = AppendCDRecord(w->current_pab_ref, kSigPabReference, 4, w)) return status;
  if (plat::STATUS status = WriteLayerText(c, options)) return status;
  return AppendCDEnd(kSigLayer, kLayerVersion, w);
}
