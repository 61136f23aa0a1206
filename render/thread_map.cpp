// The thread map of a collection export: after a document's body, links to
// the documents of its thread (the root and the responses below it), the
// current one marked.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "copy/copy.h"
#include "render/render_parts.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Even the full map is bounded: it lists at most this many entries, while a number given in the
// setting is held between the fewest and the most.
constexpr uint32_t kFullMap = 100;
constexpr uint32_t kDefaultEntries = 15;
constexpr uint32_t kFewestEntries = 3;
constexpr uint32_t kMostEntries = 30;

// The table-of-contents icon: a 30 by 30 PNG picture of a page of entries.
constexpr char kTocIconBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAAAB4AAAAeCAYAAAA7MK6iAAAASklEQVR42mP4//8/w0BghkFlcUJCwn9qYpIsphYYtXjwW6wRsIAsPHQtHtmJa8"
    "CCejSOR/PxaByP5uPROB7NxyM0jgekQT+s+04AtgDxiwArPrgAAAAASUVORK5CYII=";

bool Same(const char* a, const char* b) { return CompareAsciiNoCase(a, b) == 0; }

// Turns the setting into the largest number of links. "Full", in either case, gives 100; a text
// with no leading number, an empty one or "0" gives 15. Other numbers are clamped: "2" and "-5"
// give 3, "12" stays 12, "50" gives 30.
uint32_t EntryCount(const char* value) {
  if (Same(value, "Full")) return kFullMap;
  const long n = std::strtol(value, nullptr, 10);
  if (n == 0) return kDefaultEntries;
  if (n < static_cast<long>(kFewestEntries)) return kFewestEntries;
  if (n > static_cast<long>(kMostEntries)) return kMostEntries;
  return static_cast<uint32_t>(n);
}

// The text goes out by its length and not as a format, so a percent sign in a title or font name
// needs no doubling.
void Write(render_info* c, const std::string& text) {
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text.data(), static_cast<uint32_t>(text.size()));
}

// Titles come from documents: written as text, not as markup.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string FaceOfDefaultFont(render_info* c, KavelRTItem* item) {
  char face[64] = {};
  if (item) ItemCalls().FindFaceByID(item, item->DefaultFont[3], face);
  // Symbol faces would turn plain letters into pictures, so with the option set they give way to
  // the sixth configured family, or to Courier New when that one is empty. Comparing eight
  // characters also catches names that go on after "Wingding".
  if ((c->OptionFlagsF & ReplaceWingdings) &&
      (std::strncmp(face, "Wingding", 8) == 0 || Same(face, "Webdings") || Same(face, "Symbol")))
    return c->FontFamilies[5][0] ? c->FontFamilies[5] : "Courier New,monospace";
  return face;
}

// Opens a div and a span that stay open across all the entries; WriteThreadMapOfEntries closes
// both. Without an item or a size the text stands at 100%.
void WriteOpening(render_info* c, KavelRTItem* item) {
  // Per cent of 10 points: 10 points are 100%, 9 points 90%.
  const long size = item && item->DefaultFont[0] ? long(item->DefaultFont[0]) * 10 : 100;
  CatchUpMainCursor(c);
  AppendOutputFormat(c, kMainOutput,
                     "<div><br /><hr style='width:100%%' /><span style='font-size: %ld%%; font-family: ",
                     size);
  Write(c, Escaped(FaceOfDefaultFont(c, item)) + ", sans-serif;'>");
}

// Without a given originator id no entry is current, and the map then lists nothing.
bool IsCurrent(const render_info* c, const thread_entry& entry) {
  return c->HasGivenOriginatorId &&
         std::memcmp(&entry.unid, &c->GivenOriginatorId, sizeof entry.unid) == 0;
}

std::string Extension(const render_info* c) { return c->Extension[0] ? c->Extension : ".html"; }

