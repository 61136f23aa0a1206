// The kinds of link an a element's href makes, beside URL links: links to
// anchors of the same document, Notes links to documents, views and
// databases, and file attachment links.
#pragma once
#include <string>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

// The anchor an href names after its first "#", with every "%20" (any
// case) a blank; empty when nothing follows the "#".
std::string AnchorOfHref(const char* href);
// The characters of the link's text nodes, from its first (or `from`, a
// text node inside it) to its last.
std::string LinkTextOf(const html_import_context* import, html_node* node, html_node* from = nullptr);
// The size word (" 11pt") of a link's CSS font-size.
std::string LinkFontSizeWord(html_import_context* import, const char* value);
// The href is a Notes link to resolve ("ResolveDoclinks=": one "/" and a
// database path, "/__" and a replica, "notes://") or names a file
// attachment ("$FILE").
bool IsNotesOrAttachmentLink(const html_import_context* import, const char* href);

// A link to an anchor of the document being written; its text written once,
// inside the hotspot.
[[nodiscard]] plat::STATUS ConvertSameDocumentLink(rtaction_info* context, html_import_context* import, html_node* node,
                                                   const std::string& anchor);
// A Notes link or a file attachment link; `claimed` is cleared when the
// href is none of those kinds (the caller makes it a URL link).
[[nodiscard]] plat::STATUS ConvertNotesOrAttachmentLink(rtaction_info* context, html_import_context* import,
                                                        html_node* node, const char* href, bool* claimed);
// A link to a file attached to this document ("$File/name" with the
// document's ID): a file hotspot left open, with a drawn icon in place of
// the link's content. `claimed` tells whether the href was one.
[[nodiscard]] plat::STATUS ConvertOwnFileLink(rtaction_info* context, html_import_context* import, html_node* node,
                                              const char* href, bool* claimed);
// An XPages attachment URL ("xsp/.ibmmodres/domino/OpenAttachment/...")
// of this document naming one of its attachments: a file hotspot left open,
// labelled by the link's title or its picture's alt text, with a drawn icon
// when the link holds a picture. `claimed` tells whether the href was one.
bool IsXPagesAttachmentHref(const char* href);
[[nodiscard]] plat::STATUS ConvertXPagesFileLink(rtaction_info* context, html_import_context* import, html_node* node,
                                                 const char* href, bool* claimed);
// A link into the editor's image view ("<view>/<key>/$File/<name>" under
// the base path): the first attachment of the view's document under the key
// is copied into the item's document and a file hotspot names it, with a
// drawn icon, the document's "icon.gif" or a small built-in picture.
// `claimed` tells whether the href was one.
[[nodiscard]] plat::STATUS ConvertImageViewFileLink(rtaction_info* context, html_import_context* import,
                                                    html_node* node, const char* href, bool* claimed);
// A file hotspot's label as the page gives it: held in the Notes character
// set, shown (on the drawn icon) in UTF-8.
struct HotspotLabel {
  std::string held, shown;
};
HotspotLabel FileHotspotLabel(const html_import_context* import, const std::string& label);
// The file hotspot's begin (a group opened first): the stored attachment
// name and the label.
[[nodiscard]] plat::STATUS WriteFileHotspot(rtaction_info* context, const std::string& stored,
                                            const std::string& label);
// The file's icon drawn with the label under it, in place of the link's
// content (its children are discarded); none, and the attachment-icon flag
// cleared, when it cannot be drawn. Its picture is the image resource that
// FileIcon= names, else, with `icon_by_type`, "custom/fileicon/<extension>.gif"
// of the label's extension, else the drawer's own.
void WriteDrawnIcon(rtaction_info* context, html_import_context* import, html_node* node, const std::string& label,
                    bool icon_by_type);
// The fields of a Notes link: replica ID (16 hexadecimal digits), view and
// note IDs (32 each), comment, server hint and anchor.
struct NotesLinkFields {
  std::string replica, view, note, comment, server, anchor;
};
// Writes the Notes link through the chunk's link fields: mode 1 the link
// icon alone, 3 a hotspot around the text, closed at once.
[[nodiscard]] plat::STATUS WriteNotesLink(rtaction_info* context, const NotesLinkFields& fields, uint16_t mode,
                                          const std::string* text);
// The Notes links of ResolveDoclinks=: to a document or view of this
// database by path, or of another database by replica ID ("/__" or
// "notes://"). `claimed` tells whether the href was one.
[[nodiscard]] plat::STATUS ConvertNotesLink(rtaction_info* context, html_import_context* import, html_node* node,
                                            const char* href, const std::string& anchor, bool* claimed);
// The replica ID of the item's database and the universal ID of its
// default view (zeros when it has none).
std::string OwnReplicaId(rtaction_info* context);
std::string DefaultViewId(rtaction_info* context);
// The universal ID of the item's document, 32 upper-case hexadecimal
// digits (zeros when it has none).
std::string OwnDocumentUnid(rtaction_info* context);
