// Notes links as HTML anchors: the URL by the output mode (server URLs,
// exported page files, capsule anchors, EPUB, relative file links, or the
// host's answer to QueryLinkData), the comment as title and, for a whole
// link, the link's icon and "</a>". Texts of the document and answers of
// the host are escaped for the attribute they land in.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/status.h"
#include "render/elements/doclink_internal.h"
#include "render/elements/elements.h"
#include "render/elements/link_icons.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "session/session.h"

using namespace genopt;

namespace {

// DataImagesLimit from which icons other than the broken-link one are provided even without
// LocalDominoSymbols.
constexpr uint32_t kDataIconsFrom = 1601;

// What one link collects on its way out: ReadNotesLink fills link, BuildURL or AskHost sets href,
// and IconKind picks the icon from the flags and parts.
struct link_state {
  notes_link link;
  std::string href;        // the URL, not yet escaped
  bool document = false;   // counts as a document link for the icon
  bool relative_file = false;
  // The parts stay empty when BuildURL returns before IconParts, as for a file link or a link the
  // host answers; IconKind then has only the two flags to go by.
  std::string db_part, view_part, note_part;
};

bool Flag(uint32_t word, uint32_t bit) { return (word & bit) != 0; }

bool EPub(const render_info* c) { return Flag(c->OptionFlagsE, EPubOutput); }
bool Brix(const render_info* c) { return Flag(c->OptionFlagsE, BrixLinksMode); }
bool ICS(const render_info* c) { return Flag(c->OutputFormat, ICSOutput); }
// Decides the markup, not the target: title, alt text and inline styles are written only in these
// four modes.
bool Accessible(const render_info* c) {
  return Flag(c->OptionFlagsA, WAICompliant) || EPub(c) || Brix(c) || Flag(c->OptionFlagsB, RavelmontMode);
}

// An anchor name for a URL: blanks as "%20".
std::string AnchorPart(const std::string& anchor) {
  // The text is turned into UTF-8 first, where a blank byte can only be a blank. "Part 2" becomes
  // "Part%202"; other characters stay as they are, and WriteEscaped later escapes them for the
  // attribute.
  std::string out;
  for (char ch : plat::LmbcsToUtf8(anchor)) {
    if (ch == ' ')
      out += "%20";
    else
      out += ch;
  }
  return out;
}

// The server hint's common name: "CN=" dropped, cut at its first "/".
std::string ServerName(const std::string& hint) {
  std::string name = plat::LmbcsToUtf8(hint);
  // "CN=Alpha/O=Org" gives "Alpha".
  if (name.size() >= 3 && CompareAsciiNoCaseUpTo(name.c_str(), "CN=", 3) == 0) name.erase(0, 3);
  const size_t slash = name.find('/');
  if (slash != std::string::npos) name.resize(slash);
  return name;
}

// Empty pieces are kept, so positions hold: "a//b" gives "a", "" and "b". An empty text gives one
// empty part, so the result always has at least one.
std::vector<std::string> SplitSlash(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t slash = text.find('/', from);
    parts.push_back(text.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) return parts;
    from = slash + 1;
  }
}

// The icon's parts of a written URL: from ".ns" on (or the whole) split
// into database, view and note parts.
void IconParts(render_info* c, link_state* s, const std::string& url) {
  // In a book or a collection the whole URL becomes the note part, which makes IconKind see a
  // document whatever the URL looks like.
  if (EPub(c) || c->CollectionBeingExported) {
    s->note_part = url;
    return;
  }
  // "/sales.nsf/0/AB12" is read from ".nsf" on and gives ".nsf", "0" and "AB12", so a leading
  // directory does not shift the parts. Without ".ns" the split starts at the first character, and
  // a leading "/" then yields an empty database part.
  const char* at = FindNoCase(url.c_str(), ".ns");
  const std::vector<std::string> parts = SplitSlash(at ? std::string(at) : url);
  if (parts.size() > 0) s->db_part = parts[0];
  if (parts.size() > 1) s->view_part = parts[1];
  if (parts.size() > 2) s->note_part = parts[2];
}

