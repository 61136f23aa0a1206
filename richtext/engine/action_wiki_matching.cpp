// Wiki matching (2816): a text record that holds one wiki text, the text
// between the two-character delimiters, becomes a link: a web, mail, search
// or help link for the known prefixes, the icon of the note's attachment for
// "attach:", or a link to the document a lookup view holds for the text as
// its key. Other text, and a key the view lacks, stays as it is.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_signatures.h"
#include "platform/idtable.h"
#include "platform/view.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_matching.h"
#include "richtext/engine/wiki_prefixes.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

constexpr uint32_t kTextStart = 8;
constexpr uint32_t kWikiMinLength = 13;
constexpr size_t kFileNameMax = 255;
constexpr const char* kDefaultWikiView = "$BXWL";
constexpr const char* kSearchAddress = "https://www.google.com/search?q=";
constexpr const char* kHelpAddress = "https://www.tarno.dev/showcase.nsf/TarnoHelp?ReadForm&Focus=";

// The parts of one wiki text.
struct WikiText {
  std::string_view link;    // before the first '|', or all
  std::string_view shown;   // after the '|', or the link part before its '#'
  std::string_view anchor;  // after the '#', or empty
  bool has_bar;
};

bool IsUnreserved(unsigned char ch) {
  return IsAsciiAlnum(char(ch)) || ch == '-' || ch == '.' || ch == '_' || ch == '~';
}

