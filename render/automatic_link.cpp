// Finishing an automatic link: the URL written so far becomes the link's
// text as well.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/text_conversion.h"

namespace {

constexpr uint32_t kLinkTextMax = 512;

}  // namespace

render_info* CloseAutomaticLink(render_info* c) {
  if (!c || !c->PendingLinkStart || !c->MainCursor) return c;
  char* end = CatchUpMainCursor(c);
  const char* start = c->PendingLinkStart;
  c->PendingLinkStart = nullptr;
  if (end < start) return c;
  const auto length = static_cast<uint32_t>(end - start);
  // A URL longer than 512 bytes is repeated through its first 512 (never
  // ending inside a character) and an ellipsis, so that the element is
  // closed all the same.
  const auto shown = static_cast<uint32_t>(plat::WholeCharacterLength(plat::CS_UTF8, std::string_view(start, length), kLinkTextMax));
  std::string closing = "\">";
  // The address holds "&" as "&amp;" already; a bare "&" is escaped.
  for (uint32_t i = 0; i < shown; ++i) {
    if (start[i] == '&' && std::strncmp(start + i, "&amp;", 5) != 0)
      closing += "&amp;";
    else
      closing += start[i];
  }
  if (shown < length) closing += WritesXmlReferences(c) ? "&#8230;" : "&hellip;";
  closing += "</a>";
  WriteOutputBytes(c, kMainOutput, closing.data(), static_cast<uint32_t>(closing.size()));
  return c;
}
