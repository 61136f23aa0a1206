// Document, view and database links built from the chunk's six link slots:
// target, view UNID, note UNID, comment, server hint and anchor.
#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/import_link_hook.h"
#include "richtext/construct/link_records.h"
#include "richtext/construct/links.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

constexpr const char* kDefaultComment = "Click here to view...";
constexpr uint16_t kLinkWithoutText = 1;
constexpr uint16_t kLinkWithText = 3;
constexpr uint16_t kUrlLink = 4;
constexpr uint32_t kReplicaDigits = 16;
constexpr uint32_t kUnidDigits = 32;

const char* Slot(const KavelRTChunk* chunk, int number) { return chunk->EventRetString[number - 1]; }
bool Filled(const char* text) { return text && *text; }

// A text of the request whose length is given in a number of the request:
// 0 stands for its own length, which is stored back; no more than the text
// holds is taken.
std::string_view Measured(const char* text, int32_t* length) {
  const size_t own = std::strlen(text);
  if (*length <= 0 || size_t(*length) > own) *length = int32_t(own);
  return std::string_view(text, size_t(*length));
}

struct LinkTexts {
  std::string_view comment, hint, anchor;
};

// What the slots give: the IDs into the note link and the change record,
// and the three texts.
LinkTexts ReadSlots(rtaction_info* c, NoteLink* link) {
  KavelRTChunk* chunk = c->chunk;
  DoclinkChange& change = c->session->Globals->doclink_change;
  std::memset(link->bytes, 0, kNoteLinkSize);
  HexIdToBytes(Slot(chunk, 1), kReplicaDigits, link->bytes);
  std::memcpy(&change.new_replica, link->bytes, 8);
  change.new_marks[kDoclinkReplica] = 'Y';
  change.new_view = {};
  change.new_note = {};
  change.new_marks[kDoclinkView] = 'N';
  change.new_marks[kDoclinkNote] = 'N';
  const char* view = Slot(chunk, 2);
  const bool view_step = Filled(view);
  if (view_step && std::strlen(view) == kUnidDigits) {
    HexIdToBytes(view, kUnidDigits, link->bytes + 8);
    std::memcpy(&change.new_view, link->bytes + 8, 16);
    change.new_marks[kDoclinkView] = 'Y';
  }
  const char* note = Slot(chunk, 3);
  const bool note_read = view_step && Filled(note) && std::strlen(note) == kUnidDigits;
  if (note_read) {
    HexIdToBytes(note, kUnidDigits, link->bytes + 24);
    std::memcpy(&change.new_note, link->bytes + 24, 16);
    change.new_marks[kDoclinkNote] = 'Y';
  }
  const char* comment = Filled(Slot(chunk, 4)) ? Slot(chunk, 4) : kDefaultComment;
  const char* hint = Slot(chunk, 5);
  if (!Filled(hint) || StartsNoCase(hint, "*NONE*")) hint = "";
  const char* anchor = note_read && Filled(Slot(chunk, 6)) ? Slot(chunk, 6) : "";
  if (comment == kDefaultComment) c->number2 = 0;
  if (!*hint) c->number3 = 0;
  if (!*anchor) c->number4 = 0;
  LinkTexts texts{Measured(comment, &c->number2), Measured(hint, &c->number3), Measured(anchor, &c->number4)};
  change.new_comment = comment;
  change.new_server_hint = hint;
  change.new_anchor = anchor;
  return texts;
}

bool LinkFits(const LinkTexts& t) {
  const uint32_t limit = RecordLengthLimit();
  return NoteLinkResourceLength(t.hint.size(), t.comment.size(), t.anchor.size()) <= limit &&
         LinkExportLength(t.comment.size(), t.hint.size(), t.anchor.size()) <= limit &&
         kHotspotData + t.comment.size() + 1 <= limit;
}

