// iCalendar entries of calendar documents: the entry writer, the time zones
// of its VTIMEZONE blocks, and the ATTACH properties of a document's
// attachments, pictures and link icons.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

class KavelRTItem;
class RAZAviZiredod;

// One time zone of a calendar: the zone's name (its TZID) and the STANDARD
// and DAYLIGHT parts as ready-made lines, each ended by "\n" (daylight empty
// when the zone keeps no daylight saving time). A list is owned by whoever
// built it and freed with FreeICalNodeList.
struct timezone_ics_info {
  char zone_name[32];
  char standard[256];
  char daylight[256];
  int32_t written;  // 1 once the zone's VTIMEZONE block has been written
  timezone_ics_info* next;
};

// Calendar kinds, from the document's form.
enum : uint16_t { kCalendarNone = 0, kCalendarEvent = 1, kCalendarTask = 2, kCalendarJournal = 3 };
// The kind of the note's form (its "Form" item, else the database's
// default form): "Task" and "TaskNotice" a to-do, "Appointment" and "Notice"
// an event, "JournalEntry" a journal entry (any case); anything else
// kCalendarNone.
uint16_t CalendarKindOfNote(plat::DBHANDLE database, plat::NOTEHANDLE note);

// The zone of the note's "StartTimeZone" item: the text after its last "="
// (cut to 31 characters) into `name` (32 bytes); false when the item is
// missing or holds no "=".
bool ReadTimeZoneName(plat::NOTEHANDLE note, char* name);
// A new entry (session pool) for the note's zone; null when the note names
// no zone or memory is short.
timezone_ics_info* BuildTimeZoneEntry(RAZAviZiredod* session, plat::NOTEHANDLE note);
// The same from the item's text (at most 200 characters are read); null
// when it holds no "=".
timezone_ics_info* BuildTimeZoneFromText(RAZAviZiredod* session, const char* zone_text);
// The entry of the list whose name equals the note's zone name (case
// counts), or null.
timezone_ics_info* FindTimeZoneEntry(plat::NOTEHANDLE note, timezone_ics_info* list);
// Frees every entry of the list; null.
timezone_ics_info* FreeICalNodeList(RAZAviZiredod* session, timezone_ics_info* list);
// The zone's VTIMEZONE block (CR LF line ends).
void AppendTimeZoneBlock(const timezone_ics_info* zone, char* out, uint32_t size);

// Writes one iCalendar entry of the item's document (a VEVENT, a VTODO, or
// a VJOURNAL for a journal entry and for a document of any other form):
// into `buffer` (from its start, at most `size` bytes with the NUL), else
// to `file`, else into the session's return area. With `first` pointing to a nonzero value the
// calendar's head comes first and the value is cleared; with `last` the
// calendar is closed after the entry. `zones` is the caller's list (null: a
// zone built for this call). `attachments_inline` writes the note's files,
// pictures and link icons as ATTACH properties (file output only).
// `content_id` names the HTML part of a message carrying the entry. The
// status of the last step that reports one.
[[nodiscard]] uint16_t WriteICalendarEntry(KavelRTItem* item, char* buffer, uint32_t size, std::FILE* file,
                                           uint16_t kind, const char* options, int* first,
                                           int attachments_inline, timezone_ics_info* zones, int last,
                                           const char* content_id);

// ATTACH properties (to the file; nothing without one): every "$FILE"
// attachment of the note, and the pictures and link icons of the item's
// loaded records (attachment icons only with `attachment_links`). 0.
uint16_t WriteICalendarAttachments(RAZAviZiredod* session, plat::NOTEHANDLE note, std::FILE* file);
uint16_t WriteICalendarImagesAndLinks(KavelRTItem* item, std::FILE* file, int attachment_links);