void WriteTocLink(render_info* c) {
  const char* icon = c->MimeOutput ? "cid:_a_tocicon" : "icons/tocicon.gif";
  std::string link;
  // The prefix loses its last character to name the contents page: "book_" leads to "book.html"
  // with the default extension. The test for an empty prefix must come first, as pop_back needs a
  // character to remove.
  if (c->CollectionPrefix && *c->CollectionPrefix) {
    std::string prefix = c->CollectionPrefix;
    prefix.pop_back();
    link = "<a href=\"" + prefix + Extension(c) + "\">";
  } else {
    link = "<a href=\"toc" + Extension(c) + "\">";
  }
  Write(c, link + "<img src=\"" + icon +
               "\" height=\"16\" width=\"16\" alt=\"Table of Contents\" style=\"border:none;\" />"
               "Table of Contents</a><br /><br />");
}

void WriteEntry(render_info* c, const thread_entry& entry, bool current) {
  const bool xml = WritesXmlReferences(c);
  std::string line;
  // Three blanks for each level, so a level 2 response stands six blanks in. XML does not define
  // nbsp by itself, hence the numeric form there.
  for (uint16_t i = 0; i < entry.level; ++i) line += xml ? "&#160;&#160;&#160;" : "&nbsp;&nbsp;&nbsp;";
  // Four words of eight hex digits and the closing NUL take 33 characters.
  char unid[40];
  std::snprintf(unid, sizeof unid, "%08X%08X%08X%08X", entry.unid.File.Innards[1],
                entry.unid.File.Innards[0], entry.unid.Note.Innards[1], entry.unid.Note.Innards[0]);
  const std::string title = entry.document && !entry.title.empty() ? entry.title : "No Title";
  line += "<a href=\"" + std::string(c->CollectionPrefix ? c->CollectionPrefix : "") + unid +
          Extension(c) + "\">" + Escaped(title);
  if (current) line += xml ? "&#160;&lt;&lt;&lt;" : "&nbsp;&lt;&lt;&lt;";
  Write(c, line + "</a><br />");
}

void WriteTocIcon(render_info* c) {
  if (c->MimeOutput || (c->OptionFlagsE & EPubOutput) || !c->IncludeTOC || c->IconDirectoryCreated)
    return;
  // Set before the work is done, so later documents neither repeat it nor retry after a failure.
  c->IconDirectoryCreated = 1;
  if (c->ImageDirectory && *c->ImageDirectory) CreateDirectoryPath(c->ImageDirectory);
  std::string icons = c->BasePathname;
  if (!icons.empty() && icons.back() != '/' && icons.back() != '\\') icons += '/';
  icons += "icons";
  CreateDirectoryPath(icons.c_str());
  // Base64 decodes to fewer bytes than it has characters, so a buffer of the text's size is large
  // enough.
  unsigned char icon[sizeof kTocIconBase64];
  const uint32_t length = DecodeBase64(kTocIconBase64, icon, sizeof kTocIconBase64 - 1);
  // A link whose icon could not be written still leads to the contents.
  (void)WriteBufferToFile((icons + "/tocicon.gif").c_str(), icon, uint16_t(length));
}

}  // namespace

void WriteThreadMapOfEntries(render_info* c, KavelRTItem* item, const std::vector<thread_entry>& entries,
                             const char* threadmap) {
  const uint32_t count = EntryCount(threadmap ? threadmap : "");
  WriteOpening(c, item);
  WriteTocIcon(c);
  size_t root = 0;
  bool found = false;
  for (size_t i = 0; i < entries.size() && !found; ++i) {
    // The latest entry no deeper than the root so far starts a new thread. With levels 0, 1, 2, 0,
    // 1 and the last entry current, the root moves from index 0 to 3.
    if (entries[i].level <= entries[root].level) root = i;
    if (!IsCurrent(c, entries[i])) continue;
    found = true;
    size_t start = root;
    if (i - root > count / 2) start = std::min(root + count / 2, i);
    if (c->IncludeTOC) WriteTocLink(c);
    uint32_t listed = 0;
    for (size_t j = start; j < entries.size() && listed < count; ++j) {
      // The next thread's root ends the list. The first entry is exempt, because it may be the
      // root itself, whose level would stop the loop at once.
      if (j > start && entries[j].level <= entries[root].level) break;
      WriteEntry(c, entries[j], j == i);
      ++listed;
    }
  }
  CatchUpMainCursor(c);
  if (found)
    AppendOutputFormat(c, kMainOutput, "</span><hr style='width:100%%' /><br /></div>");
  else
    Write(c, "</span></div>");
}
