// The document head of an HTML import: its style sheets (style elements,
// linked sheets), the title into the "TitleField=" item and the meta data
// into items of the note. The head gives no records.
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/import_walk.h"
#include "html/import/linked_style_sheet.h"
#include "html/import/node_helpers.h"
#include "html/import/style_sheet.h"
#include "html/parser/parser.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTitleMax = 1024;
constexpr uint16_t kTraceLevel = 2;
constexpr uint16_t kEntryMax = 65535;

plat::NOTEHANDLE NoteOf(rtaction_info* context) {
  KavelRTItem* item = ActionChunk(context) ? ActionChunk(context)->Item : ActionWriter(context)->item;
  return item ? item->Handle : 0;
}

// The title element's text into the "TitleField=" item, in the platform's
// character set, at most 1,024 bytes and cut between whole characters.
void StoreTitle(rtaction_info* context, html_import_context* import, html_node* title) {
  char field[kOptionValueMax + 1] = "";
  if (!GetOptionValue(import->options, "TitleField=", field) || !field[0]) return;
  const plat::NOTEHANDLE note = NoteOf(context);
  if (!note) return;
  char text[kTitleMax + 1];
  const uint16_t length = GetTextNodeText(import, title->first_child, text, sizeof text, "", 0, 0);
  (void)plat::ItemSetText(note, field, text, length);  // a title the note refuses is left out
}

bool HoldsEntry(plat::NOTEHANDLE note, const char* name, const char* entry) {
  const uint16_t count = plat::ItemTextListCount(note, name);
  std::vector<char> buffer(std::strlen(entry) + 2);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t length = plat::ItemGetTextListEntry(note, name, i, buffer.data(), uint16_t(buffer.size()));
    if (length == std::strlen(entry) && std::memcmp(buffer.data(), entry, length) == 0) return true;
  }
  return false;
}

// An attribute value in the platform's character set; empty when it does
// not fit an item entry whole.
std::string ValueInNotesCharset(const html_import_context* import, const char* value) {
  const size_t length = std::strlen(value);
  if (length >= kEntryMax) return {};
  std::string out(kEntryMax, '\0');
  const uint16_t n = TranslateToLMBCS(nullptr, value, uint16_t(length), out.data(), kEntryMax, ParsedTextCharset(import));
  // A translation that filled the buffer may have been cut.
  out.resize(n < kEntryMax - 1 ? n : 0);
  return out;
}

// The content joins the item of the meta name as a further entry (one it
// holds already is not added); the first meta of a name makes the item with
// its content. A name beginning "$" is not stored. Name and content are
// stored in the platform's character set.
void StoreMeta(rtaction_info* context, html_import_context* import, html_node* meta) {
  const char* name = GetAttributeValue(meta, "name");
  const char* content = GetAttributeValue(meta, "content");
  if (!name || !*name || !content || !*content) return;
  // Names beginning "$" are the system's own items (readers, authors and
  // the like): a page never writes them.
  if (name[0] == '$') return;
  char store[kOptionValueMax + 1] = "";
  if (!GetOptionValue(import->options, "StoreMetaData=", store) || CompareAsciiNoCase(store, "Yes") != 0) return;
  const plat::NOTEHANDLE note = NoteOf(context);
  if (!note) return;
  const std::string item = ValueInNotesCharset(import, name);
  const std::string entry = ValueInNotesCharset(import, content);
  if (item.empty() || entry.empty()) return;
  const uint16_t length = uint16_t(entry.size());
  // The statuses of the item calls are not kept: the import goes on.
  if (!plat::ItemIsPresent(note, item.c_str(), uint16_t(item.size()))) {
    (void)plat::ItemCreateTextList(note, item.c_str(), entry.c_str(), length);  // not kept: the import goes on (above)
  } else if (!HoldsEntry(note, item.c_str(), entry.c_str())) {
    (void)plat::ItemAppendTextListEntry(note, item.c_str(), entry.c_str(), length);  // not kept: the import goes on (above)
  }
}

void StartHeadElement(rtaction_info* context, html_import_context* import, html_node* node, uint16_t level) {
  if (import->debug_level > kTraceLevel) LogText(0, "StartTag in with %s", node->element);
  import->in_style = 0;
  const html_tag* tag = node->tag;
  if (tag == g_tags.style) import->in_style = IsCssStyleElement(node);
  else if (tag == g_tags.link) import->status = LoadLinkedStyleSheet(context, import, node, level + 1);
  else if (tag == g_tags.head) import->in_head = node->first_child ? 1 : import->in_head;
  else if (tag == g_tags.script) import->skip_children = 1;
  // A tree without a head element hands the head its root: the body is the
  // tree walk's, which converts it once.
  else if (tag == g_tags.body) import->skip_children = 1;
  else if (tag == g_tags.title) StoreTitle(context, import, node);
  else if (tag == g_tags.meta) StoreMeta(context, import, node);
}

void StartHeadNode(rtaction_info* context, html_import_context* import, html_node* node, uint16_t level) {
  import->skip_children = 0;
  import->current_node = node;
  if (node->type == CommentNode || node->type == PiNode) import->skip_children = 1;
  // Text outside the head (of a tree without one) is the tree walk's too.
  else if (node->type == TextNode && (import->in_head || import->in_style)) ConvertTextNode(context, import, node);
  else if ((node->type == StartTag || node->type == SelfClosingTag) && node->element && node->tag)
    StartHeadElement(context, import, node, level);
}

// After a node's children: whether the head is done.
bool CloseHeadNode(html_import_context* import, html_node* node) {
  if (node->type == StartTag && node->tag == g_tags.head) import->in_head = 0;
  if (node->type == StartTag && node->tag == g_tags.style) import->in_style = 0;
  const bool head_or_body = node->tag && (node->tag == g_tags.head || node->tag == g_tags.body);
  const bool body_next = node->next && node->next->tag == g_tags.body;
  if (!head_or_body && !body_next) return false;
  import->in_head = 0;
  return true;
}

}  // namespace

void ConvertHTMLHead(rtaction_info* context, html_import_context* import, html_node* node, uint16_t level) {
  if (level == 1) ReadChunkStyleSheet(context, import);
  import->debug_level = GetDebugLevel(import->session);
  std::vector<html_node*> open;  // elements whose children are being read
  while (true) {
    if (!node) {
      if (open.empty()) break;
      node = open.back();
      open.pop_back();
      // The level ends as the recursive form returns from it.
      node = CloseHeadNode(import, node) ? nullptr : node->next;
      continue;
    }
    StartHeadNode(context, import, node, uint16_t(level + open.size()));
    if (node->first_child && !import->skip_children) {
      open.push_back(node);
      node = node->first_child;
      continue;
    }
    node = CloseHeadNode(import, node) ? nullptr : node->next;
  }
  import->current_node = nullptr;
}
