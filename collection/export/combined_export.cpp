// The documents of a collection exported as rendered rich text: as HTML, a
// web archive or a mail archive, either one file per document or one
// combined page on which each document stands behind an anchor and a small
// navigation bar, framed by the host's front and end pages.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/view_restriction.h"
#include "export/export.h"
#include "format/capsule_navigation.h"
#include "platform/charset.h"
#include "platform/compound_text.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "render/elements/elements.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint16_t kKindHTML = 0;
constexpr uint16_t kKindMail = 2;
constexpr size_t kDataImagesYes = 8192;
constexpr size_t kDataImagesLeast = 256;
constexpr size_t kIdTextMost = 63;
constexpr size_t kContentsTitleMost = 95;
constexpr uint32_t kEntryTitleMost = 255;  // bytes of a contents entry's "Title" or "Subject"
constexpr uint32_t kOwnBufferSize = 65406;  // a caller's buffer, and an item exporter's block
constexpr char kWhite[] = "#ffffff";
constexpr char kDashes[] = "--------------------------------------------------";
constexpr char kLeftParagraph[] = "Justify='Left' Below='Single' ";
constexpr char kPageFont[] = "Plain 10pt Default Sans Serif";

std::string Option(const std::string& options, const char* key, bool* present = nullptr) {
  std::string value(kOptionValueMax + 1, '\0');
  const bool found = GetOptionValue(options.c_str(), key, value.data()) != 0;
  if (present) *present = found;
  value.resize(std::strlen(value.c_str()));
  return value;
}

bool Is(const std::string& value, const char* word) { return CompareAsciiNoCase(value.c_str(), word) == 0; }

std::string UnidText(const plat::UNIVERSALNOTEID& unid) {
  char text[kUNIDTextSize] = {};
  return FormatUNID(&unid, text);
}

// The one export run: the options as read and the names the files get.
struct combined_run {
  KavelCollection* c = nullptr;
  uint16_t kind = 1;
  std::string path;             // empty: a buffer or the ActOnText event
  bool to_file = false;
  std::string headers, markup = "HTML", closing, html_options, options;
  std::vector<std::string> excluded;
  std::string resume_after;
  size_t data_images = 0;
  int capsule = 2;
  bool contents = false;
  bool subdirectory = false;
  bool native = false;
  bool exact_form = false;
  uint32_t report_interval = 0;
  std::string extension, prefix, prefix_alone, id_formula;
  char* buffer = nullptr;       // the caller's: every page's text, one after another
  uint32_t* length = nullptr;   // the caller's: the bytes in the buffer
  uint32_t filled = 0;
  ActOnTextHandler act_on_text = nullptr;
  QueryLinkDataHandler query_link_data = nullptr;
  const char* kind_text = "Web Archive (.mht)";
  uint32_t count = 0;           // documents of the collection
  std::vector<capsule_handle> marked;  // the handles the combined page's markers name
};

// The run's session, by value: the collection's field lies at an offset of
// the host's layout that a pointer does not align to.
RAZAviZiredod* SessionOf(const combined_run& run) { return run.c->Session; }

// Adds a handle a marker of the combined page names.
void MarkHandle(combined_run& run, uint16_t kind, uint32_t handle) {
  for (const capsule_handle& h : run.marked)
    if (h.kind == kind && h.handle == handle) return;
  run.marked.push_back({kind, handle});
}

// Lends the handles the page's markers name to the renderer while the page
// is rendered, and takes them back.
class lent_handles {
 public:
  lent_handles(RAZAviZiredod* session, const std::vector<capsule_handle>& handles) : globals_(session->Globals) {
    globals_->lent_capsule_handles = handles.data();
    globals_->lent_capsule_count = handles.size();
  }
  ~lent_handles() {
    globals_->lent_capsule_handles = nullptr;
    globals_->lent_capsule_count = 0;
  }
  lent_handles(const lent_handles&) = delete;
  lent_handles& operator=(const lent_handles&) = delete;

 private:
  SessionGlobals* globals_;
};

bool Excluded(const combined_run& run, const std::string& unid) {
  for (const std::string& e : run.excluded)
    if (EqualsNoCase(e.c_str(), e.size(), unid.c_str(), unid.size())) return true;
  return false;
}

void ReadExcluded(combined_run& run) {
  const std::string list = Option(run.options, "ExcludeUNIDs=");
  size_t at = 0;
  while (at < list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    std::string id = list.substr(at, comma - at);
    id.erase(0, id.find_first_not_of(' '));
    id.erase(id.find_last_not_of(' ') + 1);
    if (!id.empty()) run.excluded.push_back(id);
    at = comma + 1;
  }
}

size_t DataImagesLimit(const std::string& value) {
  if (value.empty() || Is(value, "No")) return 0;
  if (Is(value, "Yes")) return kDataImagesYes;
  if (value.size() >= 3 && EqualsNoCase(value.c_str(), 3, "Max", 3)) return SIZE_MAX;
  const long n = std::strtol(value.c_str(), nullptr, 10);
  return n <= 0 ? 0 : std::max<size_t>(size_t(n), kDataImagesLeast);
}

// Capsule=: absent gives 2 and says so to the item exporters.
void ReadCapsule(combined_run& run) {
  bool present = false;
  const std::string value = Option(run.options, "Capsule=", &present);
  if (!present) {
    run.capsule = 2;
    run.options += " Capsule='2'";
  } else if (Is(value, "No")) {
    run.capsule = 0;
  } else if (Is(value, "Yes")) {
    run.capsule = 1;
  } else {
    run.capsule = int(std::min(2L, std::max(0L, std::strtol(value.c_str(), nullptr, 10))));
  }
  const std::string toc = Option(run.options, "IncludeTOC=", &present);
  if (!present) run.contents = run.capsule == 0;
  else if (Is(toc, "Yes")) run.contents = true;
  else if (Is(toc, "No")) run.contents = false;
  else run.contents = std::strtol(toc.c_str(), nullptr, 10) > 0 &&
                      run.c->Count >= static_cast<unsigned long>(std::strtol(toc.c_str(), nullptr, 10));
  if (run.capsule == 0) run.contents = false;
}

