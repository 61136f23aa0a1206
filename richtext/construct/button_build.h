// What the steps of CreateButton share: the element being written, its
// options, its code and label.
#pragma once
#include <cstdint>
#include <string_view>
#include <string>

#include "format/record_layout.h"
#include "platform/types.h"
#include "richtext/construct/property_values.h"

class RAZAviZiredod;
struct rtaction_info;
struct cdwriter_info;

namespace construct_detail {

struct ButtonBuild {
  ButtonBuild(rtaction_info* context, uint16_t type, uint32_t flags, const char* label, uint16_t label_length,
              const char* properties, std::string_view code_text);
  rtaction_info* c;
  RAZAviZiredod* session;
  cdwriter_info* writer;
  uint16_t type;
  uint32_t flags;
  const char* label;       // null when none
  uint32_t label_length;
  PropertyReader options;
  const char* code;        // the code the caller gave
  uint32_t code_length;
  bool html;               // the properties name "HotspotHTML"
  bool target;             // the properties hold "Target="
  bool framed;             // a BEGIN naming 0xFFAD was written

  bool is_popup() const { return type == hotspot_begin::kPopup || type == hotspot_begin::kPopupV5; }
  // The code as a terminated text: its length up to the first zero.
  uint32_t code_text_length() const;
};

// The embedded view record of types 19 (by name) and 34 (by note link).
[[nodiscard]] plat::STATUS WriteEmbeddedView(ButtonBuild& b);
// The target frame record of type 19.
[[nodiscard]] plat::STATUS WriteElementTarget(ButtonBuild& b);
// The control text of type 35: the label, or a time zone read from it.
[[nodiscard]] plat::STATUS WriteZoneText(ButtonBuild& b);
// The control record of types 19, 28, 34 and 35.
[[nodiscard]] plat::STATUS WriteControl(ButtonBuild& b);
// The record of the type: the label record of 34, 0xFFED of 19, the
// embedded control of 35.
[[nodiscard]] plat::STATUS WriteTypeRecord(ButtonBuild& b);
// The zone text of "Z=" in a label (GMT-05:00 for 5, GMT+05:30 for -3005);
// empty when the label holds no "Z=".
std::string ZoneTextFromLabel(const std::string& label);

// Inches of an option, limited to [minimum, maximum] with the message of
// the limit that replaced it; twips.
uint16_t LimitedInches(PropertyReader& options, const char* key, double minimum, double maximum,
                       const char* minimum_message, const char* maximum_message, uint16_t fallback);

}  // namespace construct_detail
