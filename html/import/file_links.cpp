// Links to a file attached to the document itself ("$File/name" of this
// document, or an XPages attachment URL): a file hotspot that names the stored attachment and shows a
// label, with a drawn icon of the file under that label in place of the
// link's content.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "copy/copy.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "html/import/link_kinds.h"
#include "html/import/mime_image_part.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/companion.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTextMax = 255;
constexpr uint16_t kUtf8 = plat::CS_UTF8;
constexpr uint16_t kFileHotspot = 4;
constexpr uint32_t kFileHotspotFlags = 8;
constexpr uint32_t kIconCapacity = 65342;
constexpr int kIconPointSize = 12;
constexpr char kFilePrefix[] = "$File/";
constexpr char kXPagesPrefix[] = "xsp/.ibmmodres/domino/OpenAttachment/";
constexpr char kIconSuffix[] = ".icon.gif";

KavelRTItem* ItemOf(rtaction_info* context) {
  return ActionChunk(context) && ActionChunk(context)->Item ? ActionChunk(context)->Item : ActionWriter(context)->item;
}

// A name longer than an attachment's name can be names no attachment.
bool FitsAttachmentName(const std::string& name) { return !name.empty() && name.size() <= kTextMax; }

std::string TextNodeText(const html_import_context* import, const html_node* node) {
  if (!import->lexer || node->end > import->lexer->buffer_length || node->end < node->start) return {};
  return std::string(import->lexer->text + node->start, node->end - node->start);
}

void RemoveRenderedIcon(KavelRTItem* item, const char* src, const std::string& linked);

// The label from the link's content: the whole first non-empty text along
// the first children (a comment is no text), or the alt text of a picture
// met first (whose src may name the rendering's file icon, which leaves the
// document).
std::string LabelOfContent(const html_import_context* import, html_node* node, const std::string& name,
                           KavelRTItem* item) {
  std::string label = name;
  for (html_node* child = node->first_child; child; child = child->first_child) {
    if (child->element && NodeNamed(child, "img")) {
      const char* alt = GetAttributeValue(child, "alt");
      if (alt && *alt) label = alt;
      RemoveRenderedIcon(item, GetAttributeValue(child, "src"), name);
      break;
    }
    if (child->type == TextNode) {
      const std::string text = TextNodeText(import, child);
      if (!text.empty()) {
        label = text;
        break;
      }
    }
  }
  return label;
}

// The entry of the item's file list that the link means: its file name is
// the attachment's, and its label is the link's (an entry without a label
// fits a link labelled with the file name). With `adopt`, an entry without
// a label takes the link's first, when the entry holds it whole.
mime_file_image* FittingEntry(KavelRTItem* item, const std::string& name, const std::string& label, bool adopt) {
  mime_file_image* entry = item && item->Backend ? item->Backend->FileImages : nullptr;
  for (; entry; entry = entry->next) {
    if (CompareAsciiNoCase(entry->name, name.c_str()) != 0) continue;
    if (adopt && !entry->third_name[0] && !label.empty() && label.size() < sizeof entry->third_name)
      std::memcpy(entry->third_name, label.c_str(), label.size() + 1);
    if ((!adopt && !entry->third_name[0] && label == name) || label == entry->third_name) return entry;
  }
  return nullptr;
}

// The texts of a file hotspot: the stored name and the label it holds (in
// the Notes character set), and the label the icon shows (UTF-8).
struct HotspotTexts {
  std::string stored, label, shown;
};

uint16_t DocumentCharset(const html_import_context* import) { return ParsedTextCharset(import); }

// A text of the page, whole, in the Notes character set.
std::string ToNotesText(const html_import_context* import, const std::string& text) {
  return TextInNotesSet(text, DocumentCharset(import));
}

// The label as the page gives it, held in the Notes character set, shown
// in UTF-8.
HotspotTexts PageLabel(const html_import_context* import, const std::string& stored, const std::string& label) {
  HotspotTexts texts{stored, ToNotesText(import, label), label};
  if (DocumentCharset(import) != kUtf8) texts.shown = plat::LmbcsToUtf8(texts.label);
  return texts;
}

