// The EPUB 2 package of one item and its document: the page rendered from
// the item, the pictures it shows, a title page, a style sheet, the link and
// section icons the page uses, the package document listing every file, a container and an NCX with
// one entry, built in memory and written to the file at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "format/section_icons.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/names.h"
#include "platform/note.h"
#include "render/elements/elements.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr char kDefaultFile[] = "export.epub";  // in the temporary folder
constexpr char kEol[] = "\r\n";

// The stylesheet every EPUB book of the library carries.
constexpr const char* kStyleSheetLines[] = {
    "@namespace h \"http://www.w3.org/1999/xhtml\";",
    "a {", "    color: inherit;", "    text-decoration: inherit;", "    cursor: default", "    }",
    "a[href] {", "    color: blue;", "    text-decoration: underline;", "    cursor: pointer", "    }"};

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kEol;
  return text;
}

// A value for element content: from the note's character set, escaped.
std::string XmlText(const std::string& lmbcs_or_utf8, bool from_note) {
  return EpubXmlText(from_note ? plat::LmbcsToUtf8(lmbcs_or_utf8) : lmbcs_or_utf8);
}

// An option's value (UTF-8, as the package's texts) in at most 4,095 bytes
// of whole characters: read a few bytes beyond, so that the cut can tell
// where the characters end.
std::string OptionText(const char* options, const char* key, bool* present = nullptr) {
  constexpr uint16_t kLongestCharacter = 4;
  char value[kOptionValueMax + kLongestCharacter + 1] = {};
  const int found = options ? GetOptionValueN(options, key, value, kOptionValueMax + kLongestCharacter) : 0;
  if (present) *present = found != 0;
  const std::string_view text(value);
  return std::string(text.substr(0, plat::WholeCharacterLength(plat::CS_UTF8, text, kOptionValueMax)));
}

// A title item's text in at most 60 bytes of whole characters: read a few
// bytes beyond, so that the cut can tell where the characters end.
std::string TitleItemText(plat::NOTEHANDLE note, const char* name) {
  constexpr size_t kTitleBytes = 60;
  constexpr size_t kLongestCharacter = 3;  // of the note's character set
  char text[kTitleBytes + kLongestCharacter + 1] = {};
  const uint16_t length = plat::ItemGetText(note, name, text, sizeof text);
  return std::string(text, plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text, length), kTitleBytes));
}

std::string NoteTitle(plat::NOTEHANDLE note) {
  std::string text = TitleItemText(note, "Title");
  if (text.empty()) text = TitleItemText(note, "Subject");
  if (text.empty()) return "Document 1";
  return XmlText(text, true);
}

// The current user's name, canonical then abbreviated; empty when a step
// fails.
std::string CurrentUser() {
  char name[256] = {}, canonical[256] = {}, abbreviated[256] = {};
  uint16_t length = 0;
  if (plat::UserNameGet(name, sizeof name, &length) || plat::NameCanonicalize(name, canonical, sizeof canonical, &length) ||
      plat::NameAbbreviate(canonical, abbreviated, sizeof abbreviated, &length))
    return {};
  return XmlText(abbreviated, true);
}

const char* MediaType(const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto is = [&](const char* e) { return EqualsNoCase(ext.c_str(), ext.size(), e, std::strlen(e)); };
  if (is("gif")) return "image/gif";
  if (is("png")) return "image/png";
  if (is("jpg") || is("jpeg")) return "image/jpeg";
  if (is("svg")) return "image/svg+xml";
  if (is("css")) return "text/css";
  if (is("html") || is("xhtml") || is("htm")) return "application/xhtml+xml";
  return "application/octet-stream";
}

struct epub2_book {
  std::string unid;      // 32 hexadecimal digits
  std::string page;      // the page's entry name
  std::string title;     // the note's title
  std::string identifier;  // the UNID as a UUID
};

