// Rows repeated within one document of the iteration export: one row per
// chunk of a rich text field, per piece of up to twenty list items, per
// response, or per file attachment and rich text field saved beside the
// export. Each row is a record of its own (its own JSON object, XML element
// or CSV line), opened with the document's header and its repeat cells.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/iter_run.h"
#include "format/statuses.h"
#include "platform/attach.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/timedate.h"
#include "render/elements/elements.h"
#include "session/session.h"

namespace {

constexpr uint32_t kResponseMax = 1000;
constexpr int kChunkFailurePlace = 6201;
constexpr int kSaveFailurePlace = 6202;
const char kZeroDigest[] = "00000000000000000000000000000000";

repeat_rows& State(iter_run& run) { return run.repeat_state; }

bool IsCSV(const iter_run& run) { return (run.format & kExportCSV) != 0; }
bool IsJSON(const iter_run& run) { return (run.format & kExportJSON) != 0; }
bool IsXML(const iter_run& run) { return (run.format & kExportXML) != 0; }

// A text of the Notes character set as a JSON string of the output.
std::string JSONString(iter_run& run, const std::string& text) {
  return "\"" + JSONEscaped(InOutputCharset(run, text), EscapeSet::kUtf8) + "\"";
}

std::string Folder(const iter_run& run) {
  std::string folder = run.output_folder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder.empty() ? folder : folder + "/";
}

void Timestamped(iter_run& run, const char* what, const char* field) {
  char stamp[32] = {};
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  if (FormatLogTimeStamp(&now, stamp)) LogLine(run, "%s (%s): %s %s field\n", run.unid_text, stamp, what, field);
  else LogLine(run, "%s: %s %s field\n", run.unid_text, what, field);
}

// A failure inside a rich text field: the document is marked, the failure
// shown and logged, and the field's item released.
void ReportFieldFailure(iter_run& run, const char* field, bool saving, KavelRTItem*& item) {
  run.collection->DocumentErrorMark = 42;
  const char* doing = saving ? "exporting %s field to HTML" : "repeating chunks inside %s field";
  const int place = saving ? kSaveFailurePlace : kChunkFailurePlace;
  char what[256];
  snprintf(what, sizeof what, doing, field);
  LogText(kStatusBadInput, "%s: Catastrophic error while %s.  [Line %d] UNID: %s. Operation aborted.", "Tarno", what,
          place, run.unid_text);
  char shown[512];
  snprintf(shown, sizeof shown, "Catastrophic error while %s.  [Line %d] UNID: %s", what, place, run.unid_text);
  ShowStatusMessage(shown);
  LogText(0, "[INF]UNID: %s", run.unid_text);
  Timestamped(run, saving ? "Catastrophic error exporting" : "Catastrophic error while repeating chunks inside", field);
  try {
    delete item;
  } catch (...) {
    LogText(0, "[INF]Unable to clean up rich text item");
  }
  item = nullptr;
}

// --- Chunk rows -----------------------------------------------------------

// The repeated field's chunks of the RepeatChunk= type; 0 when there are none.
uint32_t PrepareChunkRows(iter_run& run) {
  repeat_rows& s = State(run);
  if (!s.chunk[0]) return 0;
  if (run.debug > 3) ShowStatusMessage("Step A1");
  try {
    s.item = new (std::nothrow) KavelRTItem(run.session);
    if (!s.item) return 0;
    if (s.item->ConnectBackend(static_cast<uint32_t>(run.note), s.body, 1) != 0 || !s.item->IsConnected ||
        !s.item->Everything) {
      delete s.item;
      s.item = nullptr;
      return 0;
    }
    s.item->Everything->ConvertBitmaps("");
    std::string type = s.chunk;
    const size_t star = type.rfind('*');
    if (star != std::string::npos) type.erase(star);
    while (!type.empty() && type.back() == ' ') type.pop_back();
    const long count = s.item->Everything->GetCount(type.c_str());
    if (count >= 1) return static_cast<uint32_t>(count);
  } catch (...) {
    ReportFieldFailure(run, s.body, false, s.item);
    return 0;
  }
  delete s.item;
  s.item = nullptr;
  return 0;
}

void DeleteRowChunk(repeat_rows& s) {
  delete s.row_chunk;
  s.row_chunk = nullptr;
}

// Defines row n's chunk; false when the selection formula rejects it (a
// chunk that cannot be defined is not tested, and its row is written).
bool DefineRowChunk(iter_run& run, uint32_t n) {
  repeat_rows& s = State(run);
  const char* star = std::strrchr(s.chunk, '*');
  char definition[200];
  if (star) snprintf(definition, sizeof definition, "%.*s%u%s", static_cast<int>(star - s.chunk), s.chunk, n, star + 1);
  else snprintf(definition, sizeof definition, "%s %u", s.chunk, n);
  s.definition = definition;
  DeleteRowChunk(s);
  if (s.item) s.row_chunk = s.item->DefineChunk(definition);
  if (!s.row_chunk || !s.selection[0]) return true;
  if (EvaluateSelectionFormula(run.session, s.row_chunk, run.note, s.selection, run.format, run.plain_text ? 1 : 0,
                               run.charset))
    return true;
  DeleteRowChunk(s);
  return false;
}

void WriteChunkInfo(iter_run& run, uint32_t n) {
  repeat_rows& s = State(run);
  if (!s.info) return;
  const std::string target = std::string(s.chunk) + " " + std::to_string(n);
  if (IsJSON(run)) {
    const char* at = run.flavour == json_flavour::domino ? "@" : "";
    RowMember(run, std::string("\"") + at + "chunkdef\":{\"rtfield\":" + JSONString(run, s.body) +
                    ", \"target\": " + JSONString(run, target) + "}");
  } else if (IsCSV(run)) {
    AppendFormat(run, "%s%s%s%s", CSVCell(run, s.body).c_str(), run.separator, CSVCell(run, s.definition).c_str(),
                 run.separator);
  }
}

// --- Attachment rows ------------------------------------------------------

plat::STATUS CollectFile(void* context, const plat::AttachmentInfo& info) {
  static_cast<repeat_rows*>(context)->files.push_back(info);
  return 0;
}

// Whether the field holds something besides attachments: a copy of it on a
// second handle of the note, stripped of its attachments, is asked.
bool HoldsMoreThanAttachments(iter_run& run, const char* field) {
  plat::UNIVERSALNOTEID unid{};
  plat::ORIGINATORID oid{};
  if (plat::NoteGetHeader(run.note, plat::NOTE_OID, &oid) != 0) return true;
  unid.File = oid.File;
  unid.Note = oid.Note;
  const plat::DBHANDLE db = run.collection->DatabaseHandles[run.collection->CurrentSlot];
  plat::NOTEHANDLE copy = 0;
  if (plat::NoteOpenByUNID(db, &unid, 0, &copy) != 0) return true;
  bool more = true;
  KavelRTItem* item = new (std::nothrow) KavelRTItem(run.session);
  if (item && item->ConnectBackend(static_cast<uint32_t>(copy), field, 0) == 0 && item->IsConnected) {
    for (int guard = 0; guard < 10000; ++guard) {
      KavelRTChunk* file = item->DefineChunk("File 1");
      const bool exists = file && file->Exists();
      const bool removed = exists && file->Remove() == 0;
      delete file;
      if (!removed) break;
    }
    if (item->Everything) more = item->Everything->GetPropertyNumber("ContainsSomething") != 0;
  }
  delete item;
  plat::NoteClose(copy);
  return more;
}

// The file a rich text field is saved to, within the output folder: the
// document's and the field's names made one file name, and ".htm". Its
// row names it so.
std::string SavedFieldName(const iter_run& run, const iter_item& entry) {
  return SafeFileName(std::string(run.document_name) + "_" + entry.name) + ".htm";
}

// Saves a rich text field as XHTML beside the export; false when it is not
// saved.
bool SaveField(iter_run& run, const iter_item& entry) {
  repeat_rows& s = State(run);
  KavelRTItem* item = nullptr;
  try {
    item = new (std::nothrow) KavelRTItem(run.session);
    if (!item) return false;
    if (item->ConnectBackend(static_cast<uint32_t>(run.note), entry.name, 0) != 0 || !item->IsConnected) {
      delete item;
      return false;
    }
    if (s.skip_attachment_only && !HoldsMoreThanAttachments(run, entry.name)) {
      delete item;
      return false;
    }
    const std::string path = Folder(run) + SavedFieldName(run, entry);
    item->ExportToHTML(path.c_str(), "XHTML", "", 0, nullptr);
    const bool saved = item->Status == 0;
    delete item;
    return saved;
  } catch (...) {
    ReportFieldFailure(run, entry.name, true, item);
    return false;
  }
}

uint32_t PrepareAttachmentRows(iter_run& run) {
  repeat_rows& s = State(run);
  (void)plat::AttachmentList(run.note, CollectFile, &s);  // a note whose attachments cannot be listed has none
  const iter_itemlist& main = run.lists->Main;
  for (uint16_t i = 0; i < main.count; ++i) {
    const iter_item& entry = main.items[i];
    if ((entry.flags & kItemRichText) && entry.name && entry.name[0] && SaveField(run, entry)) s.saved.push_back(&entry);
  }
  return static_cast<uint32_t>(s.files.size() + s.saved.size());
}

// Where an attachment is extracted to, within the output folder: a folder
// of the document's name, or the document's name before the file's; every
// "," made "-". Both names come from documents and are made single file
// names. The row names the file by this name, with "\\" between folder
// and file.
struct extract_name {
  std::string folder;  // empty without a folder of the document's name
  std::string file;
  std::string Joined(char separator) const { return folder.empty() ? file : folder + separator + file; }
};

extract_name ExtractName(iter_run& run, const std::string& file) {
  extract_name name;
  if (State(run).unid_as_folder) {
    name.folder = SafeFileName(run.document_name);
    name.file = SafeFileName(file);
  } else {
    name.file = SafeFileName(std::string(run.document_name) + "_" + file);
  }
  std::replace(name.folder.begin(), name.folder.end(), ',', '-');
  std::replace(name.file.begin(), name.file.end(), ',', '-');
  return name;
}

std::string AttachmentName(iter_run& run, const plat::AttachmentInfo& info) {
  std::string name = info.name;
  if (!State(run).skip_extracts) {
    const extract_name extracted = ExtractName(run, name);
    if (!extracted.folder.empty()) (void)CreateDirectoryPath((Folder(run) + extracted.folder).c_str());  // a folder that cannot be made fails the extraction below
    if (plat::AttachmentExtractToFile(run.note, info.item, (Folder(run) + extracted.Joined('/')).c_str()) != 0)
      LogLine(run, "%s: Unable to extract attachment %s\n", run.unid_text, info.name);
    return extracted.Joined('\\');
  }
  std::replace(name.begin(), name.end(), ',', '-');
  return name;
}

std::string Digest(iter_run& run, const char* file) {
  char digest[40] = {};
  if (!file || DigestAttachment(run.note, digest, file, nullptr) != 0 || !digest[0]) return kZeroDigest;
  return digest;
}

// The attachment cells of a row: name, position and count, and for CSV
// with IncludeHash= the digest. Every row of the mode has them, so that
// the CSV head's columns hold.
void WriteAttachmentCells(iter_run& run, const std::string& name, uint32_t n, uint32_t count, const char* file) {
  const repeat_rows& s = State(run);
  if (IsCSV(run)) {
    const char* sep = run.separator;
    AppendFormat(run, "%s%s%u%s%u%s", CSVCell(run, name).c_str(), sep, n, sep, count, sep);
    if (s.hash) AppendFormat(run, "%s%s", file ? Digest(run, file).c_str() : kZeroDigest, sep);
  } else if (IsJSON(run)) {
    RowMember(run, "\"attname\":" + JSONString(run, name) + ", \"attpos\":" + std::to_string(n) +
                    ", \"attcount\":" + std::to_string(count));
  }
}

void AttachmentTagExtra(iter_run& run, const std::string& name, uint32_t n, uint32_t count) {
  run.tag_extra = " attname=\"" + XMLEscaped(run, name) + "\" attpos=\"" + std::to_string(n) + "\" attcount=\"" +
                  std::to_string(count) + "\"";
}

// The name, position and count of attachment row n.
struct attachment_row {
  std::string name;
  uint32_t position = 0, count = 0;
  const char* file = nullptr;
};

attachment_row AttachmentRow(iter_run& run, uint32_t n) {
  const repeat_rows& s = State(run);
  attachment_row row;
  const uint32_t files = static_cast<uint32_t>(s.files.size());
  if (files + s.saved.size() == 0) {
    row.name = "-NoAttachments-";
    return row;
  }
  row.position = n;
  row.count = s.count;
  if (n <= files) {
    row.name = AttachmentName(run, s.files[n - 1]);
    row.file = s.files[n - 1].name;
  } else {
    row.name = SavedFieldName(run, *s.saved[n - files - 1]);
  }
  return row;
}

// --- Response rows --------------------------------------------------------

bool FormAllowed(const iter_run& run, plat::NOTEHANDLE response) {
  if (!run.restrict_form[0]) return true;
  char form[64] = {};
  plat::ItemGetText(response, "Form", form, sizeof form);
  return form[0] && FindNoCase(run.restrict_form, form);
}

uint32_t PrepareResponseRows(iter_run& run, plat::DBHANDLE db) {
  repeat_rows& s = State(run);
  plat::NOTEID id = 0;
  plat::DHANDLE table = 0;
  if (plat::NoteGetHeader(run.note, plat::NOTE_ID, &id) == 0 && plat::NoteGetResponses(db, id, &table) == 0 && table) {
    plat::NOTEID response_id = 0;
    for (bool first = true; plat::IdScan(table, first, &response_id) && s.responses.size() < kResponseMax;
         first = false) {
      plat::NOTEHANDLE response = 0;
      if (plat::NoteOpen(db, response_id, 0, &response) != 0) continue;
      if (FormAllowed(run, response)) s.responses.push_back(response_id);
      plat::NoteClose(response);
    }
    (void)plat::IdDestroy(table);  // a release
  }
  return s.responses.empty() ? 1 : static_cast<uint32_t>(s.responses.size());
}

void OpenResponse(iter_run& run, uint32_t n) {
  repeat_rows& s = State(run);
  if (run.response) plat::NoteClose(run.response);
  run.response = 0;
  if (n == 0 || n > s.responses.size()) return;
  const plat::DBHANDLE db = run.collection->DatabaseHandles[run.collection->CurrentSlot];
  if (plat::NoteOpen(db, s.responses[n - 1], 0, &run.response) != 0) run.response = 0;
}

// --- Item rows ------------------------------------------------------------

// Cuts a value at every ";"; empty pieces are left out. JSON joins a list's
// entries with "];[", which counts as one ";", so that every format cuts a
// text into the same pieces.
std::vector<std::string> Pieces(const iter_run& run, std::string text) {
  if (IsJSON(run)) {
    const std::string joint = "];[";
    for (size_t at = text.find(joint); at != std::string::npos; at = text.find(joint, at + 1))
      text.replace(at, joint.size(), ";");
  }
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find(';', at), text.size());
    if (end > at) pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

uint32_t PrepareItemRows(iter_run& run) {
  repeat_rows& s = State(run);
  iter_itemlist& main = run.lists->Main;
  const uint16_t repeated = std::min<uint16_t>(s.items, main.count);
  s.entries.assign(repeated, {});
  size_t rows = 0;
  for (uint16_t i = 0; i < repeated; ++i) {
    iter_item& entry = main.items[i];
    if (!(entry.flags & (kItemPassedOver | kItemKeep))) s.entries[i] = Pieces(run, EntryText(run, entry, run.note));
    if (s.entries[i].empty() && s.at_least_once) s.entries[i].emplace_back();
    rows = std::max(rows, s.entries[i].size());
  }
  s.writing = true;
  return static_cast<uint32_t>(rows);
}

void WriteItemInfo(iter_run& run, uint32_t n) {
  if (State(run).info && IsJSON(run)) RowMember(run, "\"@itempos\":" + std::to_string(n));
}

void ClearDocument(repeat_rows& s) {
  DeleteRowChunk(s);
  delete s.item;
  s.item = nullptr;
  s.count = s.row = 0;
  s.writing = false;
  s.definition.clear();
  s.entries.clear();
  s.files.clear();
  s.saved.clear();
  s.responses.clear();
}

bool IsRepeatedField(const iter_run& run, const iter_item& item) {
  return run.chunk_row && item.name && CompareAsciiNoCase(item.name, run.repeat_state.body) == 0;
}

}  // namespace