[[nodiscard]] plat::STATUS WriteHotspotPart(rtaction_info* c, const NoteLink& link, const LinkTexts& t) {
  cdwriter_info* w = &c->writer;
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, w)) return status;
  if (plat::STATUS status = WriteLinkHotspotRecord(c->session, w)) return status;
  if (plat::STATUS status = WriteNoteLinkResource(c->session, t.hint, t.comment, link, t.anchor, w)) return status;
  const HotspotBegin begin{kSigHotspotBeginV4, hotspot_begin::kURL, hotspot_begin::kNoBorder, t.comment.data(),
                           uint32_t(t.comment.size()), uint32_t(t.comment.size()) + 1, 0, false};
  return WriteHotspotBegin(c->session, begin, w);
}

[[nodiscard]] plat::STATUS WriteLinkRecord(rtaction_info* c, const NoteLink& link, const LinkTexts& t) {
  cdwriter_info* w = &c->writer;
  if (plat::STATUS status = AppendCDBegin(kSigDocLinkInline, 0, w)) return status;
  if (plat::STATUS status = WriteLinkExport(c->session, link, t.comment, t.hint, t.anchor, w)) return status;
  return AppendCDEnd(kSigDocLinkInline, 0, w);
}

// The visible text in the item's hyperlink font, or as the running HTML
// import gives it.
[[nodiscard]] plat::STATUS WriteVisibleText(rtaction_info* c, const char* text, uint16_t length) {
  if (plat::STATUS status = 0; WriteImportedLinkText(c, c->writer.alternate_sink, &status)) return status;
  KavelRTItem* item = c->chunk->Item;
  ParseItemFontSpec(c, Filled(item->HyperlinkFont) ? item->HyperlinkFont : "BLUE +UNDERLINE");
  uint8_t header[8];
  TextTemplateFont(c, true, header);
  if (!text) return WriteTextRun(c, "", 0, header);
  const size_t size = length ? strnlen(text, length) : std::strlen(text);
  return WriteTextRun(c, text, uint32_t(size), header);
}

}  // namespace

[[nodiscard]] plat::STATUS CreateNotesLink(const char* text, uint16_t length, rtaction_info* c, int32_t, int32_t wrap) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  KavelRTChunk* chunk = c->chunk;
  const char* target = Slot(chunk, 1);
  if (!Filled(target)) return kStatusBadArgument;
  if (text && std::strpbrk(target, ":/.")) chunk->LinkKind = kUrlLink;
  DoclinkChange& change = c->session->Globals->doclink_change;
  change.new_replica = {};
  change.new_marks[kDoclinkReplica] = 'N';
  if (chunk->LinkKind == kUrlLink) return CreateURLLinkRun(text, length, target, 0, c, wrap);
  // A link of its own (not wrapped around records already there) is a
  // link with its text or a link alone; a kind that names neither would
  // write a link whose hotspot has an end and no begin, its text dropped.
  if (!wrap && chunk->LinkKind != kLinkWithText && chunk->LinkKind != kLinkWithoutText) return kStatusBadArgument;
  if (std::strlen(target) != kReplicaDigits) return kStatusBadInput;
  NoteLink link;
  const LinkTexts texts = ReadSlots(c, &link);
  if (!LinkFits(texts)) return kStatusBadInput;
  const bool hotspot = chunk->LinkKind == kLinkWithText || wrap;
  if (hotspot)
    if (plat::STATUS status = WriteHotspotPart(c, link, texts)) return status;
  if (plat::STATUS status = WriteLinkRecord(c, link, texts)) return status;
  if (chunk->LinkKind != kLinkWithText || wrap) return 0;
  return WriteVisibleText(c, text, length);
}

[[nodiscard]] plat::STATUS AppendNotesLinkHotspot(const char* text, uint16_t length, rtaction_info* c, int32_t) {
  const plat::STATUS status = CreateNotesLink(text, length, c, 0, 0);
  if (status || c->chunk->LinkKind == kLinkWithoutText) return status;
  return AppendHotspotEnd(c, kSigHotspotEndV4, 0);
}
