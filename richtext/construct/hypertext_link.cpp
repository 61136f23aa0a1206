// Links to documents of the lookup database, as link and wiki matching make
// them: a hotspot showing the link text, with HTML attributes from options.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/idtable.h"
#include "platform/note.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/link_records.h"
#include "richtext/construct/links.h"
#include "richtext/construct/note_id_selection.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Writes links to notes of the session's lookup database as hotspots. For each link, ReadNoteUnid
// turns a note ID into a universal ID, LookupLink joins it to the replica and view held in the
// session globals, and WriteLinkCore writes the begin, link and text records that WriteEndRecord
// closes. CreateHypertextLink handles one note and, given options, adds framing and attributes;
// CreateHypertextLinksForSelection repeats the plain form over a table of notes. Records go
// straight to the context's writer, so a late failure can leave earlier ones written.
constexpr uint32_t kAttributeKeys = 6;

[[nodiscard]] plat::STATUS ReadNoteUnid(plat::DBHANDLE db, plat::NOTEID note_id, plat::UNIVERSALNOTEID* unid) {
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteOpen(db, note_id, 0, &note)) return status;
  plat::ORIGINATORID oid{};
  const plat::STATUS status = plat::NoteGetHeader(note, plat::NOTE_OID, &oid);
  // Closed before the status is tested, so a failed header read does not leave the note open. The
  // caller's unid is set only on success.
  plat::NoteClose(note);
  if (status) return status;
  *unid = plat::UNIVERSALNOTEID{oid.File, oid.Note};
  return 0;
}

void ShowProgress(const RAZAviZiredod* session, const char* text) {
  if (MessagesSuppressed(session)) return;
  std::string message = std::string("Adding hypertext link to ") + text + "...";
  // Cuts the message at a whole character, so a multi-byte LMBCS character is not split, and keeps
  // one byte of the message size for the ending zero.
  message.resize(plat::WholeCharacterLength(plat::CS_LMBCS, message, kMessageTextSize - 1));
  ShowStatusMessage(message.c_str());
}

// Packs 40 bytes: the replica ID at 0, 16 bytes of view ID at 8 and the note's universal ID at 24.
NoteLink LookupLink(const SessionGlobals* g, const plat::UNIVERSALNOTEID& note) {
  NoteLink link{};
  std::memcpy(link.bytes, g->lookup_replica, 8);
  std::memcpy(link.bytes + 8, &g->lookup_view_oid, 16);
  std::memcpy(link.bytes + 24, &note, 16);
  return link;
}

// The six attribute values of the options, "WikiLink$3" and "$1"/"$2"
// replaced.
std::string AttributeValue(PropertyReader& options, uint32_t i, rtaction_info* c, const char* link_text,
                           const char* alternate) {
  // The order fixes both the record layout and the index tests below: 1 is the class, 3 the title.
  static const char* const kKeys[kAttributeKeys] = {"ID=", "Class=", "Style=", "Title=", "Other=", "Name="};
  const char* value = options.Value(kKeys[i]);
  if (!value) return "";
  // The placeholder must be the whole value. With text2 "Page" the class becomes "WikiLinkPage",
  // but "WikiLink$3 big" is kept as written.
  if (i == 1 && std::strcmp(value, "WikiLink$3") == 0) return std::string("WikiLink") + (c->text2 ? c->text2 : "");
  if (i == 3 && std::strcmp(value, "$1") == 0) return link_text;
  if (i == 3 && std::strcmp(value, "$2") == 0) return alternate ? alternate : "";
  return value;
}

[[nodiscard]] plat::STATUS WriteAttributes(rtaction_info* c, const char* options, const char* link_text, const char* alternate) {
  PropertyReader values(nullptr, options);
  // All values are gathered first because the record's length must be known when it is created.
  std::string texts[kAttributeKeys];
  uint32_t length = 26;
  for (uint32_t i = 0; i < kAttributeKeys; ++i) {
    texts[i] = AttributeValue(values, i, c, link_text, alternate);
    length += uint32_t(texts[i].size());
  }
  RecordBuffer record(c->session, kSigHtmlAttributes, length);
  if (record.status()) return record.status();
  // The length words fill offsets 4 to 15 and the texts start at 26. An ID of 3 bytes and a class
  // of 5 put the class at 29 and the style at 34.
  uint32_t at = 26;
  for (uint32_t i = 0; i < kAttributeKeys; ++i) {
    record.Word(4 + 2 * i, uint16_t(texts[i].size()));
    record.Bytes(at, texts[i].data(), uint32_t(texts[i].size()));
    at += uint32_t(texts[i].size());
  }
  return record.Write(&c->writer);
}

