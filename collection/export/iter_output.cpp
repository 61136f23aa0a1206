// Where the iteration export writes: the folders, the output file and its
// split files, the output buffer handed to the file or the host's event,
// the export log and the progress texts.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/iter_run.h"
#include "collection/export/view_restriction.h"
#include "format/statuses.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "session/session.h"

namespace {

const char kDashes[] = "--------------------------------------------------";

// The part of the path from its last "." (npos when it has none).
size_t ExtensionAt(const std::string& path) { return path.rfind('.'); }

// Longer folders are cut to 2,047 characters, the bound BuildGenerationText counts on when it
// sizes its clause.
void CopyFolder(char* out, const std::string& folder) { snprintf(out, kIterFolderSize, "%.2047s", folder.c_str()); }

// A file that does not take the buffer fails the run; the first failure is kept.
void WriteBuffer(iter_run& run) {
  if (run.file && run.used) {
    bool written = std::fwrite(run.buffer, 1, run.used, run.file) == run.used;
    // The flush comes first in the expression so that it still runs after a short write. It also
    // brings out errors that buffered writing would hide until the close.
    if (run.used > 1000) written = std::fflush(run.file) == 0 && written;
    if (!written && !run.collection->Status) run.collection->Status = plat::ERR_IO;
  }
}

void EmptyBuffer(iter_run& run) {
  ++run.hand_ons;
  run.used = 0;
  run.buffer[0] = '\0';
}

// Hands the buffer up to and including its last blank or colon to the
// event and keeps the rest at its start.
void RaisePart(iter_run& run) {
  uint32_t cut = run.used;
  while (cut > 0 && run.buffer[cut - 1] != ' ' && run.buffer[cut - 1] != ':') --cut;
  if (cut == 0) cut = run.used;
  (void)run.collection->RaiseActOnText(run.buffer, static_cast<uint16_t>(cut > 0xFFFF ? 0xFFFF : cut));  // failures are in Status
  std::memmove(run.buffer, run.buffer + cut, run.used - cut);
  ++run.hand_ons;
  run.used -= cut;
  run.buffer[run.used] = '\0';
}

// The format takes the format name and then the file name. The message goes to the status display,
// the session log and the export log, which is closed here, so later LogLine calls of the run
// write nothing. The Status set at the end marks the run as failed.
void FailFile(iter_run& run, const char* format, const char* name) {
  char text[2600];
  snprintf(text, sizeof text, format, run.format_name, name);
  ShowStatusMessage(text);
  LogText(kStatusBadInput, "%s", text);
  CloseLogWith(run, (std::string(kDashes) + "\n" + text + "\n").c_str());
  run.collection->Status = kStatusOutOfMemory;
}

}  // namespace

const char* LineEnd(const iter_run& run) { return (run.format & kExportCSV) ? "\r\n" : "\n"; }

// Copies by length, so the text may hold NUL bytes. What happens when the buffer fills depends on
// the target: a file gets the buffer written, an event gets a part of it, and the caller's own
// buffer ends the text with an error. Null text is ignored.
void Append(iter_run& run, const char* text, size_t length) {
  if (!text) return;
  // Done before the loop so that the category key sees the text in one piece, whether or not the
  // buffer fills in the middle of it.
  if (run.view.keying) KeepCategoryKey(run.view, text, length);
  while (length > 0) {
    // One byte is held back for the terminator, which is written after the loop at run.used.
    const size_t room = kIterBufferSize - 1 - run.used;
    if (length <= room) {
      std::memcpy(run.buffer + run.used, text, length);
      run.used += static_cast<uint32_t>(length);
      break;
    }
    if (run.file) {
      std::memcpy(run.buffer + run.used, text, room);
      run.used += static_cast<uint32_t>(room);
      WriteBuffer(run);
      EmptyBuffer(run);
    } else if (run.event_output) {
      std::memcpy(run.buffer + run.used, text, room);
      run.used += static_cast<uint32_t>(room);
      RaisePart(run);
    } else {
      // The caller's buffer is full: the rest is cut, and the run fails with
      // the buffer limit rather than answering a cut text as the export.
      std::memcpy(run.buffer + run.used, text, room);
      run.used += static_cast<uint32_t>(room);
      // An Error or Status already set is kept, so the first cause of a failed run is the one
      // reported.
      if (!run.collection->Error) run.collection->Error = kStatusOutputLimit;
      if (!run.collection->Status) run.collection->Status = kStatusOutputLimit;
      break;
    }
    text += room;
    length -= room;
  }
  run.buffer[run.used] = '\0';
}

