// The package documents of the EPUB 3 book: container, style sheet, title
// page, package document, contents pages, navigation document and NCX.
// Every reference is written relative to the file that makes it: the
// package document from "EPUB/", the pages from "EPUB/xhtml/".
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "collection/collection.h"
#include "collection/export/epub_book.h"
#include "export/export.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/names.h"
#include "platform/charset.h"
#include "platform/timedate.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

// Builds the text entries of the book's zip. The WriteEpub functions each take the shared
// epub_book, compose one entry (or one per category) line by line in an epub_entry, which buffers
// the text and hands it to the zip in chunks, and close it. Closing records the entry's name in
// book.written, and the package document lists a title page or a picture only when its name is
// there. So the cover comes before the title page, which reads cover_kind, and cover, title page,
// pages and pictures come before the package document. Category pages are numbered by their place
// in the collection's category list, and several functions count that list anew, so they must walk
// it alike.
constexpr char kXhtml[] = "http://www.w3.org/1999/xhtml";
constexpr char kOps[] = "http://www.idpf.org/2007/ops";
constexpr char kOpf[] = "http://www.idpf.org/2007/opf";
constexpr char kDcElements[] = "http://purl.org/dc/elements/1.1/";
constexpr char kDcTerms[] = "http://purl.org/dc/terms/";
constexpr char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kNcx[] = "http://www.daisy.org/z3986/2005/ncx/";
constexpr char kDefaultContentsTitle[] = "Table of Contents";
// The buffer is tested after text is appended, so a chunk can exceed this size by nearly the
// length of the last piece added.
constexpr uint32_t kPendingMost = 32703;

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// The contents' title, escaped.
std::string ContentsTitle(const epub_book& book) {
  // Falls back to the default when the option is absent or blank. WriteNavigation compares the
  // result with that default to decide whether the title needs a heading of its own.
  const std::string given = book.ShownOption("TOCTitle=");
  return given.empty() ? kDefaultContentsTitle : EpubXmlText(given);
}

// A null or empty name gives `empty` just as passed, without escaping, so a caller must pass text
// that is already fit for XHTML.
std::string CategoryName(const epub_book& book, const char* name, const char* empty) {
  return name && name[0] ? EpubXmlText(BookTextOfCollection(book, name)) : empty;
}

// Joins the two levels of a category: "Sales" and "Europe" give "Sales / Europe", and "Sales"
// without a second level gives "Sales". The fallback stands in for a missing first level.
std::string CategoryText(const epub_book& book, const collection_category* c, const char* empty) {
  std::string text = CategoryName(book, c->category1, empty);
  if (c->category2[0]) text += " / " + CategoryName(book, c->category2, "");
  return text;
}

// A negative count is taken as 0, because converted to the string's unsigned length it would
// become enormous.
std::string Indent(int n) { return std::string(n > 0 ? n : 0, ' '); }

// The UNID cut into the groups of a UUID.
std::string Identifier(const epub_book& book) {
  // Taken from the first document, so the package document and the NCX get the same value as long
  // as that document stays first. The cut is 8-4-4-4-12 characters, and substr throws when the
  // text is shorter than a group's starting position, so unid_text has to be full length.
  const std::string u = book.documents.empty() ? std::string(32, '0') : book.documents.front().unid_text;
  return u.substr(0, 8) + "-" + u.substr(8, 4) + "-" + u.substr(12, 4) + "-" + u.substr(16, 4) + "-" + u.substr(20, 12);
}

// The book's title: dc:title=, the single document's title, "EPub File: "
// and the path, or "Untitled collection"; `for_ncx` never takes the path.
std::string BookTitle(const epub_book& book, bool for_ncx) {
  // Tells a missing dc:title= from a blank one: a book of several documents shows its path when
  // the option is missing, but "Untitled collection" when it is there and empty.
  bool present = false;
  const std::string given = book.ShownOption("dc:title=", &present);
  if (!given.empty()) return EpubXmlText(given);
  if (book.documents.size() == 1 && !book.documents.front().title.empty())
    return EpubXmlText(book.documents.front().title);
  if (book.documents.size() != 1 && !present && !for_ncx) return "EPub File: " + EpubXmlText(plat::LmbcsToUtf8(book.path));
  return "Untitled collection";
}

// Prefers dc:creator=, then the current user's name, which is canonicalized before it is
// abbreviated because each call feeds the next. These calls report failure by a nonzero status,
// and the first failure gives an empty string, on which the package document leaves the creator
// out.
std::string Author(const epub_book& book) {
  const std::string given = book.ShownOption("dc:creator=");
  if (!given.empty()) return EpubXmlText(given);
  char name[256] = {}, canonical[256] = {}, abbreviated[256] = {};
  uint16_t length = 0;
  if (plat::UserNameGet(name, sizeof name, &length) ||
      plat::NameCanonicalize(name, canonical, sizeof canonical, &length) ||
      plat::NameAbbreviate(canonical, abbreviated, sizeof abbreviated, &length))
    return {};
  return EpubXmlText(plat::LmbcsToUtf8(abbreviated));
}

