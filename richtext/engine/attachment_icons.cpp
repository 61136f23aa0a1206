// The drawings of an attachment's icon, planned from the option text.
#include "richtext/engine/attachment_icons.h"

#include <cstring>

#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Works out how an attachment's icon is to be drawn, without drawing it. PlanAttachmentIcon reads
// the option text through the small value helpers and fills a plan of one or two drawings, the
// second made on top of the first one's picture. RenamedAttachmentCaption stands apart and cuts
// and converts the new name for a rename.
constexpr uint16_t kFontMax = 131;
// Counted in characters, not bytes; a multi-byte name may take more bytes than this.
constexpr uint32_t kRenamedCaptionCharacters = 130;
constexpr int kCaptionPoints = 12;
constexpr int kTextPoints = 10;

// A value whole; a font cut (between whole characters) to its most.
std::string Value(const char* options, const char* key) {
  std::string value;
  return GetOptionValueWhole(options, key, &value) ? value : std::string();
}
std::string FontValue(const char* options, const char* key) {
  // One byte more than the most a font may take, for the terminator.
  char buffer[kFontMax + 1];
  buffer[0] = '\0';
  if (!options || !GetOptionValueN(options, key, buffer, kFontMax)) return {};
  return buffer;
}

// A colour option is used only when it is an "rgba(...)" text.
std::string RgbaValue(const char* options, const char* key) {
  std::string colour = Value(options, key);
  // A missing option gives an empty text, which fails the comparison and stays empty.
  return colour.compare(0, 4, "rgba") == 0 ? colour : std::string();
}

IconDrawing Drawing(bool previous, const std::string& caption, int kind, int points, const std::string& colour,
                    const std::string& font) {
  IconDrawing d;
  d.previous_picture = previous;
  d.caption = caption;
  d.kind = kind;
  d.point_size = points;
  // Taken from the caption of this drawing, so a prefix or suffix text without a dot has none.
  d.extension = FileExtension(caption.c_str());
  d.colour = colour;
  d.font = font;
  return d;
}

}  // namespace

std::string FileExtension(const char* name) {
  // The last dot counts: "a.tar.gz" gives "gz", and "name." gives an empty text.
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  return dot ? std::string(dot + 1) : std::string();
}

IconPlan PlanAttachmentIcon(uint16_t code, const char* options, const char* name, int32_t kind) {
  const bool refresh = code == kActionRefreshAttachmentIcon;
  const std::string attachment = name ? name : "";
  IconPlan plan;
  plan.resource = Value(options, "FileIcon=");
  const std::string extension = FileExtension(name);
  // An explicit FileIcon= wins. Otherwise "report.pdf" gives "custom/fileicon/pdf.gif", and a name
  // without an extension leaves the resource empty.
  if (plan.resource.empty() && !extension.empty()) plan.resource = "custom/fileicon/" + extension + ".gif";

  const std::string prefix = Value(options, "PrefixText=");
  // A prefix takes both drawings, so SuffixText= is not read when there is one.
  if (!prefix.empty()) {
    const std::string preview_font = FontValue(options, "PreviewFont=");
    const std::string colour = refresh ? RgbaValue(options, "PrefixColor=") : std::string();
    plan.drawings[0] = Drawing(false, prefix, kind, kTextPoints, colour, preview_font);
    // A refresh draws the name in the prefix's font; a rename reads IconFont= for it.
    const std::string font = refresh ? preview_font : FontValue(options, "IconFont=");
    plan.drawings[1] = Drawing(true, attachment, kind, kCaptionPoints, "", font);
    plan.count = 2;
    return plan;
  }
  plan.drawings[0] = Drawing(false, attachment, kind, kCaptionPoints, "", FontValue(options, "IconFont="));
  plan.count = 1;
  const std::string suffix = Value(options, "SuffixText=");
  if (suffix.empty()) return plan;
  std::string colour = "rgba(239,239,239,0)";
  // Only a refresh reads SuffixColor=, falling back to the opaque grey when it is missing or not
  // an rgba text. A rename keeps the same grey with zero alpha.
  if (refresh) {
    colour = RgbaValue(options, "SuffixColor=");
    if (colour.empty()) colour = "rgba(239,239,239,1)";
  }
  // The suffix is drawn with kind 1, whatever kind the caller gave for the name.
  plan.drawings[1] = Drawing(true, suffix, 1, kTextPoints, colour, FontValue(options, "SuffixFont="));
  plan.count = 2;
  return plan;
}

std::string RenamedAttachmentCaption(RAZAviZiredod* session, std::string_view name) {
  uint32_t bytes = 0;
  // When the platform can't measure the name, the length is worked out for LMBCS instead, again
  // ending on a whole character.
  if (plat::NlsStringBytes(ProcessCharsetInfo(session), name.data(), uint32_t(name.size()), kRenamedCaptionCharacters,
                           &bytes) != 0)
    bytes = uint32_t(plat::WholeCharacterLength(plat::CS_LMBCS, name, kRenamedCaptionCharacters));
  char caption[kAttachmentCaptionSize];
  const uint16_t n = TranslateFromLMBCS(session, name.data(), uint16_t(bytes), caption, uint16_t(sizeof caption),
                                        plat::CS_UTF8);
  // The length is held below the buffer size, so the string is not built from bytes past the
  // array.
  return std::string(caption, n < sizeof caption ? n : sizeof caption - 1);
}
