// The parts of a MIME export that calendar and journal documents add: the
// calendar part of an appointment (its iCalendar entry), the HTML part the
// entry names by content ID, and the journal header part of an envelope.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "export/ical.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "platform/environment.h"
#include "session/session.h"

namespace {

constexpr size_t kCalendarOptionsSize = 11;

bool CalendarOption(const mime_export& x, char letter) {
  return x.calendar_options.find(letter) != std::string::npos;
}

// The content ID the entry's description names the HTML part by.
void MakeContentId(mime_export& x) {
  if (!CalendarOption(x, 'A')) return;
  const char* domain = x.session->Globals ? x.session->Globals->mail_domain : "";
  x.content_id = "FFF_" + x.unid_text + "@" + (domain[0] ? domain : "xxx");
}

uint16_t GenerateEntry(mime_export& x, char* at, uint32_t size, std::FILE* file) {
  int first = 1;
  return WriteICalendarEntry(x.item, at, size, file, kCalendarEvent, x.options.c_str(), &first, 0, nullptr, 1,
                             x.content_id.c_str());
}

void Keep(mime_export& x, uint16_t status) {
  if (status && !x.status) x.status = status;
}

// The entry into the file, the caller's buffer or the part's body.
void CalendarContent(mime_export& x, std::string* body) {
  if (body) {
    // The room the part leaves beside its boundary and headers.
    const size_t used = body->size();
    std::string text(body->capacity() > used ? body->capacity() - used : 0, '\0');
    Keep(x, GenerateEntry(x, text.data(), static_cast<uint32_t>(text.size()), nullptr));
    body->append(text.c_str());
    return;
  }
  if (x.target == mime_target::file) {
    Keep(x, GenerateEntry(x, nullptr, 0, x.file));
    return;
  }
  if (x.target != mime_target::caller || !x.buffer) return;
  MimeFlush(x);
  const uint32_t room = x.capacity > x.fill ? x.capacity - x.fill : 0;
  if (room < 2) {
    Keep(x, kStatusBufferTooSmall);
    return;
  }
  Keep(x, GenerateEntry(x, x.buffer + x.fill, room, nullptr));
  x.fill += static_cast<uint32_t>(strnlen(x.buffer + x.fill, room));
  MimeFlush(x);
}

}  // namespace

void MakeMimeCalendarHeader(mime_export& x) {
  if (!x.calendar_kind) return;
  std::string charset = MimeOption(x, "charset=");
  if (charset.empty()) charset = "us-ascii";
  std::string encoding = MimeOption(x, "ContentTransferEncoding=");
  if (CompareAsciiNoCase(encoding.c_str(), "Yes") == 0) encoding = "quoted-printable";
  const std::string method = x.calendar_kind == kCalendarEvent ? "REQUEST" : "PUBLISH";
  const std::string type = "Content-Type: text/calendar; method=\"" + method + "\"; charset=\"" + charset + "\"";
  if (MimeOptionYes(x, "QuotedPrintable="))
    x.calendar_header = type + kMimeEol + "Content-Transfer-Encoding: quoted-printable";
  else if (!encoding.empty())
    x.calendar_header = "Content-Transfer-Encoding: " + encoding + kMimeEol + type;
  else
    x.calendar_header = type;
  if (x.calendar_kind != kCalendarEvent) return;
  char letters[kCalendarOptionsSize] = {};
  plat::EnvGetString("BRIXCalendarOptions", letters, sizeof letters);
  x.calendar_options = letters;
  // The description leads the body of the entry and of the plain rendering.
  if (CalendarOption(x, 'P')) x.options += " PrependBody='<b>Description</b>' ";
}

void WriteMimeCalendarPart(mime_export& x) {
  if (x.calendar_kind != kCalendarEvent) return;
  MakeContentId(x);
  plat::LogWrite(0, ("DBG altrep=" + x.content_id + " at the calendar part").c_str());
  WriteMimeLeaf(x, MimeLeafBoundary(x), x.calendar_header,
                [&](std::string* body, bool*) { CalendarContent(x, body); });
}

void WriteMimeAltrepPart(mime_export& x) {
  if (x.content_id.empty()) return;
  plat::LogWrite(0, ("DBG altrep=" + x.content_id + " at the HTML part it names").c_str());
  const std::string boundary = x.envelope ? x.mixed_boundary : x.related_boundary;
  const std::string headers =
      x.envelope && x.target == mime_target::file
          ? x.body_header
          : x.body_header + kMimeEol + "Content-ID: <" + x.content_id + ">";
  if (x.convert_first) MimeFlush(x);
  WriteMimeLeaf(x, boundary, headers, MimeHtmlContent(x));
}

void WriteMimeJournalHeaderPart(mime_export& x) {
  if (!x.envelope || x.alternative_header.empty()) return;
  const std::string eol = kMimeEol;
  if (x.target == mime_target::file) {
    MimeWrite(x, eol + "--" + x.mixed_boundary + eol);
    MimeWrite(x, x.alternative_header + eol + eol);
    WriteMimeCache(x, "JournalHeader");
    MimeWrite(x, eol);
    return;
  }
  if (x.target != mime_target::note || x.status) return;
  const bool in_file = !x.header_file.empty();
  AppendMimePartItem(x, mimepart::kBody,
                     mimepart::kHasBoundary | mimepart::kHasHeaders | (in_file ? mimepart::kBodyInFile : 0),
                     "--" + x.mixed_boundary + eol, x.alternative_header + eol + eol,
                     in_file ? x.header_file : eol);
}
