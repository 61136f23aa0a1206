// The elements that act inside a paragraph: line breaks, font elements,
// pass-through spans, Notes tabs, definition lists and text pop-ups.
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_signatures.h"
#include "html/import/css_fonts.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr int32_t kLongParagraph = 16000;
constexpr char kPassthruClass[] = "NotesPassthruHTML";
constexpr char kTabClass[] = "NotesTab";
constexpr uint16_t kPopupKind = 1;
constexpr uint32_t kPopupBorderFlags = 4;
constexpr uint32_t kPopupFlags = 12;

bool StartsParagraph(const html_node* node) { return node && node->tag && (node->tag->model & kModelStartsParagraph); }

bool ClassIs(const html_node* node, const char* value) {
  const char* c = GetAttributeValue(node, "class");
  return c && std::strcmp(c, value) == 0;
}

bool IsTabElement(const html_node* node) {
  return IsTag(node, g_tags.kbd) && node->attributes && ClassIs(node, kTabClass);
}

[[nodiscard]] plat::STATUS WriteLineBreak(html_import_context* import) { return WriteCurrentFontRun(import, "", 1); }

// The break adds nothing: it ends a div (or a span that ends a div), or a
// block that starts a paragraph follows it.
bool RedundantBreak(const html_node* node) {
  const html_node* parent = node->parent;
  if (!node->next && IsTag(parent, g_tags.div)) return true;
  if (!node->next && IsTag(parent, g_tags.span) && parent && !parent->next && IsTag(parent->parent, g_tags.div))
    return true;
  return StartsParagraph(node->next);
}

[[nodiscard]] plat::STATUS WriteMarker(html_import_context* import, uint16_t signature) {
  const uint8_t record[8] = {uint8_t(signature), uint8_t(signature >> 8), 8, 0, 0, 0, 0, 0};
  return AppendImportedRecord(record, signature, 8, import);
}

uint16_t Depth(const html_import_context* import) {
  return import->font_depth < kImportFontStack ? import->font_depth : kImportFontStack - 1;
}

void CopyColour(html_import_context* import, const char* colour) {
  std::strncpy(import->font_colour, colour ? colour : "", kImportFontColourMax);
  import->font_colour[kImportFontColourMax] = '\0';
}

// The font with the face of a face attribute: its first family, trimmed.
uint32_t WithFaceAttribute(rtaction_info* context, html_import_context* import, uint32_t font, const char* value) {
  std::string name(value, strnlen(value, kImportFaceNameMax));
  name = name.substr(0, name.find(','));
  return WithFamilyFace(context, import, font, name.c_str());
}

