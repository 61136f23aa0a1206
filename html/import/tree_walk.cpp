// The tree walk of an HTML import: every node of the body in document
// order, with an explicit stack of open elements (the depth of a tree
// never deepens the call stack); text nodes become runs or CSS, elements go
// to their converters' start and closing phases.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "KavelRTChunk.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/import_links.h"
#include "html/import/import_walk.h"
#include "html/import/style_chain.h"
#include "html/import/style_sheet.h"
#include "html/import/walk_memo.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint16_t kTraceLevel = 2;
constexpr uint16_t kClosingTraceLevel = 3;

struct ElementPhases {
  const html_tag* tag;
  ElementPhase start;
  ElementPhase close;
};

// The walk's own phases.
[[nodiscard]] plat::STATUS StartStyle(rtaction_info*, html_import_context* import, html_node* node) {
  import->in_style = IsCssStyleElement(node);
  return 0;
}
[[nodiscard]] plat::STATUS CloseStyle(rtaction_info*, html_import_context* import, html_node*) {
  // The text after a style element is no CSS.
  import->in_style = 0;
  return 0;
}
[[nodiscard]] plat::STATUS SkipScript(rtaction_info*, html_import_context* import, html_node*) {
  import->skip_children = 1;
  return 0;
}
[[nodiscard]] plat::STATUS StartBodyElement(rtaction_info* context, html_import_context* import, html_node* node) {
  import->in_head = 0;
  return StartBody(context, import, node);
}
[[nodiscard]] plat::STATUS CloseHead(rtaction_info*, html_import_context* import, html_node*) {
  import->in_head = 0;
  return 0;
}

// The phases of the elements the walk gives phases of their own; the tags
// are the running parser's, so the table is made for each walk.
std::vector<ElementPhases> PhaseEntries() {
  std::vector<ElementPhases> table = {
      {g_tags.br, StartLineBreak, nullptr},
      {g_tags.font, StartFontElement, CloseFontElement},
      {g_tags.style, StartStyle, CloseStyle},
      {g_tags.a, StartLink, CloseLink},
      {g_tags.button, StartBlankGap, nullptr},
      {g_tags.body, StartBodyElement, nullptr},
      {g_tags.script, SkipScript, nullptr},
      {g_tags.div, StartBlockElement, CloseBlockElement},
      {g_tags.p, StartBlockElement, CloseBlockElement},
      {g_tags.pre, StartBlockElement, CloseBlockElement},
      {g_tags.blockquote, StartBlockElement, CloseBlockElement},
      {g_tags.center, StartBlockElement, CloseBlockElement},
      {g_tags.span, StartPassthruSpan, ClosePassthruSpan},
      {g_tags.kbd, StartNotesTabs, nullptr},
      {g_tags.h1, StartHeading, CloseHeading},
      {g_tags.h2, StartHeading, CloseHeading},
      {g_tags.h3, StartHeading, CloseHeading},
      {g_tags.h4, StartHeading, CloseHeading},
      {g_tags.h5, StartHeading, CloseHeading},
      {g_tags.h6, StartHeading, CloseHeading},
      {g_tags.img, StartImage, nullptr},
      {g_tags.v_imagedata, StartImage, nullptr},
      {g_tags.hr, StartHorizontalRule, nullptr},
      {g_tags.table, StartTable, CloseTable},
      {g_tags.tr, StartTableRow, nullptr},
      {g_tags.td, StartTableCell, nullptr},
      {g_tags.th, StartTableCell, nullptr},
      {g_tags.ul, StartList, CloseList},
      {g_tags.ol, StartList, CloseList},
      {g_tags.li, StartListItem, nullptr},
      {g_tags.input, StartField, nullptr},
      {g_tags.textarea, StartField, nullptr},
      {g_tags.dl, StartDefinitionList, CloseDefinitionList},
      {g_tags.abbr, StartTextPopup, CloseTextPopup},
      {g_tags.acronym, StartTextPopup, CloseTextPopup},
      {g_tags.head, nullptr, CloseHead},
      {g_tags.option, StartBlankGap, nullptr},
      {g_tags.select, nullptr, CloseBlankGap},
      {g_tags.dt, LineGap, nullptr},
      {g_tags.dd, LineGap, nullptr},
      {g_tags.fieldset, LineGap, LineGap},
      {g_tags.legend, nullptr, LineGap},
      {g_tags.address, LineGap, CloseBlockGap},
  };
  // Sorted by tag for the look-up; a tag listed twice keeps its first entry.
  std::stable_sort(table.begin(), table.end(),
                   [](const ElementPhases& a, const ElementPhases& b) { return std::less<>()(a.tag, b.tag); });
  return table;
}

class PhaseTable {
 public:
  PhaseTable() : entries_(PhaseEntries()) {}

  // The phases of an element; none for an element the walk gives no phase.
  ElementPhases Of(const html_tag* tag) const {
    if (!tag) return {};
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), tag,
                                     [](const ElementPhases& e, const html_tag* t) { return std::less<>()(e.tag, t); });
    if (at != entries_.end() && at->tag == tag) return *at;
    // Other blocks that start a paragraph (section, article, nav, ...): their
    // texts stand on lines of their own.
    if (tag->model & kModelStartsParagraph) return {tag, LineGap, CloseBlockGap};
    return {};
  }

 private:
  std::vector<ElementPhases> entries_;
};

