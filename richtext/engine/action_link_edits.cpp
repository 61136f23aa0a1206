// Link edits on the records of a target: ChangeDoclinks retargets and
// relabels document links and brings them into the inline form; LinkByData
// makes every occurrence of a pattern in text into a link; MakeLink strips
// the colour wrappers of the text that its link hotspot goes around.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "format/record_layout.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// With this in number1, Request hands out a request that matches every link and changes nothing,
// and ChangedDocLink turns inline links away, so the pass does no more than bring indexed links
// into the inline form.
inline constexpr int32_t kLeaveInlineLinks = 2828;  // the item repair's request
// Change moves a resource between these three classes as its view and note IDs become zero or
// non-zero.
inline constexpr uint16_t kClassDocument = 1;
inline constexpr uint16_t kClassView = 2;
inline constexpr uint16_t kClassDatabase = 5;
// Byte offsets inside a stored link: 8 bytes of replica ID, then 16 of view ID, then 16 of note
// ID, so the three fields fill bytes 0 to 39.
inline constexpr uint32_t kReplicaAt = 0;
inline constexpr uint32_t kViewAt = 8;
inline constexpr uint32_t kNoteAt = 24;

// A borrowed stretch of characters, pointing into a record or into the request's strings. It need
// not end in a zero byte, so its length must be carried along, and it is valid only as long as its
// source.
struct Text {
  const char* data;
  uint32_t length;
};

// The link bytes are a copy that may be edited freely, while the three texts stay borrowed until
// they are written into a new block.
struct LinkParts {
  uint8_t link[doc_link::kSize];
  Text popup, hint, anchor;
};

// A null string becomes an empty text with a valid pointer, so comparing and copying need no null
// test.
Text TextOf(const char* text) { return text ? Text{text, uint32_t(std::strlen(text))} : Text{"", 0}; }

bool Set(const char* marks, int which) { return marks[which] == 'Y'; }

bool SameBytes(const Text& a, const Text& b) { return a.length == b.length && !std::memcmp(a.data, b.data, a.length); }
bool SameIgnoringCase(const Text& a, const Text& b) {
  return a.length == b.length && !CompareAsciiNoCaseUpTo(a.data, b.data, a.length);
}

// A field whose mark is not 'Y' is not compared, so a request with no marks set accepts every
// link. The comment must agree byte for byte; server hint and anchor are compared without regard
// to ASCII case.
bool Matches(const DoclinkChange& r, const LinkParts& p) {
  const char* m = r.match_marks;
  if (Set(m, kDoclinkReplica) && std::memcmp(p.link + kReplicaAt, &r.match_replica, 8) != 0) return false;
  if (Set(m, kDoclinkView) && std::memcmp(p.link + kViewAt, &r.match_view, 16) != 0) return false;
  if (Set(m, kDoclinkNote) && std::memcmp(p.link + kNoteAt, &r.match_note, 16) != 0) return false;
  if (Set(m, kDoclinkComment) && !SameBytes(p.popup, TextOf(r.match_comment))) return false;
  if (Set(m, kDoclinkServerHint) && !SameIgnoringCase(p.hint, TextOf(r.match_server_hint))) return false;
  if (Set(m, kDoclinkAnchor) && !SameIgnoringCase(p.anchor, TextOf(r.match_anchor))) return false;
  return true;
}

bool AllZero(const void* bytes, size_t n) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// The new values of the request; the class word of a resource (may be null)
// follows the view and note IDs.
void Change(const DoclinkChange& r, LinkParts* p, uint8_t* class_word) {
  // Callers run Matches first, since the old values are overwritten here. The new texts are
  // borrowed from the request, not copied.
  const char* m = r.new_marks;
  if (Set(m, kDoclinkComment)) p->popup = TextOf(r.new_comment);
  if (Set(m, kDoclinkServerHint)) p->hint = TextOf(r.new_server_hint);
  if (Set(m, kDoclinkAnchor)) p->anchor = TextOf(r.new_anchor);
  if (Set(m, kDoclinkReplica)) std::memcpy(p->link + kReplicaAt, &r.new_replica, 8);
  // Without a class word the class is 0, which none of the cases below changes.
  uint16_t cls = class_word ? ReadWord(class_word) : 0;
  if (Set(m, kDoclinkView)) {
    std::memcpy(p->link + kViewAt, &r.new_view, 16);
    // The class follows the IDs: a database link given a view becomes a view link, and one that
    // loses its view falls back to the database. The view step must come before the note step,
    // because a note raises only a view link: class 5 given both a view and a note goes to 2 here
    // and to 1 below.
    const bool zero = AllZero(&r.new_view, 16);
    if (!zero && cls == kClassDatabase) cls = kClassView;
    if (zero && (cls == kClassDocument || cls == kClassView)) cls = kClassDatabase;
  }
  if (Set(m, kDoclinkNote)) {
    std::memcpy(p->link + kNoteAt, &r.new_note, 16);
    const bool zero = AllZero(&r.new_note, 16);
    if (!zero && cls == kClassView) cls = kClassDocument;
    if (zero && cls == kClassDocument) cls = kClassView;
  }
  if (class_word) WriteWord(class_word, cls);
}

