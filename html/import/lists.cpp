// Lists: ul and ol become list paragraphs (bullet, circle, square,
// numbered, alphabetic, roman and check lists) with their indentation and
// spacing; each li a paragraph of its list; the paragraph in force before
// the outermost list comes back after it.
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/import/list_images.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_chain.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "richtext/cdrecord/cdrecord.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr char kCheckedIcon[] = "vwicn201";
constexpr char kUncheckedIcon[] = "vwicn200";
constexpr uint16_t kSecondFlagsNoMargins = 0x0008 | 0x0020;
constexpr uint16_t kWithAncestors = 2;  // a length summed over the node and its ancestors
// Content that goes on after a nested list is no list item: the list and
// the flags that go with it.
constexpr uint16_t kResumedFlagsCleared = 0x07FE;
constexpr uint16_t kItemTextIndent = 360;  // an item's text stands a quarter inch in from its bullet

bool StartsParagraph(const html_node* node) { return node && node->tag && (node->tag->model & kModelStartsParagraph); }

uint16_t Slot(uint16_t depth) { return depth < kImportListLevels ? depth : kImportListLevels - 1; }

bool Contains(const char* text, const char* word) { return text && FindNoCase(text, word); }

// A check type from a class or a list-style-image value; null without one.
const char* CheckWord(const char* type, const char* image) {
  if (type && std::strcmp(type, "checked") == 0) return "+CHECKED_LIST";
  if (type && std::strcmp(type, "unchecked") == 0) return "+UNCHECKED_LIST";
  if (!image) return nullptr;
  // The Notes icons by name, the renderer's own pictures of them whole.
  if (Contains(image, kCheckedIcon) || std::strstr(image, kCheckedListImage)) return "+CHECKED_LIST";
  if (Contains(image, kUncheckedIcon) || std::strstr(image, kUncheckedListImage)) return "+UNCHECKED_LIST";
  return nullptr;
}

const char* BulletByDepth(uint16_t depth) {
  if (depth == 2) return "+CIRCLE_LIST";
  if (depth == 3) return "+SQUARE_LIST";
  return "+BULLET";
}

// The type word of a list style for a ul or an ol.
const char* StyleWord(const char* style, bool unordered, uint16_t depth) {
  if (unordered) {
    if (!style) return BulletByDepth(depth);
    if (Contains(style, "unchecked")) return "+UNCHECKED_LIST";
    if (Contains(style, "checked")) return "+CHECKED_LIST";
    if (Contains(style, "disc")) return "+BULLET";
    if (Contains(style, "circle")) return "+CIRCLE_LIST";
    if (Contains(style, "square")) return "+SQUARE_LIST";
    return BulletByDepth(depth);
  }
  if (!style) return "+NUMBERED_LIST";
  if (Contains(style, "decimal")) return "+NUMBERED_LIST";
  if (Contains(style, "upper-roman")) return "+UPPER_ROMAN_LIST";
  if (Contains(style, "lower-roman")) return "+LOWER_ROMAN_LIST";
  if (Contains(style, "upper-latin") || Contains(style, "upper-alpha")) return "+UPPER_ALPHA_LIST";
  if (Contains(style, "lower-latin") || Contains(style, "lower-alpha")) return "+LOWER_ALPHA_LIST";
  if (std::strcmp(style, "a") == 0) return "+LOWER_ALPHA_LIST";
  if (std::strcmp(style, "A") == 0) return "+UPPER_ALPHA_LIST";
  if (std::strcmp(style, "i") == 0) return "+LOWER_ROMAN_LIST";
  if (std::strcmp(style, "I") == 0) return "+UPPER_ROMAN_LIST";
  return "+NUMBERED_LIST";
}

// The list style of a node: list-style-type, list-style, else the type attribute.
std::string ListStyleOf(const html_import_context* import, html_node* node) {
  for (const char* property : {"list-style-type", "list-style"}) {
    const StyleValue value = StyleOf(import, node, property, nullptr, 0);
    if (value && value.get()[0]) return value.get();
  }
  const char* type = GetAttributeValue(node, "type");
  return type ? type : "";
}