void Append(iter_run& run, const char* text) { Append(run, text, text ? std::strlen(text) : 0); }

// Written whole whatever its length (an element name comes from the
// caller's item list): a text longer than the small area is formatted again
// into one of its size.
void AppendFormat(iter_run& run, const char* format, ...) {
  char text[4200];
  // The first vsnprintf uses up args, so the second pass needs its own copy, taken before it. A
  // negative result, a formatting error, appends nothing.
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > 0 && static_cast<size_t>(n) < sizeof text) {
    Append(run, text, static_cast<size_t>(n));
  } else if (n > 0) {
    std::string large(static_cast<size_t>(n) + 1, '\0');
    (void)vsnprintf(large.data(), large.size(), format, again);  // the same length as measured
    Append(run, large.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

// The format must take two strings at most, a and then b. The text is cut to the local buffer, and
// the returned copy is what was shown and logged.
std::string ShowAndLog(uint16_t status, const char* format, const char* a, const char* b) {
  char text[2600];
  snprintf(text, sizeof text, format, a, b);
  ShowStatusMessage(text);
  LogText(status, "%s", text);
  return text;
}

// For a file export to "C:\out\list.csv" the output folder is "C:\out\" and the attachments go to
// "C:\out\list_files\". Without a path the output folder is the temporary directory and the
// attachment folder comes from AttachmentDirectory= or else ImageDirectory=; if both are empty it
// stays empty.
void ChooseFolders(iter_run& run) {
  std::string folder;
  if (run.to_file && run.has_path) {
    size_t cut = run.path.rfind('\\');
    if (cut == std::string::npos) cut = run.path.rfind('/');
    if (cut != std::string::npos) folder = run.path.substr(0, cut + 1);
  }
  if (folder.empty()) folder = plat::TempDirectory();
  CopyFolder(run.output_folder, folder);

  std::string attachments;
  if (run.has_path) {
    const size_t dot = ExtensionAt(run.path);
    attachments = (dot == std::string::npos ? run.path : run.path.substr(0, dot)) + "_files";
    (void)CreateDirectoryPath(attachments.c_str());  // a failure is logged there; what cannot be written there fails on its own
  } else {
    char value[kIterFolderSize] = {};
    // Two bytes are left free, one for the backslash added below and one for the terminator.
    if (!PairText(run, "AttachmentDirectory=", value, kIterFolderSize - 2) || !value[0])
      PairText(run, "ImageDirectory=", value, kIterFolderSize - 2);
    attachments = value;
  }
  if (!attachments.empty() && attachments.back() != '\\') attachments += '\\';
  if (attachments.size() >= kIterFolderSize) attachments.resize(kIterFolderSize - 1);
  CopyFolder(run.attachment_folder, attachments);
}

// Uses the export's path with the extension replaced: "list.csv" logs to "list.log". A log that
// cannot be opened is reported but does not stop the export, since LogLine and CloseLogWith do
// nothing without a log file. A resumed run appends to the earlier log.
void OpenLog(iter_run& run) {
  if (!run.to_file) return;
  char value[kOptionValueMax + 1] = {};
  if (!PairText(run, "Logging=", value, kOptionValueMax) || !value[0] || CompareAsciiNoCase(value, "None") == 0) return;
  const size_t dot = ExtensionAt(run.path);
  const std::string name = (dot == std::string::npos ? run.path : run.path.substr(0, dot)) + ".log";
  FILE* log = std::fopen(name.c_str(), run.resume ? "ab" : "wb");
  if (!log) {
    ShowAndLog(kStatusBadInput, "Failed to open log file '%s' for %s", name.c_str(), run.format_name);
    return;
  }
  run.collection->LogFile = log;
  // Mode 1 limits LogRecordDone to records with errors; mode 2 logs each record it is called for.
  run.collection->LoggingMode = FindNoCase(value, "Error") ? 1 : 2;
  char text[2600];
  snprintf(text, sizeof text, run.resume ? "Re-Opened log file '%s' for %s" : "Opened log file '%s' for %s",
           name.c_str(), run.format_name);
  ShowStatusMessage(text);
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  char date[64] = {};
  if (FormatRFC822Date(&now, date))
    LogLine(run, "Opened log file '%s' for export to %s at %s\n%s\n", name.c_str(), run.format_name, date, kDashes);
  else
    LogLine(run, "Opened log file '%s' for export to %s\n%s\n", name.c_str(), run.format_name, kDashes);
}

void LogLine(iter_run& run, const char* format, ...) {
  FILE* log = run.collection->LogFile;
  if (!log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
}

// Clearing the pointer makes a second call harmless. A null text closes the log without a last
// line.
void CloseLogWith(iter_run& run, const char* text) {
  FILE* log = run.collection->LogFile;
  if (!log) return;
  if (text) std::fputs(text, log);
  std::fclose(log);
  run.collection->LogFile = nullptr;
  run.collection->LoggingMode = 0;
}

// The output file is written byte for byte (binary), so that line ends are
// the ones the format writes on every platform: CR LF for CSV.
bool OpenOutputFile(iter_run& run) {
  if (!run.to_file) return true;
  char text[2600];
  snprintf(text, sizeof text, "Exporting %s file to '%s'...", run.format_name, run.path.c_str());
  ShowStatusMessage(text);
  // A resumed export appends to the file of the run it resumes.
  run.file_path = run.path;
  run.part_file.clear();
  run.file = run.resume ? std::fopen(run.path.c_str(), "ab") : plat::OpenPartFile(run.path.c_str(), "wb", &run.part_file);
  if (!run.file) {
    FailFile(run, "Failed to open %s file '%s'", run.path.c_str());
    return false;
  }
  if (run.debug) ShowAndLog(0, "Open %s file '%s' successfully", run.format_name, run.path.c_str());
  return true;
}

// With run_file_close::whole the file is kept only if the run has no Status; as_written keeps it
// even after a failure. Buffered text is not written here, so flush before calling. A second call
// finds run.file null and returns.
void CloseRunFile(iter_run& run, run_file_close how) {
  if (!run.file) return;
  KavelCollection* c = run.collection;
  // Read before the close, so that an error of the close itself does not replace the status of an
  // earlier failure.
  const bool whole = !c->Status;
  const bool keep = whole || how == run_file_close::as_written;
  // What the file did not take at its close fails the run, unless it failed already.
  if (!plat::ClosePartFile(run.file, run.part_file, run.file_path.c_str(), keep) && whole) c->Status = plat::ERR_IO;
  run.file = nullptr;
  run.part_file.clear();
}

void FailRunForMemory(iter_run& run) {
  KavelCollection* c = run.collection;
  c->Error = kStatusOutOfMemory;
  // Error is overwritten, while Status keeps an earlier failure.
  if (!c->Status) c->Status = kStatusOutOfMemory;
}

// The regular flush point. A file takes whatever is there; an event gets the whole buffer without
// a cut at a blank, and only once block_size is reached or when that is 0. With neither, the
// buffer must stay untouched, because it is the result.
void FlushOutput(iter_run& run) {
  if (run.file && run.used) {
    WriteBuffer(run);
  } else if (!run.file && run.event_output) {
    if (run.used && (run.block_size == 0 || run.used >= run.block_size))
      (void)run.collection->RaiseActOnText(run.buffer, static_cast<uint16_t>(run.used));  // failures are in Status
    else
      return;  // too little for a block: it stays for the next flush point
  } else if (!run.file) {
    return;  // the buffer is the caller's result
  }
  EmptyBuffer(run);
}

// Keeps long records from filling the buffer: small amounts wait, and an event gets a part cut by
// RaisePart, whose remainder stays in the buffer.
void FlushAfterValue(iter_run& run) {
  if (run.file) {
    if (run.used > kIterValueFlush) {
      WriteBuffer(run);
      std::fflush(run.file);
      EmptyBuffer(run);
    }
  } else if (run.event_output) {
    if ((run.block_size == 0 && run.used > kIterValueFlush) || (run.block_size && run.used >= run.block_size))
      RaisePart(run);
  }
}

// Unlike FlushOutput, an event gets its part here even when the block size is not reached.
void FlushAtBreak(iter_run& run) {
  if (run.file) FlushOutput(run);
  else if (run.event_output && run.used) RaisePart(run);
}

bool SplitFile(iter_run& run) {
  const uint32_t done = run.collection->EntriesProcessed;
  // The zero test of max_rows has to stand before the modulo. With 1,000 rows per file the split
  // comes at 1,000, 2,000 and so on; with nothing processed there is no split.
  if (!run.file || run.max_rows == 0 || !(run.format & kExportCSV) || done == 0 || done % run.max_rows) return true;
  // The buffered rows still belong to the old file, so they are written before it closes.
  WriteBuffer(run);
  EmptyBuffer(run);
  CloseRunFile(run, run_file_close::whole);
  const size_t dot = ExtensionAt(run.path);
  if (dot == std::string::npos) {
    FailFile(run, "Problem opeing %s file '%s'", run.path.c_str());
    return false;
  }
  // The number goes before the extension: after 1,000 of 1,000 rows "list.csv" is followed by
  // "list2.csv", after 2,000 by "list3.csv". The first file keeps its plain name.
  const std::string name = run.path.substr(0, dot) + std::to_string(done / run.max_rows + 1) + run.path.substr(dot);
  run.file_path = name;
  run.file = plat::OpenPartFile(name.c_str(), "wb", &run.part_file);
  if (!run.file) {
    FailFile(run, "Failed to open %s file '%s'", name.c_str());
    return false;
  }
  // Repeats the kept head at the top of the new file, so that each part can be read by itself.
  if (!run.head_copy.empty()) Append(run, run.head_copy.data(), run.head_copy.size());
  return true;
}

// The name is added only where it differs from the UNID text. The flush hands the line to the
// system, so that if the process ends while working on a document the log still names it.
void LogAboutToProcess(iter_run& run) {
  if (!run.collection->LogFile) return;
  if (std::strcmp(run.document_name, run.unid_text) != 0)
    LogLine(run, "%s: About to process as '%s'\n", run.unid_text, run.document_name);
  else
    LogLine(run, "%s: About to process\n", run.unid_text);
  std::fflush(run.collection->LogFile);
}

void LogRecordDone(iter_run& run) {
  const bool errors = run.collection->DocumentErrorMark != 0;
  if (!run.collection->LogFile || !(run.collection->LoggingMode == 2 || errors)) return;
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  const double seconds = plat::TimeDifference(&now, &run.record_start);
  char interval[64] = "";
  // Intervals of two seconds or less are left out, which makes slow documents stand out in the
  // log.
  if (seconds > 2) snprintf(interval, sizeof interval, " %3.2f seconds this interval", seconds);
  char stamp[32] = {};
  const char* word = errors ? "processed with errors" : "processed";
  if (FormatLogTimeStamp(&now, stamp)) LogLine(run, "%s (%s): %s%s\n", run.unid_text, stamp, word, interval);
  else LogLine(run, "%s: %s%s\n", run.unid_text, word, interval);
  // Restarted only when a line was written; after an early return the old start time stays.
  run.record_start = now;
}

namespace {

void ShowProgressText(const char* text) {
  ShowStatusMessage(text);
  LogText(0, "%s", text);
}

// The word a view restricted by a key or a form names, while fewer
// documents were exported than the view has rows; else null.
const char* RestrictedWord(const iter_run& run) {
  const KavelCollection* c = run.collection;
  return c->EntriesProcessed < c->Count ? RestrictionWord(c->FirstNode) : nullptr;
}

void RowsProgress(const iter_run& run, char* text, size_t size) {
  const KavelCollection* c = run.collection;
  if (const char* word = RestrictedWord(run))
    snprintf(text, size, "%ld of %ld rows in view, %ld documents processed. %ld rows written to %s (only those matching %s).",
             static_cast<long>(run.processed), static_cast<long>(c->Count), static_cast<long>(c->EntriesProcessed),
             static_cast<long>(run.rows), run.format_name, word);
  else
    snprintf(text, size, "%ld of %ld processed. %ld rows written to %s", static_cast<long>(run.processed),
             static_cast<long>(c->Count), static_cast<long>(run.rows), run.format_name);
}

}  // namespace

void ReportPrescanProgress(const iter_run& run) {
  const uint32_t r = run.report_interval;
  const KavelCollection* c = run.collection;
  // Zero means no reports, and the test has to come before the modulo.
  if (r == 0 || run.checked % r != 0) return;
  char text[512];
  const char* word = RestrictionWord(c->FirstNode);
  // The restricted wording also needs a multiple of 1,000: with an interval of 300 the reports at
  // 300, 600 and 900 use the general text, the one at 3,000 names the restriction.
  if (word && run.checked % 1000 == 0)
    snprintf(text, sizeof text, "%ld of %ld rows in view, %ld documents processed, %ld rows written (only those matching %s).",
             static_cast<long>(run.checked), static_cast<long>(c->Count), static_cast<long>(run.scanned),
             static_cast<long>(run.rows), word);
  else
    snprintf(text, sizeof text, "%ld of %ld documents, %ld checked, %ld rows written.", static_cast<long>(run.checked),
             static_cast<long>(c->Count), static_cast<long>(run.scanned), static_cast<long>(run.rows));
  ShowProgressText(text);
}

void ReportProgress(iter_run& run, bool at_end) {
  const uint32_t r = run.report_interval;
  const KavelCollection* c = run.collection;
  if (r == 0 || c->Count == 0) return;
  const uint32_t p = run.processed;
  // With 250 documents and an interval of 100 the texts come at 100, 200 and 250: the last
  // document reports even off the interval. at_end skips this test.
  if (!at_end && !(p % r == 0 || p >= c->Count)) return;
  const bool per_row = run.repeat == repeat_mode::chunk || run.repeat == repeat_mode::item;
  char text[512];
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  // Where one document can give several rows, and at the end, rows are counted beside documents.
  // Only the last branch shows times, and only it restarts the interval clock.
  if (at_end || per_row) {
    RowsProgress(run, text, sizeof text);
  } else if (const char* word = RestrictedWord(run)) {
    snprintf(text, sizeof text, "%ld of %ld rows in view, %ld documents written to %s. Only those matching %s were exported.",
             static_cast<long>(p), static_cast<long>(c->Count), static_cast<long>(c->EntriesProcessed), run.format_name,
             word);
  } else {
    snprintf(text, sizeof text, "%ld of %ld written to %s after %3.2f total seconds, %3.2f seconds this interval",
             static_cast<long>(p), static_cast<long>(c->Count), run.format_name,
             plat::TimeDifference(&now, &run.run_start), plat::TimeDifference(&now, &run.interval_start));
    run.interval_start = now;
  }
  ShowProgressText(text);
}