bool ReadLink(rtaction_info* c, uint16_t index, uint8_t* link) {
  return GetLinksEntry(c->session, c->writer.note_handle, link, index, 1, 1) == 0;
}

// The request in force: ChangeDoclinks's own; the item repair converts
// links to the inline form and changes nothing in them.
const DoclinkChange& Request(const rtaction_info* c) {
  // Built once, on first use. The marks are set to 'N' explicitly; the values beside them are not
  // looked at while no mark is 'Y'.
  static const DoclinkChange kNoChange = [] {
    DoclinkChange none{};
    std::memset(none.new_marks, 'N', kDoclinkMarkCount);
    std::memset(none.match_marks, 'N', kDoclinkMarkCount);
    return none;
  }();
  return c->number1 == kLeaveInlineLinks ? kNoChange : c->session->Globals->doclink_change;
}

// Points both data and replacement at the new block but leaves out->length alone, so a caller
// whose record changes size must set it. On failure `out` is untouched.
uint8_t* NewBlock(rtaction_info* c, uint32_t length, ReemitRecord* out) {
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length + 1, 1));
  if (!block) return nullptr;
  out->data = block;
  out->replacement = block;
  return block;
}

void Put(uint8_t** at, const Text& t) {
  std::memcpy(*at, t.data, t.length);
  *at += t.length;
}

// An indexed note-link resource becomes an inline one.
[[nodiscard]] plat::STATUS ChangeResource(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  // Every early return of 0 leaves `out` untouched, so the record stays as it was. Resources that
  // already hold their link are among these, which makes a second pass harmless.
  const uint32_t flags = RecordDword(record, length, resource_ref::kFlags);
  if (RecordWord(record, length, resource_ref::kType) != resource_ref::kTypeNoteLink || (flags & resource_ref::kLinkInRecord))
    return 0;
  const uint32_t hint_length = RecordWord(record, length, resource_ref::kServerHintLength);
  const uint32_t popup_length = RecordWord(record, length, resource_ref::kFileHintLength);
  const uint32_t anchor_length = RecordWord(record, length, resource_ref::kNameLength);
  // The texts lie in the order server hint, popup, link index, anchor, with no terminators; the
  // lengths in the fixed part are what separates them.
  const uint32_t index_at = resource_ref::kTexts + hint_length + popup_length;
  // Checked before any pointer is formed from the lengths. It also proves that the record holds
  // the whole fixed part copied below.
  if (index_at + resource_ref::kLinkIndexSize + anchor_length > length) return 0;
  const char* bytes = reinterpret_cast<const char*>(record);
  LinkParts p{};
  p.hint = {bytes + resource_ref::kTexts, hint_length};
  p.popup = {bytes + resource_ref::kTexts + hint_length, popup_length};
  p.anchor = {bytes + index_at + resource_ref::kLinkIndexSize, anchor_length};
  if (!ReadLink(c, ReadWord(record + index_at), p.link)) return 0;
  const DoclinkChange& r = Request(c);
  if (!Matches(r, p)) return 0;
  // The class word is edited in this copy, as the source record is const.
  uint8_t fixed[resource_ref::kTexts];
  std::memcpy(fixed, record, sizeof fixed);
  Change(r, &p, fixed + resource_ref::kClass);
  // The whole link takes the place of its index, so even with unchanged texts the record grows by
  // the difference of the two sizes.
  const uint32_t total = resource_ref::kTexts + p.hint.length + p.popup.length + doc_link::kSize + p.anchor.length;
  // Each text length is stored in a 16-bit field. A result that does not fit leaves the link as it
  // is rather than cutting it short.
  if (total > kLongestConvertible || p.hint.length > 0xFFFF || p.popup.length > 0xFFFF || p.anchor.length > 0xFFFF)
    return 0;
  uint8_t* block = NewBlock(c, total, out);
  if (!block) return kStatusOutOfMemory;
  uint8_t* at = block;
  std::memcpy(at, fixed, sizeof fixed);
  at += sizeof fixed;
  // The fields from here on must be written after the fixed part is copied, or the old lengths and
  // flags would overwrite them.
  WriteWord(block + kRecordLengthField, uint16_t(total));
  WriteDword(block + resource_ref::kFlags, flags | resource_ref::kLinkInRecord);
  WriteWord(block + resource_ref::kServerHintLength, uint16_t(p.hint.length));
  WriteWord(block + resource_ref::kFileHintLength, uint16_t(p.popup.length));
  WriteWord(block + resource_ref::kNameLength, uint16_t(p.anchor.length));
  Put(&at, p.hint);
  Put(&at, p.popup);
  std::memcpy(at, p.link, doc_link::kSize);
  at += doc_link::kSize;
  Put(&at, p.anchor);
  out->length = total;
  MarkItemModified(c);
  return 0;
}