void ChooseExtension(combined_run& run) {
  if (run.kind == kKindMail) run.extension = ".eml";
  else if (run.kind != kKindHTML) run.extension = ".mht";
  // ".html" is tried before ".htm", which it holds; a path with neither ends in ".html" too.
  else if (run.path.empty() || FindNoCase(run.path.c_str(), ".html")) run.extension = ".html";  // NOLINT(bugprone-branch-clone)
  else if (FindNoCase(run.path.c_str(), ".xhtml")) run.extension = ".xhtml";
  else if (FindNoCase(run.path.c_str(), ".htm")) run.extension = ".htm";
  else run.extension = ".html";
}

// The name prefix of every file, and the prefix alone for links between
// the files.
void ChoosePrefix(combined_run& run) {
  const std::string given = Option(run.options, "CollectionPrefix=");
  const std::string_view folder = FolderPart(run.path);
  if (!given.empty()) {
    run.prefix = std::string(folder) + given;
  } else {
    const size_t dot = run.path.rfind('.');
    run.prefix = dot == std::string::npos || dot < folder.size() ? run.path : run.path.substr(0, dot);
    if (run.subdirectory && !run.prefix.empty()) (void)CreateDirectoryPath(run.prefix.c_str());  // a folder that cannot be made fails each file's write
  }
  run.prefix_alone = FileNamePart(std::string_view(run.prefix));
  run.options += " PreserveSpaces='yes' CollectionPrefix='" + run.prefix_alone + "' Extension='" + run.extension + "'";
}

std::string DocumentFile(const combined_run& run, const std::string& id) {
  std::string name = run.prefix;
  if (!run.prefix_alone.empty()) name += run.subdirectory ? "/" : "_";
  return name + id + run.extension;
}

void LogLine(KavelCollection* c, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogLine(KavelCollection* c, int level, const char* format, ...) {
  if (!c->LogFile || c->LoggingMode < level) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(c->LogFile, format, args);
  va_end(args);
}

// "processed" or "processed with errors", with the time stamp and, for a
// document that took more than 2 seconds, its seconds.
void LogDocument(KavelCollection* c, const std::string& unid, bool saved, double seconds) {
  char took[64] = {};
  if (seconds > 2.0) std::snprintf(took, sizeof took, " %3.2f seconds this interval", seconds);
  const char* what = saved ? "processed" : "processed with errors";
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  char stamp[64] = {};
  if (FormatLogTimeStamp(&now, stamp)) LogLine(c, saved ? 2 : 1, "%s (%s): %s%s\n", unid.c_str(), stamp, what, took);
  else LogLine(c, saved ? 2 : 1, "%s: %s%s\n", unid.c_str(), what, took);
}

// The numbers that tell in the Notes log which step of the export failed.
constexpr int kCategoryPageStep = 1;
constexpr int kMasterPageStep = 2;
constexpr int kContentsPageStep = 3;
constexpr int kDocumentStep = 4;

void LogPageCatastrophe(const KavelCollection* c, int step) {
  LogText(kStatusBadInput, "%s: Catastrophic error while rendering table of contents. Operation aborted. [Line %d]",
          c->Session->ProductName, step);
}


// A document whose export ended in an exception: told to the Notes log and
// the export log; the export goes on with the next.
void LogDocumentCatastrophe(const combined_run& run, const std::string& unid) {
  const char* what = run.kind == kKindHTML ? "HTML" : "MIME";
  LogText(kStatusBadInput, "%s: Catastrophic error while generating %s for rendered document. Operation aborted. [Line %d]",
          run.c->Session->ProductName, what, kDocumentStep);
  LogText(0, "[INF]UNID: %s", unid.c_str());
  LogLine(run.c, 1, "%s: Catastrophic error while rendering %s.\n", unid.c_str(), what);
}

void OpenLog(combined_run& run, bool append) {
  const std::string logging = Option(run.options, "Logging=");
  if (!run.to_file || logging.empty() || Is(logging, "None")) return;
  std::string name = run.path;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot >= FolderPart(name).size()) name.resize(dot);
  if (!name.empty() && name.back() == '\\') name.pop_back();
  name += ".log";
  char text[2600];
  run.c->LogFile = std::fopen(name.c_str(), append ? "ab" : "wb");
  if (!run.c->LogFile) {
    std::snprintf(text, sizeof text, "Failed to open log file '%s' for %s", name.c_str(), run.kind_text);
    ShowStatusMessage(text);
    LogText(0, "%s", text);
    return;
  }
  run.c->LoggingMode = FindNoCase(logging.c_str(), "Error") ? 1 : 2;
  std::snprintf(text, sizeof text, append ? "Re-Opened log file '%s' for %s" : "Opened log file '%s' for %s",
                name.c_str(), run.kind_text);
  ShowStatusMessage(text);
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  char date[64] = {};
  if (FormatRFC822Date(&now, date))
    std::fprintf(run.c->LogFile, "Opened log file '%s' for export to %s at %s\n%s\n", name.c_str(), run.kind_text, date,
                 kDashes);
  else
    std::fprintf(run.c->LogFile, "Opened log file '%s' for export to %s\n%s\n", name.c_str(), run.kind_text, kDashes);
}

void CloseLog(KavelCollection* c) {
  if (!c->LogFile) return;
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  char date[64] = {};
  if (FormatRFC822Date(&now, date)) std::fprintf(c->LogFile, "%s\nCompleted processing: %s\n", kDashes, date);
  else std::fprintf(c->LogFile, "%s\nCompleted processing\n", kDashes);
  std::fclose(c->LogFile);
  c->LogFile = nullptr;
  c->LoggingMode = 0;
}

// The platform's text of a status, or its number when it has none.
std::string TextOfStatus(plat::STATUS status) {
  char error[512] = {};
  (void)plat::StatusText(status, error, sizeof error);  // an unknown status leaves the text empty
  return error[0] ? std::string(error) : "status " + std::to_string(status);
}

void ShowStatusWith(const char* lead, plat::STATUS status) {
  ShowStatusMessage((std::string(lead) + TextOfStatus(status)).c_str());
}

// A message for the host and the Notes log.
void ShowProgress(const char* message) {
  ShowStatusMessage(message);
  LogText(0, "%s", message);
}

