// The iteration export: one call writes the documents of a collection as
// CSV, JSON, XML or an HTML view table, into a file, the caller's buffer or
// the host's ActOnText event. Its stages, the database of the run, the
// pre-scan and the document loop.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "collection/export/view_restriction.h"
#include "format/statuses.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

const char kDashes[] = "--------------------------------------------------";
constexpr uint16_t kPrescanDocuments = 100;
constexpr uint32_t kPrescanNodes = 10000;
constexpr int kOpenFailurePlace = 2101;

const char* FormatName(uint16_t format) {
  if (format & kExportCSV) return "CSV";
  if (format & kExportJSON) return "JSON";
  if (format & kExportHTMLView) return "HTML View";
  return "XML";
}

const char* DefaultFileName(uint16_t format) {
  if (format & kExportCSV) return "export.csv";
  if (format & kExportJSON) return "export.json";
  if (format & kExportXML) return "export.xml";
  return "export.txt";
}

bool SameUnid(const plat::UNIVERSALNOTEID& a, const plat::UNIVERSALNOTEID& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsExcluded(const iter_run& run, const plat::UNIVERSALNOTEID& unid) {
  for (uint16_t i = 0; i < run.exclusion_count; ++i)
    if (SameUnid(run.exclusions[i], unid)) return true;
  return false;
}

void CloseOutputFile(iter_run& run) { CloseRunFile(run, run_file_close::whole); }  // nothing was written to it

// The end of a run that found no database: the message, the file closed
// and the log's last line.
void EndWithoutDatabase(iter_run& run) {
  CloseOutputFile(run);
  CloseLogWith(run, (std::string(kDashes) + "\nDatabase handle is NULL\n").c_str());
}

// Shows a message of the run with its path, or without one, logs it with
// the status and answers its text.
std::string Message(iter_run& run, uint16_t status, const char* with_path, const char* without_path) {
  if (run.has_path) return ShowAndLog(status, with_path, run.format_name, run.path.c_str());
  return ShowAndLog(status, without_path, run.format_name, "");
}

// Opens the run's database by the current slot's path, or by the first
// node's replica ID. False when the run ends.
bool OpenRunDatabase(iter_run& run) {
  KavelCollection* c = run.collection;
  kavel_collection* first = c->FirstNode;
  if (!first) {
    if (run.debug) Message(run, 0, "No documents selected for %s file '%s'", "No documents selected for %s file%s");
    EndWithoutDatabase(run);
    return false;
  }
  char name[1100] = {};
  const uint16_t slot = c->CurrentSlot;
  if (slot < kCollectionDatabases && c->PathTexts[slot] && c->PathTexts[slot][0]) {
    if (plat::NetPathJoin(c->ServerTexts[slot] ? c->ServerTexts[slot] : "", c->PathTexts[slot], name, sizeof name) != 0)
      name[0] = '\0';
  } else if (first->IsSingleDocument()) {
    snprintf(name, sizeof name, "__%08X%08X.nsf", first->key.replica_id.Innards[1], first->key.replica_id.Innards[0]);
  } else if (run.to_file) {
    const std::string text = Message(run, kStatusBadInput, "Failed to create %s file '%s' - missing filepath",
                                     "Failed to create %s file - missing filepath%s");
    CloseOutputFile(run);
    CloseLogWith(run, (std::string(kDashes) + "\n" + text + "\n").c_str());
    c->Status = kStatusOutOfMemory;
    return false;
  }
  plat::STATUS status = name[0] ? OpenDatabaseByName(run.session, "", name, &run.run_db) : static_cast<plat::STATUS>(kStatusBadArgument);
  if (status != 0) {
    Message(run, status, "Error opening database for %s file '%s'", "Error opening database for %s file%s");
    EndWithoutDatabase(run);
    return false;
  }
  return true;
}

// The item lists of the run. False when the run ends (status set).
bool FillItemLists(iter_run& run, const char* item_list, const char* linked_item_list) {
  run.lists = static_cast<iter_itemlists*>(TARNO_ALLOC(run.session, sizeof(iter_itemlists), 1));
  if (!run.lists) {
    run.collection->Status = kStatusOutOfMemory;
    return false;
  }
  iter_itemlists& lists = *run.lists;
  lists.session = run.session;
  lists.format = run.format;
  lists.system_fields = PairYesNo(run, "SystemFields=", false) ? 1 : 0;
  lists.rich_text_fields = PairYesNo(run, "RichTextFields=", true) ? 1 : 0;
  if (run.definition_note) {
    const struct { const char* prefix; iter_itemlist* list; } kLists[] = {
        {"Main", &lists.Main}, {"Prnt", &lists.Prnt}, {"Resp", &lists.Resp}, {"Link", &lists.Link}};
    // The lists of a definition note are taken as they come, but one that
    // memory ran out for would leave its columns out: the run ends.
    for (const auto& one : kLists)
      if (ParseItemListFromNote(run.session, run.definition_note, one.prefix, 1, 20, run.format, &one.list->count,
                                one.list->items) == kStatusOutOfMemory) {
        run.collection->Status = kStatusOutOfMemory;
        return false;
      }
    return true;
  }
  if (item_list && item_list[0] && std::strcmp(item_list, "*") != 0) {
    const uint16_t status = ParseItemList(run.session, run.format, item_list, &lists.Main.count, lists.Main.items,
                                          &lists.system_fields);
    if (status != 0 && status != kStatusBadArgument) {
      LogLine(run, "%s\nError with item parsing.\n", kDashes);
      run.collection->Status = status;
      return false;
    }
  }
  if (linked_item_list && linked_item_list[0] && !(run.format & kExportHTMLView)) {
    const uint16_t status = ParseItemList(run.session, run.format, linked_item_list, &lists.Link.count,
                                          lists.Link.items, nullptr);
    if (status != 0 && status != kStatusBadArgument) {
      LogLine(run, "%s\nError with linked item parsing.\n", kDashes);
      run.collection->Status = status;
      return false;
    }
  }
  return true;
}

bool ListsGiven(const iter_run& run) { return run.lists_given; }

bool PollInterruption() {
  InterruptionHook hook = GetInterruptionHook();
  return hook && hook() != 0;
}

// Looks at up to 100 documents: gathers every item name when no list was
// given, else marks the rich text entries. False when the run ends.
bool Prescan(iter_run& run) {
  KavelCollection* c = run.collection;
  const bool gather = !ListsGiven(run);
  bool scanned_any = false;
  kavel_collection* const first_node = kavel_collection::GetNext(c->FirstNode, 1, 1);
  for (kavel_collection* node = first_node; node; node = kavel_collection::GetNext(node, 0, 1)) {
    if (!c->GetAvailableDatabase(&node->key.replica_id, 1) || IsExcluded(run, node->key.note_unid)) continue;
    ++run.checked;
    const plat::DBHANDLE db = c->DatabaseHandles[c->CurrentSlot];
    plat::NOTEHANDLE note = 0;
    const plat::STATUS opened = db ? plat::NoteOpenByUNID(db, &node->key.note_unid, 0, &note) : plat::STATUS{plat::ERR_INVALID_HANDLE};
    if (opened == plat::ERR_NO_MEMORY) {
      // Not a note that cannot be opened: its items would be left out.
      c->Status = kStatusOutOfMemory;
      CloseLogWith(run, nullptr);
      return false;
    }
    if (opened == 0) {
      const kavel_collection* first = c->FirstNode;
      if (!HasFormRestriction(first) || FormMatches(note, first->Iterator()->form)) {
        // A name list that could not take a name would leave its column out: the run ends.
        if (gather && plat::ItemScan(note, ItemScanCollectNames, run.lists) == kStatusOutOfMemory) {
          plat::NoteClose(note);
          c->Status = kStatusOutOfMemory;
          CloseLogWith(run, nullptr);
          return false;
        }
        if (!gather) CheckRichTextItems(note, run.lists);
        ++run.scanned;
        scanned_any = true;
      }
      plat::NoteClose(note);
    }
    if (run.scanned >= kPrescanDocuments || (run.single && run.scanned >= 1) || run.checked > kPrescanNodes) break;
  }
  ReportPrescanProgress(run);
  if (run.checked % 1000 != 0 && PollInterruption()) {
    c->Status = kStatusBadInput;
    ShowStatusMessage("TARNO: Interrupted by user!");
    if (run.file) {
      CloseLogWith(run, "Interrupted by user.\n");
      return false;
    }
  }
  if (!first_node || (HasFormRestriction(c->FirstNode) && !scanned_any)) {
    const std::string text = Message(run, kStatusBadInput, "No documents found to add to %s file '%s'",
                                     "No documents found to add to %s file%s");
    c->Status = kStatusNotFound;
    CloseLogWith(run, (text + "\n").c_str());
    return false;
  }
  return true;
}

void CloseDocument(iter_run& run) {
  if (run.response) plat::NoteClose(run.response);
  if (run.note) plat::NoteClose(run.note);
  run.note = run.response = 0;
}

void FormDocumentName(iter_run& run) {
  plat::ORIGINATORID oid{};
  (void)plat::NoteGetHeader(run.note, plat::NOTE_OID, &oid);  // a header that cannot be read leaves the zero UNID: the record still gets a name
  snprintf(run.unid_text, sizeof run.unid_text, "%08lX%08lX%08lX%08lX",
           static_cast<unsigned long>(oid.File.Innards[1]), static_cast<unsigned long>(oid.File.Innards[0]),
           static_cast<unsigned long>(oid.Note.Innards[1]), static_cast<unsigned long>(oid.Note.Innards[0]));
  std::strcpy(run.document_name, run.unid_text);
  char formula[kOptionValueMax + 1] = {};
  if (!run.to_file || !PairText(run, "UniqueIDFormula=", formula, kOptionValueMax) || !formula[0]) return;
  char result[257] = {};
  uint16_t type = 0;
  if (EvaluateFormulaToText(run.session, run.note, formula, 0, 0, &type, result, sizeof result, 0, 0, 0) != 0 ||
      !result[0])
    return;
  const char* cut = FileNamePart(result);
  const char* name = *cut ? cut : result;
  // At most 63 bytes, ending between whole characters of the set the
  // formula's text is in: the export's output set, else the process's.
  plat::NlsInfo* const output = run.session->Globals ? run.session->Globals->export_converter : nullptr;
  const size_t most = sizeof run.document_name - 1;
  const size_t length = output ? plat::WholeCharacterLength(output, name, most)
                               : plat::WholeCharacterLength(plat::CS_LMBCS, name, most);
  std::memcpy(run.document_name, name, length);
  run.document_name[length] = '\0';
}

// One row: its opening and repeat cells, its values and its closing.
// False when the run ends.
bool WriteRow(iter_run& run) {
  const bool opening = (run.format & (kExportJSON | kExportXML)) ||
                       ((run.format & kExportCSV) && (run.include_unid || run.include_parent_unid ||
                                                      run.link_extension[0] || run.link_base[0] ||
                                                      run.repeat == repeat_mode::attachment));
  if (opening && WriteRecordOpening(run) != 0) {
    run.collection->Error = kStatusBadInput;
    return false;
  }
  WriteRowMembers(run);
  if ((run.format & kExportHTMLView) && WriteViewRow(run) != 0) {
    run.collection->Error = kStatusBadInput;
    return false;
  }
  WriteRecordValues(run);
  WriteRecordClosing(run, false);
  ++run.rows;
  return true;
}

// The rows of the document (one, or its repeated rows), then its log line.
void WriteRecord(iter_run& run, plat::DBHANDLE db) {
  const uint32_t count = PrepareRows(run, db);
  for (uint32_t n = 1; n <= count && DocumentGoesOn(run); ++n) {
    if (!StartRow(run, n)) continue;
    const bool written = WriteRow(run);
    EndRow(run);
    if (!written) break;
  }
  ReleaseRows(run);
  LogRecordDone(run);
}

enum class loop_end { normal, abort, stop };

// The documents, in collection order. How the loop ended.
loop_end DocumentLoop(iter_run& run) {
  KavelCollection* c = run.collection;
  bool resume_pending = run.resume;
  uint32_t written = 0;
  for (kavel_collection* node = FirstLoopNode(run); node; node = NextLoopNode(run, node)) {
    const plat::UNIVERSALNOTEID unid = node->key.note_unid;
    if (run.unid && !SameUnid(*run.unid, unid)) continue;
    if (run.single && written >= 1) break;
    if (IsExcluded(run, unid)) continue;
    if (resume_pending) {
      if (SameUnid(unid, run.resume_unid)) resume_pending = false;
      continue;
    }
    if (!c->GetAvailableDatabase(&node->key.replica_id, 1)) continue;
    const plat::DBHANDLE db = c->DatabaseHandles[c->CurrentSlot];
    if (!db) continue;
    if (run.used > kIterBufferLimit) {
      if (run.event_output) {
        (void)c->RaiseActOnText(run.buffer, static_cast<uint16_t>(run.used));  // failures are in Status
        run.used = 0;
        run.buffer[0] = '\0';
      } else {
        if (run.raise_on_buffer_limit) c->Error = kStatusOutputLimit;
        else ShowStatusMessage("TARNO: Collection output buffer size cutoff - additional documents skipped");
        return loop_end::normal;
      }
    }
    ++run.processed;
    ++written;
    if (run.processed % 1000 == 0) KavelFreeUpExcess(run.session, 0, 4096);
    plat::TimeNow(&run.record_start);
    const uint32_t flags = (run.include_responses ? static_cast<uint32_t>(plat::OPEN_RESPONSE_IDTABLE) : 0u);
    const plat::STATUS opened = plat::NoteOpenByUNID(db, &unid, flags, &run.note);
    if (opened == plat::ERR_NO_MEMORY) {
      // Not a document that cannot be opened: the export would go on without it.
      run.note = 0;
      c->Error = kStatusOutOfMemory;
    } else if (opened != 0) {
      run.note = 0;
      if (run.debug > 2) {
        char text[33] = {};
        LogText(opened, "%s: Error opening UNID '%s' to iterate at %d", "Tarno", FormatUNID(&unid, text),
                kOpenFailurePlace);
      }
    } else if (HasFormRestriction(node) && !FormMatches(run.note, node->Iterator()->form)) {
      CloseDocument(run);
      continue;
    } else {
      FormDocumentName(run);
      LogAboutToProcess(run);
      if (!PassesViewSelection(run)) {
        CloseDocument(run);
        continue;
      }
      // A break asked for by the user ends the run as an interruption: the
      // output is not complete and must not look so.
      if (run.processed % 100 == 0 && plat::BreakCheck()) {
        CloseDocument(run);
        return loop_end::abort;
      }
      if (ListsGiven(run) && run.processed <= 100) CheckRichTextItems(run.note, run.lists);
      ReportProgress(run, false);
      if (!SplitFile(run)) {
        CloseDocument(run);
        return loop_end::stop;
      }
      c->EntriesProcessed += 1;
      c->DocumentErrorMark = 0;
      WriteRecord(run, db);
    }
    CloseDocument(run);
    if (!(run.format & (kExportJSON | kExportXML))) FlushOutput(run);
    if (c->Error || PollInterruption()) return loop_end::abort;
    if ((run.format & kExportJSON) && !(run.single)) {
      // records of JSON are separated by commas: the next one writes it
    }
  }
  return loop_end::normal;
}

void Release(iter_run& run) {
  // The run's converter goes with the run: nothing reads it between runs,
  // and the session does not release it when it ends.
  if (run.session->Globals && run.session->Globals->export_converter) {
    plat::NlsUnload(run.session->Globals->export_converter);
    run.session->Globals->export_converter = nullptr;
  }
  CloseViewRead(run);
  ReleaseViewTable(run);
  if (run.lists) {
    (void)FreeItemLists(run.lists);  // a release
    TARNO_FREE(run.session, run.lists);
    run.lists = nullptr;
  }
  if (run.generation) TARNO_FREE(run.session, run.generation);
  run.generation = nullptr;
  if (run.own_buffer && run.buffer) TARNO_FREE(run.session, run.buffer);
  run.buffer = nullptr;
  if (run.run_db) plat::DbClose(run.run_db);
  run.run_db = 0;
  // A file is kept only when the run went through and the file took every write.
  CloseRunFile(run, run_file_close::whole);
}

void AbortRun(iter_run& run) {
  KavelCollection* c = run.collection;
  c->Status = kStatusBadInput;
  if (!c->Error) ShowStatusMessage("TARNO: Interrupted by user!");
  if (run.file && run.used) (void)std::fwrite(run.buffer, 1, run.used, run.file);  // the run has failed already (257)
  // The file keeps what the run wrote before it was interrupted.
  CloseRunFile(run, run_file_close::as_written);
  CloseLogWith(run, "Interrupted by Ctrl-Break.\n");
}

void FinishRun(iter_run& run) {
  ReportProgress(run, true);
  WriteClosing(run);
  if (run.file || run.event_output) {
    const uint32_t block = run.block_size;
    run.block_size = 0;  // the last block goes out whatever its size
    FlushOutput(run);
    run.block_size = block;
  }
  if (run.debug) Message(run, 0, "Finished with %s file '%s'.", "Finished generating %s stream.%s");
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  char date[64] = {};
  const std::string end = std::string(kDashes) + "\n" +
                          (FormatRFC822Date(&now, date) ? "Completed processing: " + std::string(date) + "\n"
                                                        : std::string("Completed processing\n"));
  CloseLogWith(run, end.c_str());
}

void RunIteration(iter_run& run, const char* item_list, const char* linked_item_list, char* buffer) {
  KavelCollection* c = run.collection;
  run.debug = GetDebugLevel(run.session);
  c->EntriesProcessed = 0;
  run.pairs = SplitOptions(run.properties, run.names, run.lengths, kIterPairMax);
  ReadDefinitionNote(run);
  run.format_name = FormatName(run.format);
  if (run.to_file && !run.has_path) run.path = DefaultFileName(run.format);
  if (PairYesNo(run, "Sort=", false)) (void)c->SortCollection("", "", "", run.properties);  // an unsorted collection is written as it stands
  ReadExclusions(run);
  ChooseFolders(run);
  plat::TimeNow(&run.run_start);
  run.interval_start = run.record_start = run.run_start;
  ReadRunSwitches(run);
  if (!BuildGenerationText(run)) {
    c->Status = kStatusOutOfMemory;
    return;
  }
  ChooseCharset(run);
  OpenLog(run);
  if (run.debug) Message(run, 0, "Opening %s file '%s'...", "Generating %s stream...%s");
  if (!OpenOutputFile(run)) return;
  run.buffer = buffer;
  if (!run.buffer) {
    run.buffer = static_cast<char*>(TARNO_ALLOC(run.session, kIterBufferSize, 1));
    run.own_buffer = true;
    if (!run.buffer) {
      c->Status = kStatusOutOfMemory;
      return;
    }
  }
  run.buffer[0] = '\0';
  if (!OpenRunDatabase(run)) return;
  ReadRelatedAndEvents(run);
  ReadRepeatOptions(run);
  PrepareAnswerUnits(run);
  if (!FillItemLists(run, item_list, linked_item_list)) {
    CloseLogWith(run, nullptr);
    return;
  }
  if (item_list && item_list[0]) OpenViewRead(run);
  const bool view_restricted = !run.unid && HasFormRestriction(c->FirstNode);
  run.lists_given = run.definition_note || run.lists->Main.count > 0 || run.lists->Link.count > 0;
  if (c->FirstNode && (!ListsGiven(run) || view_restricted) && !Prescan(run)) return;
  ReadRecordSwitches(run);
  if (PairText(run, "RTFieldsToFiles=", run.scratch, 10) && CompareAsciiNoCase(run.scratch, "No") != 0 &&
      run.attachment_folder[0])
    (void)CreateDirectoryPath(run.attachment_folder);  // a failure is logged there; what cannot be written there fails on its own
  MarkPassedOver(run);
  WriteOpening(run);
  StartViewSelection(run);
  const loop_end end = c->Error ? loop_end::abort : DocumentLoop(run);
  if (end == loop_end::abort) AbortRun(run);
  else if (end == loop_end::normal) FinishRun(run);
}

}  // namespace