// The next zero-ended text from *at, held to the record.
Text NextText(const uint8_t* record, uint32_t length, uint32_t* at) {
  // A text without its zero byte runs to the record's end and moves *at one past it, so later
  // calls return empty texts. With length 20 and *at 14, an unended text has 6 characters and
  // leaves *at at 21.
  if (*at >= length) return {"", 0};
  const char* start = reinterpret_cast<const char*>(record) + *at;
  const uint32_t n = uint32_t(strnlen(start, length - *at));
  *at += n + 1;
  return {start, n};
}

// The parts of a document link (either form) as ChangeDoclinks writes it
// anew, and the length of its inline form; false when the link stays as it
// is (its link cannot be read, it does not match, it would not fit).
bool ChangedDocLink(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c, LinkParts* p,
                    uint32_t* total) {
  // Writes no record and marks nothing modified, so GroupKeepsIndexedName can ask the same
  // question ahead of the conversion and get the answer ChangeDocLink will act on.
  const bool inline_form = signature == kSigDocLinkInline;
  if (inline_form && c->number1 == kLeaveInlineLinks) return false;
  const uint32_t texts = inline_form ? doc_link::kInlineTexts : doc_link::kIndexedTexts;
  if (length < texts) return false;
  if (inline_form) {
    std::memcpy(p->link, record + doc_link::kInline, doc_link::kSize);
  } else if (!ReadLink(c, ReadWord(record + doc_link::kIndex), p->link)) {
    return false;
  }
  // The order popup, hint, anchor is fixed by the record, each call starting where the last one
  // ended.
  uint32_t at = texts;
  p->popup = NextText(record, length, &at);
  p->hint = NextText(record, length, &at);
  p->anchor = NextText(record, length, &at);
  const DoclinkChange& r = Request(c);
  if (!Matches(r, *p)) return false;
  // Popup and hint count a terminator even when empty, the anchor only when it has text. Lengths
  // 3, 0 and 2 give 4 + 1 + 3, so 8 bytes after the fixed part.
  Change(r, p, nullptr);
  *total = doc_link::kInlineTexts + p->popup.length + 1 + p->hint.length + 1 +
           (p->anchor.length ? p->anchor.length + 1 : 0);
  return *total <= kLongestConvertible;
}

// A document link (either form) becomes an inline one.
[[nodiscard]] plat::STATUS ChangeDocLink(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                           ReemitRecord* out) {
  LinkParts p{};
  uint32_t total = 0;
  if (!ChangedDocLink(record, signature, length, c, &p, &total)) return 0;
  uint8_t* block = NewBlock(c, total, out);
  if (!block) return kStatusOutOfMemory;
  WriteWord(block, kSigDocLinkInline);
  WriteWord(block + kRecordLengthField, uint16_t(total));
  std::memcpy(block + doc_link::kInline, p.link, doc_link::kSize);
  uint8_t* text_at = block + doc_link::kInlineTexts;
  Put(&text_at, p.popup);
  *text_at++ = 0;
  Put(&text_at, p.hint);
  *text_at++ = 0;
  Put(&text_at, p.anchor);
  out->length = total;
  MarkItemModified(c);
  return 0;
}

// Whether the group that a BEGIN or END naming an indexed document link
// stands for keeps that name: it does while the indexed link it wraps (the
// first one met going inward, before any other BEGIN or END) stays as it
// is, so that the group never names a form its link does not have.
bool GroupKeepsIndexedName(rtaction_info* c, bool begin) {
  // A BEGIN looks forward and an END backward, so both reach the same link and decide alike;
  // otherwise the two ends of a group could carry different names.
  const cdrecord_info* n = c->node;
  for (n = n ? (begin ? n->next : n->prev) : nullptr; n && n->record_length; n = begin ? n->next : n->prev) {
    if (n->record_type == kSigBegin || n->record_type == kSigEnd) return false;
    if (n->record_type != kSigDocLinkIndexed) continue;
    LinkParts p{};
    uint32_t total = 0;
    // The first indexed link settles the answer. When none is met before another BEGIN, an END or
    // the end of the list, the result is false and the group is renamed.
    return !ChangedDocLink(n->data, n->record_type, n->record_length, c, &p, &total);
  }
  return false;
}

