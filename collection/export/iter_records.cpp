// The opening of one document record of the iteration export: the XML
// start tag (XML and RSS), the JSON object with its metadata members, the
// RSS guid and the CSV metadata cells. Values that come from documents or
// options (form, the external record ID, the link, the guid) are escaped for
// the format they land in.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/iter_run.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/timedate.h"
#include "render/render.h"
#include "session/session.h"

namespace {

const char kZeroUnid[] = "00000000000000000000000000000000";

struct record_meta {
  char parent[33] = {};
  plat::NOTEID note_id = 0;
  char created[96] = {};
  char modified[96] = {};
};

std::string UnidText(const plat::UNIVERSALNOTEID& unid) {
  char text[40];
  snprintf(text, sizeof text, "%08lX%08lX%08lX%08lX", static_cast<unsigned long>(unid.File.Innards[1]),
           static_cast<unsigned long>(unid.File.Innards[0]), static_cast<unsigned long>(unid.Note.Innards[1]),
           static_cast<unsigned long>(unid.Note.Innards[0]));
  return text;
}

// The first entry of "$REF", or the all-zero text.
void ReadParentUnid(plat::NOTEHANDLE note, char* out) {
  std::strcpy(out, kZeroUnid);
  plat::ItemRef ref{};
  if (!note || plat::ItemFind(note, "$REF", 4, &ref) != 0 || ref.type != plat::TYPE_NOTEREF_LIST) return;
  const auto* bytes = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  if (!bytes) return;
  uint16_t count = 0;
  if (ref.length >= 4) std::memcpy(&count, bytes + 2, 2);
  if (count > 0 && ref.length >= 4 + sizeof(plat::UNIVERSALNOTEID)) {
    plat::UNIVERSALNOTEID unid{};
    std::memcpy(&unid, bytes + 4, sizeof unid);
    snprintf(out, 33, "%s", UnidText(unid).c_str());
  }
  plat::UnlockBlock(ref.value);
}

// A time in the form ISODate= selects, else its text form; empty when
// neither can be made.
void TimeText(const iter_run& run, const plat::TIMEDATE& td, char* out) {
  uint16_t n = 0;
  if (FormatISODateTime(&td, out, &n, run.iso_date)) {
    out[n] = '\0';
    return;
  }
  if (plat::TimeToText(&td, out, 81) != 0) out[0] = '\0';
}

record_meta ReadMeta(const iter_run& run) {
  record_meta meta;
  ReadParentUnid(run.note, meta.parent);
  if (plat::NoteGetHeader(run.note, plat::NOTE_ID, &meta.note_id) != 0) meta.note_id = 0;
  plat::ORIGINATORID oid{};
  if (plat::NoteGetHeader(run.note, plat::NOTE_OID, &oid) == 0) TimeText(run, oid.Note, meta.created);
  plat::TIMEDATE modified{};
  if (plat::NoteGetHeader(run.note, plat::NOTE_MODIFIED, &modified) == 0) TimeText(run, modified, meta.modified);
  return meta;
}

bool LinkWritten(const iter_run& run) { return run.link_extension[0] || run.link_base[0]; }

std::string LinkText(const iter_run& run) {
  return std::string(run.link_base) + run.document_name + run.link_extension;
}

// The link of an XML chunk row names the UNID, not the document.
std::string RowLinkText(const iter_run& run) {
  if (!run.chunk_row) return LinkText(run);
  return std::string(run.link_base) + run.unid_text + run.link_extension;
}

// The item's text as read into `size` bytes: ending between whole
// characters of the Notes set.
std::string ItemText(const iter_run& run, const char* name, uint16_t size) {
  return ItemTextWhole(run.note, name, size - 1u);
}

// A names item with its entries joined by ",", as the metadata writes it.
// Whole however many names the item holds: the room grows until the text
// fits.
std::string NamesText(const iter_run& run, const char* name) { return ItemTextAll(run.note, name, ","); }

void FlushBetweenDocuments(iter_run& run) {
  if (run.rows > 0) FlushOutput(run);
}

void WriteXMLStartTag(iter_run& run, const record_meta& meta) {
  FlushBetweenDocuments(run);
  AppendFormat(run, "<%s", run.doc_element);
  if (run.include_unid) AppendFormat(run, " unid=\"%s\"", run.unid_text);
  if (run.metadata) {
    AppendFormat(run, " noteid=\"%lX\"", static_cast<unsigned long>(meta.note_id));
    if (meta.created[0]) AppendFormat(run, " created=\"%s\"", meta.created);
    if (meta.modified[0]) AppendFormat(run, " modified=\"%s\"", meta.modified);
    AppendFormat(run, " form=\"%s\"", XMLEscaped(run, InOutputCharset(run, ItemText(run, "Form", 256))).c_str());
  }
  if (run.include_parent_unid) AppendFormat(run, " parentunid=\"%s\"", meta.parent);
  // A chunk row carries DocExtra= inside its tag, before the chunk's own
  // attributes; a document's tag has it after the tag.
  char extra[kOptionValueMax + 1] = {};
  const bool has_extra = PairText(run, "DocExtra=", extra, kOptionValueMax) != nullptr;
  if (has_extra && run.chunk_row) Append(run, extra);
  Append(run, run.tag_extra.c_str(), run.tag_extra.size());
  Append(run, ">\n");
  if (LinkWritten(run)) AppendFormat(run, "<linkpath>%s</linkpath>\n", XMLEscaped(run, RowLinkText(run)).c_str());
  if (has_extra && !run.chunk_row) Append(run, extra);
}

struct member_names {
  const char* unid;
  const char* parent;
};

member_names FlavourMembers(json_flavour flavour) {
  switch (flavour) {
    case json_flavour::domino: return {"@unid", "@parentunid"};
    case json_flavour::salesforce: return {"NotesUNID__c", "NotesParentUNID__c"};
    case json_flavour::mongodb:
    case json_flavour::cloudant: return {"_id", "_id_parent"};
    default: return {"UNID", "PARENTUNID"};
  }
}

std::string Quoted(const char* name, const std::string& value) {
  return std::string("\"") + name + "\":\"" + value + "\"";
}

// A text of the Notes character set as the inside of a JSON string of the
// output.
std::string JSONText(iter_run& run, const std::string& text) {
  return JSONEscaped(InOutputCharset(run, text), EscapeSet::kUtf8);
}

void WriteJSONObjectStart(iter_run& run, const record_meta& meta) {
  if (run.rows > 0) {
    Append(run, ",\n");
    FlushOutput(run);
  }
  Append(run, "{");
  run.separator_pending = false;
  const bool domino = run.flavour == json_flavour::domino;
  char value[kOptionValueMax + 1] = {};
  if (run.flavour == json_flavour::salesforce) {
    if (!PairText(run, "SalesforceIDItem=", value, 35)) std::strcpy(value, "$SFDC");
    if (value[0]) RowMember(run, Quoted("Id", JSONText(run, ItemText(run, value, 63))));
  }
  if (domino && PairText(run, "HREFBase=", value, kOptionValueMax)) {
    char base[kShortEscapeLimit + 1] = {};
    snprintf(base, sizeof base, "%.159s", value);
    (void)EscapeJSONStringShort(base);  // cut at 159 characters, as the member allows
    // The document name and the link come from formula texts, already in the
    // output set.
    RowMember(run, Quoted("@href", std::string(base) + JSONEscaped(run.chunk_row ? run.unid_text : run.document_name, EscapeSet::kUtf8)));
  }
  const member_names names = FlavourMembers(run.flavour);
  // A chunk row of the Domino flavour carries its metadata whatever the switch says.
  const bool metadata = run.metadata || (run.chunk_row && domino);
  if (run.include_unid || (domino && metadata)) RowMember(run, Quoted(names.unid, run.unid_text));
  if (metadata) {
    char id[16];
    snprintf(id, sizeof id, "%lX", static_cast<unsigned long>(meta.note_id));
    RowMember(run, Quoted("@noteid", id));
    if (meta.created[0]) RowMember(run, Quoted("@created", meta.created));
    if (meta.modified[0]) RowMember(run, Quoted("@modified", meta.modified));
    RowMember(run, Quoted("@authors", JSONText(run, NamesText(run, "$UpdatedBy"))));
    const std::string readers = run.chunk_row ? std::string() : NamesText(run, "$Readers");
    if (!readers.empty()) RowMember(run, Quoted("@readers", JSONText(run, readers)));
    RowMember(run, Quoted("@form", JSONText(run, ItemText(run, "Form", 256))));
  }
  // A chunk row leaves out an all-zero parent while the Domino metadata is on.
  const bool skip_zero_parent = run.chunk_row && domino && run.metadata && std::strcmp(meta.parent, kZeroUnid) == 0;
  if (run.include_parent_unid && !skip_zero_parent) RowMember(run, Quoted(names.parent, meta.parent));
  if (LinkWritten(run)) RowMember(run, Quoted("LINKPATH", JSONEscaped(LinkText(run), EscapeSet::kUtf8)));
}

void WriteCSVMetadataCells(iter_run& run, const record_meta& meta) {
  const char* s = run.separator;
  if (run.include_unid || run.repeat == repeat_mode::attachment) AppendFormat(run, "%s%s", run.unid_text, s);
  if (run.include_parent_unid) AppendFormat(run, "%s%s", meta.parent, s);
  if (LinkWritten(run)) AppendFormat(run, "%s%s", LinkText(run).c_str(), s);
}

void WriteRSSGuid(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  const std::string base = PairText(run, "PermalinkBase=", value, kOptionValueMax) ? HTMLEscaped(run, value) : "";
  std::string permalink;
  if (PairText(run, "Permalink=", value, kOptionValueMax) && value[0]) permalink = ItemText(run, value, 63);
  if (!permalink.empty())
    AppendFormat(run, "<guid isPermaLink=\"true\">%s%s</guid>\n", base.c_str(), HTMLEscaped(run, permalink).c_str());
  else
    AppendFormat(run, "<guid isPermaLink=\"false\">%s%s</guid>\n", base.c_str(), run.unid_text);
}

}  // namespace