// The marker text that opens one document on the combined page.
std::string DocumentMarker(const combined_run& run, plat::DBHANDLE db, const std::string& unid, uint32_t n) {
  const char* s = run.closing.c_str();
  const uint32_t count = run.count;
  char piece[1024];
  std::string text;
  auto add = [&](int written) {
    if (written > 0) text.append(piece, std::min<size_t>(size_t(written), sizeof piece - 1));
  };
  add(std::snprintf(piece, sizeof piece, "[<!--$hDB=%ld$unid=%s-->", long(db), unid.c_str()));
  if (n > 1) add(std::snprintf(piece, sizeof piece, "<hr width='100%%'%s>", s));
  add(std::snprintf(piece, sizeof piece, "<a name='capsuleDoc%u'></a>", n));
  const size_t image_length = std::strlen(kCapsuleNavigationImage);
  if (run.data_images && image_length <= run.data_images) {
    text += "<img src=\"data:image/jpeg;base64,";
    text += kCapsuleNavigationImage;
    add(std::snprintf(piece, sizeof piece,
                      "\" height=\"24\" width=\"95\" alt=\"Capsule Nav Bar\" border=\"0\" align='top' "
                      "usemap=\"#capsulemap%u\"%s><span style=\"font-size: 16pt; font-family: Arial;\">%u / %u</span>",
                      n, s, n, count));
  } else {
    const char* image = run.kind == kKindHTML ? kCapsuleNavigationImageName : "cid:_a_capsulenavbar";
    add(std::snprintf(piece, sizeof piece,
                      "<img src=\"%s\" height=\"24\" width=\"95\" alt=\"Capsule Nav Bar\" border=\"0\" align='top' "
                      "usemap=\"#capsulemap%u\"%s><span style=\"font-size: 16pt; font-family: Arial; \">%u / %u</span>",
                      image, n, s, n, count));
  }
  add(std::snprintf(piece, sizeof piece, "<map name=\"capsulemap%u\" id=\"capsulemap%u\">", n, n));
  add(std::snprintf(piece, sizeof piece,
                    "<area shape=\"rect\" coords=\"3,4,24,20\" alt=\"#1 (first)\" href=\"#capsuleDoc1\"%s>", s));
  const uint32_t previous = n > 1 ? n - 1 : 1, next = n < count ? n + 1 : count;
  add(std::snprintf(piece, sizeof piece,
                    "<area shape=\"rect\" coords=\"25,4,46,20\" alt=\"#%u\" href=\"#capsuleDoc%u\"%s>", previous,
                    previous, s));
  add(std::snprintf(piece, sizeof piece,
                    "<area shape=\"rect\" coords=\"47,4,68,20\" alt=\"#%u\" href=\"#capsuleDoc%u\"%s>", next, next, s));
  add(std::snprintf(piece, sizeof piece,
                    "<area shape=\"rect\" coords=\"69,4,90,20\" alt=\"#%u (last)\" href=\"#capsuleDoc%u\"%s>", count,
                    count, s));
  add(std::snprintf(piece, sizeof piece, "</map><div id='DcapsuleDoc%u'>]", n));
  return text;
}

// The form a document is rendered with (0: none), with its page colour and
// background image appended to the options given.
plat::NOTEHANDLE RenderingForm(combined_run& run, plat::NOTEHANDLE note, plat::DBHANDLE db, std::string& options) {
  char form_name[kFormNameSize] = {};
  (void)plat::ItemGetText(note, "Form", form_name, sizeof form_name);  // none: the collection's or the default form
  const bool pattern = run.c->RenderWithFormPattern && run.c->RenderWithFormPattern[0];
  if (!form_name[0] && !pattern && GetDefaultFormName(db, form_name) != 0) return 0;
  static const char* const kSuffixes[] = {"-HTML", "-MHT", "-EML"};
  const char* suffix = run.exact_form ? "" : kSuffixes[std::min<uint16_t>(run.kind, 2)];
  char colour[8] = {}, background[64] = {};
  std::strcpy(colour, kWhite);
  const plat::NOTEHANDLE form = run.c->RenderFormHandle(form_name, suffix, colour, background);
  if (std::strlen(colour) == 7 && CompareAsciiNoCase(colour, kWhite) != 0) options += std::string(" bgcolor='") + colour + "'";
  if (background[0]) options += std::string(" BackgroundImgNoteID='") + background + "'";
  return form;
}

