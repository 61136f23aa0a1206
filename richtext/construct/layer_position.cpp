// The positioning and box size records of a layer.
#include <cstring>
#include <string>
#include <vector>

#include "richtext/construct/element_attributes.h"
#include "richtext/construct/layer.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"

namespace construct_detail {
namespace {

// The fields fill the record without a gap: four offsets of 12 bytes from 8 reach 56, and two
// doubles of 8 bytes at 56 and 64 reach 72. In the box record the height follows the width at 2 +
// 12 = 14. A CSSLength of another size would break both layouts.
constexpr uint32_t kPositionLength = 72;
constexpr uint32_t kBoxSizeLength = 90;
constexpr uint32_t kScheme = 2;
constexpr uint32_t kZIndex = 4;
constexpr uint32_t kOffsets = 8;  // top, left, bottom, right: 12 bytes each
constexpr uint32_t kBrowserLeft = 56;
constexpr uint32_t kBrowserRight = 64;
constexpr uint32_t kWidth = 2;
constexpr uint32_t kHeight = 14;
constexpr const char* kOffsetKeys[4] = {"top=", "left=", "bottom=", "right="};

// The fields of the position text; runs of semicolons count as one.
std::vector<std::string> PositionFields(const char* position) {
  // Since empty fields are dropped, a position cannot be skipped: "10px;;50px" gives two fields,
  // and 50px becomes the left offset, not the width.
  std::vector<std::string> fields;
  if (!position) return fields;
  std::string field;
  for (const char* p = position;; ++p) {
    if (*p == ';' || !*p) {
      // The end of the text is handled like a semicolon, so the last field is stored without
      // needing one after it.
      if (!field.empty()) fields.push_back(field);
      field.clear();
      if (!*p) break;
    } else {
      field += *p;
    }
  }
  return fields;
}

// A length read over the value in place: flags and unit as they are unless
// the text names them, the number stored.
void ReadOver(CSSLength* value, const char* text) {
  // Clears only the number, so one from an earlier source cannot remain, while the unit stays as
  // the default for a text that names none.
  value->length = 0;
  ParseCSSLength(value, text, 1);
}

CSSLength Pixels100() {
  CSSLength value{};
  ParseCSSLength(&value, "100px", 0);
  return value;
}

void PutLength(ScratchRecord& record, uint32_t at, const CSSLength& value) {
  record.Bytes(at, &value, sizeof value);
}

void PutDouble(ScratchRecord& record, uint32_t at, const char* text) {
  // A missing option is stored as 0.0, not left out, because the field has a fixed place in the
  // record.
  const double value = text ? LeadingNumber(text) : 0.0;
  record.Bytes(at, &value, sizeof value);
}

}  // namespace

uint8_t LayerScheme(const char* text) {
  if (EqualsNoCase(text, "static")) return 0;
  if (EqualsNoCase(text, "relative")) return 2;
  if (EqualsNoCase(text, "fixed")) return 3;
  return 1;
}

// Later sources override earlier ones: first the position text, then the options. With
// "10px;20px;300px;200px" and "left=5px" the layer gets top 10, left 5, width 300 and height 200.
// Bottom and right come from options only and otherwise stay zeroed.
[[nodiscard]] plat::STATUS WriteLayerPosition(rtaction_info* c, uint16_t z_index, const char* options, const char* position) {
  PropertyReader o(nullptr, options);
  const std::vector<std::string> fields = PositionFields(position);
  CSSLength offsets[4] = {};
  for (size_t i = 0; i < 2 && i < fields.size(); ++i) ReadOver(&offsets[i], fields[i].c_str());
  for (int i = 0; i < 4; ++i)
    if (const char* value = o.Value(kOffsetKeys[i])) ReadOver(&offsets[i], value);

  ScratchRecord place(HeaderForm::kByte, kSigPosition, kPositionLength);
  const char* scheme = o.Value("Scheme=");
  // "position=" is read only when "Scheme=" is absent. A "Scheme=" with an unknown word still wins
  // and gives 1.
  if (!scheme) scheme = o.Value("position=");
  place.Byte(kScheme, LayerScheme(scheme));
  place.Dword(kZIndex, z_index);
  for (int i = 0; i < 4; ++i) PutLength(place, kOffsets + 12 * uint32_t(i), offsets[i]);
  PutDouble(place, kBrowserLeft, o.Value("BrowserLeftOffset="));
  PutDouble(place, kBrowserRight, o.Value("BrowserRightOffset="));
  if (plat::STATUS status = place.Write(&c->writer)) return status;

  // Both sides start at 100px, so the box has a size even if nothing names one, and a bare number
  // such as "width=250" keeps the default's unit.
  CSSLength size[2] = {Pixels100(), Pixels100()};
  // Fields 2 and 3 of the position text are width and height, hence the shift by 2; a shorter text
  // leaves the defaults in place.
  for (size_t i = 2; i < 4 && i < fields.size(); ++i) ReadOver(&size[i - 2], fields[i].c_str());
  if (const char* value = o.Value("width=")) ReadOver(&size[0], value);
  if (const char* value = o.Value("height=")) ReadOver(&size[1], value);
  ScratchRecord box(HeaderForm::kByte, kSigBoxSize, kBoxSizeLength);
  PutLength(box, kWidth, size[0]);
  PutLength(box, kHeight, size[1]);
  return box.Write(&c->writer);
}

}  // namespace construct_detail
