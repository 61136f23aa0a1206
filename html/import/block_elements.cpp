// Paragraphs from div, p, pre, blockquote and center: when an element starts
// a paragraph of its own, the definition built from its CSS and attributes
// (shared with an equal earlier one), page breaks, direction, Notes tab
// stops, borders and the block's font size; and what each writes at its end.
#include <cstring>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/block_paragraphs.h"
#include "html/import/borders.h"
#include "html/import/css_fonts.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/import/layers.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/rendered_sections.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint16_t kNewPage = 0x0001;
constexpr uint32_t kBorderRecordLength = 58;
constexpr uint16_t kDebugStepLevel = 2;

bool IsStart(const html_node* node) { return node && node->type == StartTag && node->element; }

const char* ClassOf(const html_node* node) {
  const char* value = GetAttributeValue(node, "class");
  return value && value[0] ? value : nullptr;
}

bool IsSectionClass(const char* value) {
  return value && (std::strstr(value, "sctnh-") || std::strncmp(value, "sctnc", 5) == 0);
}

bool OnlyChildIs(const html_node* node, std::initializer_list<const html_tag*> tags) {
  const html_node* child = node->first_child;
  if (!child || child->next) return false;
  for (const html_tag* tag : tags)
    if (IsTag(child, tag)) return true;
  return false;
}

bool AttributeIs(const html_attribute* a, const char* name, const char* value) {
  return a->name && CompareAsciiNoCase(a->name, name) == 0 && a->value && CompareAsciiNoCase(a->value, value) == 0;
}

// The block's font size over the current one: units in small letters, numbers
// with their fractions, a pica of 12 points, a percentage of the current size.
uint8_t BlockFontSize(html_import_context* import, const char* value, uint8_t current) {
  const FontSizeReading reading{
      .units_any_case = false, .whole_numbers = false, .picas_as_pixels = false, .percent_of = current};
  return CssFontSizePoints(import, value, current, reading);
}

// The font in force before each open block that set a font size, with the
// scope it stands at; it comes back when the block ends.
struct SavedBlockFont {
  const html_node* block;
  uint16_t depth;
  uint32_t font;
};
using BlockFonts = std::vector<SavedBlockFont>;

BlockFonts& BlockFontsOf(html_import_context* import) {
  if (!import->block_fonts) import->block_fonts = new BlockFonts;
  return *static_cast<BlockFonts*>(import->block_fonts);
}

void ApplyBlockFontSize(html_import_context* import, html_node* node) {
  html_node* source = node;
  if (!ElementStyleOf(import, node, "font-size") && IsTag(node->first_child, g_tags.span)) source = node->first_child;
  const StyleValue size = ElementStyleOf(import, source, "font-size");
  if (!size) return;
  const uint16_t depth = import->font_depth < kImportFontStack ? import->font_depth : kImportFontStack - 1;
  uint32_t& font = import->font_stack[depth];
  const uint32_t before = font;
  if (!font) font = WithSize(1, ImportBasePointSize(import));
  const uint8_t points = BlockFontSize(import, size.get(), uint8_t(font >> 24));
  if (points) font = WithSize(font, points);
  if (font != before) BlockFontsOf(import).push_back({node, depth, before});
}

// A block's font size lasts while the block is open.
void RestoreBlockFont(html_import_context* import, const html_node* node) {
  if (!import->block_fonts) return;
  BlockFonts& saved = BlockFontsOf(import);
  // Blocks inside it whose end the walk did not meet end with it.
  for (size_t i = saved.size(); i-- > 0;) {
    if (saved[i].block != node) continue;
    for (size_t j = saved.size(); j-- > i;) import->font_stack[saved[j].depth] = saved[j].font;
    saved.resize(i);
    return;
  }
}

void ApplyPageBreak(html_import_context* import, html_node* node, CDPABDEFEXT* pab) {
  if (import->page_break_pending) {
    pab->Flags |= kNewPage;
    import->page_break_pending = 0;
    return;
  }
  const StyleValue before = InlineStyleOf(node, "page-break-before");
  const StyleValue after = InlineStyleOf(node, "page-break-after");
  if (before && std::strstr(before.get(), "always")) pab->Flags |= kNewPage;
  else if (after && std::strstr(after.get(), "always")) import->page_break_pending = 1;
  else if (!before && !after) import->page_break_pending = 0;
}

void SetDirection(html_import_context* import, html_node* node) {
  const char* dir = GetAttributeValue(node, "dir");
  if (dir) {
    import->right_to_left = CompareAsciiNoCase(dir, "rtl") == 0;
    return;
  }
  const StyleValue direction = ElementStyleOf(import, node, "direction");
  import->right_to_left = direction && CompareAsciiNoCase(direction.get(), "rtl") == 0;
}

