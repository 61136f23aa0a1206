// Text nodes as text runs in the fonts their elements give: headings, font
// elements, decorations and the CSS of the ancestors decide the face,
// attributes, colour and size; a colour or highlight goes in a colour
// record around the run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "html/import/css_fonts.h"
#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/import_links.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_chain.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint8_t kDefaultFace = 1;
constexpr uint8_t kSerifFace = 0;
constexpr uint8_t kMonospaceFace = 4;
constexpr uint8_t kLinkColour = 4;
constexpr uint8_t kShadow = 0x80, kEmboss = 0x90, kExtrude = 0xA0;
constexpr uint32_t kRoundtripFlag = 2;
constexpr uint32_t kColourRecordLength = 8;

struct TextFont {
  uint32_t id = 0;
  bool colour_record = false;   // a colour record goes around the run
  uint16_t colour_flags = 0;
  uint32_t rgb = 0;
  bool found = false;           // something gave the font a value
};

uint32_t DefaultFont(const html_import_context* import) {
  return WithSize(WithFace(0, kDefaultFace), ImportBasePointSize(import));
}

uint8_t SizeOf(uint32_t id) { return uint8_t(id >> 24); }
uint8_t FaceOf(uint32_t id) { return uint8_t(id & 0xFF); }

bool IsStart(const html_node* node) { return node && node->type == StartTag && node->element; }
bool Named(const html_node* node, const char* name) { return IsStart(node) && NodeNamed(node, name); }
bool IsFontOrSpan(const html_node* node) { return Named(node, "font") || Named(node, "span"); }

std::string_view TextOf(const html_import_context* import, const html_node* node) {
  if (!node || node->type != TextNode || !import->lexer || node->end <= node->start ||
      node->end > import->lexer->buffer_length)
    return {};
  return {import->lexer->text + node->start, node->end - node->start};
}

bool AllBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Blanks between two styled runs take the font of the run before them.
const html_node* AncestorBase(const html_import_context* import, const html_node* node) {
  const std::string_view text = TextOf(import, node);
  const html_node* before = node->previous;
  if (!text.empty() && AllBlanks(text) && IsFontOrSpan(before) && before->first_child) return before->first_child;
  return node;
}

// A single blank after a font or span that ends with a text ends that
// text instead (`TakesBlankAfter` adds it there); after one that ends with
// an element it is written on its own, so that it is neither lost nor
// written twice.
bool JoinsRunBefore(const html_import_context* import, const html_node* node) {
  const html_node* before = node->previous;
  return TextOf(import, node) == " " && IsFontOrSpan(before) && !TextOf(import, before->last_child).empty();
}

bool TakesBlankAfter(const html_import_context* import, const html_node* node) {
  const html_node* parent = node->parent;
  return IsFontOrSpan(parent) && parent->last_child == node && parent->next &&
         TextOf(import, parent->next) == " ";
}

// The look-ups below read the chain of the text's ancestors, from its
// parent up to the root.
void ApplyHeading(const html_import_context* import, StyleChain& chain, TextFont& font) {
  if (chain.size() && chain.top().heading_near) font.id = HeadingLevelFont(import, font.id, chain.top().heading_near);
}

// A font element's attributes, in the order they stand, on what the font
// elements above it made.
void ApplyFontElement(rtaction_info* context, html_import_context* import, html_node* element,
                      FontElementsDone& done) {
  std::vector<const html_attribute*> attributes;  // the list holds them last first
  for (const html_attribute* a = element->attributes; a; a = a->next) attributes.insert(attributes.begin(), a);
  for (const html_attribute* a : attributes) {
    if (!a->name || !a->value) continue;
    const bool face = CompareAsciiNoCase(a->name, "face") == 0;
    const bool size = CompareAsciiNoCase(a->name, "size") == 0;
    if ((face || size) && !done.size_reset) {
      done.id = WithSize(done.id, ImportBasePointSize(import));
      done.size_reset = true;
    }
    if (face) {
      const StyleValue own = InlineStyleOf(element, "font-family");
      done.id = WithFamilyFace(context, import, done.id, own ? own.get() : a->value);
    } else if (size) {
      done.id = WithSize(done.id, FontSizeFromHTMLSizeValue(import, a->value, SizeOf(done.id)));
    } else if (CompareAsciiNoCase(a->name, "color") == 0) {
      std::snprintf(done.colour, sizeof done.colour, "%s", a->value);
    }
  }
  done.depth = uint16_t(std::min<int>(done.depth + 1, kImportFontStack - 1));
  done.stack[done.depth] = done.id;
}