void ReadRepeatOptions(iter_run& run) {
  repeat_rows& s = State(run);
  if (run.repeat == repeat_mode::none && run.include_responses) run.repeat = repeat_mode::response;
  PairText(run, "RepeatChunk=", s.chunk, 127);
  char body[64] = {};
  if (PairText(run, "RepeatBody=", body, 63) && body[0]) std::strcpy(s.body, body);
  PairText(run, "RepeatChunkSelection=", s.selection, 255);
  if (run.repeat == repeat_mode::chunk && !s.chunk[0]) run.repeat = repeat_mode::none;
  s.items = RepeatItemCount(run);
  s.at_least_once = PairYesNo(run, "RepeatAtLeastOnce=", run.related_given);
  s.info = PairYesNo(run, "IncludeRepeatInfo=", run.repeat == repeat_mode::chunk || run.repeat == repeat_mode::attachment);
  s.hash = PairYesNo(run, "IncludeHash=", false);
  s.no_attachments = PairYesNo(run, "IncludeNoAttachments=", false);
  s.skip_attachment_only = PairYesNo(run, "SkipAttachmentOnlyFields=", false);
  s.skip_extracts = PairYesNo(run, "SkipExtracts=", true);
  s.unid_as_folder = PairYesNo(run, "UNIDAsFolder=", true);
}