// The text an item exporter left for the run's buffer: the HTML file it
// wrote, read back, or its block: the HTML exporter's from the ninth byte,
// the MIME exporter's (which writes a block instead of a file) up to the
// length it gave back.
std::string ExportedText(const combined_run& run, const char* block, uint32_t mime_length, const std::string& file) {
  if (run.kind != kKindHTML) return std::string(block, std::min(mime_length, kOwnBufferSize - 1));
  if (!run.to_file) {
    const char* text = block + kHTMLBufferTextOffset;
    return std::string(text, strnlen(text, kHTMLBufferCapacity));
  }
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text goes into the caller's buffer behind what is there, with its
// terminator; false when it does not fit.
bool TakeIntoBuffer(combined_run& run, const std::string& text) {
  if (text.size() >= kOwnBufferSize - run.filled) return false;
  std::memcpy(run.buffer + run.filled, text.data(), text.size());
  run.filled += uint32_t(text.size());
  run.buffer[run.filled] = '\0';
  if (run.length) *run.length = run.filled;
  return true;
}

// Prepares the item and saves it to the file (or the run's target); why it
// could not, or "" once saved. Without a file, or for the caller's buffer,
// the item is written into a block of its own (the HTML exporter writes
// into the document without one), and its text then goes into the buffer.
std::string SavedItem(combined_run& run, KavelRTItem* item, const std::string& file, const std::string& options,
                      plat::ORIGINATORID* oid, uint16_t slot) {
  item->SuppressMessages = 1;
  if (!item->Everything) item->Everything = item->DefineChunk("Everything");
  if (!item->Everything) return "its rich text has no content to export";
  item->Everything->ConvertBitmaps("");
  if (!LoadExportRecords(item)) return "its rich text could not be read";
  run.c->RaiseActOnResult(item);
  const char* target = file.empty() ? "0" : file.c_str();
  item->Status = 0;
  item->Error = 0;
  std::unique_ptr<char[]> block;
  if (run.buffer || !run.to_file) block.reset(new char[kOwnBufferSize]());
  uint32_t length = block ? kOwnBufferSize : 0;  // the MIME exporter's room, then what it wrote
  if (run.kind == kKindHTML) {
    item->SaveAsHTMLInternal(target, run.markup.c_str(), options.c_str(), uint16_t(options.size()), block.get(),
                             block ? &length : nullptr, run.to_file ? 1 : 0, run.c,
                             reinterpret_cast<void*>(run.act_on_text), reinterpret_cast<void*>(run.query_link_data),
                             oid, slot, nullptr, nullptr, nullptr);
  } else {
    item->SaveAsMimeInternal(target, run.headers.c_str(), nullptr, run.markup.c_str(), run.html_options.c_str(),
                             uint16_t(run.html_options.size()), options.c_str(), uint16_t(options.size()), block.get(),
                             block ? &length : nullptr, 1, 1, run.c, reinterpret_cast<void*>(run.act_on_text),
                             reinterpret_cast<void*>(run.query_link_data), oid, slot);
  }
  // The exporters tell a file they cannot open by the error word alone.
  if (item->Status == 0 && item->Error == kStatusNotFound) return "its file could not be written: " + file;
  if (item->Status != 0)
    return std::string(run.to_file ? "its file could not be written: " : "it could not be written: ") +
           TextOfStatus(item->Status);
  if (run.buffer && !TakeIntoBuffer(run, ExportedText(run, block.get(), length, file))) {
    // A buffer holding part of the export is no export.
    run.c->Status = kStatusBufferTooSmall;
    return "it does not fit into the buffer";
  }
  return "";
}

// A contents page not written: told to the host and the Notes log by its
// file, and answered in the error word; the documents are still exported.
void ReportPageNotWritten(combined_run& run, const std::string& file, const std::string& reason) {
  const std::string message = "TARNO: Contents page " + (file.empty() ? std::string() : file + " ") +
                              "not written: " + reason;
  ShowStatusMessage(message.c_str());
  LogText(0, "%s", message.c_str());
  run.c->Error = kStatusContentsPageNotWritten;
}

// The file of the single contents page and of the master page.
std::string ContentsFile(const combined_run& run) { return run.to_file ? run.prefix + run.extension : std::string(); }

// Logs and answers a contents page that was not saved ("" when it was).
void ReportContentsPage(combined_run& run, const std::string& file, const std::string& failure) {
  if (failure.empty()) return;
  LogLine(run.c, 1, "Catastrophic error while rendering table of contents.\n");
  ReportPageNotWritten(run, file, failure);
}

// A contents page saved, or, when its saving ends in an exception, logged,
// answered and left out while the export goes on. False only when save
// answers it (a page item that cannot be made ends the export).
template <typename Save>
[[nodiscard]] bool SaveContentsPageCaught(combined_run& run, int step, Save save) {
  try {
    return save();
  } catch (...) {
    LogPageCatastrophe(run.c, step);
    ReportContentsPage(run, ContentsFile(run), "a catastrophic error");
  }
  return true;
}

bool Interrupted() {
  const InterruptionHook hook = GetInterruptionHook();
  return hook && hook() != 0;
}

// One document as a file of its own; why it got none, or "" once written.
// A document no form renders is exported with its own "Body".
std::string ExportDocument(combined_run& run, plat::NOTEHANDLE temp, plat::NOTEHANDLE note, plat::DBHANDLE db,
                           const std::string& id, const std::string& form_title) {
  std::string options = run.options;
  (void)plat::ItemDelete(temp, "Body", 4);  // none yet on the first document
  const plat::NOTEHANDLE form = RenderingForm(run, note, db, options);
  auto item = std::make_unique<KavelRTItem>(SessionOf(run));
  bool ready = false;
  if (!form) {
    if (!plat::ItemIsPresent(note, "Body", 4)) return "no form renders it and it has no Body item";
    ready = item->ConnectBackend(note, "Body", 0) == 0 && item->IsConnected;
    if (!ready) return "its Body item is not rich text that can be read";
  } else if (run.native) {
    plat::HCOMPOUNDTEXT text = 0;
    plat::STATUS status = plat::CompoundTextCreate(temp, "Body", &text);
    if (!status) status = plat::CompoundTextAddRenderedNote(text, note, form, 0);
    if (!status) status = plat::CompoundTextClose(text);
    if (status) {
      if (text) (void)plat::CompoundTextDiscard(text);  // a release after the failure shown below
      ShowStatusWith(form_title.empty() ? "RenderWithForm: " : ("RenderWithForm [" + form_title + "]: ").c_str(), status);
      return "its form could not render it: " + TextOfStatus(status);
    }
    ready = item->ConnectBackend(temp, "Body", 0) == 0 && item->IsConnected;
  } else {
    ready = item->CreateBackend(temp, "Body", 1) == 0 && item->IsConnected &&
            item->RenderNoteBackend(note, form, options.c_str()) == 0;
  }
  if (!ready) return item->Status ? "its form could not render it: " + TextOfStatus(item->Status)
                                  : "its form could not render it";
  item->EvalNoteHandle = note;
  plat::ORIGINATORID oid{};
  (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // a zero ID names no document
  return SavedItem(run, item.get(), run.to_file ? DocumentFile(run, id) : std::string(), options,
                   run.kind == kKindHTML ? nullptr : &oid, uint16_t(run.c->CurrentSlot + 1));
}

// The id that names a document's file: its UNID, or the text of
// UniqueIDFormula= (after its last separator, at most 63 characters).
std::string DocumentId(combined_run& run, plat::NOTEHANDLE note, const std::string& unid) {
  if (!run.to_file || run.id_formula.empty()) return unid;
  std::string result(kOptionValueMax + 1, '\0');
  uint16_t type = 0;
  if (EvaluateFormulaToText(run.c->Session, note, run.id_formula.c_str(), uint16_t(run.id_formula.size()), 0, &type,
                            result.data(), uint32_t(result.size()), 0, 0, 0) != 0)
    return unid;
  result.resize(std::strlen(result.c_str()));
  result.erase(0, FolderPart(result).size());
  // An empty text leaves the UNID (a safe name of nothing would give every
  // such document the same file).
  return result.empty() ? unid : SafeFileName(result.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, result, kIdTextMost)));
}

struct capsule_page {
  plat::HCOMPOUNDTEXT text = 0;
};

void AddCapsuleText(capsule_page& page, const std::string& text) {
  if (page.text) (void)plat::CompoundTextAddText(page.text, text.c_str(), uint32_t(text.size()), 0);  // a lost marker leaves the page without that bar
}

// What the export holds while it runs, let go of on every way out: the
// temporary note, the combined page's compound text, and the export log
// (closed with its last line).
class export_resources {
 public:
  explicit export_resources(KavelCollection* c) : c_(c) {}
  ~export_resources() {
    Release();
    CloseLog(c_);
  }
  export_resources(const export_resources&) = delete;
  export_resources& operator=(const export_resources&) = delete;