// The font elements' work starting from `start`, before any of them.
FontElementsDone NoFontElementsYet(const html_import_context* import, uint32_t start) {
  FontElementsDone done;
  done.known = true;
  done.start = start;
  done.base_point_size = ImportBasePointSize(import);
  std::memcpy(done.size_points, import->size_points, sizeof done.size_points);
  done.face_count = import->face_count;
  done.id = start;
  return done;
}

// Whether what an element keeps is what its font elements would make now:
// from the same font, with the same sizes and face table. A full face
// table is not kept to: a face it lacks is asked of the item at each use.
bool FontElementsHold(const html_import_context* import, const FontElementsDone& done, uint32_t start) {
  static_assert(sizeof done.size_points == sizeof import->size_points);
  return done.known && done.start == start && done.base_point_size == ImportBasePointSize(import) &&
         std::memcmp(done.size_points, import->size_points, sizeof done.size_points) == 0 &&
         done.face_count == import->face_count && import->face_count < kImportFaces;
}

// Every font ancestor, outermost first, each pushed on the font stack. Each
// level keeps what the font elements down to it made, so the texts below
// it start from there instead of from the root.
void ApplyFontElements(rtaction_info* context, html_import_context* import, StyleChain& chain, TextFont& font) {
  import->font_depth = 0;
  import->font_colour[0] = '\0';
  // Most texts have no font ancestor: the chain's kinds say so at its top.
  if (!chain.size() || !(chain.top().kinds_above & kChainFont)) return;
  size_t from = chain.size();
  while (from > 0 && !FontElementsHold(import, chain.at(from - 1).fonts_done, font.id)) --from;
  FontElementsDone done = from ? chain.at(from - 1).fonts_done : NoFontElementsYet(import, font.id);
  for (size_t i = from; i < chain.size(); ++i) {
    if (chain.at(i).kinds & kChainFont) ApplyFontElement(context, import, chain.at(i).node, done);
    done.face_count = import->face_count;
    chain.at(i).fonts_done = done;
  }
  font.id = done.id;
  font.found = true;
  import->font_depth = done.depth;
  std::copy(done.stack + 1, done.stack + done.depth + 1, import->font_stack + 1);
  std::snprintf(import->font_colour, sizeof import->font_colour, "%s", done.colour);
}

uint8_t LineAttributes(uint16_t kinds) {
  return uint8_t(((kinds & kChainUnderlines) ? kFontUnderline : 0) | ((kinds & kChainStrikes) ? kFontStrike : 0));
}

// u and a underline, s and strike strike out; the nearest text-decoration
// value of another ancestor changes what those below it gave, and those
// above it add theirs after.
void ApplyDecoration(html_import_context* import, StyleChain& chain, TextFont& font) {
  if (!chain.size()) return;
  const int32_t valued = chain.Nearest(import, kLookDecoration);
  if (valued == kLevelNone) {
    font.id = SetAttribute(font.id, LineAttributes(chain.top().kinds_above));
    return;
  }
  for (size_t i = chain.size(); i-- > size_t(valued) + 1;)
    font.id = SetAttribute(font.id, LineAttributes(chain.at(i).kinds));
  const StyleValue value = ElementStyleOf(import, chain.at(size_t(valued)).node, "text-decoration");
  font.id = TextDecoration(font.id, value.get());
  font.found = true;
  if (valued > 0) font.id = SetAttribute(font.id, LineAttributes(chain.at(size_t(valued) - 1).kinds_above));
}