uint32_t PrepareRows(iter_run& run, plat::DBHANDLE db) {
  repeat_rows& s = State(run);
  ClearDocument(s);
  switch (run.repeat) {
    case repeat_mode::chunk: s.count = PrepareChunkRows(run); break;
    case repeat_mode::attachment: s.count = PrepareAttachmentRows(run); break;
    case repeat_mode::response: s.count = PrepareResponseRows(run, db); break;
    case repeat_mode::item: s.count = PrepareItemRows(run); break;
    case repeat_mode::none: s.count = 1; break;
  }
  if (s.count == 0 && run.repeat == repeat_mode::attachment && s.no_attachments) s.count = 1;
  return s.count;
}

bool StartRow(iter_run& run, uint32_t n) {
  repeat_rows& s = State(run);
  s.row = n;
  run.chunk_row = false;
  run.tag_extra.clear();
  switch (run.repeat) {
    case repeat_mode::chunk: {
      if (!DefineRowChunk(run, n)) return false;
      run.chunk_row = true;
      if (IsXML(run) && s.info)
        run.tag_extra = " chunkrtfield=\"" + XMLEscaped(run, s.body) + "\" chunktarget=\"" +
                        XMLEscaped(run, std::string(s.chunk) + " " + std::to_string(n)) + "\"";
      if (IsCSV(run)) WriteChunkInfo(run, n);
      break;
    }
    case repeat_mode::attachment: {
      const attachment_row row = AttachmentRow(run, n);
      if (IsCSV(run)) WriteAttachmentCells(run, row.name, row.position, row.count, row.file);
      else if (IsXML(run)) AttachmentTagExtra(run, row.name, row.position, row.count);
      s.definition = row.name;  // kept for the JSON member after the header
      break;
    }
    case repeat_mode::item:
      // The elements of the repeated entries carry the row number (ItemPosition).
      if (IsXML(run) && s.info) run.tag_extra = " iteration-type=\"item\"";
      break;
    case repeat_mode::response: OpenResponse(run, n); break;
    default: break;
  }
  return true;
}

