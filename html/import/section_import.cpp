// A div of the renderer's section markup becomes a collapsible section: the
// title bar from the title parts, the border style from the div's class,
// the border colour from the first cell, the rule or the header; the div's
// content is walked into the section's body.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "format/record_signatures.h"
#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/option_words.h"
#include "html/import/rendered_sections.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr char kSectionClass[] = "RTSection";
constexpr size_t kSectionClassLength = sizeof kSectionClass - 1;
constexpr size_t kGradientColourMax = 29;
constexpr const char* kDefaultBorderColour = "BorderColor='#008080' ";

bool HasSectionClass(const html_node* node) {
  const char* value = GetAttributeValue(node, "class");
  return value && CompareAsciiNoCaseUpTo(value, kSectionClass, kSectionClassLength) == 0;
}

struct SectionTitle {
  char first[kSectionPartSize] = {};
  char title[kSectionTitleSize] = {};
  char last[kSectionPartSize] = {};
  uint32_t font = MakeFontId(1, 0, 0, 10);
  uint32_t colour = 0;
  uint16_t colour_flags = 0;
};

// The title text and the border style it implies.
std::string TitleText(const SectionTitle& t, std::string* properties) {
  if (t.last[0]) {
    *properties = "BorderStyle='PostReply' ";
    return std::string(t.first) + "---" + t.last + "---" + t.title;
  }
  *properties = "BorderStyle='None' ";
  if (!t.first[0]) return t.title;
  return std::string(t.first) + "---" + t.title;
}

// The first colour of a "linear-gradient(" background, after its first
// comma: a "#" colour up to a semicolon or blank, an rgb() colour with its
// closing parenthesis.
std::string GradientColour(const char* background) {
  const char* gradient = background ? std::strstr(background, "linear-gradient(") : nullptr;
  const char* comma = gradient ? std::strchr(gradient, ',') : nullptr;
  if (!comma) return {};
  const char* at = comma + 1;
  while (*at == ' ') ++at;
  std::string colour(at, strnlen(at, kGradientColourMax));
  if (colour[0] == '#') return colour.substr(0, colour.find_first_of("; ,)"));
  const size_t close = colour.find(')');
  return close == std::string::npos ? colour : colour.substr(0, close + 1);
}

// The section's border colour: the first cell's gradient or background
// colour of a styled section, else the border colour of its content div,
// else the colour of its first rule.
std::string BorderColour(const html_import_context* import, html_node* div) {
  std::string colour;
  if (HasSectionClass(div) && FindDescendantByTag(div, g_tags.table, 2, 1)) {
    if (html_node* cell = FindDescendantByTag(div, g_tags.td, 3, 1)) {
      const StyleValue background = ElementStyleOf(import, cell, "background");
      if (background) colour = GradientColour(background.get());
      if (colour.empty())
        if (const StyleValue fill = ElementStyleOf(import, cell, "background-color")) colour = fill.get();
    }
  }
  if (colour.empty()) {
    int32_t owned = 0;
    char* value = GetSectionStyleValue(div, "border-color", &owned);
    const StyleValue border(value, owned);  // `owned` is known only after the look-up
    if (border) colour = border.get();
  }
  if (colour.empty())
    if (html_node* rule = FindDescendantByTag(div, g_tags.hr, 2, 1))
      if (const char* value = GetAttributeValue(rule, "color")) colour = value;
  return colour;
}

std::string BorderColourProperty(const html_import_context* import, html_node* div, const SectionTitle& t) {
  const std::string colour = BorderColour(import, div);
  char text[64];
  // A colour that would read as a word of its own is none.
  std::string word;
  if (!colour.empty() && AppendOptionWord(&word, "BorderColor", colour)) return word;
  if (!t.colour_flags) return kDefaultBorderColour;
  std::snprintf(text, sizeof text, "BorderColor='#%02x%02x%02x'", unsigned(t.colour & 0xFF),
                unsigned((t.colour >> 8) & 0xFF), unsigned((t.colour >> 16) & 0xFF));
  return text;
}

// The section's body goes at the text or end record before the last
// record that the section builder wrote.
void MoveIntoBody(html_import_context* import) {
  cdrecord_info* record = ImportAnchorRecord(import);
  if (!record) return;
  for (record = record->prev; record; record = record->prev)
    if (IsTextSignature(record->record_type) || record->record_type == kSigEnd) break;
  if (record) import->insertion_point = record;
}

[[nodiscard]] plat::STATUS WriteSection(rtaction_info* context, html_import_context* import, std::string title,
                                        const std::string& properties, const SectionTitle& t) {
  SessionGlobals* globals = ActionSession(context)->Globals;
  char* saved_title = ActionText1(context);
  const char* saved_options = globals->GlobalProperties;
  SetActionText1(context, title.data());
  globals->GlobalProperties = properties.c_str();
  if (import->largest_pab_id > *ActionMaxPabId(context)) *ActionMaxPabId(context) = import->largest_pab_id;
  const plat::STATUS status = CreateSection(context, &t.font, t.colour);
  import->largest_pab_id = *ActionMaxPabId(context);
  SetActionText1(context, saved_title);
  globals->GlobalProperties = saved_options;
  if (status) return status;
  MoveIntoBody(import);
  return 0;
}

uint16_t WordAt(const cdrecord_info* record, uint32_t offset) {
  if (!record->data || record->record_length < offset + 2) return 0;
  return uint16_t(record->data[offset] | (record->data[offset + 1] << 8));
}

// The paragraph in force before the section: the first paragraph reference
// met backwards outside the hotspots written after it.
void RestoreOuterParagraph(html_import_context* import) {
  int depth = 1;
  for (cdrecord_info* record = ImportAnchorRecord(import); record; record = record->prev) {
    if (record->record_type == kSigHotspotEndV4) ++depth;
    if (record->record_type == kSigHotspotBeginV4) --depth;
    if (record->record_type == kSigPabReference && depth == 0) {
      if (const uint16_t id = WordAt(record, 2)) import->pab_id = id;
      return;
    }
  }
}

}  // namespace

plat::STATUS StartRenderedSection(rtaction_info* context, html_import_context* import, html_node* node,
                                  bool* started) {
  *started = false;
  SectionTitle t;
  if (!ReadRenderedSection(import, node, t.first, t.title, t.last, &t.font, &t.colour, &t.colour_flags)) return 0;
  if (!context || !ActionSession(context) || !ActionSession(context)->Globals) return kStatusBadInput;
  std::string properties;
  const std::string title = TitleText(t, &properties);
  const char* type = GetAttributeValue(node, "class");
  if (HasSectionClass(node)) properties = "BorderStyle='#" + std::string(type + kSectionClassLength) + "' ";
  properties += BorderColourProperty(import, node, t);
  *started = true;
  return WriteSection(context, import, title, properties, t);
}

plat::STATUS CloseRenderedSection(rtaction_info* context, html_import_context* import, html_node* node,
                                  bool* ended) {
  *ended = false;
  // Only a div that made a section ends one, whatever its class.
  SectionTitle t;
  if (!ReadRenderedSection(import, node, t.first, t.title, t.last, nullptr, nullptr, nullptr)) return 0;
  *ended = true;
  RestoreOuterParagraph(import);
  return EndImportHotspot(context, kSigHotspotEndV4, 0);
}