// The host's answer to QueryLinkData (kind 0) about the link.
void AskHost(render_info* c, link_state* s, const std::string& rest) {
  std::string path = rest;
  while (!path.empty() && path[0] == '/') path.erase(0, 1);
  const std::vector<std::string> parts = SplitSlash(path);
  std::string replica = parts.size() > 0 ? parts[0] : "", view = parts.size() > 1 ? parts[1] : "",
              note = parts.size() > 2 ? parts[2] : "";
  // The host sees at most 32 characters of the note part.
  if (note.size() > 32) note.resize(32);
  // Copies, because the calls get pointers to writable buffers while the link's own anchor is
  // still read after the call.
  std::string comment = s->link.comment, server = s->link.server, anchor = s->link.anchor;
  uint16_t code = 0xFFFF;
  char* const* texts = nullptr;
  if (KavelCollection* k = c->CollectionBeingExported) {
    // Preset to a code that no branch below accepts, so an event that sets no result leaves href
    // without a URL instead of reusing the result of an earlier link.
    k->EventResultWord = 0xFFFF;
    CollectionCalls().RaiseQueryLinkData(k, 0, replica.data(), view.data(), note.data(), comment.data(),
                                         server.data(), anchor.data());
    code = k->EventResultWord;
    texts = k->EventResultTexts;
  } else if (KavelRTChunk* chunk = c->RenderedChunk) {
    chunk->EventRetShort1 = 0xFFFF;
    for (uint16_t slot = 1; slot <= 3; ++slot) ItemCalls().CleanupEventRetString(chunk, slot);
    ItemCalls().RaiseQueryLinkData(chunk, 0, replica.data(), view.data(), note.data(), comment.data(), server.data(),
                                   anchor.data());
    code = chunk->EventRetShort1;
    texts = chunk->EventRetString;
  }
  auto text = [&](int i) { return texts && texts[i] ? std::string(texts[i]) : std::string(); };
  // Codes 2 and 4 deliver a finished URL in text 0. Code 0 delivers parts that are joined here.
  if ((code == 2 || code == 4) && !text(0).empty()) {
    s->href = text(0);
  } else if (code == 0) {
    const std::string dir = c->LinkURLDirectory ? c->LinkURLDirectory : "";
    // With the directory "/apps/", the texts "db.nsf", "v1" and "n1" and no OpenURLStrings, a note
    // link becomes "/apps/db.nsf/v1/n1?OpenDocument". Without a directory the URL starts with "/".
    s->href = dir;
    if (dir.empty() || dir.back() != '/') s->href += "/";
    s->href += text(0);
    auto open = [&](int i, const char* fallback) {
      return c->OpenURLStrings[i] && *c->OpenURLStrings[i] ? c->OpenURLStrings[i] : fallback;
    };
    // The form follows the parts sent to the host, not the texts it returned: a note part first,
    // then a view part, else the database.
    if (!note.empty())
      s->href += "/" + text(1) + "/" + text(2) + open(2, "?OpenDocument");
    else if (!view.empty())
      s->href += "/" + text(1) + open(1, "?OpenView");
    else
      s->href += open(0, "?OpenDatabase");
  }
  if (!c->CollectionBeingExported && !s->link.anchor.empty()) s->href += "#" + AnchorPart(s->link.anchor);
}