// A div or p whose only child is a block starts no paragraph and leaves
// it to that child; after a sibling of its own the child must start it, or
// the text before would run on into the child's.
bool LeftItsParagraphToChild(const html_node* parent) {
  return parent && parent->previous && (IsTag(parent, g_tags.div) || IsTag(parent, g_tags.p)) &&
         OnlyChildIs(parent, {g_tags.div, g_tags.p, g_tags.ol, g_tags.ul});
}

// The element's text joins the paragraph around it.
bool JoinsParagraph(const html_import_context* import, const html_node* node) {
  const html_node* parent = node->parent;
  const bool first_of_body = !node->previous && IsTag(parent, g_tags.body);
  const bool div_or_p = IsTag(node, g_tags.div) || IsTag(node, g_tags.p);
  const bool neutral = div_or_p && HasOnlyNeutralAttributes(node);
  if (!node->first_child && first_of_body) return true;
  if (div_or_p && OnlyChildIs(node, {g_tags.div, g_tags.p, g_tags.ol, g_tags.ul})) return true;
  if (neutral && (!node->first_child || IsTag(node->first_child, g_tags.table))) return true;
  if (neutral && !node->previous && (IsTag(parent, g_tags.div) || IsTag(parent, g_tags.p) || IsTag(parent, g_tags.center)) &&
      !LeftItsParagraphToChild(parent))
    return true;
  if (import->word_html && IsTag(node, g_tags.p) && !node->previous && IsTag(parent, g_tags.div)) return true;
  // The renderer's "line-height:normal;" on the body's first block says nothing.
  if (div_or_p && first_of_body && HasOnlyDefaultDirection(node)) return true;
  if (neutral && !node->previous && (IsTag(parent, g_tags.td) || IsTag(parent, g_tags.th))) return true;
  return false;
}

bool StartsParagraph(const html_node* node) {
  return node && node->tag && (node->tag->model & kModelStartsParagraph);
}

// The paragraph that follows a div or pre: the default definition under a
// new ID in the default font.
[[nodiscard]] plat::STATUS WriteFollowingParagraph(rtaction_info* context, html_import_context* import) {
  ResetParagraphSettings(context, import);
  alignas(4) uint8_t pab[kPabRecordSize];
  NewParagraphDefinition(context, import, pab, false);
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  return WriteEmptyRun(import);
}

bool FollowedByParagraph(const html_import_context* import, const html_node* node, bool word_rule) {
  const html_node* next = node->next;
  if (!next || (next->element && CompareAsciiNoCase(next->element, "table") == 0)) return false;
  if (node->previous && node->previous->element && CompareAsciiNoCase(node->previous->element, "table") == 0) return false;
  if (word_rule && import->word_html && IsTag(node->first_child, g_tags.p)) return false;
  if (StartsParagraph(next)) return false;
  if (IsTag(next, g_tags.br) && StartsParagraph(next->next)) return false;
  return true;
}

}  // namespace

bool HasOnlyNeutralAttributes(const html_node* node) {
  int seen = 0;
  for (const html_attribute* a = node->attributes; a; a = a->next) {
    if (!AttributeIs(a, "align", "left") && !AttributeIs(a, "dir", "ltr") &&
        !AttributeIs(a, "style", "line-height:normal;"))
      return false;
    ++seen;
  }
  (void)seen;  // with the default of 1 any count of neutral attributes will do
  return true;
}

bool HasOnlyDefaultDirection(const html_node* node) {
  for (const html_attribute* a = node->attributes; a; a = a->next) {
    if (!a->name) continue;
    if (std::strcmp(a->name, "style") == 0 && a->value &&
        std::strcmp(a->value, "line-height:normal;") == 0)
      continue;
    const char* v = a->value ? a->value : "";
    if (std::strcmp(a->name, "dir") == 0 && (!v[0] || std::strcmp(v, "ltr") == 0)) continue;
    if (std::strcmp(a->name, "align") == 0 && (!v[0] || std::strcmp(v, "left") == 0)) continue;
    return false;
  }
  return true;
}

[[nodiscard]] plat::STATUS WriteBlockBorder(rtaction_info* context, html_import_context* import, html_node* node) {
  const std::string words = CalcBorderSetFromHTML(import, node, 1);  // nothing for a block without a border
  if (words.empty()) return 0;
  uint8_t record[kBorderRecordLength + 2] = {};
  // The reader fills the fields; the header is the writer's.
  WriteWord(record, kSigBorder);
  WriteWord(record + 2, uint16_t(kBorderRecordLength));
  if (plat::STATUS status = ParseBorderProperties(ActionSession(context), kSigBorder, record, words.c_str(), 1)) return status;
  return AppendImportedRecord(record, kSigBorder, kBorderRecordLength, import);
}