// The stored name and label from the fitting entry of the item's file list
// (marked in use), else from the page's name and label; the label held in
// the Notes character set either way.
HotspotTexts ApplyFileList(const html_import_context* import, KavelRTItem* item, const std::string& name, bool adopt,
                           const std::string& label) {
  mime_file_image* entry = FittingEntry(item, name, label, adopt);
  if (!entry) return PageLabel(import, ToNotesText(import, name), label);
  entry->in_use = 1;
  return PageLabel(import, entry->second_name[0] ? entry->second_name : ToNotesText(import, name),
                   entry->third_name[0] ? entry->third_name : label);
}

// A picture's src naming the file icon a rendering attached beside the
// file ("<name>.icon.gif"): that icon attachment leaves the document. Only
// an attachment whose own name is such an icon is removed, and never the
// one the link itself names: its hotspot refers to it.
void RemoveRenderedIcon(KavelRTItem* item, const char* src, const std::string& linked) {
  if (!src || std::strlen(src) <= 9 || !std::strstr(src, kIconSuffix)) return;
  const char* slash = std::strrchr(src, '/');
  std::string name = slash ? slash + 1 : src;
  const size_t suffix = sizeof kIconSuffix - 1;
  if (name.size() <= suffix || !FitsAttachmentName(name) || name.compare(name.size() - suffix, suffix, kIconSuffix) != 0)
    return;
  if (CompareAsciiNoCase(name.c_str(), linked.c_str()) == 0) return;
  (void)RemoveAttachmentByName(item->Handle, name.data(), 0);  // an icon already gone leaves nothing to remove
}

// An XPages attachment URL names an attachment of the document when the
// page's MIME parts came from one of that name, or the document has it.
bool NamesAttachment(const html_import_context* import, KavelRTItem* item, const std::string& name) {
  for (const mime_image_part* part = import->image_parts; part; part = part->next)
    if (part->from_attachment && ((part->attachment_name && name == part->attachment_name) ||
                                  (part->file_name && name == part->file_name)))
      return true;
  std::string stored = name;
  return AttachmentExists(item->Handle, stored.data(), 0, 1) != 0;
}

// The picture of an XPages attachment link: text nodes are passed over to
// their next sibling, any other node to its first child, up to an img. Its
// alt text is the label when none was given; a src of the rendering's file
// icon removes that icon. True when the link holds a picture.
bool ReadXPagesPicture(html_node* node, KavelRTItem* item, const std::string& name, std::string* label) {
  html_node* at = node->first_child;
  while (at) {
    while (at && at->type == TextNode) at = at->next;
    if (!at) return false;
    if (at->element && NodeNamed(at, "img")) break;
    at = at->first_child;
  }
  if (!at) return false;
  int read = 0;
  std::vector<html_attribute*> attributes;
  for (html_attribute* a = at->attributes; a; a = a->next) attributes.insert(attributes.begin(), a);
  for (html_attribute* a : attributes) {
    if (!a->name || !a->value || read == 2) continue;
    if (CompareAsciiNoCase(a->name, "alt") == 0 && *a->value) {
      if (label->empty()) *label = a->value;
      ++read;
    } else if (CompareAsciiNoCase(a->name, "src") == 0 && std::strlen(a->value) > 9 &&
               std::strstr(a->value, kIconSuffix)) {
      RemoveRenderedIcon(item, a->value, name);
      ++read;
    }
  }
  return true;
}

}  // namespace

HotspotLabel FileHotspotLabel(const html_import_context* import, const std::string& label) {
  const HotspotTexts texts = PageLabel(import, std::string(), label);
  return {texts.label, texts.shown};
}

[[nodiscard]] plat::STATUS WriteFileHotspot(rtaction_info* context, const std::string& stored,
                                            const std::string& label) {
  std::string data = stored;
  data += '\0';
  // The record's 16-bit length bounds the label: a longer one keeps the
  // whole characters that fit.
  const size_t room = UINT16_MAX - kHotspotData - 1 - std::min<size_t>(data.size(), UINT16_MAX - kHotspotData - 1);
  data.append(label, 0, plat::WholeCharacterLength(plat::CS_LMBCS, label, room));
  data += '\0';
  std::vector<uint8_t> record(kHotspotData + data.size());
  WriteWord(record.data(), kSigHotspotBegin);
  WriteWord(record.data() + 2, uint16_t(record.size()));
  WriteWord(record.data() + 4, kFileHotspot);
  WriteDword(record.data() + 6, kFileHotspotFlags);
  WriteWord(record.data() + 10, uint16_t(data.size()));
  std::memcpy(record.data() + kHotspotData, data.data(), data.size());
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, ActionWriter(context))) return status;
  return AppendCDRecord(record.data(), kSigHotspotBegin, uint32_t(record.size()), ActionWriter(context));
}

