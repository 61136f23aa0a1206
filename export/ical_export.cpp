// The iCalendar export of the document that holds an item: the calendar
// kind from the document's form, the item's records loaded, and one entry
// written by the entry writer.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "export/ical.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/session.h"

uint16_t CalendarKindOfNote(plat::DBHANDLE database, plat::NOTEHANDLE note) {
  char form[kFormNameSize] = {};
  plat::ItemGetText(note, "Form", form, sizeof form);
  if (!form[0]) {
    char fallback[kOptionValueMax + 1] = {};
    if (GetDefaultFormName(database, fallback) == 0)
      std::snprintf(form, sizeof form, "%.*s", static_cast<int>(sizeof form - 1), fallback);
  }
  if (CompareAsciiNoCase(form, "Task") == 0 || CompareAsciiNoCase(form, "TaskNotice") == 0) return kCalendarTask;
  if (CompareAsciiNoCase(form, "Appointment") == 0 || CompareAsciiNoCase(form, "Notice") == 0)
    return kCalendarEvent;
  if (CompareAsciiNoCase(form, "JournalEntry") == 0) return kCalendarJournal;
  return kCalendarNone;
}

void KavelRTItem::SaveAsICSInternal(const char* path, const char* /*markup*/, const char* options,
                                    uint16_t options_length, const char* /*generation_options*/,
                                    uint16_t /*generation_length*/, int /*convert_first*/, int to_file,
                                    KavelCollection* /*collection*/, void* /*act_on_text*/,
                                    void* /*query_link_data*/, plat::ORIGINATORID* /*originator*/,
                                    uint16_t /*render_index*/, std::FILE* file, int* first,
                                    timezone_ics_info* time_zone, int last) {
  Guarded(this, [&] {
    (void)GetDebugLevel(Session);  // a level, not a status: nothing here traces
    const char* target = path && path[0] ? path : to_file ? "export.mht" : FieldName;
    if (!target || !target[0]) {
      Status = kStatusNotFound;
      Error = kStatusDependencyFailed;
      return;
    }
    const uint16_t kind = CalendarKindOfNote(DatabaseHandle, Handle);
    // A document without the item's records still gets its entry, with an
    // empty description.
    if (LoadExportRecords(this) && !Everything) Everything = DefineChunk("Everything");
    // The host's options as far as their length goes (0: to their NUL).
    const std::string given =
        options ? std::string(options, options_length ? strnlen(options, options_length) : strlen(options)) : "";
    // The entry's own fallbacks (a name written for its address, a date as
    // the platform's text) leave the item's status alone; a file that could
    // not be written is the export's failure.
    if (WriteICalendarEntry(this, nullptr, 0, file, kind, options ? given.c_str() : nullptr, first, 1, time_zone,
                            last, nullptr) == plat::ERR_IO) {
      Status = plat::ERR_IO;
      Error = kStatusDependencyFailed;
    }
  });
}