// Tries the ISO form first and the RFC 822 form second. Unlike the platform calls in Author, these
// formatters return nonzero when they have filled `text`.
std::string Modified() {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  char text[80] = {};
  uint16_t length = 0;
  if (FormatISODateTime(&now, text, &length, 7)) return text;
  if (FormatRFC822Date(&now, text)) return text;
  return {};
}

// Null means that the extension is neither GIF nor of the JPEG family, and leaves the choice to
// ImageTypeOf.
const char* ImageType(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return nullptr;
  const std::string ext = name.substr(dot);
  if (CompareAsciiNoCase(ext.c_str(), ".gif") == 0) return "gif";
  // Two letters decide, in either case, so ".jpg", ".JPEG" and ".jpe" are all "jpeg". The size
  // test comes first because ext[2] is read.
  if (ext.size() >= 3 && (ext[1] == 'j' || ext[1] == 'J') && (ext[2] == 'p' || ext[2] == 'P')) return "jpeg";
  return nullptr;
}

// Always gives a subtype: "a.jpg" gives "jpeg", "a.png" is unknown to ImageType and gives its own
// extension "png", and a name without a dot counts as "gif".
std::string ImageTypeOf(const std::string& name) {
  if (const char* type = ImageType(name)) return type;
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? "gif" : name.substr(dot + 1);
}

// The manifest property of a page that holds scripts.
std::string Scripted(bool scripted) { return scripted ? " properties=\"scripted\"" : ""; }

std::string Without(const std::string& name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return name.compare(0, n, prefix) == 0 ? name.substr(n) : name;
}

// Pages that the contents lists: written, with a UNID.
std::vector<const epub_document*> Listed(const epub_book& book) {
  // The result points into book.documents, so it is valid only while that container stays
  // unchanged. `written` must be set on the pages before this is called.
  std::vector<const epub_document*> out;
  for (const epub_document& d : book.documents)
    if (d.HasUnid() && d.written) out.push_back(&d);
  return out;
}

// Needs book.collection to be set, as it is dereferenced here without a test.
bool HasCategories(const epub_book& book) { return book.collection->FirstCategory != nullptr; }

// Appends the navigation document and then one page per category, to manifest and spine alike, so
// that the reading order follows the category list. It must run at most once per package, since a
// second run would repeat the ids.
void ContentsBlock(const epub_book& book, std::vector<std::string>& manifest, std::vector<std::string>& spine) {
  manifest.push_back("    <item href=\"xhtml/nav.xhtml\" id=\"html_toc\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
  spine.push_back("    <itemref idref=\"html_toc\"/>");
  if (!HasCategories(book)) return;
  int n = 0;
  for (collection_category* c = book.collection->FirstCategory; c; c = c->next) {
    ++n;
    // Counting starts at 1 in list order, as in WriteEpubContentsPages, which writes the files
    // these references name. Skipping a category in one place but not in the other would shift the
    // later links to the wrong page.
    manifest.push_back("    <item href=\"xhtml/toc" + std::to_string(n) + ".xhtml\" id=\"html_toc" + std::to_string(n) +
                       "\" media-type=\"application/xhtml+xml\"/>");
    spine.push_back("    <itemref idref=\"html_toc" + std::to_string(n) + "\"/>");
  }
}

// A link of a navigation list holds text: an untitled document shows "-".
std::string LinkText(const std::string& title) { return title.empty() ? "-" : EpubShownText(title); }

// A contents entry's text after three no-break spaces for each level below
// the top.
std::string Indented(const std::string& text, int level) {
  // `text` must be escaped before it comes here, because the spaces are character references that
  // a later escaping would turn into visible text. Level 2 puts six spaces in front.
  std::string indented;
  for (int l = 0; l < level; ++l) indented += "&#160;&#160;&#160;";
  indented += text;
  return indented;
}

// The navigation document EPUB 3 asks for when the book has no contents:
// not in the reading order, listing the pages.
constexpr char kQuietNavigation[] = "EPUB/xhtml/navigation.xhtml";

}  // namespace

bool epub_document::HasUnid() const {
  // A UNID whose bytes are all zero counts as none. Such a document is kept out of the manifest
  // and of the category pages.
  static const plat::UNIVERSALNOTEID zero{};
  return std::memcmp(&unid, &zero, sizeof zero) != 0;
}

std::string epub_book::ShownOption(const char* key, bool* present) const {
  // The result is UTF-8 but not yet escaped for XML, so the writers pass it through EpubXmlText.
  // Code that needs the option's own bytes, such as a path on disk, takes Option instead.
  return plat::LmbcsToUtf8(Option(key, present));
}

std::string epub_book::Option(const char* key, bool* present) const {
  // Room for the longest value and its terminator, filled with zeros so that the length can be
  // measured even if nothing is written into it.
  std::string value(kOptionValueMax + 1, '\0');
  const int found = GetOptionValue(options.c_str(), key, value.data());
  if (present) *present = found != 0;
  // Cuts the string at the first null. Without this it would keep its full buffer length, and
  // empty() would be false for a blank option.
  value.resize(std::strlen(value.c_str()));
  return value;
}