// A query value percent-encoded (UTF-8 bytes as they stand), a blank
// written as `blank`.
std::string EncodeQueryValue(std::string_view value, const char* blank) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : value) {
    if (IsUnreserved(ch)) {
      out += char(ch);
    } else if (ch == ' ') {
      out += blank;
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

// The characters of the record when they are one wiki text (and its inner
// text, the tag and its colon taken off), else false.
bool ReadWikiText(const char* text, uint32_t length, const rtaction_info* c, std::string_view* inner) {
  const char* tag = c->text2 && *c->text2 ? c->text2 : nullptr;
  const size_t tag_length = tag ? std::strlen(tag) : 0;
  if (length < kWikiMinLength + (tag ? tag_length + 1 : 0)) return false;
  if (!c->wiki_left[0] || !c->wiki_left[1] || !c->wiki_right[0] || !c->wiki_right[1]) return false;
  if (c->writer.hotlink_open || c->writer.popup_hotspot_open) return false;
  const char* chars = text + kTextStart;
  const uint32_t count = length - kTextStart;
  if (chars[0] != c->wiki_left[0] || chars[1] != c->wiki_left[1]) return false;
  if (chars[count - 2] != c->wiki_right[0] || chars[count - 1] != c->wiki_right[1]) return false;
  std::string_view body(chars + 2, count - 4);
  if (tag) {
    if (body.size() <= tag_length || !EqualNoCase(body.data(), tag, tag_length) || body[tag_length] != ':')
      return false;
    body.remove_prefix(tag_length + 1);
  }
  *inner = body;
  return !body.empty();
}

WikiText SplitWikiText(std::string_view inner, char right) {
  WikiText w{};
  const size_t bar = inner.find('|');
  // A bar with nothing after it shows what a wiki text without one shows,
  // never an empty link.
  w.has_bar = bar != std::string_view::npos && bar + 1 < inner.size();
  w.link = bar != std::string_view::npos ? inner.substr(0, bar) : inner;
  const size_t hash = w.link.rfind('#');
  const bool anchored = hash != std::string_view::npos && hash >= 1;
  if (anchored) w.anchor = w.link.substr(hash + 1);
  if (w.has_bar) {
    w.shown = inner.substr(bar + 1);
    while (w.shown.size() > 1 && w.shown.back() == right) w.shown.remove_suffix(1);
  } else {
    w.shown = anchored ? w.link.substr(0, hash) : w.link;
  }
  return w;
}

// Without a '|': the link part after `skip` characters and any leading '/'
// and ':' characters.
std::string_view ShownWithoutScheme(const WikiText& w, size_t skip) {
  if (w.has_bar) return w.shown;
  std::string_view shown = w.link.substr(skip < w.link.size() ? skip : w.link.size());
  while (!shown.empty() && (shown.front() == '/' || shown.front() == ':')) shown.remove_prefix(1);
  return shown.empty() ? w.link : shown;
}

// A URL link; false (nothing written) when the shown text or the address
// is longer than a link record holds.
bool WriteUrlLink(std::string_view shown, const std::string& address, rtaction_info* c, plat::STATUS* status) {
  if (shown.size() > 0xFFFF || address.size() > 0xFFFF) return false;
  *status = AppendURLLinkHotspot(shown.data(), uint16_t(shown.size()), address.data(), uint16_t(address.size()), c);
  return true;
}

// "attach:": the icon of the note's attachment of that file name; false
// (nothing written) when the note has no attachment of that name, which a
// name longer than an attachment's name can be never is.
bool WriteAttachmentIcon(const WikiText& w, rtaction_info* c, plat::STATUS* status) {
  const std::string path(w.link.substr(7));
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.size() > kFileNameMax) return false;
  char stored[kFileNameMax + 1] = {};
  std::memcpy(stored, name.data(), name.size());
  if (!c->chunk || !c->chunk->Item || !AttachmentExists(c->chunk->Item->Handle, stored, 0, 1)) return false;
  const std::string shown(w.has_bar ? w.shown : std::string_view(name));
  *status = AttachFileWithIcon(path.c_str(), name.c_str(), shown.c_str(), 1, "AlreadyAttached='Yes'", c);
  return true;
}

// A value written as an option, in a form the option reader gives back
// whole; nothing when no form does, rather than a value cut short that
// reads as another option.
std::string QuotedOption(const char* key, std::string_view value) {
  std::string form;
  if (!OptionValueForm(value, &form)) return {};
  return std::string(key) + form + " ";
}

// A wiki key: the document the view holds for it, linked; true when found.
bool LinkWikiKey(const WikiText& w, rtaction_info* c, plat::STATUS* status) {
  SessionGlobals* g = c->session->Globals;
  // The key is looked up whole: a key cut short could name another document.
  const std::string key(w.anchor.empty() ? w.link : w.link.substr(0, w.link.size() - w.anchor.size() - 1));
  const char* view = c->text1 && *c->text1 ? c->text1 : kDefaultWikiView;
  plat::DHANDLE table = 0;
  plat::NOTEID note_id = 0;
  bool found = false;
  if (g->lookup_db && !SelectNotesToIDTable(c->session, g->lookup_db, view, key.c_str(), nullptr, &table, 0))
    found = plat::IdScan(table, true, &note_id);
  if (table) (void)plat::IdDestroy(table);  // the note ID is read
  if (g->lookup_view) {
    (void)plat::ViewClose(g->lookup_view);  // the look-up is done
    g->lookup_view = 0;
  }
  if (!found) return false;
  std::string options = "Class='WikiLink$3' " + QuotedOption("Title=", w.link);
  if (!w.anchor.empty()) {
    std::string anchor(w.anchor);
    for (char& ch : anchor)
      if (ch == ' ' || ch == ':' || ch == '"') ch = '_';
    options += QuotedOption("Anchor=", anchor);
  }
  const std::string shown(w.has_bar ? w.shown : key);
  *status = CreateHypertextLink(shown.c_str(), key.c_str(), note_id, options.c_str(), c);
  return true;
}

// Writes what replaces the wiki text; false when it stays as it is.
bool ReplaceWikiText(const WikiText& w, rtaction_info* c, plat::STATUS* status) {
  *status = 0;
  const std::string_view link = w.link;
  switch (WikiLinkPrefix(link)) {
    case WikiPrefix::kWeb: return WriteUrlLink(ShownWithoutScheme(w, 5), std::string(link), c, status);
    case WikiPrefix::kMail: return WriteUrlLink(ShownWithoutScheme(w, 6), std::string(link), c, status);
    case WikiPrefix::kAttachment: return WriteAttachmentIcon(w, c, status);
    case WikiPrefix::kSearch: {
      const std::string_view query = link.substr(7);
      return WriteUrlLink(w.has_bar ? w.shown : query, kSearchAddress + EncodeQueryValue(query, "%20"), c, status);
    }
    case WikiPrefix::kHelp: {
      const std::string_view query = link.substr(6);
      return WriteUrlLink(w.has_bar ? w.shown : query, kHelpAddress + EncodeQueryValue(query, "+"), c, status);
    }
    case WikiPrefix::kNone: break;
  }
  return LinkWikiKey(w, c, status);
}

}  // namespace

plat::STATUS PerformWikiMatching(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                 ReemitRecord* out) {
  if (HoldTextGroupRecord(record, signature, length, c, out)) return 0;
  if (signature != kSigText || length < kTextStart) return 0;
  std::string_view inner;
  if (!ReadWikiText(reinterpret_cast<const char*>(record), length, c, &inner))
    return KeepTextRecord(record, length, c, out);
  const WikiText w = SplitWikiText(inner, c->wiki_right[0]);
  plat::STATUS status = 0;
  if (!ReplaceWikiText(w, c, &status)) return KeepTextRecord(record, length, c, out);
  out->length = 0;
  if (c->writer.item) c->writer.item->Modified = 1;
  // A wiki text that ends a held text-effect group takes the group with it.
  if (c->group_start && c->group_start->record_type == kSigTextCompanion) c->group_start = nullptr;
  return status;
}
