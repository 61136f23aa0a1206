// SetTargetProperties after a graphic, section or layer target: the
// alternative text, caption, HTML attributes and border records the
// property text asks for, each once per operation.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/insert_records.h"
#include "richtext/records/records.h"
#include "rtitem/font_faces.h"
#include "session/session.h"

namespace {

inline constexpr uint32_t kCaptionHead = 28;
inline constexpr uint32_t kBorderLength = 58;
inline constexpr int kHtmlAttributeCount = 6;
inline constexpr const char* kHtmlAttributeKeys[kHtmlAttributeCount] = {"ID=", "Class=", "Style=",
                                                                         "Title=", "Other=", "Name="};

// The value of `key` in the property text; false when the key is absent.
bool Value(const char* text, const char* key, std::string* value) {
  std::string buffer(kOptionValueMax + 1, '\0');
  if (!GetOptionValue(text, key, buffer.data())) return false;
  *value = buffer.c_str();
  return true;
}

plat::STATUS WriteAltText(rtaction_info* c) {
  std::string text;
  if (c->alt_text_done || !Value(c->text1, "AltText=", &text)) return 0;
  return WriteAltTextRecord(text.c_str(), &c->writer);
}

void ApplyCaptionFont(rtaction_info* c, uint8_t* caption, const std::string& spec) {
  FontSpec specs[2];
  FontSpecGiven given[2];
  const FontFaceList faces = ItemFontFaces(c->chunk->Item);
  if (ParseFontSpec(spec.c_str(), nullptr, &faces, specs, given)) return;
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

plat::STATUS WriteCaption(const uint8_t* record, uint32_t length, rtaction_info* c) {
  std::string text;
  if (c->caption_done || !Value(c->text1, "Caption=", &text)) return 0;
  if (text.size() > 0xFFFF - kCaptionHead - 1) return kStatusBadInput;
  const uint32_t total = kCaptionHead + uint32_t(text.size());
  auto* caption = static_cast<uint8_t*>(TARNO_ALLOC(c->session, total + 1, 1));
  if (!caption) return kStatusOutOfMemory;
  std::memcpy(caption, record, length < kCaptionHead ? length : kCaptionHead);
  WriteWord(caption, kSigCaption);
  WriteWord(caption + kRecordLengthField, uint16_t(total));
  WriteWord(caption + 4, uint16_t(text.size()));
  std::memcpy(caption + kCaptionHead, text.data(), text.size());
  std::string value;
  if (Value(c->text1, "CaptionPosition=", &value)) {
    if (FindNoCase(value.c_str(), "Center") == value.c_str()) WriteWord(caption + 6, 1);
    if (FindNoCase(value.c_str(), "Bottom") == value.c_str()) WriteWord(caption + 6, 0);
  }
  if (Value(c->text1, "CaptionFont=", &value)) ApplyCaptionFont(c, caption, value);
  const plat::STATUS status = AppendCDRecord(caption, kSigCaption, total, &c->writer);
  TARNO_FREE(c->session, caption);
  MarkItemModified(c);
  return status;
}

// The HTML attribute record (0xFF7A) of the "<prefix>ID=" ... "<prefix>Name=" values.
plat::STATUS WriteHtmlAttributes(rtaction_info* c, const char* prefix) {
  std::string values[kHtmlAttributeCount];
  size_t total = kHtmlAttributeTexts;
  for (int i = 0; i < kHtmlAttributeCount; ++i) {
    Value(c->text1, (std::string(prefix) + kHtmlAttributeKeys[i]).c_str(), &values[i]);
    total += values[i].size();
  }
  if (total > 0xFFFF - 1) return kStatusBadInput;
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(c->session, uint32_t(total) + 1, 1));
  if (!record) return kStatusOutOfMemory;
  WriteWord(record, kSigHtmlAttributes);
  WriteWord(record + kRecordLengthField, uint16_t(total));
  size_t at = kHtmlAttributeTexts;
  for (int i = 0; i < kHtmlAttributeCount; ++i) {
    WriteWord(record + kHtmlAttributeIdLength + 2 * i, uint16_t(values[i].size()));
    std::memcpy(record + at, values[i].data(), values[i].size());
    at += values[i].size();
  }
  const plat::STATUS status = AppendCDRecord(record, kSigHtmlAttributes, uint32_t(total), &c->writer);
  TARNO_FREE(c->session, record);
  return status;
}

bool AsksForBorder(const char* text, bool graphic) {
  return FindNoCase(text, "BorderColor=") || FindNoCase(text, "BorderStyle=") ||
         FindNoCase(text, "BorderEffects=") || FindNoCase(text, "BorderThickness") ||
         (graphic && FindNoCase(text, "Outer"));
}

plat::STATUS WriteBorder(rtaction_info* c, bool graphic) {
  if (c->border_done || !AsksForBorder(c->text1, graphic)) return 0;
  uint8_t record[kBorderLength] = {};
  WriteWord(record, kSigBorder);
  WriteWord(record + kRecordLengthField, kBorderLength);
  WriteWord(record + 24, 12);
  if (plat::STATUS status = ParseBorderProperties(c->session, kSigBorder, record, c->text1, 1)) return status;
  c->border_done = 1;
  return AppendCDRecord(record, kSigBorder, kBorderLength, &c->writer);
}

plat::STATUS GraphicProperties(const uint8_t* record, uint32_t length, rtaction_info* c, bool graphic) {
  if (plat::STATUS status = WriteAltText(c)) return status;
  if (plat::STATUS status = WriteCaption(record, length, c)) return status;
  if (!c->graphic_html_done && FindNoCase(c->text1, "GraphicHTML")) {
    if (plat::STATUS status = WriteHtmlAttributes(c, "GraphicHTML")) return status;
    c->graphic_html_done = 1;
  }
  if (plat::STATUS status = WriteBorder(c, graphic)) return status;
  if (!c->group_153_open) return 0;
  c->group_153_open = 0;
  return AppendCDEnd(kSigGraphic, 1, &c->writer);
}

}  // namespace

plat::STATUS SetTargetPropertiesAfter(const uint8_t* record, uint32_t length, rtaction_info* c) {
  if (!c->text1) return 0;
  switch (c->number1) {
    case CHUNK_SECTION: return GraphicProperties(record, length, c, false);
    case CHUNK_GRAPHIC: return GraphicProperties(record, length, c, true);
    case CHUNK_LAYER: {
      if (c->layer_html_done || !FindNoCase(c->text1, "LayerHTML")) return 0;
      // Written once for the operation, however many layers it reaches.
      c->layer_html_done = 1;
      return WriteHtmlAttributes(c, "LayerHTML");
    }
    default:
      return 0;
  }
}