std::string ImageOf(const html_import_context* import, html_node* node) {
  const StyleValue value = StyleOf(import, node, "list-style-image", nullptr, 0);
  return value ? value.get() : "";
}

const char* ListTypeWord(const html_import_context* import, html_node* list, uint16_t depth) {
  const bool unordered = IsTag(list, g_tags.ul);
  if (unordered) {
    const char* type = GetAttributeValue(list, "class");
    if (!type && list->first_child) type = GetAttributeValue(list->first_child, "class");
    std::string image = ImageOf(import, list);
    if (image.empty() && import->editor_html && IsTag(list->first_child, g_tags.li))
      image = ImageOf(import, list->first_child);
    if (const char* check = CheckWord(type, image.empty() ? nullptr : image.c_str())) return check;
  }
  const std::string style = ListStyleOf(import, list);
  return StyleWord(style.empty() ? nullptr : style.c_str(), unordered, depth);
}

const char* ItemTypeWord(const html_import_context* import, html_node* item, uint16_t depth) {
  html_node* list = item->parent;
  if (!IsListTag(list)) return nullptr;
  const bool unordered = IsTag(list, g_tags.ul);
  if (unordered) {
    const char* type = GetAttributeValue(item, "class");
    if (!type) type = GetAttributeValue(list, "class");
    std::string image = ImageOf(import, item);
    if (image.empty() && import->editor_html) image = ImageOf(import, list);
    if (const char* check = CheckWord(type, image.empty() ? nullptr : image.c_str())) return check;
  }
  std::string style = ListStyleOf(import, item);
  if (style.empty()) style = ListStyleOf(import, list);
  return StyleWord(style.empty() ? nullptr : style.c_str(), unordered, depth);
}

// Spacing words of a property: 0.25 inch or more double, from 0.1 one and a half.
void AddSpacing(const html_import_context* import, html_node* list, const char* property, const char* word,
                std::string& words) {
  auto inches = [import, property](html_node* node) -> float {
    const StyleValue value = StyleOf(import, node, property, nullptr, 0);
    if (!value || CompareAsciiNoCase(value.get(), "normal") == 0) return 0;
    if (std::strcmp(value.get(), "1.5em") == 0) return 0.25f;
    if (std::strcmp(value.get(), "0.5em") == 0) return 0.15f;
    return CssLengthToInches(import, value.get(), 0);
  };
  float total = inches(list);
  html_node* parent = list->parent;
  if (!list->next && (IsTag(parent, g_tags.div) || IsTag(parent, g_tags.p))) total += inches(parent);
  if (total >= 0.25f) words += std::string(" ") + word + "=DOUBLE";
  else if (total >= 0.1f) words += std::string(" ") + word + "='1.5'";
}

// The walk's chain reached to the node; null outside a walk, where the
// look-ups climb the tree.
StyleChain* ListChainAt(html_import_context* import, html_node* node) {
  StyleChain* chain = WalkStyleChain(import);
  if (chain) chain->Reach(import, node);
  return chain;
}

// The ul and ol elements above the node.
int NamedListsAbove(html_import_context* import, html_node* node) {
  const StyleChain* chain = ListChainAt(import, node);
  if (!chain) return CountAncestorElements(node, "ul", "ol");
  assert(chain->top().lists.named_above == CountAncestorElements(node, "ul", "ol"));
  return chain->top().lists.named_above;
}