void ApplyEffects(html_import_context* import, StyleChain& chain, TextFont& font) {
  if (!(import->import_flags & kRoundtripFlag)) return;
  const int32_t level = chain.Nearest(import, kLookShadow);
  if (level == kLevelNone) return;
  const StyleValue value = ElementStyleOf(import, chain.at(size_t(level)).node, "text-shadow");
  const double lead = std::strtod(value.get(), nullptr);
  uint8_t effect = 0;
  if (std::strstr(value.get(), ",-1px") && lead > 0) effect = kEmboss;
  else if (lead < 0) effect = kExtrude;
  else if (lead > 0) effect = kShadow;
  font.id = SetAttribute(font.id, effect);
  font.found = true;
}

void ApplyWeightAndStyle(html_import_context* import, StyleChain& chain, TextFont& font) {
  const StyleValue weight = chain.Walk(import, kLookWeight);
  if (weight) {
    font.found = true;
    if (weight.source() >= kStyleFromElementName || FindNoCase(weight.get(), "bold"))
      font.id = SetAttribute(font.id, kFontBold);
    else if (FindNoCase(weight.get(), "lighter"))
      font.id = ClearAttribute(font.id, kFontBold);
  }
  const StyleValue style = chain.Walk(import, kLookStyle);
  if (!style) return;
  if (style.source() >= kStyleFromElementName) {
    font.id = SetAttribute(font.id, kFontItalic);
    if (style.source() >= kStyleFromElementName + 2 && FaceOf(font.id) == kDefaultFace)
      font.id = WithFace(font.id, kSerifFace);
  } else {
    font.found = true;
    if (FindNoCase(style.get(), "italic")) font.id = SetAttribute(font.id, kFontItalic);
  }
}

// Sub- and superscript: the nearest of the two elements.
void ApplyPosition(StyleChain& chain, TextFont& font) {
  const uint16_t position = chain.size() ? chain.top().position_near : 0;
  if (position & kChainSub) font.id = SetAttribute(font.id, kFontSubscript);
  else if (position & kChainSup) font.id = SetAttribute(font.id, kFontSuperscript);
}

void ApplySize(html_import_context* import, StyleChain& chain, TextFont& font) {
  if (import->heading_size) {
    font.id = WithSize(font.id, uint8_t(import->heading_size & 0xFF));
    return;
  }
  const int32_t level = chain.Nearest(import, kLookSize);
  if (level == kLevelNone) return;
  const StyleValue value = ElementStyleOf(import, chain.at(size_t(level)).node, "font-size");
  font.found = true;
  uint8_t size = CssFontSizeToPoints(import, value.get(), SizeOf(font.id));
  const bool shifted = FontIdAttributes(font.id) & (kFontSubscript | kFontSuperscript);
  if ((import->import_flags & kRoundtripFlag) && shifted && FindNoCase(value.get(), "pt") &&
      !FindNoCase(value.get(), "px"))
    size = FontPointsOf(size * 5.0 / 4);
  if (size) font.id = WithSize(font.id, size);  // none below a point: the size stays
}

bool ParseColourInto(const char* text, uint32_t client_preference, TextFont& font, uint16_t* index) {
  uint32_t rgb = 0;
  uint16_t flags = 0;
  *index = 0;
  if (ParseColor(text, client_preference, index, &rgb, &flags) != 0) return false;
  font.rgb = rgb;
  font.colour_flags = flags;
  return true;
}

bool HasAncestorNamedA(StyleChain& chain) { return chain.size() && (chain.top().kinds_above & kChainNamedA); }

void ApplyColourOf(html_import_context* import, StyleChain& chain, html_node* parent, TextFont& font) {
  // The colour of a link's own text is the link's, not one it inherits.
  const bool link = Named(parent, "a");
  const uint32_t preference = ClientPreference(import->session);
  const StyleValue value = link ? StyleOf(import, parent, "color", "color", 0)
                                : chain.Walk(import, kLookColour);
  uint16_t index = 0;
  if (!value || !*value.get()) {
    if (HasAncestorNamedA(chain) || link) {
      font.id = WithColour(font.id, kLinkColour);
    } else if (import->font_colour[0] && ParseColourInto(import->font_colour, preference, font, &index)) {
      font.id = WithColour(font.id, uint8_t(index));
      font.colour_record = true;
    }
    return;
  }
  font.found = true;
  if (!ParseColourInto(value.get(), preference, font, &index)) return;
  if (font.rgb == 0 && import->font_colour[0] && !ParseColourInto(import->font_colour, preference, font, &index)) return;
  font.id = WithColour(font.id, uint8_t(index));
  font.colour_record = font.rgb != 0;
}