  // The export ends early: what it holds is let go of, the collection's
  // databases are closed, and the collection says not found (546, 20017).
  void Stop() {
    Release();
    c_->CloseAllDatabases();
    c_->Status = kStatusNotFound;
    c_->Error = kStatusMissingArgument;
  }

  plat::NOTEHANDLE temp = 0;
  capsule_page page;

 private:
  void Release() {
    if (page.text) (void)plat::CompoundTextDiscard(page.text);  // an unsaved page is dropped
    page.text = 0;
    if (temp) (void)plat::NoteClose(temp);  // never stored
    temp = 0;
  }
  KavelCollection* c_;
};

// The combined page: the compound text closed into the temporary note,
// framed by the front and end pages and saved once; why it could not be, or
// "" once saved.
std::string SaveCombinedPage(combined_run& run, plat::NOTEHANDLE temp, capsule_page& page, KavelRTItem* front,
                             KavelRTItem* end) {
  if (const plat::STATUS closed = plat::CompoundTextClose(page.text)) {
    (void)plat::CompoundTextDiscard(page.text);  // a release after a failed close
    page.text = 0;
    return "its rich text could not be put together: " + TextOfStatus(closed);
  }
  page.text = 0;
  auto item = std::make_unique<KavelRTItem>(SessionOf(run));
  if (item->ConnectBackend(temp, "Body", 0) != 0 || !item->IsConnected) return "its rich text could not be read";
  item->SuppressMessages = 1;
  item->Everything = item->DefineChunk("Everything");
  if (!item->Everything) return "its rich text could not be read";
  if (front && front->IsConnected) {
    (void)item->Everything->InsertParagraph(kLeftParagraph, kPageFont, nullptr, 0);  // the frame is decoration
    (void)item->Everything->InsertRTItem(front);  // a front page that cannot be copied leaves the page without it
    item->EvalNoteHandle = front->Handle;
  }
  if (end && end->IsConnected) {
    (void)item->Everything->AppendNewLines(1, 1);  // the frame is decoration
    char marker[64];
    std::snprintf(marker, sizeof marker, "[<!--$hNote=%ld-->]", long(end->Handle));
    (void)item->Everything->AppendText(marker, uint16_t(std::strlen(marker)), "Plain 10pt");  // as above
    (void)item->Everything->AppendRTItem(end);  // as above
    MarkHandle(run, kCapsuleNote, end->Handle);
  }
  const lent_handles lent(run.c->Session, run.marked);
  return SavedItem(run, item.get(), run.to_file ? run.path : std::string(), run.options, nullptr,
                   uint16_t(run.c->CurrentSlot + 1));
}

// The link text of a document's contents entry.
std::string EntryTitle(const kavel_collection* node, plat::NOTEHANDLE note, uint32_t n) {
  if (const collection_document* record = node->Document(); record && record->title[0])
    return std::string(record->linked_from ? "Link: " : "") + record->title;
  for (const char* item : {"Title", "Subject"})
    if (std::string text = ItemTextWhole(note, item, kEntryTitleMost); !text.empty() && text[0]) return text;
  return "Document " + std::to_string(n);
}

// The document of a contents entry, open, or 0 when the export leaves it
// out: excluded, not to be opened, or of a form its view is restricted from.
plat::NOTEHANDLE OpenListedDocument(const combined_run& run, kavel_collection* node, const std::string& unid) {
  KavelCollection* c = run.c;
  if (Excluded(run, unid) || !c->GetAvailableDatabase(&node->key.replica_id, 1)) return 0;
  const plat::DBHANDLE db = c->DatabaseHandles[c->CurrentSlot];
  plat::NOTEHANDLE note = 0;
  if (!db || plat::NoteOpenByUNID(db, &node->key.note_unid, 0, &note) != 0) return 0;
  if (HasFormRestriction(node) && !FormMatches(note, node->Iterator()->form)) {
    (void)plat::NoteClose(note);  // read only
    return 0;
  }
  return note;
}

// The link from a contents page to a document's file: the file's name as
// the export writes it, without the folder the pages share.
std::string DocumentLink(combined_run& run, plat::NOTEHANDLE note, const std::string& unid) {
  std::string file = DocumentFile(run, DocumentId(run, note, unid));
  file.erase(0, FolderPart(run.prefix).size());
  return file;
}

// A new page item on the temporary note's "Body", with its chunk; null
// when it cannot be made (said to the host).
std::unique_ptr<KavelRTItem> NewPage(combined_run& run, plat::NOTEHANDLE temp) {
  (void)plat::ItemDelete(temp, "Body", 4);  // none before the first page
  auto item = std::make_unique<KavelRTItem>(SessionOf(run));
  if (item->CreateBackend(temp, "Body", 1) != 0 || !item->IsConnected) {
    ShowStatusWith("CreateTOC: ", item->Status ? plat::STATUS(item->Status) : plat::STATUS(kStatusBadInput));
    return nullptr;
  }
  item->SuppressMessages = 1;
  item->Everything = item->DefineChunk("Everything");
  if (!item->Everything) {
    ShowStatusWith("CreateTOC: ", item->Status ? plat::STATUS(item->Status) : plat::STATUS(kStatusNotFound));
    return nullptr;
  }
  return item;
}

void AppendHeading(KavelRTChunk* page, const std::string& text) {
  (void)page->AppendParagraph("Justify='Center' Below='Double' ", "Bold 14pt", nullptr, 0);
  (void)page->AppendText(text.c_str(), uint16_t(std::min<size_t>(text.size(), UINT16_MAX)), "Bold 14pt");  // a heading that cannot be added leaves the page without it
  (void)page->AppendParagraph(kLeftParagraph, kPageFont, nullptr, 0);
}

// A link of a contents page with its line break (a paragraph break after
// every tenth); a document's entry stands two blanks further in per level.
void AppendEntryLink(KavelRTChunk* page, const std::string& text, const std::string& target, uint32_t n,
                     int level = 0) {
  const std::string indent(size_t(std::max(level, 0)) * 2, ' ');
  if (!indent.empty()) (void)page->AppendText(indent.c_str(), uint16_t(indent.size()), "Plain 10pt");  // as below
  (void)page->AppendLink(text.c_str(), uint16_t(std::min<size_t>(text.size(), UINT16_MAX)), target.c_str(), nullptr,  // an entry that cannot be added is left out
                         nullptr, nullptr, 0, nullptr, 0, nullptr, 0);
  (void)page->AppendNewLines(1, n % 10 == 0 ? 1 : 0);  // as above
}