// The status word holds the last phase's status; a shortage of memory is
// also kept until the walk's end.
void SetPhaseStatus(html_import_context* import, plat::STATUS status) {
  import->status = status;
  if (status == kStatusOutOfMemory && !import->walk_shortage) import->walk_shortage = status;
}

void RunPhase(ElementPhase phase, rtaction_info* context, html_import_context* import, html_node* node) {
  if (phase) SetPhaseStatus(import, phase(context, import, node));
}

bool IsElement(const html_node* node) {
  return (node->type == StartTag || node->type == SelfClosingTag) && node->element && node->tag;
}

// The start of a node: what the walk does next (kWalk...).
uint16_t StartNode(const PhaseTable& phases, rtaction_info* context, html_import_context* import, html_node* node) {
  import->skip_children = 0;
  import->walk_control = kWalkOn;
  import->current_node = node;
  switch (node->type) {
    case CommentNode:
    case PiNode: import->skip_children = 1; break;
    case TextNode: ConvertTextNode(context, import, node); break;
    default:
      if (!IsElement(node)) break;
      if (import->debug_level > kTraceLevel) LogText(0, "StartTag in with %s", node->element);
      import->in_style = 0;
      RunPhase(phases.Of(node->tag).start, context, import, node);
      break;
  }
  return import->walk_control;
}

// A button holds no content in the parsed tree (its end tag is dropped):
// its caption is the text or inline element that follows it.
bool IsButtonCaption(const html_node* node) {
  const html_node* button = node->previous;
  if (!button || !IsElement(button) || button->tag != g_tags.button || button->first_child) return false;
  return node->type == TextNode || (IsElement(node) && (node->tag->model & kModelInline));
}

void CloseNode(const PhaseTable& phases, rtaction_info* context, html_import_context* import, html_node* node) {
  if (node->type == StartTag && node->element) {
    import->current_node = node;
    if (import->debug_level > kClosingTraceLevel) LogText(0, "POSTPROCESS StartTag in with %s", node->element);
    RunPhase(phases.Of(node->tag).close, context, import, node);
  }
  // The text after a button's caption stands apart from it.
  if (IsButtonCaption(node)) RunPhase(CloseBlankGap, context, import, node);
}

}  // namespace

void ReadChunkStyleSheet(rtaction_info* context, html_import_context* import) {
  const ChunkContext* chunk = ActionChunk(context) ? ActionChunk(context)->Context : nullptr;
  if (!import->chunk_sheet_read && chunk && chunk->StyleSheet && chunk->StyleSheetLength)
    (void)ParseStyleSheet(import, nullptr, chunk->StyleSheet, chunk->StyleSheetLength);  // never fails an import
  import->chunk_sheet_read = 1;
  import->status = 0;
}

bool IsCssStyleElement(const html_node* node) {
  for (const html_attribute* a = node ? node->attributes : nullptr; a; a = a->next) {
    if (!a->name || std::strcmp(a->name, "type") != 0) continue;
    return !a->value || CompareAsciiNoCase(a->value, "text/css") == 0;
  }
  return true;
}

void ConvertTextNode(rtaction_info* context, html_import_context* import, html_node* node) {
  if (import->debug_level > kTraceLevel) LogText(0, "TextNode in");
  const bool has_text = import->lexer && node->end > node->start && node->end <= import->lexer->buffer_length;
  if (has_text && (!import->in_head || import->in_style)) {
    if (import->in_style) {
      // The whole text: no 16-bit cut.
      SetPhaseStatus(import, ParseStyleSheet(import, nullptr, import->lexer->text + node->start, node->end - node->start));
    } else if (!import->skip_link_text) {
      SetPhaseStatus(import, CalcFontFromHTML(context, import, node));
      if (import->last_record) import->insertion_point = import->last_record;
    }
  }
  if (import->debug_level > kTraceLevel) LogText(0, "TextNode out");
}

void ConvertHTMLNode(rtaction_info* context, html_import_context* import, html_node* node, uint16_t level) {
  if (level == 1) {
    StartStyleChain(import);
    StartWalkMemo(import);
    import->twisty_images = kTwistyImagesUnknown;
    ReadChunkStyleSheet(context, import);
  }
  import->debug_level = GetDebugLevel(import->session);
  const PhaseTable phases;
  std::vector<html_node*> open;  // elements whose children are being walked
  while (true) {
    if (!node) {
      if (open.empty()) break;
      node = open.back();
      open.pop_back();
      CloseNode(phases, context, import, node);
      node = node->next;
      continue;
    }
    const uint16_t next = StartNode(phases, context, import, node);
    if (next == kWalkEndLevel) {
      node = nullptr;
      continue;
    }
    if (next == kWalkOn && node->first_child && !import->skip_children) {
      open.push_back(node);
      node = node->first_child;
      continue;
    }
    if (next == kWalkOn) CloseNode(phases, context, import, node);
    node = node->next;
  }
  import->current_node = nullptr;
  if (level == 1) {
    ReleaseStyleChain(import);
    ReleaseWalkMemo(import);
  }
}