[[nodiscard]] plat::STATUS StartBlockParagraph(rtaction_info* context, html_import_context* import, html_node* node) {
  ResetParagraphSettings(context, import);
  const std::string words = CalcParagraphFromHTML(import, node);
  ParseParagraphWords(context, import, words.c_str());
  // The first block of a cell takes the place of the cell's own paragraph.
  if (IsFirstInCell(import, node)) (void)DropCellDefinition(import);  // none found: the cell had text first
  alignas(4) uint8_t bytes[kPabRecordSize];
  NewParagraphDefinition(context, import, bytes, true);
  auto* pab = reinterpret_cast<CDPABDEFEXT*>(bytes);
  ApplyPageBreak(import, node, pab);
  if (import->import_flags & kImportRoundtrip) {
    const StyleValue tabs = InlineStyleOf(node, "--notestabs");
    if (tabs) ApplyNotesTabs(bytes, tabs.get());
  }
  plat::STATUS status = 0;
  if (!node->previous && IsStart(node->parent) && CompareAsciiNoCase(node->parent->element, "body") == 0)
    import->body_first_paragraph = 1;
  else if ((status = WriteParagraphRecord(import)))
    return status;
  FitDefinitionToCell(import, bytes);
  if ((status = WriteSharedDefinition(import, bytes))) return status;
  if ((status = WriteParagraphReference(import))) return status;
  if ((status = WriteBlockBorder(context, import, node))) return status;
  ApplyBlockFontSize(import, node);
  return WriteEmptyRun(import);
}

[[nodiscard]] plat::STATUS StartBlockElement(rtaction_info* context, html_import_context* import, html_node* node) {
  const char* type = ClassOf(node);
  if (IsSectionClass(type)) {
    if (std::strncmp(type, "sctnc", 5) != 0) import->skip_children = 1;
    return 0;
  }
  if (type && CompareAsciiNoCase(type, "RTTabUL") == 0) {
    import->skip_children = 1;
    return 0;
  }
  if (IsTag(node, g_tags.pre)) import->in_pre = 1;
  if (import->debug_level > kDebugStepLevel) LogText(0, "%s: Step 1", node->element);
  SetDirection(import, node);
  // A div that its own style positions is a layer (a hidden one writes
  // nothing of its own); either way it starts no paragraph.
  if (IsTag(node, g_tags.div) && IsPositionedElement(import, node, 0)) {
    const StyleValue visibility = ElementStyleOf(import, node, "visibility");
    if (visibility && StartsNoCase(visibility.get(), "hid")) return 0;
    return ConvertLayer(context, import, node);
  }
  // A section's title bar stands for the div's own paragraph.
  if (IsTag(node, g_tags.div)) {
    bool started = false;
    const plat::STATUS status = StartRenderedSection(context, import, node, &started);
    if (started || status) return status;
  }
  if (JoinsParagraph(import, node)) {
    // The body's first block goes on in the paragraph it is imported into;
    // the write-out starts a paragraph for it when that one holds text.
    if (node->first_child && !node->previous && IsTag(node->parent, g_tags.body)) import->body_first_paragraph = 1;
    return 0;
  }
  return StartBlockParagraph(context, import, node);
}

void ReleaseBlockFonts(html_import_context* import) {
  delete static_cast<BlockFonts*>(import->block_fonts);
  import->block_fonts = nullptr;
}

[[nodiscard]] plat::STATUS CloseBlockElement(rtaction_info* context, html_import_context* import, html_node* node) {
  RestoreBlockFont(import, node);
  const char* type = ClassOf(node);
  if (IsSectionClass(type)) return 0;
  if (IsTag(node, g_tags.div)) {
    bool ended = false;
    const plat::STATUS status = CloseRenderedSection(context, import, node, &ended);
    if (ended || status) return status;
  }
  if (IsTag(node, g_tags.p)) {
    import->pab_id = import->base_pab_id ? import->base_pab_id : 1;
    const html_node* next = node->next;
    const bool table_next = IsTag(next, g_tags.table);
    const bool table_before = IsTag(node->previous, g_tags.table);
    if (!next || table_next || StartsParagraph(next) || table_before) return 0;
    uint16_t in_table = 0;
    if (plat::STATUS status = TableParagraphAfterBlock(context, import, &in_table)) return status;
    if (in_table) import->pab_id = in_table;
    return StartNextParagraph(import);
  }
  if (IsTag(node, g_tags.blockquote)) {
    ResetParagraphSettings(context, import);
    ParseParagraphWords(context, import, "ShiftLeftOffset='-0.25' ShiftRightOffset='0.25'");
    alignas(4) uint8_t pab[kPabRecordSize];
    NewParagraphDefinition(context, import, pab, false);
    if (plat::STATUS status = WriteParagraphRecord(import)) return status;
    FitDefinitionToCell(import, pab);
    if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
    if (plat::STATUS status = WriteParagraphReference(import)) return status;
    return WriteEmptyRun(import);
  }
  const bool pre = IsTag(node, g_tags.pre);
  if (pre) import->in_pre = 0;
  if (!pre && !IsTag(node, g_tags.div)) return 0;  // center closes nothing
  if (!pre && OnlyChildIs(node, {g_tags.table})) return 0;
  if (!FollowedByParagraph(import, node, !pre)) return 0;
  return WriteFollowingParagraph(context, import);
}