void BuildURL(render_info* c, link_state* s) {
  KavelCollection* collection = c->CollectionBeingExported;
  const bool relative = Flag(c->OptionFlagsB, DoclinksRelative);
  // Makes IconKind choose a document or anchor icon without looking at the parts.
  if (EPub(c) || (collection && c->Capsule)) s->document = true;
  std::string prefix;
  uint32_t position = 0;
  // Relative links win over all other prefixes and start with nothing in front.
  if (relative) {
  } else if (collection) {
    position = CollectionDocumentPosition(collection, s->link.link + 24);
  } else if (!s->link.server.empty()) {
    prefix = "/" + ServerName(s->link.server) + "/";
  } else if (Brix(c)) {
    prefix = "//";
  } else if (c->LinkURLDirectory && *c->LinkURLDirectory) {
    prefix = "/";
  }
  // The chain above skips the lookup for relative links, but the book and capsule cases below need
  // the position too. Zero counts as not in the collection.
  if (collection && relative) position = CollectionDocumentPosition(collection, s->link.link + 24);
  std::string url = prefix;
  int file_link = 0;
  if (EPub(c) && !(collection && position)) {
    // A book holds no script URLs: a link to a document outside the book
    // goes nowhere unless the options name a place.
    url = c->BrokenLinkURL ? c->BrokenLinkURL : "#";
  } else if (collection && position && c->Capsule == 1) {
    // Replaces the prefix altogether: position 3 gives "#capsuleDoc3".
    url = "#capsuleDoc" + std::to_string(position);
  } else {
    if (collection && c->Capsule == 0 && c->CollectionPrefix) url += c->CollectionPrefix;
    std::string reference;
    const int no_suffix = EPub(c) || Brix(c) || Flag(c->OptionFlagsA, RaiseLinkEventDoc);
    (void)FormatLinkReference(s->link.link, &reference, kLinkURL, c->Flavour, c, &file_link, no_suffix);  // always 0
    url += reference;
    if (relative && reference.find('\\') == std::string::npos && reference.find('.') != std::string::npos)
      s->relative_file = true;
  }
  // A file link goes out exactly as formatted, with no directory and no anchor.
  if (file_link) {
    s->href = url;
    return;
  }
  if (Flag(c->OptionFlagsA, RaiseLinkEventDoc)) {
    // The host gets the reference without the prefix. The URL may have been replaced by a shorter
    // one, such as "#" in a book, and substr throws when it starts past the end, hence the min.
    AskHost(c, s, url.substr(std::min(prefix.size(), url.size())));
    return;
  }
  const char* dir = c->LinkURLDirectory;
  // Links inside a book or a capsule do not take the server directory.
  const bool dir_written = dir && !EPub(c) && !c->Capsule;
  if (dir_written) s->href = dir;
  // Both sides bring a "/", so one is dropped: "/mail/" and "/x.nsf" give "/mail/x.nsf".
  if (dir_written && *dir && dir[std::strlen(dir) - 1] == '/' && !url.empty() && url[0] == '/') {
    s->href += url.substr(1);
  } else {
    // A directory that does not end in "/" is joined by one "/", never two.
    if (dir && *dir && dir[std::strlen(dir) - 1] != '/' && (url.empty() || url[0] != '/')) s->href += "/";
    s->href += url;
  }
  // Must run before the anchor is added, or a "/" inside the anchor would count as a further part.
  IconParts(c, s, s->href);
  if (!s->link.anchor.empty() && c->Capsule == 0) s->href += "#" + AnchorPart(s->link.anchor);
}

// Goes from the most specific target to the least, so a URL with both a view and a note part gets
// the document icon.
link_icon_kind IconKind(const link_state& s, bool* chosen) {
  *chosen = true;
  if (!s.link.has_link) return link_icon_kind::kBroken;
  const uint8_t* l = s.link.link;
  // Nonzero bytes at 24 mark a note, the same place BuildURL passes to CollectionDocumentPosition;
  // those at 8 mark a view. They count only for relative files.
  const bool note_word = l[24] || l[25], view_word = l[8] || l[9];
  if (s.document || !s.note_part.empty() || (s.relative_file && note_word))
    return s.link.anchor.empty() ? link_icon_kind::kDocument : link_icon_kind::kAnchor;
  if (!s.view_part.empty() || (s.relative_file && view_word)) return link_icon_kind::kView;
  if (s.relative_file) return link_icon_kind::kDatabase;
  *chosen = false;
  // Nothing told the kind: the caller ignores this value and uses the general icon without a
  // label.
  return link_icon_kind::kDocument;
}

// One flag for each kind, shared by IconText and ProvideIcon: once it is set, ProvideIcon leaves
// the icon alone. The MIME and EPUB cases of IconText set it first, so no file is written for them
// here.
int32_t* IconUsed(render_info* c, link_icon_kind kind) {
  switch (kind) {
    case link_icon_kind::kAnchor: return &c->AnchorLinkIconUsed;
    case link_icon_kind::kDocument: return &c->DocLinkIconUsed;
    case link_icon_kind::kView: return &c->ViewLinkIconUsed;
    case link_icon_kind::kDatabase: return &c->DbLinkIconUsed;
    default: return &c->BrokenLinkIconUsed;
  }
}

const char* GraphicOption(render_info* c, link_icon_kind kind) {
  switch (kind) {
    case link_icon_kind::kAnchor: return c->AnchorLinkGraphic;
    case link_icon_kind::kDocument: return c->DoclinkGraphic;
    case link_icon_kind::kView: return c->ViewLinkGraphic;
    case link_icon_kind::kDatabase: return c->DBLinkGraphic;
    default: return c->BrokenLinkGraphic;
  }
}