std::string PackageDocument(const epub2_book& b, const char* options, const zipstorage& zip) {
  bool given = false;
  std::string text = Lines({"<?xml version='1.0' encoding='utf-8'?>",
                            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"uuid_id\">",
                            "  <metadata xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:opf=\"http://www.idpf.org/2007/opf\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">",
                            "    <dc:publisher>Tarno LSX</dc:publisher>"});
  const std::string description = OptionText(options, "dc:description=");
  if (!description.empty()) text += Lines({"    <dc:description>" + XmlText(description, false) + "</dc:description>"});
  std::string language = OptionText(options, "dc:language=", &given);
  if (language.empty()) language = "en";
  text += Lines({"    <dc:language>" + XmlText(language, false) + "</dc:language>"});
  std::string creator = OptionText(options, "dc:creator=");
  creator = creator.empty() ? CurrentUser() : XmlText(creator, false);
  if (!creator.empty()) text += Lines({"    <dc:creator opf:role=\"aut\">" + creator + "</dc:creator>"});
  const std::string title = OptionText(options, "dc:title=");
  text += Lines({"    <dc:title>" + (title.empty() ? b.title : XmlText(title, false)) + "</dc:title>"});
  const std::string producer = OptionText(options, "BookProducedBy=");
  if (!producer.empty())
    text += Lines({"    <dc:contributor opf:role=\"bkp\">" + XmlText(producer, false) + "</dc:contributor>"});
  text += Lines({"    <dc:identifier id=\"uuid_id\" opf:scheme=\"uuid\">" + b.identifier + "</dc:identifier>",
                 "  </metadata>", "  <manifest>",
                 "    <item href=\"stylesheet.css\" id=\"css\" media-type=\"text/css\"/>",
                 "    <item href=\"titlepage.xhtml\" id=\"titlepage\" media-type=\"application/xhtml+xml\"/>",
                 "    <item href=\"" + b.page + "\" id=\"html1\" media-type=\"application/xhtml+xml\"/>",
                 "    <item href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\" id=\"ncx\"/>"});
  // Every other file of the package: the icons and what the page brought.
  int n = 0;
  for (const zipentry* e = zip.entries; e; e = e->next) {
    if (!(e->flags & zipentry::kWritten) || !e->name) continue;
    const std::string name = e->name;
    if (name == "mimetype" || name == "META-INF/container.xml" || name == "stylesheet.css" ||
        name == "titlepage.xhtml" || name == b.page)
      continue;
    text += Lines({"    <item href=\"" + XmlText(name, false) + "\" id=\"file" + std::to_string(++n) +
                   "\" media-type=\"" + MediaType(name) + "\"/>"});
  }
  text += Lines({"  </manifest>", "  <spine toc=\"ncx\">", "    <itemref idref=\"titlepage\"/>",
                 "    <itemref idref=\"html1\"/>", "  </spine>", "  <guide>",
                 "    <reference href=\"titlepage.xhtml\" type=\"cover\" title=\"Cover\"/>", "  </guide>",
                 "</package>"});
  return text;
}

std::string StyleSheet() {
  std::string text;
  for (const char* line : kStyleSheetLines) text += std::string(line) + kEol;
  return text;
}

std::string TitlePage() {
  return Lines({"<?xml version='1.0' encoding='utf-8'?>", "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">",
                "    <head>", "        <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>",
                "        <title>Default EPub Cover</title>", "        <style type=\"text/css\" title=\"override_css\">",
                "            @page {padding: 0pt; margin:0pt}",
                "            body { text-align: center; padding:0pt; margin: 0pt; }",
                "            div { margin: 0pt; padding: 0pt; }", "        </style>", "    </head>", "    <body>",
                "        <div>", "        </div>", "    </body>", "</html>"});
}

std::string Container() {
  return Lines({"<?xml version=\"1.0\"?>",
                "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">",
                "   <rootfiles>",
                "      <rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/>",
                "   </rootfiles>", "</container>"});
}

std::string Ncx(const epub2_book& b) {
  return Lines({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"en\">", "  <head>",
                "    <meta content=\"" + b.identifier + "\" name=\"dtb:uid\"/>", "    <meta content=\"2\" name=\"dtb:depth\"/>",
                "    <meta content=\"Tarno LSX\" name=\"dtb:generator\"/>",
                "    <meta content=\"0\" name=\"dtb:totalPageCount\"/>", "    <meta content=\"0\" name=\"dtb:maxPageNumber\"/>",
                "  </head>", "  <docTitle>", "    <text>Trial EPub</text>", "  </docTitle>",
                "  <navMap><navPoint id=\"cc58dae4-df40-4062-90bd-113bd1154bd4\" playOrder=\"1\"><navLabel><text>" +
                    b.title + "</text></navLabel><content src=\"" + b.page + "\"/></navPoint></navMap>",
                "</ncx>"});
}

void AddText(zipstorage& zip, const char* name, const std::string& text) {
  (void)zip.AddDataToZip(name, text.data(), static_cast<uint32_t>(text.size()), 1, 1, 0);  // a failed entry shows in the close
}