// Indentation by the lists around the list (margins of the list itself in
// inches or percent).
void AddIndentation(html_import_context* import, html_node* list, std::string& words, uint16_t* flags2_clear) {
  char text[256];
  const StyleValue margin = StyleOf(import, list, "margin-left", nullptr, 0);
  const int enclosing = NamedListsAbove(import, list);
  if (!margin) {
    const double inches = enclosing * 0.25 + 1.25;
    const double offset = import->table_level ? enclosing * 0.25 + 0.25 : inches;
    std::snprintf(text, sizeof text,
                  " LeftMargin='%f' LeftMarginFirst='%f' LeftMarginOffset='%f' FirstLineLeftMarginOffset='%f'", inches,
                  inches, offset, offset);
    *flags2_clear = kSecondFlagsNoMargins;
  } else if (std::strchr(margin.get(), '%')) {
    // The step is a quarter, or the padding when that is in percent too.
    const StyleValue padding = StyleOf(import, list, "padding-left", nullptr, 0);
    const double step = padding && std::strchr(padding.get(), '%') ? std::atof(padding.get()) : 0.25;
    const double percent = std::atof(margin.get()) + step;
    std::snprintf(text, sizeof text, " LeftMarginPercent='%3.0f%%' FirstLineLeftMarginPercent='%3.0f%%'", percent,
                  percent);
    *flags2_clear = 0x0004 | 0x0010;
  } else {
    // The margins and paddings of the list and everything around it.
    double m = SumStyleLengthUpward(import, list, "margin-left", kWithAncestors, 0) +
               SumStyleLengthUpward(import, list, "padding-left", kWithAncestors, 0);
    const double floor = (enclosing + 1) * 0.25;
    if (m > floor) m = m - 0.13 < floor ? floor : m - 0.13;
    const double inner = import->table_level ? m : m + 1;
    std::snprintf(text, sizeof text,
                  " LeftMargin='%3.2fin' LeftMarginFirst='%3.2fin' LeftMarginOffset='%3.2fin' "
                  "FirstLineLeftMarginOffset='%3.2fin'",
                  m + 1, m + 1, inner, inner);
    *flags2_clear = kSecondFlagsNoMargins;
  }
  words += text;
}

// The renderer's tab markup: a ul of class "RTTabUL", which gives nothing
// and opens no list.
bool IsTabMarkupList(const html_node* node) {
  const char* type = GetAttributeValue(node, "class");
  return IsTag(node, g_tags.ul) && type && CompareAsciiNoCase(type, "RTTabUL") == 0;
}

bool HoldsListItem(const html_node* list) {
  for (const html_node* child = list->first_child; child; child = child->next)
    if (IsTag(child, g_tags.li)) return true;
  return false;
}

// The paragraph in force before the outermost list, which comes back after
// it: the nearest definition written before that is no list paragraph;
// right after a table (whose definitions are its cells') the paragraph
// referenced after it; inside a cell or a layer, or when the import wrote
// none, the paragraph in force.
uint16_t ParagraphBeforeLists(html_import_context* import) {
  uint16_t referenced = 0;  // the nearest paragraph reference passed
  for (const cdrecord_info* r = ImportWritePlace(import); r; r = r->prev) {
    if (IsTableEndSignature(r->record_type) && referenced) return referenced;
    if (IsTableCellSignature(r->record_type) || IsTableEndSignature(r->record_type) || r->record_type == kSigLayer)
      break;
    if (r->record_type == kSigPabReference && r->record_length >= kPabRefLength && !referenced)
      referenced = ReadWord(r->data + kPabRefId);
    if (r->record_type != kSigPabDefinition || r->record_length < kPabFlags + 2) continue;
    if (!(ReadWord(r->data + kPabFlags) & (kPabFlagBullet | kPabFlagNumbered))) return ReadWord(r->data + kPabId);
  }
  return import->pab_id;
}

void MarkItemModified(rtaction_info* context) {
  if (ActionChunk(context) && ActionChunk(context)->Item) ActionChunk(context)->Item->Modified = 1;
}

// The chain of last children from a closing list up (lists, list items):
// its top, and how many lists it passes.
const html_node* ChainTop(const html_node* list, int* lists) {
  *lists = 0;
  const html_node* n = list;
  while (n && (IsListTag(n) || IsTag(n, g_tags.li)) && !n->next) {
    if (IsListTag(n)) ++*lists;
    n = n->parent;
  }
  return n;
}

