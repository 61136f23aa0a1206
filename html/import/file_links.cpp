// Links to a file attached to the document itself ("$File/name" of this
// document): a file hotspot that names the stored attachment and shows a
// label, with a drawn icon of the file under that label in place of the
// link's content.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "copy/copy.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "html/import/link_kinds.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "platform/companion.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTextMax = 255;
constexpr uint16_t kFileHotspot = 4;
constexpr uint32_t kFileHotspotFlags = 8;
constexpr uint32_t kIconCapacity = 65342;
constexpr int kIconPointSize = 12;
constexpr char kFilePrefix[] = "$File/";

KavelRTItem* ItemOf(rtaction_info* context) {
  return context->chunk && context->chunk->Item ? context->chunk->Item : context->writer.item;
}

std::string Cut(std::string text) {
  if (text.size() > kTextMax) text.resize(kTextMax);
  return text;
}

std::string TextNodeText(const html_import_context* import, const html_node* node) {
  if (!import->lexer || node->end > import->lexer->buffer_length || node->end < node->start) return {};
  return std::string(import->lexer->text + node->start, node->end - node->start);
}

// The label from the link's content: the first non-empty text along the
// first children, or the alt text of a picture met first.
std::string LabelOfContent(const html_import_context* import, html_node* node, const std::string& name) {
  std::string label = name;
  for (html_node* child = node->first_child; child; child = child->first_child) {
    if (child->element && NodeNamed(child, "img")) {
      const char* alt = GetAttributeValue(child, "alt");
      if (alt && *alt) label = alt;
      break;
    }
    if (!child->element) {
      const std::string text = TextNodeText(import, child);
      if (!text.empty()) {
        label = text;
        break;
      }
    }
  }
  return Cut(label);
}

// The entry of the item's file list that the link means: its file name is
// the attachment's, and its label is the link's (an entry without a label
// fits a link labelled with the file name).
mime_file_image* FittingEntry(KavelRTItem* item, const std::string& name, const std::string& label) {
  mime_file_image* entry = item && item->Backend ? item->Backend->FileImages : nullptr;
  for (; entry; entry = entry->next) {
    if (CompareAsciiNoCase(entry->name, name.c_str()) != 0) continue;
    if ((!entry->third_name[0] && label == name) || label == entry->third_name) return entry;
  }
  return nullptr;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteFileHotspot(rtaction_info* context, const std::string& stored,
                                            const std::string& label) {
  std::string data = stored;
  data += '\0';
  data += label;
  data += '\0';
  std::vector<uint8_t> record(kHotspotData + data.size());
  WriteWord(record.data(), kSigHotspotBegin);
  WriteWord(record.data() + 2, uint16_t(record.size()));
  WriteWord(record.data() + 4, kFileHotspot);
  WriteDword(record.data() + 6, kFileHotspotFlags);
  WriteWord(record.data() + 10, uint16_t(data.size()));
  std::memcpy(record.data() + kHotspotData, data.data(), data.size());
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, &context->writer)) return status;
  return AppendCDRecord(record.data(), kSigHotspotBegin, uint32_t(record.size()), &context->writer);
}

// The file's icon drawn with the label under it, in place of the link's
// content; none when it cannot be drawn.
void WriteDrawnIcon(rtaction_info* context, html_import_context* import, html_node* node, const std::string& label) {
  std::vector<uint8_t> gif(kIconCapacity);
  uint32_t length = kIconCapacity;
  const size_t dot = label.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : label.substr(dot + 1);
  uint16_t width = 0, height = 0;
  (void)plat::AnnotateGifToBuffer(nullptr, label.c_str(), gif.data(), &length, 1, kIconPointSize,  // what it drew is checked below
                                  extension.empty() ? nullptr : extension.c_str(), nullptr,
                                  import->icon_font[0] ? import->icon_font : nullptr, &width, &height);
  if (length == 0 || length > kIconCapacity || GetGIFSize(gif.data(), length, &width, &height) ||
      AppendGraphicFromMemory(gif.data(), length, 1, &context->writer, width, height, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0)) {
    import->attachment_icon = 0;
    return;
  }
  DiscardNodeChildren(node);
}


[[nodiscard]] plat::STATUS ConvertOwnFileLink(rtaction_info* context, html_import_context* import, html_node* node,
                                              const char* href, bool* claimed) {
  *claimed = false;
  KavelRTItem* item = ItemOf(context);
  const char* file = FindNoCase(href, kFilePrefix);
  if (!import->auto_attach_files || !item || !file || std::strchr(href, '?')) return 0;
  if (!FindNoCase(href, OwnDocumentUnid(context).c_str())) return 0;
  const std::string name = Cut(file + sizeof kFilePrefix - 1);
  char stored[kTextMax + 1] = {};
  std::snprintf(stored, sizeof stored, "%s", name.c_str());
  if (name.empty() || !AttachmentExists(item->Handle, stored, 0, 1)) return 0;
  *claimed = true;
  std::string label = LabelOfContent(import, node, name);
  std::string stored_name = name;
  if (mime_file_image* entry = FittingEntry(item, name, label)) {
    entry->in_use = 1;
    stored_name = entry->second_name[0] ? entry->second_name : name;
    if (entry->third_name[0]) label = entry->third_name;
  }
  if (plat::STATUS status = WriteFileHotspot(context, stored_name, label)) return status;
  import->in_link = 1;
  import->attachment_icon = 1;
  WriteDrawnIcon(context, import, node, label);
  return 0;
}
