// Fuzz entry point of the HTML import. The input is an option line, then
// the page. The page is appended to the body of a fresh note through the
// chunk's AppendHTML with those options, the note is saved and read back;
// the note holds a small attachment ("report.txt") and a rich text item
// ("Pictures") of one framed picture, and every "%U" of the page stands for
// the note's UNID, so that a page can link to a file of its own document
// (".../%U/$File/report.txt") and show the picture as the renderer names it
// (".../0/%U/Pictures/<segment>.<offset>?OpenElement&FieldElemFormat=...");
// and the page, cut into text records, has its sections between the
// delimiters of the options ("PassthruHTMLStart=", "PassthruHTMLEnd=", by
// default "{{" and "}}") marked as for an import from rich text. The option
// line loses its slashes and backslashes ("%P" is the entry's own folder,
// which holds a small style sheet, "sheet.css"), so that "Package=" and the
// other path options name no file elsewhere. Any status
// is fine; a crash, a leak, a note that does not load again or a marked
// record whose header disagrees with its length is not.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_signatures.h"
#include "fuzz/support/fuzz_options.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "platform/attach.h"
#include "platform/formula_fn_util.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr size_t kPiece = 100;
constexpr char kAttachment[] = "report.txt";
constexpr char kUnidMark[] = "%U";
constexpr char kPictures[] = "Pictures";

// A framed picture: its begin, graphic, border, attributes (extra text
// "hspace=1") and end records.
const std::vector<uint8_t>& FramedPicture() {
  static const std::vector<uint8_t> records = [] {
    std::vector<uint8_t> r = {0xDD, 0x06, 0x00, 0x00, 0x99, 0x00, 0x99, 0x00, 0x1C, 0x00, 0x00, 0x00};
    r.resize(r.size() + 22);                                // the graphic's fixed part
    const std::vector<uint8_t> border_head = {0xFC, 0xFF, 0x3A, 0x00};
    r.insert(r.end(), border_head.begin(), border_head.end());
    r.resize(r.size() + 54);                                // the border's fixed part
    std::vector<uint8_t> attributes(26);
    attributes[0] = 0x7A, attributes[1] = 0xFF, attributes[2] = 34, attributes[12] = 8;
    r.insert(r.end(), attributes.begin(), attributes.end());
    for (char c : std::string("hspace=1")) r.push_back(uint8_t(c));
    const std::vector<uint8_t> end = {0xDE, 0x06, 0x00, 0x00, 0x99, 0x00};
    r.insert(r.end(), end.begin(), end.end());
    return r;
  }();
  return records;
}

// A fresh stored note with its subject and the attachment, and its UNID; 0
// when the store refuses it.
plat::NOTEID NoteWithAttachment(std::string* unid) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(fuzzsupport::FuzzDatabase().handle(), &note)) std::abort();
  static const char kText[] = "attached";
  plat::NOTEID id = 0;
  plat::ORIGINATORID oid{};
  if (!plat::ItemSetText(note, "Subject", "fuzz", 4) &&
      !plat::AttachBytes(note, kText, sizeof kText - 1, kAttachment, 0) &&
      !plat::ItemAppend(note, 0, kPictures, uint16_t(sizeof kPictures - 1), plat::TYPE_COMPOSITE,
                        FramedPicture().data(), uint32_t(FramedPicture().size())) &&
      !plat::NoteUpdate(note, 0) &&
      !plat::NoteGetHeader(note, plat::NOTE_ID, &id) && !plat::NoteGetHeader(note, plat::NOTE_OID, &oid))
    *unid = plat::formula::UnidText(oid.File, oid.Note);
  plat::NoteClose(note);
  return unid->empty() ? 0 : id;
}

// The style sheet of the entry's folder, for a page that links it with
// "BasePathname=%P".
bool WriteStyleSheet(const std::string& folder) {
  std::FILE* file = std::fopen((folder + "/sheet.css").c_str(), "w");
  if (!file) return false;
  std::fputs("p { color: red; margin-left: 1in }\n/* note */ .c { font-weight: bold }\n", file);
  return std::fclose(file) == 0;
}

std::string WithUnid(std::string page, const std::string& unid) {
  for (size_t at = page.find(kUnidMark); at != std::string::npos; at = page.find(kUnidMark, at + unid.size()))
    page.replace(at, sizeof kUnidMark - 1, unid);
  return page;
}

void AppendAndReload(const std::string& options, const std::string& marked_page) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  std::string unid;
  const plat::NOTEID id = NoteWithAttachment(&unid);
  if (!id) std::abort();
  const std::string page = WithUnid(marked_page, unid);
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.Connect("", db.path().c_str(), id, "Body", 1, "") != 0) return;
    KavelRTChunk* chunk = item.DefineChunk("Everything");
    if (!chunk) std::abort();
    (void)chunk->AppendHTML("INLINE", page.c_str(), options.c_str());  // any answer will do
    if (item.Save() != 0) return;                                       // a body refused is not stored
  }
  RAZAviZiredod session;
  KavelRTItem again(&session);
  if (again.Connect("", db.path().c_str(), id, "Body", 0, "") != 0) std::abort();
}

std::string OptionOr(const std::string& options, const char* key, const char* fallback) {
  char value[kOptionValueMax + 1];
  return GetOptionValue(options.c_str(), key, value) && value[0] ? value : fallback;
}

void MarkPieces(const std::string& options, const std::string& page) {
  RAZAviZiredod session;
  cdrecord_info* first = nullptr;
  cdrecord_info* last = nullptr;
  for (size_t at = 0; at < page.size(); at += kPiece) {
    std::string record(8, '\0');
    record[0] = char(kSigText & 0xFF);
    record[1] = char(kSigText >> 8);
    record[4] = 1;
    record[7] = 10;
    record += page.substr(at, kPiece);
    record[2] = char(record.size());
    cdrecord_info* node = NewOwningRecordNode(record.data(), kSigText, uint32_t(record.size()), uint32_t(record.size() + 2));
    if (!node) std::abort();
    if (last) LinkRecordNodeAfter(last, node);
    else first = node;
    last = node;
  }
  std::string start = OptionOr(options, "PassthruHTMLStart=", "{{");
  std::string end = OptionOr(options, "PassthruHTMLEnd=", "}}");
  html_import_context* import = CreateImportContext(&session);
  if (!import) std::abort();
  import->passthru_start = start.data();
  import->passthru_end = end.data();
  html_record_cursor cursor{first, nullptr};
  (void)MarkDelimitedPassthruHTML(import, &cursor);  // 0 or out of memory
  import->passthru_start = import->passthru_end = nullptr;
  ReleaseImportContext(nullptr, import, true);
  for (cdrecord_info* node = cursor.record; node;) {
    const uint32_t said = uint32_t(node->data[2] | (node->data[3] << 8));
    if (said != node->record_length) std::abort();
    cdrecord_info* next = node->next;
    ReleaseRecordNode(&session, node);
    node = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t line = bytes.find('\n');
  static const fuzzsupport::OutputFolder folder("html-import");
  static const bool sheet_written = WriteStyleSheet(folder.Path());
  if (!sheet_written) std::abort();
  const std::string options =
      line == std::string::npos ? "" : fuzzsupport::ConfinedOptions(bytes.substr(0, line), folder.Path());
  // The page is a zero-terminated text, as AppendHTML takes it.
  std::string page = line == std::string::npos ? bytes : bytes.substr(line + 1);
  page = page.substr(0, std::strlen(page.c_str()));
  AppendAndReload(options, page);
  MarkPieces(options, page);
  return 0;
}