void ApplyDirection(html_import_context* import, StyleChain& chain, TextFont& font) {
  const StyleValue value = chain.Walk(import, kLookDirection);
  import->right_to_left = value && CompareAsciiNoCase(value.get(), "rtl") == 0;
  if (value) font.found = true;
}

void ApplyFamily(rtaction_info* context, html_import_context* import, StyleChain& chain, TextFont& font) {
  // The walk ends at the nearest tt, samp, code or kbd (monospace, after its
  // own look-up) or font with a face (before it), unless a family is met first.
  const int32_t level = chain.Nearest(import, kLookFamily);
  const int32_t end = chain.size() ? chain.top().family_end : kLevelNone;
  const bool monospace =
      end != kLevelNone && (chain.at(size_t(end)).kinds & kChainFixed) && (level == kLevelNone || level == end);
  std::string family;
  if (level != kLevelNone) family = ElementStyleOf(import, chain.at(size_t(level)).node, "font-family").get();
  if (monospace || !family.empty()) font.found = true;
  if (family.empty()) {
    if (monospace || import->in_pre) font.id = WithFace(font.id, kMonospaceFace);
    return;
  }
  if (StartsNoCase(family.c_str(), "monotype")) {
    font.id = WithFace(font.id, kMonospaceFace);
    return;
  }
  std::string first = family.substr(0, family.find(','));
  if (CompareAsciiNoCase(first.c_str(), "monospace") == 0) {
    font.id = WithFace(font.id, kMonospaceFace);
    return;
  }
  font.id = WithFamilyFace(context, import, font.id, first.c_str());
}

uint16_t HighlightFlags(const char* value) {
  static const struct {
    uint16_t flags;
    const char* values[6];
  } kHighlights[] = {
      {0x8000, {"#ffffc2", "rgb(255,255,194)", "rgba(255,255,194,0.7)", "rgb(255, 255, 194)", "yellow", "green"}},
      {0x4000, {"#ffe0e6", "rgb(255,224,230)", "rgba(255,224,230,0.7)", "rgb(255, 224, 230)", "pink", "red"}},
      {0x2000, {"#e0ffff", "rgb(224,255,255)", "rgb(224,255,255,0.7)", "rgb(224, 255, 255)", "blue", "aqua"}},
  };
  for (const auto& row : kHighlights)
    for (const char* v : row.values)
      if (CompareAsciiNoCase(value, v) == 0) return row.flags;
  return 0;
}

// The highlight of the nearest background colour below the cell.
bool ApplyHighlight(html_import_context* import, StyleChain& chain, TextFont& font) {
  const int32_t level = chain.Nearest(import, kLookBackground);
  if (level == kLevelNone) return false;
  const StyleValue value = ElementStyleOf(import, chain.at(size_t(level)).node, "background-color");
  font.found = true;
  const uint16_t flags = HighlightFlags(value.get());
  if (!flags) return false;
  const bool made = !font.colour_record;
  if (made) font.rgb = 0;
  font.colour_record = true;
  font.colour_flags = flags;
  return made;
}

void ApplyShorthand(rtaction_info* context, html_import_context* import, StyleChain& chain, const html_node* base,
                    TextFont& font) {
  const StyleValue value = chain.Walk(import, kLookShorthand);
  if (value) {
    font.id = FontShorthand(context, import, value.get(), font.id);
    return;
  }
  if (const char* size = GetAttributeValue(base, "size")) {
    font.id = WithSize(font.id, FontSizeFromHTMLSizeValue(import, size, SizeOf(font.id)));
  }
}

