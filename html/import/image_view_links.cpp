// Links into the browser editor's image view: a file uploaded beside the
// page lies in a document of that view under a key. The file is copied into
// the item's document, under a name free there, and a file hotspot names
// it. The key only selects among the view's documents of the item's
// database.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/image_view.h"
#include "html/import/import_context.h"
#include "html/import/link_kinds.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "platform/idtable.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr size_t kAttachmentNameSize = 256;  // what AttachmentExists writes a first name into
constexpr uint16_t kTraceLevel = 2;  // the resolution of a link is traced above it
constexpr size_t kStoredNameMax = 2048;
constexpr char kViewIconName[] = "icon.gif";

// The small picture of a file shown when the link carries none: a GIF of
// 13 x 11 pixels.
constexpr uint8_t kFilePicture[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0D, 0x00, 0x0B, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
    0x00, 0x21, 0xFE, 0x15, 0x61, 0x20, 0x73, 0x6D, 0x61, 0x6C, 0x6C, 0x20, 0x66, 0x69, 0x6C, 0x65, 0x20, 0x70,
    0x69, 0x63, 0x74, 0x75, 0x72, 0x65, 0x2E, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x0B, 0x00, 0x00,
    0x02, 0x51, 0x44, 0x98, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x01, 0x06, 0x04, 0x08, 0x10, 0x20, 0xC0, 0x80, 0x08,
    0x11, 0x26, 0x4C, 0x98, 0x10, 0x21, 0xC0, 0x80, 0x00, 0x01, 0x02, 0x04, 0x18, 0x10, 0x21, 0xC2, 0x84, 0x09,
    0x13, 0x22, 0x04, 0x18, 0x10, 0x20, 0x40, 0x80, 0x00, 0x03, 0x22, 0x44, 0x98, 0x30, 0x61, 0x42, 0x84, 0x00,
    0x03, 0x02, 0x04, 0x08, 0x10, 0x60, 0x40, 0x84, 0x08, 0x13, 0x26, 0x04, 0x88, 0x10, 0x60, 0x40, 0x80, 0x00,
    0x01, 0x02, 0x0C, 0x88, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x13, 0xA2, 0x00, 0x3B};
static_assert(sizeof kFilePicture == 139);
constexpr uint16_t kFilePictureWidth = 13;
constexpr uint16_t kFilePictureHeight = 11;

KavelRTItem* ItemOf(rtaction_info* context) {
  return ActionChunk(context) && ActionChunk(context)->Item ? ActionChunk(context)->Item : ActionWriter(context)->item;
}

// The built-in picture as a graphic, its image header and one segment.
[[nodiscard]] plat::STATUS WriteFilePicture(rtaction_info* context) {
  cdwriter_info* w = ActionWriter(context);
  if (plat::STATUS status = graphicgroup::WriteGraphic(w, {}, false)) return status;
  if (plat::STATUS status = graphicgroup::WriteImageHeader(w, image_header::kGif, {kFilePictureWidth, kFilePictureHeight},
                                                           sizeof kFilePicture, 1))
    return status;
  return graphicgroup::WriteSegments(w, kFilePicture, sizeof kFilePicture);
}

// What the link's content says: the label from its first non-empty text,
// and whether it holds a picture (the icon is drawn for one whose src is
// the view's file icon).
struct LinkContent {
  std::string label;
  bool picture = false;
};

void ReadContent(const html_import_context* import, html_node* node, LinkContent* content, int32_t* icon) {
  html_node* level = node->first_child;
  while (level) {
    html_node* last = level;
    for (html_node* n = level; n; n = n->next) {
      last = n;
      if (n->type == TextNode && import->lexer && n->end > n->start && n->end <= import->lexer->buffer_length) {
        content->label.assign(import->lexer->text + n->start, n->end - n->start);
        return;
      }
      if (n->element && NodeNamed(n, "img")) {
        content->picture = true;
        const char* src = GetAttributeValue(n, "src");
        *icon = src && std::strstr(src, "vwicn005.gif") ? 1 : 0;
      }
    }
    level = last->first_child;
  }
}

}  // namespace

[[nodiscard]] plat::STATUS ConvertImageViewFileLink(rtaction_info* context, html_import_context* import,
                                                    html_node* node, const char* href, bool* claimed) {
  *claimed = false;
  KavelRTItem* item = ItemOf(context);
  const std::string url = href;
  if (!item || !import->auto_attach_files || !*import->image_view || !*import->base_path ||
      !FindNoCase(href, "$File") || !FindNoCase(href, import->image_view) || !FindNoCase(href, import->base_path))
    return 0;
  *claimed = true;
  std::string key;
  if (!ImageViewKey(url, import->image_view, &key)) return kStatusBadInput;
  plat::DHANDLE table = 0;
  plat::NOTEHANDLE viewed = 0;
  plat::NOTEID viewed_id = 0;
  char stored[kStoredNameMax] = {};
  bool copied = false;  // the view document's file is now the item's document's
  const bool trace = import->debug_level > kTraceLevel;
  if (SelectImageViewNotes(import, item->DatabaseHandle, key, &table) == 0) {
    if (!plat::IdScan(table, true, &viewed_id)) {
      if (trace) LogText(0, "Resolved as note id but no note id");
    } else {
      if (trace) LogText(0, "File Resolved as note id");
      if (plat::NoteOpen(item->DatabaseHandle, viewed_id, 0, &viewed) == 0) {
        char first[kAttachmentNameSize] = {};
        if (AttachmentExists(viewed, first, 1, 0)) {
          if (trace) LogText(0, "Resolved to generate inline");
          copied = CopyAttachmentToNote(item->DatabaseHandle, viewed, item->Handle, first, stored) == 0;
          if (!copied) stored[0] = '\0';
        }
      }
    }
    plat::IdDestroy(table);
  } else if (trace) {
    LogText(0, "Resolved as note id but error");
  }
  LinkContent content;
  if (const char* file = FindNoCase(href, "/$File/")) content.label = file + 7;
  ReadContent(import, node, &content, &import->attachment_icon);
  const HotspotLabel label = FileHotspotLabel(import, content.label);
  plat::STATUS status = WriteFileHotspot(context, stored, label.held);
  if (!status) {
    import->in_link = 1;
    if (content.picture && import->attachment_icon) {
      WriteDrawnIcon(context, import, node, label.shown, true);
    } else if (content.picture && viewed) {
      status = AppendGraphicFromAttachment(item->DatabaseHandle, viewed, kViewIconName, 1, context, 0, 0,
                                           content.label.c_str(), nullptr, nullptr, nullptr, nullptr);
      (void)plat::NoteClose(viewed);
      viewed = 0;
      // The view's document gave what it had; it goes unless image notes are
      // kept, or its file could not be copied: it still holds that file.
      if (!status && copied && !(import->import_flags & kImportImageNotes))
        status = plat::NoteDelete(item->DatabaseHandle, viewed_id);
    } else if (!content.picture) {
      status = WriteFilePicture(context);
    }
  }
  if (viewed) (void)plat::NoteClose(viewed);
  return status;
}
