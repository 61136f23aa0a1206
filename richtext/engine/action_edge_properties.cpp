// SetTargetProperties after a graphic, section or layer target: the
// alternative text, caption, HTML attributes and border records the
// property text asks for, each once per operation.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {


// Text 1 of SetTargetProperties: the property text.
const char* Properties(const rtaction_info* c) { return c->text1; }

// The whole alternative text: the record refuses one it cannot hold.
[[nodiscard]] plat::STATUS WriteAltText(rtaction_info* c) {
  if (c->alt_text_done) return 0;
  std::string text;
  if (!GetOptionValueWhole(Properties(c), "AltText=", &text)) return 0;
  return WriteAltTextRecord(text.c_str(), &c->writer);
}

// A caption of its own, as a picture gets when it is made: nothing of the
// record that closes the target goes into it.
[[nodiscard]] plat::STATUS WriteCaption(rtaction_info* c) {
  if (c->caption_done) return 0;
  std::string text;
  if (!GetOptionValueWhole(Properties(c), "Caption=", &text)) return 0;
  MarkItemModified(c);
  return WriteCaptionRecord(c, Properties(c));
}

// The HTML attribute record (0xFF7A) of the "<prefix>HTMLID=" ...
// "<prefix>HTMLName=" values, written even when all are empty.
[[nodiscard]] plat::STATUS WriteHtmlAttributes(rtaction_info* c, const char* prefix) {
  const HtmlAttributeTexts texts = ReadHtmlAttributeTexts(Properties(c), prefix, 0);
  const size_t total = html_attributes::kHead + texts.total;
  if (total > 0xFFFF - 1) return kStatusBadInput;
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(c->session, uint32_t(total) + 1, 1));
  if (!record) return kStatusOutOfMemory;
  WriteWord(record, kSigHtmlAttributes);
  LayOutHtmlAttributes(record, texts);
  const plat::STATUS status = AppendCDRecord(record, kSigHtmlAttributes, uint32_t(total), &c->writer);
  TARNO_FREE(c->session, record);
  return status;
}

bool AsksForBorder(const char* text, bool graphic) {
  return FindNoCase(text, "BorderColor=") || FindNoCase(text, "BorderStyle=") ||
         FindNoCase(text, "BorderEffects=") || FindNoCase(text, "BorderThickness") ||
         (graphic && FindNoCase(text, "Outer"));
}

[[nodiscard]] plat::STATUS WriteBorder(rtaction_info* c, bool graphic) {
  if (c->border_done || !AsksForBorder(Properties(c), graphic)) return 0;
  uint8_t record[border::kLength] = {};
  WriteWord(record, kSigBorder);
  WriteWord(record + kRecordLengthField, border::kLength);
  WriteWord(record + 24, 12);
  if (plat::STATUS status = ParseBorderProperties(c->session, kSigBorder, record, Properties(c), 1)) return status;
  c->border_done = 1;
  return AppendCDRecord(record, kSigBorder, border::kLength, &c->writer);
}

[[nodiscard]] plat::STATUS GraphicProperties(rtaction_info* c, bool graphic) {
  if (plat::STATUS status = WriteAltText(c)) return status;
  if (plat::STATUS status = WriteCaption(c)) return status;
  if (!c->graphic_html_done && FindNoCase(Properties(c), "GraphicHTML")) {
    if (plat::STATUS status = WriteHtmlAttributes(c, "Graphic")) return status;
    c->graphic_html_done = 1;
  }
  if (plat::STATUS status = WriteBorder(c, graphic)) return status;
  if (!c->group_153_open) return 0;
  c->group_153_open = 0;
  return AppendCDEnd(kSigGraphic, 1, &c->writer);
}

}  // namespace

[[nodiscard]] plat::STATUS FinishGraphicProperties(rtaction_info* c) {
  if (!c->graphic_pending) return 0;
  c->graphic_pending = 0;
  const plat::STATUS status = GraphicProperties(c, true);
  c->alt_text_done = 0;
  c->caption_done = 0;
  c->graphic_html_done = 0;
  c->border_done = 0;
  return status;
}

[[nodiscard]] plat::STATUS WriteLayerHtmlAttributes(rtaction_info* c) { return WriteHtmlAttributes(c, "Layer"); }

void ApplyCaptionFont(rtaction_info* c, uint8_t* caption, const char* spec) {
  FontSpec specs[2];
  FontSpecGiven given[2];
  const FontFaceList faces = ItemFontFaces(c->chunk->Item);
  if (ParseFontSpec(spec, nullptr, &faces, specs, given)) return;
  SessionGlobals* g = c->session->Globals;
  uint32_t font_id = ReadDword(caption + 7);
  uint32_t rgb = g->pending_colour;
  uint16_t high_bits = 0;
  ApplyFontSpec(&font_id, &rgb, &high_bits, &specs[0], &given[0]);
  WriteDword(caption + 7, font_id);
  const uint8_t colour = uint8_t(font_id >> 16);
  if (!rgb && colour < 16) rgb = PaletteColor(colour);
  g->pending_colour = rgb;
  WriteWord(caption + 11, 1);
  caption[13] = uint8_t(rgb);
  caption[14] = uint8_t(rgb >> 8);
  caption[15] = uint8_t(rgb >> 16);
  caption[16] = 0;
}

[[nodiscard]] plat::STATUS SetTargetPropertiesAfter(rtaction_info* c) {
  if (!Properties(c)) return 0;
  const int32_t target_type = c->number1;
  switch (target_type) {
    case CHUNK_SECTION: return GraphicProperties(c, false);
    case CHUNK_GRAPHIC: return FinishGraphicProperties(c);
    case CHUNK_LAYER: {
      // A layer record met in the target has had its attributes seen to.
      if (c->layer_html_done || !FindNoCase(Properties(c), "LayerHTML")) return 0;
      c->layer_html_done = 1;
      return WriteHtmlAttributes(c, "Layer");
    }
    default:
      return 0;
  }
}