std::string ContentsTitle(const combined_run& run) {
  std::string title = Option(run.options, "TOCTitle=");
  if (title.empty()) title = "Table of Contents";
  title.resize(plat::WholeCharacterLength(plat::CS_LMBCS, title, kContentsTitleMost));
  return title;
}

// The file of category page n, or the link to it.
std::string CategoryPage(const combined_run& run, uint32_t n, bool link) {
  const std::string base = link ? run.prefix_alone : run.prefix;
  return base + (run.prefix_alone.empty() ? "" : "_") + "toc" + std::to_string(n) + run.extension;
}

std::string NameOrNA(const char* name) { return name && name[0] ? name : "[n/a]"; }

// The entries of one category page: its documents, those reached by links
// last.
void AppendCategoryEntries(combined_run& run, KavelRTChunk* page, const collection_category* category) {
  uint32_t entry = 0;
  for (int links = 0; links < 2; ++links) {
    for (kavel_collection* node = category->first_node; node;) {
      const collection_document* record = node->Document();
      if (record && (record->linked_from != nullptr) == (links == 1)) {
        const std::string unid = UnidText(node->key.note_unid);
        if (const plat::NOTEHANDLE note = OpenListedDocument(run, node, unid)) {
          ++entry;
          AppendEntryLink(page, EntryTitle(node, note, entry), DocumentLink(run, note, unid), entry,
                          node->response_level);
          (void)plat::NoteClose(note);  // read only
        }
      }
      if (node == category->last_node || !record) break;
      node = record->next_in_category;
    }
  }
}

// The master page at the output file: each category's name, linking its
// page, or with its sub-categories' links under it.
[[nodiscard]] bool SaveMasterPage(combined_run& run, plat::NOTEHANDLE temp, uint16_t slot) {
  std::unique_ptr<KavelRTItem> item = NewPage(run, temp);
  if (!item) return false;
  KavelRTChunk* page = item->Everything;
  AppendHeading(page, ContentsTitle(run));
  uint32_t n = 0;
  const collection_category* previous = nullptr;
  for (collection_category* category = run.c->FirstCategory; category; category = category->next) {
    ++n;
    const bool sub = category->category2[0] != '\0';
    if (!previous || std::strcmp(previous->category1, category->category1) != 0) {
      const std::string name = NameOrNA(category->category1);
      if (sub) {
        (void)page->AppendText(name.c_str(), uint16_t(name.size()), "Plain 10pt");  // as the entries
        (void)page->AppendNewLines(1, 0);  // as the entries
      } else {
        AppendEntryLink(page, name, CategoryPage(run, n, true), n);
      }
    }
    if (sub) {
      (void)page->AppendText("  ", 2, "Plain 10pt");  // as the entries
      AppendEntryLink(page, category->category2, CategoryPage(run, n, true), n);
    }
    previous = category;
  }
  ReportContentsPage(run, ContentsFile(run), SavedItem(run, item.get(), ContentsFile(run), run.options, nullptr, slot));
  return true;
}

// The page of category n: its title and its documents; why it was not
// saved, or "".
std::string SaveCategoryPage(combined_run& run, KavelRTItem* item, const collection_category* category,
                      const std::string& prefix, uint32_t n, uint16_t slot) {
  KavelRTChunk* page = item->Everything;
  std::string title = prefix + NameOrNA(category->category1);
  if (category->category2[0]) title += std::string(" / ") + category->category2;
  (void)page->AppendParagraph("Justify='Center' Below='Double' ", "Bold 14pt", nullptr, 0);  // as the heading
  AppendHeading(page, title);
  AppendCategoryEntries(run, page, category);
  return SavedItem(run, item, run.to_file ? CategoryPage(run, n, false) : std::string(), run.options, nullptr, slot);
}

// One page per category listing its documents, then the master page; false
// when a page item cannot be made. A page that fails otherwise is logged
// and left out.
[[nodiscard]] bool SaveCategoryPages(combined_run& run, plat::NOTEHANDLE temp) {
  KavelCollection* c = run.c;
  bool present = false;
  std::string prefix = Option(run.options, "TOCPrefix=", &present);
  if (!present) prefix = "Contents - ";
  const uint16_t slot = uint16_t(c->CurrentSlot + 1);
  uint32_t n = 0;
  for (collection_category* category = c->FirstCategory; category; category = category->next) {
    ++n;
    std::string failure = "a catastrophic error";
    try {
      std::unique_ptr<KavelRTItem> item = NewPage(run, temp);
      if (!item) return false;
      failure = SaveCategoryPage(run, item.get(), category, prefix, n, slot);
    } catch (...) {
      LogPageCatastrophe(c, kCategoryPageStep);
    }
    if (failure.empty()) {
      LogLine(c, 2, "Completed rendering table of contents.\n");
    } else {
      LogLine(c, 1, "Catastrophic error while rendering table of contents. Operation aborted.\n");
      ReportPageNotWritten(run, run.to_file ? CategoryPage(run, n, false) : std::string(), failure);
    }
  }
  return SaveContentsPageCaught(run, kMasterPageStep, [&] { return SaveMasterPage(run, temp, slot); });
}

// The one contents page of a collection without categories: the front
// page, the title, a link to every document's file, the end page; false
// when the page item cannot be made.
[[nodiscard]] bool SaveContentsPage(combined_run& run, plat::NOTEHANDLE temp, KavelRTItem* front, KavelRTItem* end) {
  KavelCollection* c = run.c;
  std::unique_ptr<KavelRTItem> item = NewPage(run, temp);
  if (!item) return false;
  KavelRTChunk* page = item->Everything;
  // A piece of the frame that cannot be added leaves the page without it.
  if (front && front->IsConnected) {
    (void)page->AppendRTItem(front);
    (void)page->AppendParagraph(kLeftParagraph, kPageFont, nullptr, 0);
  }
  AppendHeading(page, ContentsTitle(run));
  uint32_t n = 0;
  for (kavel_collection* node = kavel_collection::GetNext(c->FirstNode, 1, 1); node;
       node = kavel_collection::GetNext(node, 0, 1)) {
    const std::string unid = UnidText(node->key.note_unid);
    const plat::NOTEHANDLE note = OpenListedDocument(run, node, unid);
    if (!note) continue;
    ++n;
    AppendEntryLink(page, EntryTitle(node, note, n), DocumentLink(run, note, unid), n, node->response_level);
    (void)plat::NoteClose(note);  // read only
  }
  if (end && end->IsConnected) {
    (void)page->AppendNewLines(1, 1);
    (void)page->AppendRTItem(end);
  }
  // The documents' files are still written.
  ReportContentsPage(run, ContentsFile(run),
                     SavedItem(run, item.get(), ContentsFile(run), run.options, nullptr, uint16_t(c->CurrentSlot + 1)));
  return true;
}