std::string IconText(render_info* c, link_icon_kind kind) {
  const link_icon& icon = LinkIcon(kind);
  const bool local = c->LocalDominoSymbols;
  if (kind == link_icon_kind::kBroken) {
    if (c->BrokenLinkGraphic) return c->BrokenLinkGraphic;
    return EPub(c) || local ? "icons/brokenlink.gif" : "/icons/actn116.gif";
  }
  if (const char* option = GraphicOption(c, kind)) return option;
  // Left empty for ProvideIcon to fill with a data URI.
  if (kind == link_icon_kind::kDocument && c->DataImagesLimit >= kDataIconsFrom) return "";
  if (c->MimeOutput && !local) {
    *IconUsed(c, kind) = 1;
    static const char* const kCid[] = {"cid:_an_anchorlink", "cid:_a_doclink", "cid:_a_viewlink", "cid:_a_dblink"};
    // The kind indexes the table, so its order must match link_icon_kind; kBroken has already
    // returned above.
    return kCid[static_cast<int>(kind)];
  }
  if (ICS(c)) return icon.file_name;
  if (EPub(c)) *IconUsed(c, kind) = 1;  // the package adds the icons its pages use
  if (EPub(c) || local) return std::string("icons/") + icon.file_name;
  return std::string("/icons/") + icon.file_name;
}

// Writes the icon's picture into the image folder once per run, or turns
// the icon text into a data URI.
void ProvideIcon(render_info* c, link_icon_kind kind, std::string* icon_text) {
  const bool broken = kind == link_icon_kind::kBroken;
  const bool wanted = c->LocalDominoSymbols || (!broken && c->DataImagesLimit >= kDataIconsFrom);
  if (!wanted || *IconUsed(c, kind)) return;
  const link_icon& icon = LinkIcon(kind);
  const uint32_t base64_length = static_cast<uint32_t>(std::strlen(icon.base64));
  // Inlined only when the encoded text fits the limit: at a limit of 2000, an icon of 1500
  // characters goes inline and one of 2500 becomes a file.
  if (c->DataImagesLimit && c->DataImagesLimit >= base64_length) {
    *icon_text = std::string("data:image/gif;base64,") + icon.base64;
    // The used flag stays clear on purpose of the data URI: each later link needs its own copy in
    // the page.
    return;
  }
  std::string folder = c->ImageDirectory ? c->ImageDirectory : "";
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
  folder += "icons";
  // When the folder cannot be made, or in a capsule, the flag stays 0 and the path below falls
  // back to the image folder itself, or to "." without one.
  if (!c->IconDirectoryCreated && !c->Capsule && CreateDirectoryPath(folder.c_str())) c->IconDirectoryCreated = 1;
  const std::string path = c->IconDirectoryCreated ? folder + "/" + icon.file_name
                                                   : std::string(c->ImageDirectory ? c->ImageDirectory : ".") +
                                                         "/" + icon.file_name;
  if (RendererDebugLevel(c) != 0) LogText(0, "DBG: Saving image to '%s'", path.c_str());
  // Base64 decodes to at most three quarters of its length, so this buffer is always large enough.
  std::vector<unsigned char> gif(base64_length);
  const uint32_t size = DecodeBase64(icon.base64, gif.data(), base64_length);
  // Written under a part name and renamed when whole.
  const plat::STATUS status = plat::WriteThroughPartFile(path.c_str(), plat::ERR_IO, [&](const char* part) -> plat::STATUS {
    std::FILE* file = std::fopen(part, "wb");
    const bool written = file && std::fwrite(gif.data(), 1, size, file) == size;
    // Closed even after a failed write, and its result counts, since buffered bytes may only reach
    // the disk here.
    const bool closed = file && std::fclose(file) == 0;
    return written && closed ? 0 : plat::ERR_IO;
  });
  // A failure is only logged; the flag is set all the same, so later links do not try again.
  if (status) LogAndShow(0, "TARNO: Link icon '%s' could not be written", path.c_str());
  *IconUsed(c, kind) = 1;
}

// Known names in the icon's path come first; a data URI has no file name and gets "link".
// Otherwise the last path part serves, "img/my.gif" giving "my.gif".
std::string ImageLabel(const std::string& icon_text, const link_state& s) {
  if (FindNoCase(icon_text.c_str(), "doclink")) return "doclink";
  if (FindNoCase(icon_text.c_str(), "textlink")) return "anchor link";
  if (FindNoCase(icon_text.c_str(), "dblink")) return "database link";
  if (FindNoCase(icon_text.c_str(), "viewlink")) return "view link";
  if (!s.link.has_link) return "Broken link";
  if (StartsNoCase(icon_text.c_str(), "data:")) return "link";
  const size_t slash = icon_text.rfind('/');
  return slash == std::string::npos ? icon_text : icon_text.substr(slash + 1);
}

void WriteEscaped(render_info* c, const std::string& text) {
  WriteAttributeText(c, text.data(), static_cast<uint32_t>(text.size()));
}