// The repeat members that follow the JSON header of the row.
void WriteRowMembers(iter_run& run) {
  repeat_rows& s = State(run);
  if (!IsJSON(run)) return;
  if (run.repeat == repeat_mode::chunk) WriteChunkInfo(run, s.row);
  else if (run.repeat == repeat_mode::item) WriteItemInfo(run, s.row);
  else if (run.repeat == repeat_mode::attachment) {
    const bool none = s.files.empty() && s.saved.empty();
    WriteAttachmentCells(run, s.definition, none ? 0 : s.row, none ? 0 : s.count, nullptr);
  }
}

void EndRow(iter_run& run) {
  run.chunk_row = false;
  run.tag_extra.clear();
}

void ReleaseRows(iter_run& run) {
  run.chunk_row = false;
  ClearDocument(State(run));
}

const std::string* RepeatedPiece(const iter_run& run, const iter_item& item) {
  const repeat_rows& s = run.repeat_state;
  if (run.repeat != repeat_mode::item || !s.writing || s.row == 0) return nullptr;
  const iter_itemlist& main = run.lists->Main;
  if (&item < main.items || &item >= main.items + s.entries.size()) return nullptr;
  static const std::string kEmpty;
  const auto& pieces = s.entries[static_cast<size_t>(&item - main.items)];
  return s.row <= pieces.size() ? &pieces[s.row - 1] : &kEmpty;
}

std::string ItemPosition(const iter_run& run, const iter_item& item) {
  if (!run.repeat_state.info || !RepeatedPiece(run, item)) return std::string();
  return " itempos=\"" + std::to_string(run.repeat_state.row) + "\"";
}

std::string RowChunkDefinition(const iter_run& run, const iter_item& item) {
  if (!IsRepeatedField(run, item)) return std::string();
  std::string definition = run.repeat_state.definition;
  if (item.chunk_definition && item.chunk_definition[0]) definition += std::string("; ") + item.chunk_definition;
  return definition;
}