// The times the progress messages tell: since the export began and since
// the last message.
struct progress_clock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last = start;
};

// "Only those matching key/form": a view restricted by a key or a form
// whose rows outnumber the documents rendered.
void ShowRestrictedProgress(const combined_run& run, uint32_t n, uint32_t rows, const char* restriction) {
  char message[512];
  std::snprintf(message, sizeof message,
                "%ld of %ld rows in view, %ld documents rendered to %s. Only those matching %s were exported.",
                long(rows), long(run.count), long(n), run.kind_text, restriction);
  ShowProgress(message);
}

void ReportProgress(const combined_run& run, progress_clock& clock, uint32_t n, uint32_t rows,
                    const char* restriction, const char* form_title) {
  if (restriction) {
    ShowRestrictedProgress(run, n, rows, restriction);
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const double total = std::chrono::duration<double>(now - clock.start).count();
  const double interval = std::chrono::duration<double>(now - clock.last).count();
  clock.last = now;
  char message[512];
  std::snprintf(message, sizeof message,
                "%ld of %ld documents rendered to %s after %3.2f total seconds, %3.2f seconds this interval "
                "[form: %s]",
                long(n), long(run.count), run.kind_text, total, interval, form_title);
  ShowProgress(message);
}

void ReportEnd(const combined_run& run, uint32_t n, uint32_t rows, const char* restriction) {
  if (restriction && n < rows) {
    ShowRestrictedProgress(run, n, rows, restriction);
    return;
  }
  char message[256];
  std::snprintf(message, sizeof message, "%ld of %ld documents rendered to %s", long(n), long(run.count),
                run.kind_text);
  ShowProgress(message);
}

// The contents pages; false when a page item cannot be made (the export
// then ends). A page that fails otherwise is logged and left out.
[[nodiscard]] bool SaveContents(combined_run& run, plat::NOTEHANDLE temp, KavelRTItem* front, KavelRTItem* end) {
  if (run.c->FirstCategory) return SaveCategoryPages(run, temp);
  return SaveContentsPageCaught(run, kContentsPageStep, [&] { return SaveContentsPage(run, temp, front, end); });
}

// What the walk has counted: the entries of the collection reached, the
// documents rendered, and the clock of the progress messages.
struct export_count {
  uint32_t rows = 0;
  uint32_t rendered = 0;
  const char* restriction = nullptr;
  progress_clock clock;
};

// One document rendered onto the combined page: its marker, its rendering
// with its form, its closing marker.
void AddToCombinedPage(combined_run& run, capsule_page& page, plat::NOTEHANDLE note, plat::DBHANDLE db,
                       const std::string& unid, uint32_t n, const char* form_title) {
  KavelCollection* c = run.c;
  AddCapsuleText(page, DocumentMarker(run, db, unid, n));
  MarkHandle(run, kCapsuleDatabase, db);
  std::string options = run.options;
  const plat::NOTEHANDLE form = RenderingForm(run, note, db, options);
  if (const plat::STATUS added = plat::CompoundTextAddRenderedNote(page.text, note, form, 0)) {
    ShowStatusWith(form_title[0] ? (std::string("RenderWithForm [") + form_title + "]: ").c_str() : "RenderWithForm: ",
                   added);
    ReportNotExported(c, unid, (form ? "its form could not render it: " : "no form renders it: ") + TextOfStatus(added));
  } else {
    ++c->EntriesProcessed;
  }
  char close[64];
  std::snprintf(close, sizeof close, "[</div><!--capsuleDoc%u-->]", n);
  (void)plat::CompoundTextAddParagraph(page.text);  // the closing marker goes in its own paragraph
  AddCapsuleText(page, close);
}

// One document of the walk, open: put onto the combined page, or exported
// as a file of its own. A failure while the file is made is logged and
// leaves the document out.
void ExportEntry(combined_run& run, export_resources& held, plat::NOTEHANDLE note, plat::DBHANDLE db,
                 const std::string& unid, export_count& counted) {
  KavelCollection* c = run.c;
  const uint32_t n = counted.rendered;
  const std::string id = DocumentId(run, note, unid);
  if (id == unid) LogLine(c, 2, "%s: About to process\n", unid.c_str());
  else LogLine(c, 2, "%s: About to process as '%s'\n", unid.c_str(), id.c_str());
  char form_title[kFormNameSize] = {};
  (void)plat::ItemGetText(note, "Form", form_title, sizeof form_title);  // none: messages name no form
  if (run.report_interval && (n % run.report_interval == 0 || n >= run.count))
    ReportProgress(run, counted.clock, n, counted.rows, counted.restriction, form_title);
  if (run.capsule == 1) {
    AddToCombinedPage(run, held.page, note, db, unid, n, form_title);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  std::string failure;
  try {
    failure = ExportDocument(run, held.temp, note, db, id, form_title);
  } catch (...) {
    LogDocumentCatastrophe(run, unid);
    failure = "a catastrophic error";
  }
  if (failure.empty()) ++c->EntriesProcessed;
  else ReportNotExported(c, unid, failure);
  LogDocument(c, unid, failure.empty(), std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace

void KavelCollection::SaveAsMIMEInternal(const char* path, uint16_t kind, const char* headers, const char* markup,
                                         const char* html_properties, uint16_t html_properties_length,
                                         const char* properties, uint16_t properties_length, char* buffer,
                                         uint32_t* length_out, int to_file, ActOnTextHandler act_on_text,
                                         QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                                         KavelRTItem* end_pages) {
  // The combined page is written only while the status word stays clear: a
  // word left by an earlier call must not stop it, and stays when this call
  // sets none.
  const uint16_t earlier_status = Status;
  Status = 0;
  Guarded(this, [&] {
    combined_run run;
    run.c = this;
    EntriesProcessed = 0;
    run.kind = kind == kKindHTML || kind == kKindMail ? kind : 1;
    run.kind_text = run.kind == kKindHTML ? "HTML" : run.kind == kKindMail ? "Mail Archive (.eml)" : "Web Archive (.mht)";
    run.path = path && path[0] && std::strcmp(path, "0") != 0 ? path : "";
    run.to_file = to_file == 1 && !run.path.empty();
    run.headers = headers ? headers : "";
    if (markup && markup[0]) run.markup = markup;
    run.closing = CompareAsciiNoCase(run.markup.c_str(), "xhtml") == 0 ? " /" : "";
    // The caller's texts are read, never written: the additions go to copies.
    if (properties) run.options.assign(properties, properties_length ? strnlen(properties, properties_length)
                                                                     : std::strlen(properties));
    if (html_properties)
      run.html_options.assign(html_properties, html_properties_length ? strnlen(html_properties, html_properties_length)
                                                                      : std::strlen(html_properties));
    else
      run.html_options = run.options;
    if (act_on_text) ActOnText = act_on_text;
    if (query_link_data) QueryLinkData = query_link_data;
    run.act_on_text = ActOnText;
    run.query_link_data = QueryLinkData;
    if (!run.act_on_text) {
      for (std::string* text : {&run.options, &run.html_options})
        for (const char* key : {"OutputToEvent=", "OutputAllToEvent="}) (void)RemoveOption(text->data(), key);  // absent: nothing to remove
      run.options.resize(std::strlen(run.options.c_str()));
      run.html_options.resize(std::strlen(run.html_options.c_str()));
    }
    ReadExcluded(run);
    run.data_images = DataImagesLimit(Option(run.options, "DataImages="));
    run.resume_after = Option(run.options, "ResumeAfterUNID=");
    char scratch[16];
    const bool append_log = GetOptionYesNo(run.options.c_str(), "AppendLog=", scratch, 0) != 0;
    OpenLog(run, append_log || !run.resume_after.empty());
    export_resources held(this);

    run.buffer = buffer;
    run.length = buffer ? length_out : nullptr;
    if (run.buffer) run.buffer[0] = '\0';
    if (run.length) *run.length = 0;
    (void)SortCollection(nullptr, nullptr, nullptr, run.options.c_str());  // an unsorted collection is exported as it stands
    ChooseExtension(run);
    ReadCapsule(run);
    run.count = Count;
    if (!FirstNode || !GetAvailableDatabase(&FirstNode->key.replica_id, 1) || !DatabaseHandles[CurrentSlot]) return;
    run.report_interval = uint32_t(std::max(0L, std::strtol(Option(run.options, "ReportInterval=").c_str(), nullptr, 10)));
    bool present = false;
    const std::string with_form = Option(run.options, "RenderWithForm=", &present);
    if (present && Is(with_form, "Exact")) {
      run.exact_form = true;
    } else if (present && !with_form.empty() && !Is(with_form, "Yes") && !Is(with_form, "No")) {
      std::free(RenderWithFormPattern);
      RenderWithFormPattern = strdup(with_form.c_str());
    }
    run.native = run.capsule == 1 || GetOptionYesNo(run.options.c_str(), "NativeRender=", scratch, 0) != 0;
    run.subdirectory = GetOptionYesNo(run.html_options.c_str(), "UseSubdirectory=", scratch, 0) != 0;
    run.id_formula = Option(run.options, "UniqueIDFormula=");
    ChoosePrefix(run);

    const plat::DBHANDLE first_db = DatabaseHandles[CurrentSlot];
    plat::STATUS status = plat::NoteCreate(first_db, &held.temp);
    if (!status && run.capsule == 1) status = plat::CompoundTextCreate(held.temp, "Body", &held.page.text);
    if (status) {
      ShowStatusWith("RenderWithForm: ", status);
      held.Stop();
      return;
    }
    if (run.contents && run.capsule != 0 && !SaveContents(run, held.temp, front_pages, end_pages)) {
      held.Stop();
      return;
    }

    bool resuming = !run.resume_after.empty();
    export_count counted;
    counted.restriction = RestrictionWord(FirstNode);
    for (kavel_collection* node = kavel_collection::GetNext(FirstNode, 1, 1); node;
         node = kavel_collection::GetNext(node, 0, 1)) {
      const std::string unid = UnidText(node->key.note_unid);
      if (Excluded(run, unid)) continue;
      if (resuming) {
        if (EqualsNoCase(unid.c_str(), unid.size(), run.resume_after.c_str(), run.resume_after.size())) resuming = false;
        continue;
      }
      ++counted.rows;
      // A document that cannot be opened is left out; a failure while it is
      // exported costs that document only.
      plat::NOTEHANDLE note = 0;
      try {
        if (!GetAvailableDatabase(&node->key.replica_id, 1) || !DatabaseHandles[CurrentSlot]) {
          ReportNotExported(this, unid, "its database could not be opened");
          continue;
        }
        const plat::DBHANDLE db = DatabaseHandles[CurrentSlot];
        if (const plat::STATUS opened = plat::NoteOpenByUNID(db, &node->key.note_unid, 0, &note)) {
          note = 0;
          ReportNotExported(this, unid, "it could not be opened: " + TextOfStatus(opened));
          continue;
        }
        if (!HasFormRestriction(node) || FormMatches(note, node->Iterator()->form)) {
          ++counted.rendered;
          ExportEntry(run, held, note, db, unid, counted);
        }
      } catch (...) {
        LogDocumentCatastrophe(run, unid);
        Error = kStatusDocumentsNotExported;
      }
      if (note) (void)plat::NoteClose(note);  // read only
      if (Interrupted()) {
        ShowStatusMessage("TARNO: Interrupted by user!");
        Status = kStatusBadInput;
        break;
      }
    }
    if (run.report_interval) ReportEnd(run, counted.rendered, counted.rows, counted.restriction);
    if (held.page.text && !Status) {
      // The documents are on the page: a page not written exports none of them.
      std::string failure;
      try {
        failure = SaveCombinedPage(run, held.temp, held.page, front_pages, end_pages);
      } catch (...) {
        failure = "a catastrophic error";
      }
      if (!failure.empty()) {
        ShowProgress(("TARNO: The combined page was not written: " + failure).c_str());
        EntriesProcessed = 0;
        Error = kStatusDocumentsNotExported;
      }
    }
  });
  if (!Status) Status = earlier_status;
}