void WriteIcon(render_info* c, const std::string& icon_text, const char* label, const link_state& s,
               bool link_kept) {
  // Without an opening tag, as for disabled links, no "</a>" may follow.
  const char* closing = link_kept ? "</a>" : "";
  const bool cid = StartsNoCase(icon_text.c_str(), "cid:");
  if (!Accessible(c)) {
    AppendOutputString(c, kMainOutput, cid ? "<img border=\"0\" src=\"" : "<img src=\"");
    WriteEscaped(c, icon_text);
    AppendOutputFormat(c, kMainOutput, cid ? "\">%s" : "\" border=\"0\">%s", closing);
    return;
  }
  if (cid) {
    AppendOutputString(c, kMainOutput, "<img alt=\"");
  } else {
    AppendOutputString(c, kMainOutput, "<img src=\"");
    WriteEscaped(c, icon_text);
    AppendOutputString(c, kMainOutput, "\" alt=\"");
  }
  WriteEscaped(c, label ? std::string(label) : ImageLabel(icon_text, s));
  // Finishes the alt text begun above and closes its quote: the label "view link" reads "view link
  // icon".
  AppendOutputString(c, kMainOutput, EPub(c) ? " icon\" style=\"border:none;\"" : " icon\" border=\"0\"");
  if (cid) {
    AppendOutputString(c, kMainOutput, " src=\"");
    WriteEscaped(c, icon_text);
    AppendOutputString(c, kMainOutput, "\"");
  }
  // EPUB pages are XHTML, where an empty element must be closed.
  AppendOutputFormat(c, kMainOutput, EPub(c) ? " />%s" : ">%s", closing);
}

}  // namespace

// Writes the link in steps that depend on each other: URL, icon choice, title, end of the tag,
// icon. With complete at 0 the icon and "</a>" are left out, so the anchor stays open. same_note
// is only ever set to 1, so the caller must clear it beforehand.
uint16_t ProcessXMLDoclink(render_info* c, uint16_t /*enclosing*/, uint16_t /*level*/, int complete,
                           int* same_note) {
  if (!c || !c->CurrentRecord) return 0;
  // HTML anchors must not nest, so this comes before the new one opens.
  CloseAutomaticLink(c);
  CatchUpMainCursor(c);
  // A disabled link writes no opening at all: one written and then erased
  // could already have gone out with a flushed block.
  const bool disabled = Flag(c->OptionFlagsB, DisableDoclinks);
  link_state s;
  (void)ReadNotesLink(c, c->CurrentRecord, &s.link);  // no link: the broken-link form
  KavelRTItem* item = c->RenderedItem;
  const plat::NOTEHANDLE note = item ? (item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle) : 0;
  if (!s.link.has_link) {
    s.href = c->BrokenLinkURL ? c->BrokenLinkURL : "/";
  } else if (!s.link.anchor.empty() && (EPub(c) || Brix(c)) && !ICS(c) && NoteMatchesKeepSent(note, s.link.link)) {
    // A link into the note being rendered needs only the fragment; BuildURL is skipped, and the
    // document flag gives it the anchor icon.
    s.href = "#" + AnchorPart(s.link.anchor);
    if (same_note) *same_note = 1;
    s.document = true;
  } else {
    BuildURL(c, &s);
  }
  if (!disabled) {
    AppendOutputString(c, kMainOutput, "<a href=\"");
    // The attribute's quote stays open here: either the title or the end of the tag closes it.
    WriteEscaped(c, s.href);
  }
  bool chosen = false;
  const link_icon_kind kind = IconKind(s, &chosen);
  std::string icon_text = chosen ? IconText(c, kind) : "/icons/doclink.gif";
  const char* label = chosen ? LinkIcon(kind).label : nullptr;
  if (chosen) ProvideIcon(c, kind, &icon_text);
  if (!disabled && !s.link.comment.empty() && Accessible(c)) {
    AppendOutputString(c, kMainOutput, "\" title=\"");
    AppendTextAsHTML(c, s.link.comment.data(), static_cast<uint16_t>(s.link.comment.size()), nullptr, 1, 0, 0, 1, 1);
    CatchUpMainCursor(c);
  }
  if (!disabled)
    AppendOutputString(c, kMainOutput, Accessible(c) ? "\" style=\"text-decoration:none;\">" : "\">");
  if (complete) {
    if (icon_text.empty() && !chosen) icon_text = "/icons/doclink.gif";
    // A disabled link still shows its icon, only without the anchor around it.
    WriteIcon(c, icon_text, label, s, !disabled);
  }
  CatchUpMainCursor(c);
  c->AtBlockStart = 0;
  return 0;
}