std::string EpubShownText(const std::string& text) {
  // Characters, not bytes: a cut never splits one.
  size_t characters = 0, cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so it is neither counted nor taken
    // as a place to cut.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Seventy characters have been passed, so the 71st starts at this byte, and text before `i`
    // ends on a whole character.
    if (characters == 70) cut = i;
    ++characters;
  }
  // A text of up to 72 characters is shown whole; one of 73 is cut to 70 and an ellipsis. The gap
  // keeps a title from being shortened to save just a character or two.
  if (characters < 73) return EpubXmlText(text);
  // Escaping comes after the cut, so that an entity such as "&amp;" can't be split and doesn't
  // count as several characters.
  return EpubXmlText(text.substr(0, cut)) + "&#8230;";
}

// Ends the text with CR LF. Text adds none, which lets a caller build one line from several
// pieces.
void epub_entry::Line(const std::string& text) {
  pending_ += text;
  pending_ += "\r\n";
  if (pending_.size() > kPendingMost) Flush(false);
}

void epub_entry::Text(const std::string& text) {
  pending_ += text;
  if (pending_.size() > kPendingMost) Flush(false);
}

// The flags after the size mark the entry's first and last chunk. A short entry goes out in a
// single call with both set, and a long one sets the first flag once and the last flag in Close.
void epub_entry::Flush(bool last) {
  (void)book_.zip->AddDataToZip(name_.c_str(), pending_.data(), static_cast<uint32_t>(pending_.size()), opened_ ? 0 : 1,  // a failed chunk shows in the package's close
                                last ? 1 : 0, 0);
  opened_ = true;
  pending_.clear();
}

void epub_entry::Close() {
  // Runs even when the buffer is empty, because the entry still needs a chunk that carries the
  // last flag.
  Flush(true);
  // The set holds full entry names from the root of the zip, such as "EPUB/content.opf", so
  // lookups must use the same form and not the relative one of the references.
  book_.written.insert(name_);
}

// The full-path given here counts from the root of the zip and must stay equal to the entry name
// in WriteEpubPackageDocument, since a reading system finds the book through it.
void WriteEpubContainer(epub_book& book) {
  epub_entry e(book, "META-INF/container.xml");
  for (const char* line : {"<?xml version=\"1.0\"?>",
                           "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">",
                           "   <rootfiles>",
                           "      <rootfile full-path=\"EPUB/content.opf\" media-type=\"application/oebps-package+xml\"/>",
                           "   </rootfiles>", "</container>"})
    e.Line(line);
  e.Close();
}

void WriteEpubStyleSheet(epub_book& book) {
  epub_entry e(book, "EPUB/css/stylesheet.css");
  // CSS accepts @namespace only ahead of the style rules, so this line has to stay first.
  e.Line(std::string("@namespace h ") + Quoted(kXhtml) + ";");
  // An anchor without a target takes the look of the text around it. The rule for a[href] is more
  // specific and gives real links their colour and underline back.
  for (const char* line : {"a {", "    color: inherit;", "    text-decoration: inherit;", "    cursor: default", "    }",
                           "a[href] {", "    color: blue;", "    text-decoration: underline;", "    cursor: pointer",
                           "    }"})
    e.Line(line);
  e.Close();
}

void WriteEpubTitlePage(epub_book& book) {
  const std::string title = book.ShownOption("TitlePage=");
  // Without the option no entry is written, so its name is missing from book.written and the
  // package document leaves the page out of manifest, spine and guide.
  if (title.empty()) return;
  const std::string p = EpubXmlText(title);
  epub_entry e(book, "EPUB/xhtml/titlepage.xhtml");
  e.Line("<?xml version='1.0' encoding='utf-8'?>");
  e.Line(std::string("<html xmlns=") + Quoted(kXhtml) + " xml:lang=\"en\">");
  for (const char* line : {"    <head>", "        <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"})
    e.Line(line);
  e.Line("        <title>" + p + "</title>");
  for (const char* line : {"        <style type=\"text/css\" title=\"override_css\">", "            @page {padding: 0pt; margin:0pt}",
                           "            body { text-align: center; padding:0pt; margin: 0pt; }",
                           "            div { margin: 0pt; padding: 0pt; text-align: center; }", "        </style>",
                           "    </head>", "    <body>", "        <div>"})
    e.Line(line);
  const std::string cover = book.ShownOption("CoverImg=");
  // Set once the cover has been stored in the zip; empty means there is no picture to refer to,
  // and the page shows the title alone.
  const std::string& kind = book.cover_kind;
  if (!kind.empty())
    e.Line("            <img src=\"../images/cover." + kind + "\" alt=\"" + EpubXmlText(cover) + "\" style=\"height: 100%\"/>");
  e.Line("            <br /><br /><span style=\"text-size: 1.4em;\"><b>" + p + "</b></span><br /><br />");
  for (const char* line : {"        </div>", "    </body>", "</html>"}) e.Line(line);
  e.Close();
}