bool IsResourceSignature(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF5A || s == kSigResourceFF71 || s == kSigResourceFF78;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformChangeDoclinks(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                   ReemitRecord* out) {
  if (IsResourceSignature(signature)) return ChangeResource(record, length, c, out);
  if ((signature == kSigBegin || signature == kSigEnd) && BegunSignature(record, length) == kSigDocLinkIndexed) {
    if (GroupKeepsIndexedName(c, signature == kSigBegin)) return 0;
    // Only the signature inside the record changes, not its size, so out->length is left as it
    // came.
    uint8_t* block = NewBlock(c, length, out);
    if (!block) return kStatusOutOfMemory;
    std::memcpy(block, record, length);
    WriteWord(block + kGroupSignature, kSigDocLinkInline);
    MarkItemModified(c);
    return 0;
  }
  if (signature == kSigDocLinkIndexed || signature == kSigDocLinkInline)
    return ChangeDocLink(record, signature, length, c, out);
  return 0;
}

[[nodiscard]] plat::STATUS PerformLinkByData(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                               ReemitRecord* out) {
  KavelRTChunk* chunk = c->chunk;
  // Text inside an open hotlink is passed over, so no link is put within another. These returns
  // leave the record as it is.
  if (!IsTextSignature(signature) || length <= kTextChars || chunk->EventRetShort2 || c->writer.hotlink_open ||
      !c->text2 || c->number2 == 0)
    return 0;
  const char* pattern = c->text2;
  // The pattern ends at its first zero byte or after number2 bytes, whichever comes first.
  const uint32_t pattern_length = uint32_t(strnlen(pattern, uint32_t(c->number2)));
  const char* text = reinterpret_cast<const char*>(record) + kTextChars;
  const uint32_t text_length = length - kTextChars;
  const uint8_t* font_header = record;  // the run's own header and font
  plat::STATUS status = 0;
  bool found_any = false;
  uint32_t at = 0;
  // Each round writes the text before a match, then the link, and moves past both. In "see abc,
  // abc" with pattern "abc" the first round finds offset 4 and moves to 7; the second finds offset
  // 2 from there and moves to 12, the end, so no tail remains.
  while (!status && at < text_length) {
    uint32_t match = 0;
    const int32_t found = FindTextPattern(text + at, text_length - at, pattern, pattern_length, c->wildcards,
                                          chunk->CaseSensitive, chunk->AccentSensitive, chunk->SearchWordBoundaries,
                                          chunk->RegularExpression, &match, ProcessCharsetInfo(c->session));
    // An empty match would not move the search on, so it ends the loop, as does one too long for
    // the scratch text.
    if (found < 0 || match == 0 || match > kScratchTextSize - 1) break;
    // From the first match on, the run is written piece by piece and the original is dropped by
    // its zero length. Without a match `out` is not touched and the record stays whole.
    if (!found_any) {
      found_any = true;
      out->length = 0;
      MarkItemModified(c);
    }
    if (found > 0) status = AppendCDText(text + at, uint16_t(found), font_header, &c->writer);
    if (status) break;
    // The link call takes a zero-ended string, which the text inside the record is not.
    const std::string matched(text + at + found, match);
    c->answer->first.Put(matched);
    status = AppendNotesLinkHotspot(matched.c_str(), uint16_t(match), c, 0);
    at += uint32_t(found) + match;
  }
  // The remainder after the last link. After a failed write it is skipped and the status is
  // returned.
  if (!status && found_any && at < text_length)
    status = AppendCDText(text + at, uint16_t(text_length - at), font_header, &c->writer);
  return status;
}

[[nodiscard]] plat::STATUS PerformMakeLink(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                             ReemitRecord* out) {
  // BEGIN and END of a text group are both dropped, so the groups stay balanced; the text between
  // them passes through unchanged.
  if ((signature == kSigBegin || signature == kSigEnd) && BegunSignature(record, length) == kSigText) {
    // Remembered in the context because the colour markers arrive in later calls. It is not
    // cleared here at the END, so markers after the group are dropped too, while those before the
    // first such BEGIN stay.
    if (signature == kSigBegin) c->done = 1;
    out->length = 0;
  } else if (signature == kSigColourMarker && c->done) {
    out->length = 0;
  }
  return 0;
}
