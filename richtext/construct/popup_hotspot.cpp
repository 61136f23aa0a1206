// Popup hotspots: a visible text in the item's popup font inside a text
// popup or mouse-over popup that holds the popup text.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Writes a popup hotspot to the context's writer as a begin marker, a hotspot record holding the
// popup text, and a run of visible text. CreatePopupHotspot leaves the hotspot open, and
// AppendPopupHotspot closes it with the end record. The first failing step ends the work with its
// status; records written before it are not taken back here.
constexpr uint16_t kPopup = 1;
constexpr uint16_t kMouseOverPopup = 22;
constexpr uint32_t kHighlighted = 0x100008;
constexpr const char* kDefaultPopupFont = "+Highlight";

uint32_t RunFlags(PropertyReader& o) {
  const char* style = o.Value("Style=");
  if (EqualsNoCase(style, "Highlight")) return hotspot_begin::kBox | kHighlighted;
  if (EqualsNoCase(style, "None")) return hotspot_begin::kBox | hotspot_begin::kNoBorder;
  // A missing or unknown style gives the plain box.
  return hotspot_begin::kBox;
}

[[nodiscard]] plat::STATUS WriteVisibleText(rtaction_info* c, const char* text) {
  KavelRTItem* item = c->chunk->Item;
  // An item font that is null or empty gives way to the default. The font is parsed before
  // TextTemplateFont fills the header the run is written with.
  ParseItemFontSpec(c, item->PopUpFont && *item->PopUpFont ? item->PopUpFont : kDefaultPopupFont);
  uint8_t header[8];
  TextTemplateFont(c, true, header);
  return WriteTextRun(c, text, uint32_t(std::strlen(text)), header);
}

}  // namespace

[[nodiscard]] plat::STATUS CreatePopupHotspot(const char* text, const char* popup, const char* options, rtaction_info* c,
                                uint32_t no_text) {
  // The whole chain is checked here because WriteVisibleText later reads the item without further
  // tests.
  if (!c || !c->session || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  if (!text) text = "";
  if (!popup) popup = "";
  const size_t popup_length = std::strlen(popup);
  // The visible text is held to a scratch text's size, the popup text to one
  // record: what does not fit is refused before anything is written.
  if (std::strlen(text) >= kScratchTextSize || kHotspotData + popup_length + 1 > RecordLengthLimit())
    return kStatusBadInput;
  std::string message = std::string("Adding popup text to ") + text + "...";
  // Cut at a character boundary, since LMBCS characters can take several bytes and half of one
  // must not be shown.
  message.resize(plat::WholeCharacterLength(plat::CS_LMBCS, message, kScratchTextSize - 1));
  ShowStatusMessage(message.c_str());
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, &c->writer)) return status;
  PropertyReader o(nullptr, options);
  HotspotBegin begin{};
  begin.signature = kSigHotspotBegin;
  // Any other value, or none, gives a click popup.
  begin.type = EqualsNoCase(o.Value("Hotspot="), "Mouseover") ? kMouseOverPopup : kPopup;
  begin.flags = RunFlags(o);
  // Points at the caller's text, which must stay in place until WriteHotspotBegin returns.
  begin.data = popup;
  begin.copy_length = uint32_t(popup_length);
  // Counts the terminator, which copy_length leaves out: "abc" gives 3 to copy and 4 of data. The
  // length check above allows for the same extra byte.
  begin.data_length = uint32_t(popup_length + 1);
  if (plat::STATUS status = WriteHotspotBegin(c->session, begin, &c->writer)) return status;
  // The hotspot is still open here, so the caller must add its own content and the end record.
  if (no_text) return 0;
  return WriteVisibleText(c, text);
}

[[nodiscard]] plat::STATUS AppendPopupHotspot(const char* text, const char* popup, const char* options, rtaction_info* c) {
  // The end record is written only after everything before it succeeded.
  if (plat::STATUS status = CreatePopupHotspot(text, popup, options, c, 0)) return status;
  return AppendHotspotEnd(c, kSigHotspotEndV4, 0);
}
