// One iCalendar entry of a calendar document: the calendar's head, the
// zone's VTIMEZONE block, the component with its dates, summary, people,
// description (rendered from the item, as plain text and as HTML), location
// and UID, and the calendar's end. Lines end with CR LF and are folded
// before they pass 75 octets; text values are escaped.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/ical.h"
#include "export/ical_text.h"
#include "export/mail_names.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/names.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "session/session.h"

namespace {

constexpr uint32_t kRenderRoom = kReturnAreaSize - 1;  // what a rendering may fill
// Room a description in a buffer leaves for the lines after it: the next
// property's name, the location, the UIDs and the closing lines.
constexpr uint32_t kEntryTailRoom = 2048;
constexpr uint16_t kAttendeeRoom = 132;
constexpr size_t kFoldColumn = 74;

struct ical_run {
  KavelRTItem* item = nullptr;
  RAZAviZiredod* session = nullptr;
  plat::NOTEHANDLE note = 0;
  char* buffer = nullptr;
  uint32_t size = 0;
  std::FILE* file = nullptr;
  std::string text;   // assembled and not yet written
  uint32_t used = 0;  // bytes of the caller's buffer written
  uint16_t status = 0;
  bool cut = false;   // the caller's buffer was full: nothing more goes in
  timezone_ics_info* zone = nullptr;
  char unid[kUNIDTextSize] = {};
  plat::TIMEDATE created_stamp{};  // the note part of the originator ID
};

std::string ItemText(plat::NOTEHANDLE note, const char* name, uint16_t characters) {
  return plat::LmbcsToUtf8(ItemTextWhole(note, name, characters));
}

void Line(ical_run& r, const std::string& line) { AppendICalLine(r.text, line); }

// The assembled text goes to the file, or into the caller's buffer.
void Flush(ical_run& r) {
  if (r.text.empty()) return;
  if (r.file) {
    if (std::fwrite(r.text.data(), 1, r.text.size(), r.file) != r.text.size() && !r.status)
      r.status = plat::ERR_IO;
  } else if (r.buffer) {
    // A text longer than the room is cut after its last whole line there,
    // and what follows is left out, so the buffer never holds part of a
    // property, part of a character or a gap.
    const uint32_t room = r.size > r.used + 1 ? r.size - r.used - 1 : 0;
    size_t n = r.cut ? 0 : r.text.size();
    if (n > room) {
      const size_t eol = room ? r.text.rfind('\n', room - 1) : std::string::npos;
      n = eol == std::string::npos ? 0 : eol + 1;
      r.cut = true;
    }
    std::memcpy(r.buffer + r.used, r.text.data(), n);
    r.used += static_cast<uint32_t>(n);
    if (r.used < r.size) r.buffer[r.used] = 0;  // a buffer of no bytes holds no terminator either
    if (r.cut && !r.status) r.status = kStatusBufferTooSmall;
  } else {
    return;  // the session's text is handed over at the end
  }
  r.text.clear();
}

// The time as a date property's value: UTC digits with "Z", or the digits
// of the time's own zone; the platform's text when neither can be formed.
std::string DateText(ical_run& r, const plat::TIMEDATE& td, bool local) {
  char text[96] = {};
  uint16_t length = 0;
  if (FormatISODateTime(&td, text, &length, local ? 6 : 5)) return std::string(text, length);
  const plat::STATUS status = plat::TimeToText(&td, text, 81, &length);
  if (status) r.status = static_cast<uint16_t>(status);
  return std::string(text, length);
}

// A time the note holds: false when the item is missing, is not a time or
// holds none (all zero).
bool HeldTime(plat::NOTEHANDLE note, const char* name, plat::TIMEDATE* td) {
  return plat::ItemGetTime(note, name, td) && (td->Innards[0] || td->Innards[1]);
}

// A date property; one without a value is left out, as readers refuse it.
void DateLine(ical_run& r, const std::string& name, const plat::TIMEDATE& td, bool local) {
  if (!td.Innards[0] && !td.Innards[1]) return;
  const std::string value = DateText(r, td, local);
  if (!value.empty()) Line(r, name + ":" + value);
}

// An iCalendar DATE ("20260301") or DATE-TIME ("20260301T140509", with a
// trailing "Z" in UTC).
bool IsICalDateText(const std::string& text) {
  const auto digits = [&](size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  if (!digits(0, 8)) return false;
  if (text.size() == 8) return true;
  if (text[8] != 'T' || !digits(9, 6)) return false;
  return text.size() == 15 || (text.size() == 16 && text[15] == 'Z');
}

std::string ZoneParameter(const ical_run& r) {
  return r.zone ? std::string(";TZID=\"") + ICalParameterText(r.zone->zone_name) + "\"" : std::string();
}

// VERSION is the iCalendar version readers require, not the document's
// calendar schema ("$CSVersion").
void WriteHead(ical_run& r, uint16_t kind) {
  char product[96];
  std::snprintf(product, sizeof product, "%s %.2f", r.session->ProductName, r.session->Version);
  Line(r, "BEGIN:VCALENDAR");
  Line(r, "X-VEZUZ-CHARSET:UTF-8");
  Line(r, "VERSION:2.0");
  Line(r, std::string("PRODID:-//Kavel Software Ltd.//") + product + "//EN");
  Line(r, std::string("METHOD:") + (kind == kCalendarEvent ? "REQUEST" : "PUBLISH"));
}

void WriteZone(ical_run& r) {
  if (!r.zone || r.zone->written) return;
  char block[1024] = {};
  AppendTimeZoneBlock(r.zone, block, sizeof block);
  r.text += block;
  r.zone->written = 1;
}

const char* ComponentName(uint16_t kind) {
  switch (kind) {
    case kCalendarEvent: return "VEVENT";
    case kCalendarTask: return "VTODO";
    // A document of another form is a dated text: a journal entry.
    default: return "VJOURNAL";
  }
}

void WriteAttachProperties(ical_run& r, int attachments_inline, int attachment_links) {
  const bool has_files = plat::ItemIsPresent(r.note, plat::kFileItemName, plat::kFileItemNameLength);
  if (has_files) Line(r, "X-VEZUZ-HASATTACH:TRUE");
  if (!r.file) return;
  Flush(r);
  if (has_files && attachments_inline) {
    (void)WriteICalendarAttachments(r.session, r.note, r.file);  // always 0
    (void)WriteICalendarImagesAndLinks(r.item, r.file, attachment_links);  // always 0
  } else if (!has_files) {
    (void)WriteICalendarImagesAndLinks(r.item, r.file, 0);  // always 0
  }
}

void WriteDates(ical_run& r) {
  plat::TIMEDATE td{};
  if (HeldTime(r.note, "StartDateTime", &td)) {
    DateLine(r, "DTSTART" + ZoneParameter(r), td, r.zone != nullptr);
  } else {
    if (!HeldTime(r.note, "$Created", &td)) td = r.created_stamp;
    DateLine(r, "DTSTART", td, false);
  }
  if (HeldTime(r.note, "EndDateTime", &td)) DateLine(r, "DTEND" + ZoneParameter(r), td, r.zone != nullptr);
  if (plat::ItemIsPresent(r.note, "DueDateTime", 11)) {
    if (plat::ItemGetTime(r.note, "DueDateTime", &td)) {
      DateLine(r, "DUE" + ZoneParameter(r), td, true);
    } else {
      char text[81] = {};
      plat::ItemConvertToText(r.note, "DueDateTime", text, sizeof text, ";");
      const std::string due = text;
      // A DUE that is no date would make readers refuse the whole calendar:
      // a text is written only when it is a date or a date and time.
      if (IsICalDateText(due)) {
        const bool local_time = due.size() == 15;
        Line(r, "DUE" + (local_time ? ZoneParameter(r) : std::string()) + ":" + due);
      }
    }
  }
}

void WriteSummary(ical_run& r, uint16_t kind) {
  std::string summary = ItemText(r.note, "Topic", 131);
  if (summary.empty()) summary = ItemText(r.note, "Subject", 131);
  if (summary.empty()) {
    static const char* const kUntitled[] = {"Untitled", "Untitled Event", "Untitled Task", "Untitled Journal"};
    summary = kUntitled[kind <= kCalendarJournal ? kind : 0];
  }
  std::string language;
  for (char c : ItemText(r.note, "$FromPreferredLanguage", 31))
    if (IsAsciiAlnum(c) || c == '-') language += c;
  Line(r, (language.empty() ? std::string("SUMMARY:") : "SUMMARY;LANGUAGE=" + language + ":") +
              EscapeICalText(summary));
}

void WriteStamps(ical_run& r) {
  const std::string book = ItemText(r.note, "BookFreeTime", 1);
  Line(r, book == "1" ? "TRANSP:TRANSPARENT" : "TRANSP:OPAQUE");
  plat::TIMEDATE td{};
  if (plat::NoteGetHeader(r.note, plat::NOTE_MODIFIED, &td) == 0) DateLine(r, "LAST-MODIFIED", td, false);
  if (!HeldTime(r.note, "PostedDate", &td) && !HeldTime(r.note, "$Created", &td)) td = r.created_stamp;
  // Every component needs its stamp: without a stored one, the time the
  // entry is written.
  if (!td.Innards[0] && !td.Innards[1]) plat::TimeNow(&td);
  DateLine(r, "DTSTAMP", td, false);
  double sequence = 0;
  (void)plat::ItemGetNumber(r.note, "SequenceNum", &sequence);  // missing: 0
  // The property holds a non-negative 32-bit integer: a stored number
  // outside that (or no number at all) leaves it out, as readers then take
  // the first revision.
  if (std::isfinite(sequence) && sequence >= 0 && sequence <= 2147483647.0)
    Line(r, "SEQUENCE:" + std::to_string(static_cast<int32_t>(sequence)));
}

// One ATTENDEE line: the abbreviated name as CN (on a line of its own when
// it would not fit after the prefix) and the address the directory gives,
// else the name itself.
void WriteAttendee(ical_run& r, const char* prefix, const char* stored) {
  char abbreviated[256] = {};
  uint16_t length = 0;
  if (!stored[0] || plat::NameAbbreviate(stored, abbreviated, sizeof abbreviated, &length) || !abbreviated[0])
    return;
  const std::string name = ICalParameterText(plat::LmbcsToUtf8(abbreviated));
  const size_t n = name.size();
  std::string line = prefix;
  size_t column = line.size();
  if (column + n + 9 > kFoldColumn) {
    line += "\n ";
    column = 1;
  }
  line += "\"" + name + "\":mailto";
  column += n + 9;
  if (column + n > kFoldColumn) line += "\n :";
  else line += ":";
  char address[kAttendeeRoom + 1] = {};
  // A name the directory cannot resolve is written as it stands: that is
  // the attendee line's own fallback, not a failure of the entry.
  const uint16_t expanded = ExpandNames(r.session, nullptr, "$Users", stored, "InternetAddress", address,
                                        kAttendeeRoom, 0, 1, 0, 0, nullptr, nullptr, 0, nullptr, nullptr);
  line += (expanded == 0 && address[0]) ? ICalParameterText(address) : name;
  Line(r, line);
}

void WriteAttendees(ical_run& r) {
  char name[256];
  name[0] = 0;
  plat::ItemGetText(r.note, "Chair", name, sizeof name);
  WriteAttendee(r, "ATTENDEE;ROLE=CHAIR;CN=", name);
  static const struct {
    const char* item;
    const char* prefix;
  } kLists[] = {{"RequiredAttendees", "ATTENDEE;ROLE=REQ-PARTICIPANT;CN="},
                {"OptionalAttendees", "ATTENDEE;ROLE=OPT-PARTICIPANT;CN="},
                {"FYIAttendees", "ATTENDEE;ROLE=NON-PARTICIPANT;CN="}};
  for (const auto& list : kLists) {
    const uint16_t count = plat::ItemTextListCount(r.note, list.item);
    for (uint16_t i = 0; i < count; ++i) {
      name[0] = 0;
      plat::ItemGetTextListEntry(r.note, list.item, i, name, sizeof name);
      WriteAttendee(r, list.prefix, name);
    }
  }
}

void WriteCategoriesAndClass(ical_run& r) {
  std::string categories;
  const uint16_t count = plat::ItemTextListCount(r.note, "Categories");
  size_t stored = 0;
  char value[257];
  for (uint16_t i = 0; i < count; ++i) {
    value[0] = 0;
    const uint16_t n = plat::ItemGetTextListEntry(r.note, "Categories", i, value, sizeof value);
    if (stored + n + (i ? 1 : 0) > 256) break;
    stored += n + (i ? 1 : 0);
    if (!categories.empty()) categories += ",";
    categories += EscapeICalText(plat::LmbcsToUtf8(value));
  }
  if (!categories.empty()) Line(r, "CATEGORIES:" + categories);
  Line(r, ItemText(r.note, "OrgConfidential", 255).empty() ? "CLASS:PUBLIC" : "CLASS:PRIVATE");
}

// Renders the item's default chunk after the property name just written:
// to the file, else into the assembled text. The renderer escapes and
// folds the text itself.
void RenderDescription(ical_run& r, const char* kind, const std::string& options) {
  KavelRTChunk* chunk = r.item->Everything;
  const uint32_t room = r.buffer ? (r.size > r.used + r.text.size() + 1
                                        ? r.size - r.used - static_cast<uint32_t>(r.text.size()) - 1
                                        : 0)
                                 : (kRenderRoom > r.text.size() ? kRenderRoom - static_cast<uint32_t>(r.text.size())
                                                                : 0);
  if (room && chunk) {
    int32_t icons[4] = {};
    int32_t fifth = 0;
    char attachment[16] = {};
    if (r.file) {
      // Rendered into a scratch file, then copied with CR LF line ends.
      Flush(r);
      std::FILE* rendered = std::tmpfile();
      if (!rendered) {
        if (!r.status) r.status = plat::ERR_IO;
      } else {
        chunk->GenerateHTMLToMime(0, 0, kind, options.c_str(), static_cast<uint16_t>(options.size()), nullptr,
                                  nullptr, 0, attachment, rendered, nullptr, nullptr, nullptr, nullptr, icons,
                                  &fifth, nullptr, nullptr, 0);
        std::fflush(rendered);
        if (!CopyICalWithCRLF(rendered, r.file) && !r.status) r.status = plat::ERR_IO;
        std::fclose(rendered);
      }
    } else {
      std::string rendered(room, '\0');
      uint32_t length = room;
      chunk->GenerateHTMLToMime(0, 0, kind, options.c_str(), static_cast<uint16_t>(options.size()),
                                rendered.data(), &length, 0, attachment, nullptr, nullptr, nullptr, nullptr,
                                nullptr, icons, &fifth, nullptr, nullptr, 0);
      rendered.resize(length < room ? length : room);
      // In a buffer the entry's remaining lines keep their room: a value
      // too long is cut where it still reads, and the cut is reported.
      const uint32_t limit = !r.buffer ? room : room > kEntryTailRoom ? room - kEntryTailRoom : 0;
      const size_t kept = ICalValueCut(rendered, limit);
      if (kept < rendered.size() && !r.status) r.status = kStatusBufferTooSmall;
      if (!attachment[0]) r.text.append(rendered.data(), kept);
    }
  }
  r.text += kICalEol;
}

void WriteDescriptions(ical_run& r, const char* options, int attachments_inline, const char* content_id) {
  std::string property = "DESCRIPTION:";
  if (content_id && content_id[0])
    property = std::string("DESCRIPTION;ALTREP=\"CID:<") + ICalParameterText(content_id) + ">\":";
  LogTrace(r.session, content_id && content_id[0] ? "DBG (altrep): %s" : "DBG (no altrep): %s", property.c_str());
  r.text += property;
  // The plain text is translated into UTF-8, the calendar's character set,
  // before it is escaped and folded (the HTML form writes references).
  RenderDescription(r, "Plain Text", "ICS=Yes Translation=Yes CharsetNum=" + std::to_string(plat::CS_UTF8));
  std::string html_options = options && options[0] ? std::string(options) + " ICS=YES" : "ICS=YES";
  if (!attachments_inline) html_options += " ICSImages=NO";
  r.text += "X-ALT-DESC;FMTTYPE=text/html:";
  RenderDescription(r, "HTML", html_options);
}

void WriteLocationAndUID(ical_run& r) {
  const std::string location = ItemText(r.note, "Location", 255);
  if (!location.empty()) Line(r, "LOCATION:" + EscapeICalText(location));
  const std::string uid = EscapeICalText(ItemText(r.note, "$ICAL_UID", 255));
  // Up to 70 characters on one line, else 68 and the rest on the next: a
  // character is never split across the break.
  if (uid.empty()) Line(r, std::string("UID:") + r.unid + "-Vezuz_Notes_Generated");
  else if (Utf8PrefixBytes(uid, 70) == uid.size()) Line(r, "UID:" + uid);
  else Line(r, "UID:" + uid.substr(0, Utf8PrefixBytes(uid, 68)) + "\n " + uid.substr(Utf8PrefixBytes(uid, 68)));
  Line(r, std::string("X-VEZUZ-CHILD-UID:") + r.unid);
}

// The session's text: the assembled entry, cut to the return area.
void HandOverToSession(ical_run& r) {
  const size_t n = r.text.size() < kReturnAreaSize - 1 ? r.text.size() : kReturnAreaSize - 1;
  if (n < r.text.size() && !r.status) r.status = kStatusBufferTooSmall;
  std::memcpy(r.session->ReturnArea, r.text.data(), n);
  r.session->ReturnArea[n] = 0;
  r.session->ReturnLength = static_cast<uint16_t>(n);
}

}  // namespace

uint16_t WriteICalendarEntry(KavelRTItem* item, char* buffer, uint32_t size, std::FILE* file, uint16_t kind,
                             const char* options, int* first, int attachments_inline, timezone_ics_info* zones,
                             int last, const char* content_id) {
  if (!item || !item->Session || !item->Handle) return kStatusBadInput;
  ical_run r;
  r.item = item;
  r.session = item->Session;
  r.note = item->Handle;
  r.buffer = file ? nullptr : buffer;
  r.size = size;
  r.file = file;
  if (r.buffer && r.size) r.buffer[0] = 0;
  plat::ORIGINATORID oid{};
  if (plat::NoteGetHeader(r.note, plat::NOTE_OID, &oid) == 0) {
    std::snprintf(r.unid, sizeof r.unid, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                  oid.Note.Innards[1], oid.Note.Innards[0]);
    r.created_stamp = oid.Note;
  }
  char scratch[kOptionValueMax + 1];
  const int attachment_links = options ? GetOptionYesNo(options, "AttachmentLinks=", scratch, 0) : 0;
  timezone_ics_info* own_zone = nullptr;
  if (zones) r.zone = FindTimeZoneEntry(r.note, zones);
  else r.zone = own_zone = BuildTimeZoneEntry(r.session, r.note);

  if (first && *first) {
    WriteHead(r, kind);
    *first = 0;
  }
  WriteZone(r);
  const char* component = ComponentName(kind);
  Line(r, std::string("BEGIN:") + component);
  WriteAttachProperties(r, attachments_inline, attachment_links);
  WriteDates(r);
  WriteSummary(r, kind);
  WriteStamps(r);
  WriteAttendees(r);
  WriteCategoriesAndClass(r);
  WriteDescriptions(r, options, attachments_inline, content_id);
  WriteLocationAndUID(r);
  Line(r, std::string("END:") + component);
  if (last) Line(r, "END:VCALENDAR");
  if (r.file || r.buffer) {
    Flush(r);
    if (r.file && std::fflush(r.file) != 0 && !r.status) r.status = plat::ERR_IO;
    if (r.file) {
      r.session->ReturnArea[0] = 0;
      r.session->ReturnLength = 0;
    }
  } else {
    HandOverToSession(r);
  }
  if (own_zone) FreeICalNodeList(r.session, own_zone);
  return r.status;
}