const html_node* EnclosingList(const html_node* node) {
  for (const html_node* up = node ? node->parent : nullptr; up; up = up->parent)
    if (IsListTag(up)) return up;
  return nullptr;
}

// The paragraph words of text that goes on in an item of `list`, `level`
// lists in and at `depth` of the walk: the list's type and the indent of
// its items' text; none without a list.
std::string ItemTextWords(const html_import_context* import, const html_node* list, int level, int depth) {
  char text[160];
  if (!list) {
    std::snprintf(text, sizeof text,
                  "-LIST_TYPE LeftMargin='%f'  FirstLineLeftMargin='%f' LeftMarginOffset='%f' "
                  "FirstLeftMarginOffset='%f'",
                  1.0, 1.0, 1.0, 1.0);
    return text;
  }
  std::snprintf(text, sizeof text, " LeftMarginOffset='%f'", level * 0.25 + 1.25);
  return std::string(ListTypeWord(import, const_cast<html_node*>(list), uint16_t(depth))) + text;
}

// The list a closing list's chain of last children (`lists` of them)
// resumes: the list lists-1 above the enclosing one (the outermost when
// fewer stand above it), with the ul and ol elements above the enclosing
// one (`named_above`); no list without an enclosing one.
struct ResumedList {
  const html_node* list = nullptr;
  int named_above = 0;
};

ResumedList ClimbToResumedList(const html_node* list, int lists) {
  ResumedList resumed{EnclosingList(list), 0};
  if (!resumed.list) return resumed;
  resumed.named_above = CountAncestorElements(resumed.list, "ul", "ol");
  for (int up = 1; up < lists && EnclosingList(resumed.list); ++up) resumed.list = EnclosingList(resumed.list);
  return resumed;
}

// The same from the chain reached to the closing list.
ResumedList ResumedListOf(const StyleChain* chain, const html_node* list, int lists) {
  if (!chain) return ClimbToResumedList(list, lists);
  ResumedList resumed;
  const int32_t enclosing = chain->top().lists.enclosing;
  if (enclosing != kLevelNone) {
    resumed.named_above = chain->at(size_t(enclosing)).lists.named_above;
    resumed.list = chain->at(chain->ListAbove(size_t(enclosing), lists > 1 ? uint32_t(lists - 1) : 0)).node;
  }
  assert([&] {
    const ResumedList climbed = ClimbToResumedList(list, lists);
    return climbed.list == resumed.list && climbed.named_above == resumed.named_above;
  }());
  return resumed;
}

// ChainTop from the chain reached to the closing list.
const html_node* ChainTopOf(const StyleChain* chain, const html_node* list, int* lists) {
  if (!chain) return ChainTop(list, lists);
  const ListPlace& place = chain->top().lists;
  *lists = int(place.run_lists);
  const html_node* top = place.run_top == kLevelNone ? nullptr : chain->at(size_t(place.run_top)).node;
  assert([&] {
    int climbed = 0;
    return ChainTop(list, &climbed) == top && climbed == *lists;
  }());
  return top;
}

// After a nested list the text goes on at the level of the list whose
// item it is in: the resumed list of the closing list's chain of last
// children (`lists` of them).
std::string ResumedListWords(const html_import_context* import, const ResumedList& resumed, int lists) {
  if (!resumed.list) return ItemTextWords(import, nullptr, 0, 0);
  int level = resumed.named_above;
  if (lists - 1 <= level) level -= lists - 1;
  const int resumed_depth = import->list_depth > lists ? import->list_depth - lists : 1;
  return ItemTextWords(import, resumed.list, level, resumed_depth);
}