// The link and section icons the page used, and the broken-link icon,
// under the names the page refers to them by.
void AddIcons(RAZAviZiredod* session, zipstorage& zip, const int32_t* used, int32_t sections) {
  static const link_icon_kind kKinds[] = {link_icon_kind::kDocument, link_icon_kind::kView,
                                          link_icon_kind::kDatabase, link_icon_kind::kAnchor};
  auto add_picture = [&](const std::string& file_name, const char* base64) {
    const std::string name = "icons/" + file_name;
    (void)zipstorage::AddBase64ToZip(session, &zip, name.c_str(), base64, 1, 1, 0);  // shows in the close
  };
  auto add = [&](link_icon_kind kind) { add_picture(LinkIcon(kind).file_name, LinkIcon(kind).base64); };
  for (int i = 0; i < 4; ++i)
    if (used[i]) add(kKinds[i]);
  add(link_icon_kind::kBroken);
  if (sections & kSectionCollapseIconUsed) add_picture("collapse.gif", kCollapseIconGif);
  if (sections & kSectionExpandIconUsed) add_picture("expand.gif", kExpandIconGif);
}

}  // namespace

void KavelRTItem::SaveAsEPubInternal(const char* path, const char* /*markup*/, const char* options,
                                     uint16_t options_length, QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    const std::string target = path && path[0] ? std::string(path) : plat::TempDirectory() + kDefaultFile;
    const std::string option_text =
        options ? std::string(options, options_length ? strnlen(options, options_length) : std::strlen(options)) : "";
    const std::string eval = OptionText(option_text.c_str(), "EvalHandle=");
    const uint32_t saved_eval = EvalNoteHandle;
    epub2_book b;
    char unid[kUNIDTextSize] = {};
    b.unid = FormatNoteUNID(Handle, unid);
    b.page = b.unid + ".html";
    b.identifier = b.unid.substr(0, 8) + "-" + b.unid.substr(8, 4) + "-" + b.unid.substr(12, 4) + "-" +
                   b.unid.substr(16, 4) + "-" + b.unid.substr(20, 12);
    if (!LoadExportRecords(this)) {
      Status = kStatusOutOfMemory;
      Error = kStatusDependencyFailed;
      return;
    }
    b.title = NoteTitle(Handle);
    if (!Everything) Everything = DefineChunk("Everything");
    if (!Everything) {
      Status = kStatusOutOfMemory;
      Error = kStatusDependencyFailed;
      return;
    }
    Everything->ConvertBitmaps("");
    if (!LoadExportRecords(this)) {
      Status = kStatusOutOfMemory;
      Error = kStatusDependencyFailed;
      return;
    }
    if (const plat::NOTEHANDLE note = EvalHandleNote(eval)) EvalNoteHandle = note;
    zipstorage zip(Session);
    zip.scriptedPages = false;  // OPS 2 pages take no event attributes
    (void)zip.OpenZipForWriting(0, nullptr);  // a failed open shows in every entry and in the close
    (void)zip.AddDataToZip("mimetype", "application/epub+zip", 20, 1, 1, 1);  // a failed entry shows in the close
    AddText(zip, "META-INF/container.xml", Container());
    AddText(zip, "stylesheet.css", StyleSheet());
    AddText(zip, "titlepage.xhtml", TitlePage());
    // The page's pictures first: it names only those the package holds.
    AddEpubPagePictures(this, &zip, "images/", b.unid, std::string::npos, [](const std::string&, bool) {});
    int32_t icons[4] = {};
    int32_t collapse = 0;
    Everything->GenerateHTMLToEPub(&zip, b.page.c_str(), option_text.c_str(),
                                   static_cast<uint16_t>(option_text.size()), nullptr, nullptr, nullptr,
                                   query_link_data, icons, &collapse, nullptr, nullptr, 0);
    EvalNoteHandle = saved_eval;
    AddIcons(Session, zip, icons, collapse);
    AddText(zip, "content.opf", PackageDocument(b, option_text.c_str(), zip));
    AddText(zip, "toc.ncx", Ncx(b));
    const int closed = zip.CloseZipWriter();
    const plat::STATUS written = zip.WriteZipBufferToFile(target.c_str());
    if (closed || written) {
      // The book could not be written whole: said, not taken for success.
      Status = written ? static_cast<uint16_t>(written) : static_cast<uint16_t>(kStatusBadInput);
      Error = kStatusDependencyFailed;
    }
  });
}