TextFont WorkOutFont(rtaction_info* context, html_import_context* import, html_node* node) {
  TextFont font;
  if (import->heading_restore) {
    // A heading on a page without a style sheet: its font alone.
    font.id = import->heading_font;
    return font;
  }
  font.id = DefaultFont(import);
  const html_node* base = AncestorBase(import, node);
  html_node* parent = base->parent;
  // Outside a walk the ancestors are read for this text alone.
  StyleChain own_chain;
  StyleChain* walk_chain = WalkStyleChain(import);
  StyleChain& chain = walk_chain ? *walk_chain : own_chain;
  chain.Reach(import, parent);
  ApplyHeading(import, chain, font);
  ApplyFontElements(context, import, chain, font);
  ApplyDecoration(import, chain, font);
  ApplyEffects(import, chain, font);
  if (!parent) return font;
  ApplyWeightAndStyle(import, chain, font);
  ApplyPosition(chain, font);
  ApplySize(import, chain, font);
  ApplyColourOf(import, chain, parent, font);
  ApplyDirection(import, chain, font);
  ApplyFamily(context, import, chain, font);
  const bool made = ApplyHighlight(import, chain, font);
  if (!font.found || made) ApplyShorthand(context, import, chain, base, font);
  if (import->heading_size) font.id = SetAttribute(font.id, kFontBold);
  return font;
}

// The text as the runs carry it: in the Notes character set, line breaks
// as zero bytes in pre.
std::string RunText(const html_import_context* import, std::string_view text) {
  std::string out = ParsedTextInNotesSet(import, text);
  if (import->in_pre) {
    std::replace(out.begin(), out.end(), '\n', '\0');
    std::replace(out.begin(), out.end(), '\r', '\0');
  }
  return out;
}

[[nodiscard]] plat::STATUS WriteRun(html_import_context* import, html_node* node, const TextFont& font) {
  const uint16_t signature = import->right_to_left ? kSigTextRtl : kSigText;
  std::string text = RunText(import, TextOf(import, node));
  if (!import->in_pre && TakesBlankAfter(import, node)) text += ' ';
  plat::STATUS status = 0;
  if (font.colour_record && (status = AppendImportedBegin(signature, 0, import))) return status;
  uint8_t header[8] = {};
  WriteDword(header + 4, font.id);
  if ((status = AppendImportedText(text.data(), uint32_t(text.size()), header, import))) return status;
  if (!font.colour_record) return 0;
  uint8_t colour[kColourRecordLength] = {uint8_t(kSigColourMarker), uint8_t(kColourRecordLength)};
  WriteWord(colour + 2, font.colour_flags);
  colour[4] = uint8_t(font.rgb & 0xFF);
  colour[5] = uint8_t((font.rgb >> 8) & 0xFF);
  colour[6] = uint8_t((font.rgb >> 16) & 0xFF);
  if ((status = AppendImportedRecord(colour, kSigColourMarker, kColourRecordLength, import))) return status;
  return AppendImportedEnd(signature, 0, import);
}

}  // namespace

html_node* ImportCurrentTextNode(html_import_context* import) {
  html_node* node = import ? import->current_node : nullptr;
  return node && node->type == TextNode ? node : nullptr;
}

const char* ImportLinkColour(html_import_context* import) { return import ? import->font_colour : ""; }

void ElementTextFontHeader(rtaction_info* context, html_import_context* import, html_node* element, uint8_t* header) {
  std::memset(header, 0, 8);
  const uint16_t depth_on_entry = import->font_depth;
  const TextFont font = WorkOutFont(context, import, element);
  import->font_depth = depth_on_entry;
  WriteDword(header + 4, font.id);
}

[[nodiscard]] plat::STATUS CalcFontFromHTML(rtaction_info* context, html_import_context* import, html_node* node) {
  if (!import || !node || TextOf(import, node).empty()) return 0;
  const uint16_t depth_on_entry = import->heading_restore ? 0 : import->font_depth;
  const TextFont font = WorkOutFont(context, import, node);
  plat::STATUS status = 0;
  if (import->in_pre || !JoinsRunBefore(import, node)) status = WriteRun(import, node, font);
  if (import->font_depth) {
    import->font_stack[import->font_depth] = font.id;
    import->font_depth = depth_on_entry;
  }
  return status;
}
