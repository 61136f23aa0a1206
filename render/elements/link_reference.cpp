// Notes links: reading one from its record (or from the note's link table),
// the database, view and document part of its URL, and whether it points at
// the note being rendered.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "render/elements/doclink_internal.h"
#include "render/elements/elements.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Turns a stored link into the text of a URL. A record's link is first brought into one fixed-size
// entry, copied from the record or fetched from the note's link table by index, with its comment,
// server and anchor beside it. In that entry the replica ID is at byte 0, the view's UNID at 8 and
// the note's at 24; the formatting and the comparison with a note both work from these offsets and
// need no record.
uint32_t Word32(const uint8_t* p, uint32_t at) {
  uint32_t w;
  std::memcpy(&w, p + at, 4);
  return w;
}

uint16_t Word16(const uint8_t* p, uint32_t at) {
  uint16_t w;
  std::memcpy(&w, p + at, 2);
  return w;
}

// The NUL-terminated text at *at within the record; *at moves past it. A
// text that would start at or past the end is absent.
std::string NextText(const cdrecord_info* r, uint32_t* at) {
  // The offset does not move for an absent text, so the texts after it are absent too.
  if (*at >= r->record_length) return {};
  const char* p = reinterpret_cast<const char*>(r->data + *at);
  // A text without a NUL ends with the record. The offset then lands one past the end, which makes
  // the next text absent: in a 20-byte record, a last text of 5 bytes from 15 leaves the offset at
  // 21.
  const size_t n = strnlen(p, r->record_length - *at);
  *at += static_cast<uint32_t>(n) + 1;
  return std::string(p, n);
}

// The stored length is cut to what the record holds, then the text is cut at its first NUL. The
// offset is the caller's to move.
std::string Sized(const cdrecord_info* r, uint32_t at, uint32_t length) {
  if (at >= r->record_length) return {};
  const uint32_t n = std::min(length, r->record_length - at);
  const char* p = reinterpret_cast<const char*>(r->data + at);
  return std::string(p, strnlen(p, n));
}

// Tries the evaluated note first when there is one, then the item's own note. With handles 7 and 5
// it asks 7, then 5; with 0 and 5 it asks 5 alone, and equal handles are asked once. A zero result
// from the table means the entry was found.
bool LinkFromIndex(render_info* c, uint16_t index, uint8_t* link) {
  KavelRTItem* item = c->RenderedItem;
  if (!item) return false;
  const plat::NOTEHANDLE first = item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle;
  if (first && GetLinksEntry(c->Session, first, link, index, 1, 0) == 0) return true;
  const plat::NOTEHANDLE second = first == item->Handle ? item->EvalNoteHandle : item->Handle;
  return second && second != first && GetLinksEntry(c->Session, second, link, index, 1, 0) == 0;
}

bool IsResourceLike(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF71 || s == kSigResourceFF78 || s == kSigResourceFF5A;
}

// Each 8-byte half is written with its second word first: words 1, 2, 3, 4 in storage order give
// 00000002 00000001 00000004 00000003, without the blanks.
std::string UNIDText(const uint8_t* unid) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", Word32(unid, 4), Word32(unid, 0), Word32(unid, 12),
                Word32(unid, 8));
  return text;
}

bool Given(const char* text) { return text && *text; }

}  // namespace

// The output is cleared first, so parts the record lacks are empty. The result tells only whether
// a link was obtained; comment, server and anchor may be filled even when it is false.
bool ReadNotesLink(render_info* c, const cdrecord_info* r, notes_link* out) {
  *out = notes_link{};
  if (!r) return false;
  const uint16_t s = r->record_type;
  if (s == kSigDocLinkIndexed && r->record_length >= doc_link::kIndexedTexts) {
    uint32_t at = doc_link::kIndexedTexts;
    out->comment = NextText(r, &at);
    out->server = NextText(r, &at);
    out->anchor = NextText(r, &at);
    out->has_link = LinkFromIndex(c, ReadWord(r->data + doc_link::kIndex), out->link);
  } else if (s == kSigDocLinkInline && r->record_length >= doc_link::kInlineTexts) {
    std::memcpy(out->link, r->data + doc_link::kInline, kLinksEntrySize);
    uint32_t at = doc_link::kInlineTexts;
    out->comment = NextText(r, &at);
    out->server = NextText(r, &at);
    out->anchor = NextText(r, &at);
    out->has_link = true;
  } else if (IsResourceLike(s) && r->record_length >= resource_ref::kTexts &&
             ReadWord(r->data + resource_ref::kType) == resource_ref::kTypeNoteLink) {
    const uint32_t flags = ReadDword(r->data + resource_ref::kFlags);
    // Here the server comes before the comment, the reverse of the two doclink records.
    const uint32_t server = ReadWord(r->data + resource_ref::kServerHintLength), comment = ReadWord(r->data + resource_ref::kFileHintLength);
    uint32_t at = resource_ref::kTexts;
    out->server = Sized(r, at, server);
    // Moves by the stored length, not by the length of the text returned, so a NUL inside one part
    // does not shift the parts behind it.
    at += server;
    out->comment = Sized(r, at, comment);
    at += comment;
    if (flags & resource_ref::kLinkInRecord) {
      if (at + kLinksEntrySize <= r->record_length) {
        std::memcpy(out->link, r->data + at, kLinksEntrySize);
        out->has_link = true;
      }
      // Moves on even when the entry did not fit; the offset is then past the end and the anchor
      // comes out empty.
      at += kLinksEntrySize;
    } else {
      if (at + 2 <= r->record_length) out->has_link = LinkFromIndex(c, ReadWord(r->data + at), out->link);
      at += resource_ref::kLinkIndexSize;
    }
    out->anchor = Sized(r, at, ReadWord(r->data + resource_ref::kNameLength));
  }
  return out->has_link;
}