// The pop-up text of a title: "&nbsp;" a blank, "&#13;" and "&#10;" the
// carriage return and line feed.
std::string PopupText(const char* title) {
  struct Entity {
    const char* name;
    char character;
  } entities[] = {{"&nbsp;", ' '}, {"&#13;", '\r'}, {"&#10;", '\n'}};
  std::string out;
  for (const char* at = title; *at;) {
    bool replaced = false;
    for (const Entity& e : entities) {
      const size_t n = std::strlen(e.name);
      if (CompareAsciiNoCaseUpTo(at, e.name, n) == 0) {
        out += e.character;
        at += n;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += *at++;
  }
  return out;
}

}  // namespace

[[nodiscard]] plat::STATUS StartLineBreak(rtaction_info*, html_import_context* import, html_node* node) {
  if (import->paragraph_text > kLongParagraph) {
    // A paragraph that long goes on in a new one with the same definition.
    return StartNextParagraph(import);
  }
  if (!RedundantBreak(node)) return WriteLineBreak(import);
  const cdrecord_info* anchor = ImportAnchorRecord(import);
  if (anchor && anchor->record_type != kSigText && anchor->record_type != kSigTextRtl) return WriteEmptyRun(import);
  return 0;
}

[[nodiscard]] plat::STATUS StartFontElement(rtaction_info* context, html_import_context* import, html_node* node) {
  import->font_colour[0] = '\0';
  uint32_t font = import->font_stack[Depth(import)];
  if (!font) font = WithSize(1, ImportBasePointSize(import));
  for (const html_attribute* a = node->attributes; a; a = a->next) {
    if (!a->name || !a->value) continue;
    if (CompareAsciiNoCase(a->name, "face") == 0) {
      font = WithFaceAttribute(context, import, font, a->value);
    } else if (CompareAsciiNoCase(a->name, "size") == 0) {
      font = WithSize(font, FontSizeFromHTMLSizeText(import, a->value, uint8_t(font >> 24)));
    } else if (CompareAsciiNoCase(a->name, "color") == 0) {
      CopyColour(import, a->value);
    }
  }
  // Deeper than the stack holds, the top entry is used again.
  if (import->font_depth < kImportFontStack - 1) ++import->font_depth;
  import->font_stack[import->font_depth] = font;
  return 0;
}

[[nodiscard]] plat::STATUS CloseFontElement(rtaction_info*, html_import_context* import, html_node* node) {
  if (import->font_depth > 0) --import->font_depth;
  if (import->font_depth > kImportFontStack - 2) import->font_depth = kImportFontStack - 2;
  import->font_colour[0] = '\0';
  if (const html_node* outer = FindAncestorNamed(node, "font")) CopyColour(import, GetAttributeValue(outer, "color"));
  return 0;
}

[[nodiscard]] plat::STATUS StartPassthruSpan(rtaction_info*, html_import_context* import, html_node* node) {
  if (import->in_passthru || !ClassIs(node, kPassthruClass)) return 0;
  import->in_passthru = 1;
  return WriteMarker(import, kSigPassthruBegin);
}

[[nodiscard]] plat::STATUS ClosePassthruSpan(rtaction_info*, html_import_context* import, html_node* node) {
  if (!import->in_passthru || !ClassIs(node, kPassthruClass)) return 0;
  import->in_passthru = 0;
  for (const html_node* up = node->parent; up; up = up->parent) {
    if (!IsTag(up, g_tags.span) || !GetAttributeValue(up, "class")) continue;
    if (ClassIs(up, kPassthruClass)) {
      import->in_passthru = 1;  // an outer pass-through span goes on
      return 0;
    }
    break;
  }
  return WriteMarker(import, kSigPassthruEnd);
}

[[nodiscard]] plat::STATUS StartNotesTabs(rtaction_info*, html_import_context* import, html_node* node) {
  if (!(import->import_flags & kImportRoundtrip) || !node->attributes || import->in_passthru ||
      !ClassIs(node, kTabClass))
    return 0;
  import->skip_children = 1;
  // A tab element right after another one was written with the run it ends.
  if (IsTabElement(node->previous)) return 0;
  std::string tabs(1, '\t');
  for (const html_node* next = node->next; IsTabElement(next); next = next->next) tabs += '\t';
  uint8_t header[8];
  CurrentFontHeader(import, header);
  const plat::STATUS status = AppendImportedText(tabs.data(), uint32_t(tabs.size()), header, import);
  return status;
}

[[nodiscard]] plat::STATUS StartDefinitionList(rtaction_info*, html_import_context* import, html_node*) {
  return WriteLineBreak(import);
}

[[nodiscard]] plat::STATUS CloseDefinitionList(rtaction_info*, html_import_context* import, html_node*) {
  return WriteLineBreak(import);
}

[[nodiscard]] plat::STATUS StartTextPopup(rtaction_info* context, html_import_context* import, html_node* node) {
  const char* title = GetAttributeValue(node, "title");
  if (!title) return 0;
  const std::string text = ParsedTextInNotesSet(import, PopupText(title));
  uint16_t source = 0;
  int32_t owned = 0;
  char* width = StyleAttrElem(node, "border-left-width", nullptr, "border", nullptr, nullptr, nullptr, &source, 0,
                              &owned, import->style_sheet, import->second_sheet);
  const bool border = width && std::atoi(width) >= 1;
  if (width && owned) HtmlFree(width);
  // The popup text, in the Notes set, is held to the whole characters a
  // return text holds.
  const std::string_view code(text.data(), plat::WholeCharacterLength(plat::CS_LMBCS, text, kReturnAreaSize - 1));
  const char* options = border ? "LeaveHotspotUnfinished='Yes' AddBorder='yes'" : "LeaveHotspotUnfinished='Yes'";
  const plat::STATUS status = CreateButton(kPopupKind, border ? kPopupBorderFlags : kPopupFlags, nullptr, 0, options,
                                           uint16_t(std::strlen(options)), code, context);
  AnswerActionText(context, {});  // a popup leaves the caller's return text empty
  if (status == 0) node->import_marks |= kMarkOpenedPopup;
  return status;
}

// Ends the pop-up of this element only: an element inside a pop-up that
// opened none ends nothing.
[[nodiscard]] plat::STATUS CloseTextPopup(rtaction_info* context, html_import_context*, html_node* node) {
  if (!(node->import_marks & kMarkOpenedPopup)) return 0;
  node->import_marks &= ~kMarkOpenedPopup;
  return AppendHotspotEnd(context, kSigHotspotEndV4, 0);
}