std::string HTMLEscaped(const iter_run& run, const std::string& text) {
  std::string out(text.size() * 10 + 16, '\0');
  EscapeTextForHTML(run.session, run.charset, text.data(), static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF)),
                    out.data(), static_cast<uint32_t>(out.size()), 0, 0, 0, 0, 0);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string XMLEscaped(iter_run& run, const std::string& text) {
  // In pieces whose escaped form always fits the escaper's room, so that
  // no text is cut however long it is.
  constexpr size_t kPiece = 4096;
  std::string out;
  char area[kPiece * 6 + 8];
  const size_t length = strnlen(text.c_str(), text.size());  // the text ends at a null character
  for (size_t at = 0; at < length; at += kPiece) {
    const size_t n = std::min(kPiece, length - at);
    std::memcpy(area, text.data() + at, n);
    area[n] = '\0';
    if (EscapeXMLString(area, sizeof area) != 0) {
      FailRunForMemory(run);
      return {};
    }
    out += area;
  }
  return out;
}

std::string InOutputCharset(iter_run& run, const std::string& text) {
  if (text.empty()) return text;
  std::string out(text.size() * 4 + 16, '\0');  // room for every character at its widest
  auto size = static_cast<uint32_t>(out.size());
  (void)TranslateTextToCharset(run.session, text.data(), static_cast<uint32_t>(text.size()), out.data(), &size, 0);  // answers 0
  out.resize(std::min<size_t>(size, out.size()));
  return out;
}

void RowMember(iter_run& run, const std::string& member) {
  if (run.separator_pending) Append(run, ", ");
  if (run.pretty) Append(run, "\n    ");
  Append(run, member.c_str(), member.size());
  run.separator_pending = true;
}

uint16_t WriteRecordOpening(iter_run& run) {
  const record_meta meta = ReadMeta(run);
  run.open_group.clear();
  if (run.format & kExportXML) {
    WriteXMLStartTag(run, meta);
    if (run.rss) WriteRSSGuid(run);
  } else if (run.format & kExportJSON) {
    WriteJSONObjectStart(run, meta);
  } else if (run.format & kExportCSV) {
    WriteCSVMetadataCells(run, meta);
  }
  return 0;
}