std::string ReplicaText(const uint8_t* link) {
  char text[24];
  std::snprintf(text, sizeof text, "%08X%08X", Word32(link, 4), Word32(link, 0));
  return text;
}

std::string ViewText(const uint8_t* link) { return UNIDText(link + 8); }
std::string NoteText(const uint8_t* link) { return UNIDText(link + 24); }

// The three single-part requests return before the run is consulted, and leave file_link
// untouched. A full reference is built left to right as database, view, note and ending. With a
// file_link, its flag 0, no options set and no base path, a document link reads "/" between the
// parts: "__" + replica ID + ".nsf/" + view + "/" + note + "?OpenDocument".
uint16_t FormatLinkReference(const uint8_t* link, std::string* dest, uint16_t request, uint16_t /*flavour*/,
                             render_info* c, int* file_link, int no_suffix) {
  dest->clear();
  if (request == kLinkNoteUNID) {
    *dest = NoteText(link);
    return 0;
  }
  if (request == kLinkReplicaID) {
    *dest = ReplicaText(link);
    return 0;
  }
  if (request == kLinkViewUNID) {
    *dest = ViewText(link);
    return 0;
  }
  const bool epub = c->OptionFlagsE & EPubOutput;
  const bool collection = c->CollectionBeingExported != nullptr;
  const bool given = file_link != nullptr;
  int flag = 0;
  if (given) {
    // 1 means the link may name an exported file: there is an output file and the links mode does
    // not forbid it.
    flag = !(c->OptionFlagsE & BrixLinksMode) && c->OutputFile ? 1 : 0;
    *file_link = flag;
  }
  const bool page_file = c->Extension[0] && flag &&
                         (StartsNoCase(c->Extension, ".htm") || StartsNoCase(c->Extension, ".eml") ||
                          StartsNoCase(c->Extension, ".mht"));
  const bool no_view = Word16(link, 8) == 0, no_note = Word16(link, 24) == 0;
  const bool no_note_words = Word32(link, 24) == 0 && Word32(link, 28) == 0;
  if (!(c->OptionFlagsB & DoclinksRelative) || (given && flag == 0)) {
    // A link into the database being rendered, told by its replica ID, uses the known path in
    // place of a name made from the ID.
    if (c->BasePathname[0] && std::memcmp(link, RunReplicaId(c), 8) == 0 && !(c->OptionFlagsA & RaiseLinkEventDoc) &&
        !collection) {
      *dest += "/";
      *dest += c->BasePathname;
    } else if (!epub && !collection) {
      *dest += no_suffix ? ReplicaText(link) : "__" + ReplicaText(link) + ".nsf";
    }
  } else if (no_view && no_note_words) {
    *dest += ReplicaText(link);
    // A relative link to a database is complete here. Relative links to a view or document skip
    // the database part and start empty.
    if (!collection && c->Extension[0]) *dest += c->Extension;
    return 0;
  }
  if (no_view && no_note) {
    if (no_suffix || page_file) {
      if (!page_file) *dest += c->Extension;
    } else {
      *dest += Given(c->OpenURLStrings[0]) ? c->OpenURLStrings[0] : "?OpenDatabase";
    }
    return 0;
  }
  if (!epub && !collection && given && flag == 0) *dest += "/";
  // A document exported as a page of its own is named by its note alone: with extension ".html"
  // and relative links the result is the note's UNID and ".html". Elsewhere the view stands before
  // it, as "0" when its first 8 bytes are zero.
  if (!(page_file && !epub && !no_note_words))
    *dest += Word32(link, 8) == 0 && Word32(link, 12) == 0 ? "0" : ViewText(link);
  if (no_note) {
    if (page_file || no_suffix)
      *dest += c->Extension;
    else
      *dest += Given(c->OpenURLStrings[1]) ? c->OpenURLStrings[1] : "?OpenView";
    return 0;
  }
  if (!epub && !collection && !(given && flag)) *dest += "/";
  *dest += NoteText(link);
  if (epub || collection || page_file) {
    // Exported pages need a file ending: ".html" when none is set, and nothing at all when the
    // setting is "none".
    if (!c->Extension[0])
      *dest += ".html";
    else if (CompareAsciiNoCase(c->Extension, "none") != 0)
      *dest += c->Extension;
  } else if (!no_suffix) {
    *dest += Given(c->OpenURLStrings[2]) ? c->OpenURLStrings[2] : "?OpenDocument";
  }
  return 0;
}

// Compares only the second 8 bytes of the UNIDs, at link + 32 in the entry. The note's own UNID is
// tried first, then the one stored in its item; a header that cannot be read just leaves the
// decision to the item.
int NoteMatchesKeepSent(plat::NOTEHANDLE note, const uint8_t* link) {
  if (!note || !link) return 0;
  plat::ORIGINATORID oid{};
  if (plat::NoteGetHeader(note, plat::NOTE_OID, &oid) == 0) {
    const auto* id = reinterpret_cast<const uint8_t*>(&oid);
    if (std::memcmp(id + 8, link + 32, 8) == 0) return 1;
  }
  plat::ItemRef item{};
  static const char kKeepSent[] = "$KeepSent";
  // The value must hold its 2-byte type word and one 16-byte UNID, since the comparison reads up
  // to byte 18.
  if (plat::ItemFind(note, kKeepSent, sizeof kKeepSent - 1, &item) != 0 || item.length < 2 + 16) return 0;
  // The first UNID after the value's type word.
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  const bool same = value && std::memcmp(value + 2 + 8, link + 32, 8) == 0;
  // Unlocked only after the comparison, because the value points into the locked block.
  plat::UnlockBlock(item.value);
  return same ? 1 : 0;
}