// The file's icon drawn with the label under it, in place of the link's
// content; none when it cannot be drawn.
void WriteDrawnIcon(rtaction_info* context, html_import_context* import, html_node* node, const std::string& label,
                    bool icon_by_type) {
  std::vector<uint8_t> gif(kIconCapacity);
  uint32_t length = kIconCapacity;
  const size_t dot = label.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : label.substr(dot + 1);
  // The picture: the FileIcon= resource, else (when asked) the one kept for the file's type.
  KavelRTItem* item = ItemOf(context);
  const std::string resource = AttachmentIconResource(import->options, icon_by_type ? label : std::string());
  int heap = 0;
  char* icon = item ? ReadIconResource(import->session, item->DatabaseHandle, resource, &heap) : nullptr;
  uint16_t width = 0, height = 0;
  (void)plat::AnnotateGifToBuffer(icon, label.c_str(), gif.data(), &length, 1, kIconPointSize,  // what it drew is checked below
                                  extension.empty() ? nullptr : extension.c_str(), nullptr,
                                  import->icon_font[0] ? import->icon_font : nullptr, &width, &height);
  FreeIconSource(import->session, icon, heap);
  if (length == 0 || length > kIconCapacity || GetGIFSize(gif.data(), length, &width, &height) ||
      AppendGraphicFromMemory(gif.data(), length, 1, ActionWriter(context), width, height, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0)) {
    import->attachment_icon = 0;
    return;
  }
  DiscardNodeChildren(node);
  // A map among the discarded children is gone: the index of the page's
  // maps is built again when a picture next asks for one.
  ReleaseImageMapIndex(import);
}


[[nodiscard]] plat::STATUS ConvertOwnFileLink(rtaction_info* context, html_import_context* import, html_node* node,
                                              const char* href, bool* claimed) {
  *claimed = false;
  KavelRTItem* item = ItemOf(context);
  const char* file = FindNoCase(href, kFilePrefix);
  if (!import->auto_attach_files || !item || !file || std::strchr(href, '?')) return 0;
  if (!FindNoCase(href, OwnDocumentUnid(context).c_str())) return 0;
  const std::string name = file + sizeof kFilePrefix - 1;
  std::string stored = name;
  if (!FitsAttachmentName(name) || !AttachmentExists(item->Handle, stored.data(), 0, 1)) return 0;
  *claimed = true;
  std::string label = LabelOfContent(import, node, name, item);
  const HotspotTexts texts = ApplyFileList(import, item, name, false, label);
  if (plat::STATUS status = WriteFileHotspot(context, texts.stored, texts.label)) return status;
  import->in_link = 1;
  import->attachment_icon = 1;
  WriteDrawnIcon(context, import, node, texts.shown, false);
  return 0;
}

bool IsXPagesAttachmentHref(const char* href) { return StartsNoCase(href, kXPagesPrefix); }

[[nodiscard]] plat::STATUS ConvertXPagesFileLink(rtaction_info* context, html_import_context* import, html_node* node,
                                                 const char* href, bool* claimed) {
  *claimed = false;
  KavelRTItem* item = ItemOf(context);
  if (!item || !IsXPagesAttachmentHref(href) || std::strchr(href, '?')) return 0;
  if (!FindNoCase(href, OwnDocumentUnid(context).c_str())) return 0;
  const std::string name = std::strrchr(href, '/') + 1;
  if (!FitsAttachmentName(name) || !NamesAttachment(import, item, name)) return 0;
  *claimed = true;
  std::string label;
  if (const char* title = GetAttributeValue(node, "title"); title && std::strchr(title, '.')) label = title;
  const bool picture = ReadXPagesPicture(node, item, name, &label);
  if (picture) import->attachment_icon = 1;
  if (label.empty()) label = name;
  const HotspotTexts texts = ApplyFileList(import, item, name, true, label);
  if (plat::STATUS status = WriteFileHotspot(context, texts.stored, texts.label)) return status;
  import->in_link = 1;
  if (picture && import->attachment_icon) WriteDrawnIcon(context, import, node, texts.shown, false);
  return 0;
}