// The definition of what goes on in a list item after a nested list or a
// table, from `words` over the list's own definition: a list item that
// follows (`item_next`) takes it as its own, other content goes on without
// the list's bullet or number.
void ItemTextDefinition(rtaction_info* context, html_import_context* import, const std::string& words, bool item_next,
                        uint8_t* pab) {
  ResetParagraphSettings(context, import);
  ParseParagraphWords(context, import, words.c_str());
  NewParagraphDefinition(context, import, pab, false, import->list_pabs[Slot(import->list_depth)]);
  ReduceCellIndent(import, pab);
  if (item_next) return;
  auto* definition = reinterpret_cast<CDPABDEFEXT*>(pab);
  definition->Flags = uint16_t(definition->Flags & ~kResumedFlagsCleared);
  RemoveParagraphList(definition);
}

// The list item a table sits in, with nothing between them that starts
// a cell, another table or a list; null outside one.
const html_node* ItemHoldingTable(const html_node* table) {
  for (const html_node* up = table->parent; up; up = up->parent) {
    if (IsTag(up, g_tags.li)) return IsListTag(up->parent) ? up : nullptr;
    if (IsListTag(up) || IsTag(up, g_tags.td) || IsTag(up, g_tags.th) || IsTag(up, g_tags.table)) return nullptr;
  }
  return nullptr;
}

// What a nested list leaves behind when the walk goes on in the item that
// holds it: unless what follows starts a paragraph of its own, a paragraph
// under a new definition of the resumed list's type and indent; a list item
// that follows takes it as its own, other content goes on without the
// list's bullet or number.
[[nodiscard]] plat::STATUS ResumeEnclosingList(rtaction_info* context, html_import_context* import,
                                               html_node* list) {
  const StyleChain* chain = ListChainAt(import, list);
  int lists = 0;
  const html_node* top = ChainTopOf(chain, list, &lists);
  const html_node* next = top ? top->next : nullptr;
  // What follows a list further up the chain is that list's to start when
  // it ends, and nothing follows a chain that leaves every open list.
  if ((top != list && IsListTag(top)) || lists >= import->list_depth) return 0;
  if (!(next && (!next->tag || IsListTag(next) || !StartsParagraph(next)))) return 0;
  if (!next || IsTag(next, g_tags.div) || IsTag(next, g_tags.table)) return 0;
  const bool item_next = IsTag(next, g_tags.li);
  alignas(4) uint8_t pab[kPabRecordSize];
  ItemTextDefinition(context, import, ResumedListWords(import, ResumedListOf(chain, list, lists), lists), item_next,
                     pab);
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  import->list_item_pending = item_next;
  return WriteEmptyRun(import);
}

}  // namespace

bool ItemTextAfterTable(rtaction_info* context, html_import_context* import, html_node* table, uint8_t* pab) {
  const html_node* item = ItemHoldingTable(table);
  if (!item || import->list_depth < 1) return false;
  html_node* list = item->parent;
  // Nothing between the table and the item is a list: the table's nearest
  // list is the item's.
  int named_above = 0;
  if (const StyleChain* chain = ListChainAt(import, table)) {
    assert(chain->top().lists.enclosing != kLevelNone);
    const StyleChainEntry& holder = chain->at(size_t(chain->top().lists.enclosing));
    assert(holder.node == list && holder.lists.named_above == CountAncestorElements(list, "ul", "ol"));
    named_above = holder.lists.named_above;
  } else {
    named_above = CountAncestorElements(list, "ul", "ol");
  }
  const std::string words = ItemTextWords(import, list, named_above, import->list_depth);
  ItemTextDefinition(context, import, words, false, pab);
  auto* definition = reinterpret_cast<CDPABDEFEXT*>(pab);
  // A margin already at the largest a definition holds stays there.
  auto indented = [](uint16_t margin) {
    return uint16_t(margin > UINT16_MAX - kItemTextIndent ? UINT16_MAX : margin + kItemTextIndent);
  };
  definition->LeftMargin = indented(definition->LeftMargin);
  definition->FirstLineLeftMargin = indented(definition->FirstLineLeftMargin);
  definition->LeftMarginOffset = indented(definition->LeftMarginOffset);
  definition->FirstLineLeftMarginOffset = indented(definition->FirstLineLeftMarginOffset);
  return true;
}