void KavelCollection::SaveAsIterInternal(const char* path, const char* markup, const char* item_list,
                                         const char* linked_item_list, uint16_t format, const char* properties,
                                         uint16_t properties_length, char* buffer, int to_file,
                                         const plat::UNIVERSALNOTEID* unid, QueryLinkDataHandler query_link_data,
                                         ActOnTextHandler act_on_text) {
  Guarded(this, [&] {
    auto run = std::make_unique<iter_run>();
    run->collection = this;
    run->session = Session;
    run->format = format;
    run->markup = markup;
    run->to_file = to_file;
    run->unid = unid;
    run->has_path = path && path[0];
    if (format & kExportHTMLView) run->view_name = linked_item_list;
    if (run->has_path) run->path = path;
    const std::string options =
        properties ? std::string(properties, properties_length ? strnlen(properties, properties_length) : std::strlen(properties))
                   : std::string();
    run->properties = options.c_str();
    run->properties_length = static_cast<uint16_t>(options.size());
    if (query_link_data) QueryLinkData = query_link_data;
    if (act_on_text) ActOnText = act_on_text;
    // The run stops on an error word set while it runs, and keeps its files
    // only while its status word stays clear; words left by an earlier call
    // must do neither, and stay when this run sets none.
    const uint16_t earlier_error = Error;
    const uint16_t earlier_status = Status;
    Error = 0;
    Status = 0;
    RunIteration(*run, item_list, linked_item_list, buffer);
    ReleaseRows(*run);
    CloseDocument(*run);
    Release(*run);
    if (!Error) Error = earlier_error;
    if (!Status) Status = earlier_status;
  });
}