// The hotspot begin, link record and text of one link (steps every link
// of this kind has).
[[nodiscard]] plat::STATUS WriteLinkCore(rtaction_info* c, const NoteLink& link, std::string_view text, std::string_view comment,
                           std::string_view anchor) {
  // Checked before the begin record, so a text too long for it fails with nothing written by this
  // method. The 1 is the zero byte counted below.
  if (text.size() + kHotspotData + 1 > RecordLengthLimit()) return kStatusBadInput;
  // The declared length is one more than the bytes copied, which leaves a zero after the text:
  // "Home" copies 4 bytes and declares 5.
  const HotspotBegin begin{kSigHotspotBeginV4, hotspot_begin::kURL, hotspot_begin::kNoBorder, text.data(),
                           uint32_t(text.size()), uint32_t(text.size()) + 1, 0, false};
  if (plat::STATUS status = WriteHotspotBegin(c->session, begin, &c->writer)) return status;
  if (plat::STATUS status = WriteLinkExport(c->session, link, comment, "", anchor, &c->writer)) return status;
  uint8_t header[8];
  TextTemplateFont(c, true, header);
  return WriteTextRun(c, text.data(), uint32_t(text.size()), header);
}

// Kept apart from the END marker, because links without options are written without BEGIN and END.
[[nodiscard]] plat::STATUS WriteEndRecord(rtaction_info* c) {
  const uint8_t end[2] = {uint8_t(kSigHotspotEndV4), 2};
  return AppendCDRecord(end, kSigHotspotEndV4, sizeof end, &c->writer);
}

}  // namespace

[[nodiscard]] plat::STATUS CreateHypertextLink(const char* link_text, const char* alternate_text, plat::NOTEID note_id,
                                 const char* options, rtaction_info* c) {
  // TextTemplateFont later follows this chain of pointers unchecked, so it is tested before
  // anything is written.
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend || !link_text) return kStatusBadInput;
  SessionGlobals* g = c->session->Globals;
  plat::UNIVERSALNOTEID unid{};
  if (plat::STATUS status = ReadNoteUnid(g->lookup_db, note_id, &unid)) return status;
  ShowProgress(c->session, link_text);
  const NoteLink link = LookupLink(g, unid);
  const std::string_view comment = alternate_text && *alternate_text ? alternate_text : link_text;
  const bool with_options = options && *options;
  std::string anchor;
  if (with_options) {
    PropertyReader values(nullptr, options);
    // Copied into a string that outlives the reader, which ends with this block while the anchor
    // is still needed for the records below.
    if (const char* value = values.Value("Anchor=")) anchor = value;
  }
  cdwriter_info* w = &c->writer;
  // The BEGIN written here is matched by the END on the last line; both depend on with_options and
  // must stay paired.
  if (with_options) {
    if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, w)) return status;
    if (plat::STATUS status = WriteLinkHotspotRecord(c->session, w)) return status;
    if (plat::STATUS status = WriteNoteLinkResource(c->session, "", comment, link, anchor, w)) return status;
  }
  if (plat::STATUS status = WriteLinkCore(c, link, link_text, comment, anchor)) return status;
  if (with_options)
    if (plat::STATUS status = WriteAttributes(c, options, link_text, alternate_text)) return status;
  if (plat::STATUS status = WriteEndRecord(c)) return status;
  return with_options ? AppendCDEnd(kSigHotspotEndV4, 0, w) : 0;
}

[[nodiscard]] plat::STATUS CreateHypertextLinksForSelection(const char* selection, const char* key, const char* alternate_text,
                                              rtaction_info* c) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend || !key) return kStatusBadInput;
  SessionGlobals* g = c->session->Globals;
  plat::DHANDLE table = 0;
  if (plat::STATUS status = SelectNotesToIDTable(c->session, g->lookup_db, selection, key, nullptr, &table, 0))
    return status;
  const std::string_view comment = alternate_text && *alternate_text ? alternate_text : key;
  plat::STATUS status = 0;
  plat::NOTEID note_id = 0;
  for (bool first = true; plat::IdScan(table, first, &note_id); first = false) {
    plat::UNIVERSALNOTEID unid{};
    // A note that cannot be read is skipped without touching status, so a selection of unreadable
    // notes writes nothing and still returns 0.
    if (ReadNoteUnid(g->lookup_db, note_id, &unid)) continue;
    ShowProgress(c->session, key);
    status = WriteLinkCore(c, LookupLink(g, unid), key, comment, "");
    if (!status) status = WriteEndRecord(c);
    // Leaves the loop instead of returning, so that the ID table is destroyed on failure too.
    if (status) break;
  }
  plat::IdDestroy(table);
  return status;
}