[[nodiscard]] plat::STATUS StartList(rtaction_info* context, html_import_context* import, html_node* node) {
  if (IsTabMarkupList(node)) {
    import->skip_children = 1;
    return 0;
  }
  if (import->list_depth == 0) {
    import->list_pab_ids[0] = ParagraphBeforeLists(import);
    if (!FindWrittenDefinition(import, import->list_pab_ids[0], import->list_pabs[0]))
      DefaultParagraphDefinition(import->list_pabs[0]);
  }
  ++import->list_depth;
  ResetParagraphSettings(context, import);
  AnswerActionText(context, {});  // the caller's return text is cleared
  std::string words = ListTypeWord(import, node, import->list_depth);
  AddSpacing(import, node, "margin-bottom", "Below", words);
  AddSpacing(import, node, "margin-top", "Above", words);
  AddSpacing(import, node, "line-height", "InterLine", words);
  uint16_t flags2_clear = 0;
  AddIndentation(import, node, words, &flags2_clear);
  ParseParagraphWords(context, import, words.c_str());
  ActionParagraphChange(context)->definitions[0].Flags2 &= uint16_t(~flags2_clear);
  const uint16_t slot = Slot(import->list_depth);
  // A list alone in a cell takes the cell's own paragraph.
  if (cdrecord_info* own = CellOwnParagraph(import)) {
    ApplyParagraphSettings(context, own->data);
    RememberDefinition(import, own->data);
    import->list_pab_ids[slot] = import->pab_id;
    std::memcpy(import->list_pabs[slot], own->data, kPabRecordSize);
    import->insertion_point = own->next;
    import->list_item_pending = 1;
    import->paragraph_text = 0;
    MarkItemModified(context);
    return 0;
  }
  alignas(4) uint8_t pab[kPabRecordSize];
  NewParagraphDefinition(context, import, pab, false);
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  import->list_item_pending = 1;
  ReduceCellIndent(import, pab);
  if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
  import->list_pab_ids[slot] = import->pab_id;
  std::memcpy(import->list_pabs[slot], pab, kPabRecordSize);
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  import->paragraph_text = 0;
  MarkItemModified(context);
  return 0;
}

[[nodiscard]] plat::STATUS StartListItem(rtaction_info* context, html_import_context* import, html_node* node) {
  if (import->list_item_pending) {
    import->list_item_pending = 0;
    return 0;
  }
  const uint16_t slot = Slot(import->list_depth);
  ResetParagraphSettings(context, import);
  if (const char* word = ItemTypeWord(import, node, import->list_depth)) ParseParagraphWords(context, import, word);
  alignas(4) uint8_t pab[kPabRecordSize];
  // The list's own definition is the template: an item of the same type shares it.
  NewParagraphDefinition(context, import, pab, false, import->list_depth ? import->list_pabs[slot] : nullptr);
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  MarkItemModified(context);
  import->list_item_pending = 0;
  return WriteEmptyRun(import);
}

[[nodiscard]] plat::STATUS CloseList(rtaction_info* context, html_import_context* import, html_node* node) {
  if (IsTabMarkupList(node)) return 0;  // it opened no list
  plat::STATUS status = 0;
  if (import->list_depth <= 1) {
    // The outermost list gives back the paragraph in force before it, also
    // when it was empty.
    import->pab_id = import->list_pab_ids[0];
    if (!import->list_item_pending && node->next && !StartsParagraph(node->next)) status = StartNextParagraph(import);
    import->list_item_pending = 0;
  } else {
    // A nested list without items: its start wrote the paragraph of a first
    // item that never came, and what follows goes on as after any nested
    // list (no list below it left the flag).
    if (import->list_item_pending && !HoldsListItem(node)) import->list_item_pending = 0;
    if (!import->list_item_pending) status = ResumeEnclosingList(context, import, node);
  }
  if (import->list_depth > 0) --import->list_depth;
  return status;
}