// Gathers the manifest and spine lines in two lists first, since most parts add to both, and then
// writes one list after the other.
void WriteEpubPackageDocument(epub_book& book) {
  epub_entry e(book, "EPUB/content.opf");
  e.Line("<?xml version='1.0' encoding='utf-8'?>");
  e.Line(std::string("<package xmlns=") + Quoted(kOpf) + " prefix=\"dc: " + kDcElements + "\"");
  e.Line("       version=\"3.0\" xml:lang=\"en\" unique-identifier=\"uuid_id\">");
  e.Line(std::string("  <metadata xmlns:xsi=") + Quoted(kXsi) + " xmlns:opf=" + Quoted(kOpf) +
         " xmlns:dcterms=" + Quoted(kDcTerms) + " xmlns:dc=" + Quoted(kDcElements) + ">");
  e.Line("    <dc:publisher>Tarno LSX</dc:publisher>");
  const std::string description = book.ShownOption("dc:description=");
  e.Line("    <dc:description>" +
         (description.empty() ? std::string("Collection of documents creating using the Tarno LSX.") : EpubXmlText(description)) +
         "</dc:description>");
  const std::string language = book.ShownOption("dc:language=");
  e.Line("    <dc:language>" + (language.empty() ? std::string("en") : EpubXmlText(language)) + "</dc:language>");
  e.Line("    <meta property=\"dcterms:modified\">" + Modified() + "</meta>");
  const std::string author = Author(book);
  // The role refines the element with id "author", so both lines are written or neither is.
  if (!author.empty()) {
    e.Line("    <dc:creator id=\"author\">" + author + "</dc:creator>");
    e.Line("    <meta refines=\"#author\" property=\"role\" scheme=\"marc:relators\">aut</meta>");
  }
  e.Line("    <dc:title>" + BookTitle(book, false) + "</dc:title>");
  const std::string& cover_kind = book.cover_kind;
  const bool cover = !cover_kind.empty();
  // The content attribute is the id of the cover's manifest item below, and the two must stay the
  // same.
  if (cover) e.Line("    <meta name=\"cover\" content=\"cover\"/>");
  const std::string producer = book.ShownOption("BookProducedBy=");
  if (!producer.empty()) {
    // EPUB 3 gives a contributor's role by a refining property.
    e.Line("    <dc:contributor id=\"producer\">" + EpubXmlText(producer) + "</dc:contributor>");
    e.Line("    <meta refines=\"#producer\" property=\"role\" scheme=\"marc:relators\">bkp</meta>");
  }
  // The id must match the unique-identifier attribute of the package element above, which names
  // this element as the book's identifier.
  e.Line("    <dc:identifier id=\"uuid_id\">" + Identifier(book) + "</dc:identifier>");
  e.Line("    <dc:subject>IBM Notes content</dc:subject>");
  e.Line("  </metadata>");

  std::vector<std::string> manifest, spine;
  if (cover) {
    // The file keeps the extension "jpg", while the registered media type is image/jpeg. The other
    // kinds serve as subtype unchanged.
    const char* type = cover_kind == "jpg" ? "jpeg" : cover_kind.c_str();
    manifest.push_back("    <item href=\"images/cover." + cover_kind + "\" id=\"cover\" media-type=\"image/" + type + "\"/>");
  }
  for (const std::string& line : EpubThemeItems(book)) manifest.push_back(line);
  if (book.written.count("EPUB/xhtml/titlepage.xhtml")) {
    manifest.push_back("    <item href=\"xhtml/titlepage.xhtml\" id=\"titlepage\" media-type=\"application/xhtml+xml\"/>");
    spine.push_back("    <itemref idref=\"titlepage\"/>");
  }
  if (book.front) {
    manifest.push_back("    <item href=\"xhtml/FrontPages.xhtml\" id=\"frontpages\" media-type=\"application/xhtml+xml\"" +
                       Scripted(book.front_scripted) + "/>");
    spine.push_back("    <itemref idref=\"frontpages\"/>");
  }
  const std::vector<const epub_document*> pages = Listed(book);
  // Starts as true when the book has no contents, which turns off the three places below that
  // could insert them.
  bool contents_placed = !book.contents;
  if (!contents_placed && book.contents_after == 0) {
    ContentsBlock(book, manifest, spine);
    contents_placed = true;
  }
  // contents_after counts listed pages from 1. With three pages, 2 gives html1, html2, contents,
  // html3.
  for (size_t j = 1; j <= pages.size(); ++j) {
    manifest.push_back("    <item href=\"" + Without(pages[j - 1]->Page(), "EPUB/") + "\" id=\"html" + std::to_string(j) +
                       "\" media-type=\"application/xhtml+xml\"" + Scripted(pages[j - 1]->scripted) + "/>");
    spine.push_back("    <itemref idref=\"html" + std::to_string(j) + "\"/>");
    if (!contents_placed && book.contents_after == j) {
      ContentsBlock(book, manifest, spine);
      contents_placed = true;
    }
  }
  // Catches a position beyond the last page: with three pages and contents_after 5, the contents
  // follow html3.
  if (!contents_placed) ContentsBlock(book, manifest, spine);
  // EPUB 3 wants one manifest item with the "nav" property. ContentsBlock supplies it when there
  // are contents, and otherwise this item does; having no itemref, it stays out of the reading
  // order.
  if (!book.contents)
    manifest.push_back("    <item href=\"" + Without(kQuietNavigation, "EPUB/") +
                       "\" id=\"navigation\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
  if (book.end) {
    manifest.push_back("    <item href=\"xhtml/EndPages.xhtml\" id=\"endpages\" media-type=\"application/xhtml+xml\"" +
                       Scripted(book.end_scripted) + "/>");
    spine.push_back("    <itemref idref=\"endpages\"/>");
  }
  for (const std::string& line : EpubIconItems(book)) manifest.push_back(line);
  // The attachment pictures' lines name their entries from the package's root.
  std::string attachments = book.attachments;
  // Skips the 6 characters of href=" and erases the 5 of EPUB/, so href="EPUB/xhtml/a.gif" becomes
  // href="xhtml/a.gif". Left in, the prefix would be resolved against content.opf's own folder and
  // lead to "EPUB/EPUB/".
  for (size_t at = attachments.find("href=\"EPUB/"); at != std::string::npos; at = attachments.find("href=\"EPUB/", at))
    attachments.erase(at + 6, 5);
  // Counts skipped images too, so the ids can have gaps but stay unique and follow the image's
  // place in the book.
  int i = 0;
  for (const epub_image& image : book.images) {
    ++i;
    // For this kind the name is already the full entry name; for the others EpubImageEntry builds
    // it from the database slot and the resource name.
    if (image.kind == 0) {
      if (!book.written.count(image.name)) continue;
      manifest.push_back("    <item href=\"" + EpubXmlText(Without(image.name, "EPUB/")) + "\" id=\"imgemb" + std::to_string(i) +
                         "\" media-type=\"image/" + ImageTypeOf(image.name) + "\"/>");
    } else {
      const std::string entry = EpubImageEntry(image);
      if (!book.written.count(entry)) continue;
      // The type found from the resource itself goes before the one guessed from its name, which
      // may carry a wrong extension or none.
      manifest.push_back("    <item href=\"" + EpubXmlText(Without(entry, "EPUB/")) + "\" id=\"imgres" + std::to_string(i) +
                         "\" media-type=\"image/" + (image.type.empty() ? ImageTypeOf(image.name) : image.type) + "\"/>");
    }
  }
  // The style sheet and the NCX are listed without a look at book.written, so both entries have to
  // be written for each book.
  manifest.push_back("    <item href=\"css/stylesheet.css\" id=\"default_css\" media-type=\"text/css\"/>");
  manifest.push_back("    <item href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\" id=\"ncx\"/>");
  e.Line("  <manifest>");
  for (const std::string& line : manifest) e.Line(line);
  if (!attachments.empty()) e.Text(attachments);
  e.Line("  </manifest>");
  // The toc attribute refers to the manifest id "ncx" given to toc.ncx above.
  e.Line("  <spine toc=\"ncx\">");
  for (const std::string& line : spine) e.Line(line);
  e.Line("  </spine>");
  e.Line("  <guide>");
  if (book.written.count("EPUB/xhtml/titlepage.xhtml"))
    e.Line("    <reference href=\"xhtml/titlepage.xhtml\" type=\"cover\" title=\"Cover\"/>");
  if (book.front) e.Line("    <reference href=\"xhtml/FrontPages.xhtml\" type=\"title-page\" title=\"Title page\"/>");
  if (book.end) e.Line("    <reference href=\"xhtml/EndPages.xhtml\" type=\"epigraph\" title=\"Title page\"/>");
  // The pointer from the temporary string lives until the end of this whole statement, which is
  // long enough for the concatenation; it must not be kept in a variable.
  e.Line(std::string("    <reference href=\"") + (book.contents ? "xhtml/nav.xhtml" : Without(kQuietNavigation, "EPUB/").c_str()) +
         "\" type=\"toc\" title=\"Table of Contents\"/>");
  e.Line("  </guide>");
  e.Line("</package>");
  e.Close();
}

namespace {

// The themed layout of the contents: a framed table under a title bar that
// names the collection's first database. The pictures are named relative
// to the pages, which stand in "EPUB/xhtml/", and the table and row
// layout is given as style, which EPUB's XHTML requires.
constexpr char kThemeRow[] =
    "<tr style='vertical-align:top;'><td style='width:671px;border: 1px solid #e1e1e1; background:rgb(255,255,255);'><div><span "
    "style='font-size: 80%; font-family: Arial;'>";
constexpr char kThemeSeparator[] =
    "<tr style='vertical-align:top;'><td style='width:672px;border-top:1px solid #e1e1e1;border-left:none;border-right:none;"
    "border-bottom:1px solid #e1e1e1;background:rgb(206,225,252);'></td></tr>";

// Gives an empty string, and so a bar without a name, when there is no collection, no open first
// database or no information about it.
std::string DatabaseTitle(const epub_book& book) {
  plat::DbInfo info{};
  const uint32_t db = book.collection ? book.collection->DatabaseHandles[0] : 0;
  if (!db || plat::DbGetInfo(db, &info) != 0) return {};
  // The length is bounded at 127 bytes, so a title without a terminator isn't read past that
  // point.
  return EpubXmlText(plat::LmbcsToUtf8(std::string(info.title, strnlen(info.title, 127))));
}

// The title bar and the opening of the framed table, whose first row holds
// the heading (escaped already).
void ThemeHeader(const epub_book& book, epub_entry& e, const std::string& heading) {
  // Leaves two levels of markup open on return: the outer div, table, row and cell, and inside
  // them the inner div and table. ThemeClosing ends exactly these, so the two must be changed
  // together, and what comes between must be whole rows.
  e.Line("<div><table style='border-spacing:0;border-collapse:collapse;'><tr style='vertical-align:top;'><td "
         "style='width:719px;border: 1px solid #000000; background:rgb(206,225,252);'><div><span style='font-size: "
         "140%; color: rgb(128,128,128); font-family: Arial;'><br /></span></div>");
  e.Line("<div style='margin-left:auto;margin-right:auto;width:94%;'><table style='border-spacing:0;'>"
         "<tr style='vertical-align:top;'><td style='width:672px;background-image: url(../icons/titlebarLeft.jpg);"
         "background-repeat:repeat-x;background-position:left top;border:0px solid #000000;'><div><span "
         "style='font-size: 140%; color: rgb(128,128,128); font-family: Arial;'><br /></span></div><div></div>"
         "</td></tr>");
  e.Line("<tr style='vertical-align:middle;'><td style='width:672px;background-image: url(../icons/GradientTitleBar.jpg);"
         "background-repeat:repeat-x;background-position:left top;border: 0px solid #000000;'><div><span "
         "style='font-size: 110%; font-family: Arial;'>  </span><span style='font-size: 110%; color: "
         "rgb(128,128,128); font-family: Arial;'>" + DatabaseTitle(book) +
         "</span><span style='font-size: 110%; font-family: Arial;'> </span></div>");
  e.Line("</td></tr>");
  e.Line("</table>");
  e.Line("</div>");
  e.Line("<div><span style='font-size: 80%; color: rgb(128,128,128); font-family: Arial;'><br /></span></div>");
  e.Text("<div style='margin-left:auto;margin-right:auto;width:94%;'><table "
         "style='border-spacing:0;border-collapse: separate;'><tr style='vertical-align:top;'><td style='width:671px;border: 1px solid "
         "#e1e1e1; background:rgb(255,255,255);'><div><span style='font-size: 140%; font-family: Arial;'>");
  e.Text(heading + "</span></div></td></tr>");
  e.Line("<tr style='vertical-align:top;'><td style='width:672px;border-top:1px solid #e1e1e1;border-left:none;border-right:none;"
         "border-bottom:1px solid #e1e1e1;background:rgb(206,225,252);'>&#160;</td></tr>");
}

// `target` goes into an attribute in single quotes and `text` into the body as it stands, so the
// caller escapes the text first.
void ThemeEntry(epub_entry& e, const std::string& target, const std::string& text, bool separator) {
  e.Line(std::string(kThemeRow) + "<a href='" + target + "'>" + text + "</a> </span></div></td></tr>");
  if (separator) e.Line(kThemeSeparator);
}

void ThemeClosing(epub_entry& e) {
  // Adds a last coloured row, ends the inner table and div, and then the outer cell, row, table
  // and div that ThemeHeader opened.
  e.Line("<tr style='vertical-align:top;'><td style='width:672px;border-top: 1px solid #e1e1e1; border-left: none; border-right: "
         "none; border-bottom: none;background:rgb(206,225,252);'><div></div></td></tr></table></div>");
  e.Line("<div><span style='font-size:80%;color:rgb(128,128,128);font-family: Arial;'><br /></span></div>");
  e.Line("</td></tr></table></div>");
}

// The themed rows of the navigation document: a row per category, or per
// document of the tree.
void ThemedNavigationRows(const epub_book& book, epub_entry& e, const std::string& heading) {
  e.Line("<div>");
  ThemeHeader(book, e, heading);
  if (HasCategories(book)) {
    int n = 0;
    for (collection_category* c = book.collection->FirstCategory; c; c = c->next)
      ThemeEntry(e, "toc" + std::to_string(++n) + ".xhtml", CategoryText(book, c, "[n/a]"), true);
  } else {
    std::vector<const epub_document*> listed;
    // The same choice of documents as in NestedList, so the visible rows and the hidden list
    // agree.
    for (const epub_document& d : book.documents)
      if (book.InTree(d) && !d.linked) listed.push_back(&d);
    for (size_t k = 0; k < listed.size(); ++k) {
      std::string text = Indented(LinkText(listed[k]->title), listed[k]->level);
      // The band follows an entry unless the next one is deeper, which keeps a document together
      // with its first response. For levels 0, 1, 1, 0 it comes after the second and third
      // entries; the last gets none, since ThemeClosing draws its own row.
      ThemeEntry(e, listed[k]->unid_text + ".xhtml", text, k + 1 < listed.size() && listed[k + 1]->level <= listed[k]->level);
    }
  }
  ThemeClosing(e);
  e.Line("</div>");
}

}  // namespace

namespace {

// Leaves the head element open, so that the caller can add its title and then close it.
void PageHead(epub_entry& e) {
  e.Line("<?xml version='1.0' encoding='utf-8'?>");
  e.Line(std::string("<html xmlns=") + Quoted(kXhtml) + " xmlns:epub=" + Quoted(kOps) + " xml:lang=\"en\" lang=\"en\">");
  e.Line("<head>");
}

// The documents as nested ordered lists, a deeper document's list inside
// the item before it.
void NestedList(const epub_book& book, epub_entry& e) {
  // Works as a stack with the deepest list on top. For levels 0, 1, 0 the second document opens a
  // list within the first one's item, and the third closes that list and the first item before it
  // starts its own.
  std::vector<int> open;  // levels with an open list
  // True while the latest item of the innermost list still lacks its closing tag, which waits
  // because a deeper document's list must go inside that item.
  bool item_open = false;
  for (const epub_document& d : book.documents) {
    if (!book.InTree(d) || d.linked) continue;
    if (open.empty() || d.level > open.back()) {
      e.Line(Indent(3 * static_cast<int>(open.size())) + "<ol>");
      open.push_back(d.level);
      item_open = false;
    } else {
      // The first list is never closed here, so a document shallower than the first one joins that
      // list instead of leaving the navigation without a list around it.
      while (open.size() > 1 && d.level < open.back()) {
        if (item_open) e.Line("</li>");
        e.Line(Indent(3 * static_cast<int>(open.size() - 1)) + "</ol>");
        open.pop_back();
        // The list just closed stood inside an item of the list now on top, and that item is still
        // open.
        item_open = true;
      }
    }
    if (item_open) e.Line("</li>");
    e.Text(Indent(3 * static_cast<int>(open.size())) + "<li><a href=\"" + d.unid_text + ".xhtml\">" + LinkText(d.title) +
           "</a>");
    e.Line("");
    item_open = true;
  }
  while (!open.empty()) {
    if (item_open) e.Line("</li>");
    e.Line(Indent(3 * static_cast<int>(open.size() - 1)) + "</ol>");
    open.pop_back();
    // Closing an inner list leaves the item around it to be closed in the next round; after the
    // outermost list nothing is left.
    item_open = !open.empty();
  }
}

void WriteNavigation(epub_book& book, const char* name, bool quiet) {
  epub_entry e(book, name);
  PageHead(e);
  const std::string t = ContentsTitle(book);
  // Themed, the rows are what a reader sees; the list the reading system
  // needs stays in the document, hidden.
  const bool themed = !book.theme.empty() && !quiet;
  constexpr char kHiddenNav[] = "<nav epub:type=\"toc\" id=\"toc\" hidden=\"hidden\">";
  // The links to category pages need those pages, which WriteEpubContentsPages writes only for a
  // book with contents. A quiet document therefore lists the documents themselves.
  if (HasCategories(book) && !quiet) {
    e.Line("<title>EPub File Generated By Tarno LSX</title>");
    e.Line("</head>");
    e.Line("<body style=\"font-size: 100%; font-family: Arial;\">");
    if (themed) ThemedNavigationRows(book, e, t);
    else if (t != kDefaultContentsTitle) e.Line("<h1>" + t + "</h1>");
    e.Line(themed ? kHiddenNav : "<nav epub:type=\"toc\" id=\"toc\">");
    e.Line("<h2>Table of Contents</h2>");
    e.Line("<ol>");
    int n = 0;
    for (collection_category* c = book.collection->FirstCategory; c; c = c->next)
      e.Line("<li><a href=\"toc" + std::to_string(++n) + ".xhtml\">" + CategoryText(book, c, "[n/a]") + "</a></li>");
    e.Line("</ol>");
  } else {
    e.Line("<title>EPub File Generated By Tarno</title>");
    e.Line("</head>");
    e.Line("<body>");
    if (themed) ThemedNavigationRows(book, e, t);
    else e.Line("<h1>" + t + "</h1>");
    e.Line(themed ? kHiddenNav : "<nav epub:type=\"toc\" id=\"toc\">");
    // NestedList writes nothing when no document qualifies, whereas the nav element needs a list,
    // so the empty case is found beforehand.
    bool any = false;
    for (const epub_document& d : book.documents) any = any || (book.InTree(d) && !d.linked);
    if (any) NestedList(book, e);
    else e.Line("<ol><li><a href=\"nav.xhtml\">" + t + "</a></li></ol>");
  }
  e.Line("</nav>");
  e.Line("</body>");
  e.Line("</html>");
  e.Close();
}

}  // namespace

void WriteEpubContentsPages(epub_book& book) {
  // The same condition under which ContentsBlock is called and adds the category items, so the
  // manifest and the files stay in step.
  if (!book.contents || !HasCategories(book)) return;
  int n = 0;
  for (collection_category* c = book.collection->FirstCategory; c; c = c->next) {
    epub_entry e(book, "EPUB/xhtml/toc" + std::to_string(++n) + ".xhtml");
    PageHead(e);
    e.Line("<title>TOC - " + CategoryText(book, c, "[n/a]") + "</title>");
    e.Line("</head>");
    e.Line("<body>");
    // Either layout puts the id "toc" on the element around its entries, because the NCX points to
    // "#toc" on these pages for a second-level category.
    const bool themed = !book.theme.empty();
    if (themed) {
      e.Line("<div id=\"toc\">");
      ThemeHeader(book, e, "Contents - " + CategoryText(book, c, "[n/a]"));
    } else {
      e.Line("<nav epub:type=\"toc\" id=\"toc\">");
      e.Line("<h2>Contents - " + CategoryText(book, c, "[n/a]") + "</h2>");
    }
    // Collected in two passes, so that linked documents follow the category's own. A document
    // belongs here if its category pointer is this very node, not merely one with an equal name.
    std::vector<const epub_document*> listed;
    for (int pass = 0; pass < 2; ++pass)
      for (const epub_document& d : book.documents)
        if (d.category == c && d.HasUnid() && d.written && d.linked == (pass == 1)) listed.push_back(&d);
    for (size_t k = 0; k < listed.size(); ++k) {
      const epub_document& d = *listed[k];
      const std::string text = d.linked ? "Link: " + EpubShownText(d.title) : Indented(LinkText(d.title), d.level);
      // Looks ahead in the combined list, so the rule for the band also holds where the documents
      // end and the links begin.
      if (themed)
        ThemeEntry(e, d.unid_text + ".xhtml", text, k + 1 < listed.size() && listed[k + 1]->level <= d.level);
      else
        e.Line("<div style=\"padding-bottom:8px;\"><a href=\"" + d.unid_text + ".xhtml\">" + text + "</a></div>");
    }
    if (themed) {
      ThemeClosing(e);
      e.Line("</div>");
    } else {
      e.Line("</nav>");
    }
    e.Line("</body>");
    e.Line("</html>");
    e.Close();
  }
}

// Writes one navigation document or the other, never both, by the same flag that decides which of
// them the package document lists.
void WriteEpubNavigation(epub_book& book) {
  if (book.contents) WriteNavigation(book, "EPUB/xhtml/nav.xhtml", false);
  else WriteNavigation(book, kQuietNavigation, true);
}

void WriteEpubNcx(epub_book& book) {
  epub_entry e(book, "EPUB/toc.ncx");
  e.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  e.Line(std::string("<ncx xmlns=") + Quoted(kNcx) + " version=\"2005-1\" xml:lang=\"en\">");
  e.Line("  <head>");
  // The NCX names the book by the package's own identifier.
  e.Line("    <meta content=\"" + Identifier(book) + "\" name=\"dtb:uid\"/>");
  for (const char* line : {"    <meta content=\"2\" name=\"dtb:depth\"/>", "    <meta content=\"Tarno LSX\" name=\"dtb:generator\"/>",
                           "    <meta content=\"0\" name=\"dtb:totalPageCount\"/>", "    <meta content=\"0\" name=\"dtb:maxPageNumber\"/>",
                           "  </head>", "  <docTitle>"})
    e.Line(line);
  // Asks for the title without the path, so a book of several documents without a title of its own
  // is "Untitled collection" here.
  e.Line("    <text>" + BookTitle(book, true) + "</text>");
  e.Line("  </docTitle>");
  e.Line("  <navMap>");
  int k = 0;
  // One counter gives both id and playOrder, so points are numbered from 1 in the order they are
  // written. With `close` false the element stays open for nested points, and the caller has to
  // write the closing tag.
  auto point = [&](int indent, const std::string& label, const std::string& src, bool close) {
    ++k;
    e.Line(Indent(indent) + "<navPoint id=\"tlsx-" + std::to_string(k) + "\" playOrder=\"" + std::to_string(k) + "\">");
    e.Line(Indent(indent + 2) + "<navLabel>");
    e.Line(Indent(indent + 4) + "<text>" + label + "</text>");
    e.Line(Indent(indent + 2) + "</navLabel>");
    e.Line(Indent(indent + 2) + "<content src=\"" + src + "\"/>");
    if (close) e.Line(Indent(indent) + "</navPoint>");
  };
  if (book.contents) point(4, ContentsTitle(book), "xhtml/nav.xhtml", true);
  if (book.contents && HasCategories(book)) {
    int n = 0;
    for (collection_category* c = book.collection->FirstCategory; c; c = c->next) {
      const std::string page = "xhtml/toc" + std::to_string(++n) + ".xhtml";
      // Left open for the second-level point; the closing tag after it is written whether or not
      // there is one.
      point(4, CategoryName(book, c->category1, "n/a"), page, false);
      // The nested point leads to the page's list, so that no two points
      // of different order lead to one place.
      if (c->category2[0]) point(6, CategoryName(book, c->category2, ""), page + "#toc", true);
      e.Line("    </navPoint>");
    }
  } else {
    // The document tree: a point stays open while deeper points follow,
    // and every open point is closed when its level ends.
    for (int pass = 0; pass < 2; ++pass) {
      // A new stack for each pass, emptied at its end, so the linked documents of the second pass
      // can't end up nested under a document of the first.
      std::vector<int> open;  // levels of open points
      for (const epub_document& d : book.documents) {
        if (!book.InTree(d) || d.linked != (pass == 1)) continue;
        // Closes points of the same or a deeper level, so the levels left on the stack rise from
        // bottom to top. For levels 0, 1, 1 the third document closes the second and stays inside
        // the first.
        while (!open.empty() && open.back() >= d.level) {
          // The indent is computed from the stored level exactly as it was for the opening tag, so
          // the two line up: level 1 gives 6 spaces for both.
          e.Line(Indent(2 * open.back() + 4) + "</navPoint>");
          open.pop_back();
        }
        const int indent = 2 * d.level + 4;
        point(indent, pass == 1 ? "Link: " + EpubShownText(d.title) : EpubShownText(d.title),
              Without(d.Page(), "EPUB/"), false);
        open.push_back(d.level);
      }
      while (!open.empty()) {
        e.Line(Indent(2 * open.back() + 4) + "</navPoint>");
        open.pop_back();
      }
    }
  }
  e.Line("  </navMap>");
  e.Line("</ncx>");
  e.Close();
}
