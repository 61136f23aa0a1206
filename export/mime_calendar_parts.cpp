// The parts of a MIME export that calendar and journal documents add: the
// calendar part of an appointment (its iCalendar entry), the HTML part the
// entry names by content ID, and the journal header part of an envelope.
#include <cstring>
#include <string>
#include <string_view>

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

// Quoted-printable of a text whose lines end in CR LF: "=", the bytes
// outside printable ASCII and a blank or tab that ends a line as =XX, and
// a soft line break before a line would pass 76 characters.
std::string QuotedPrintable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      column = 0;
      ++i;
      continue;
    }
    const bool ends_line = i + 1 == text.size() || text[i + 1] == '\r';
    const bool plain = (c > 32 && c < 127 && c != '=') || ((c == ' ' || c == '\t') && !ends_line);
    const std::string piece = plain ? std::string(1, static_cast<char>(c))
                                    : std::string{'=', kHex[c >> 4], kHex[c & 15]};
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

bool EncodesEntry(const mime_export& x) {
  return CompareAsciiNoCase(x.calendar_encoding.c_str(), "quoted-printable") == 0 ||
         CompareAsciiNoCase(x.calendar_encoding.c_str(), "base64") == 0;
}

// The entry as the part's header declares it: base64 in lines of 76,
// quoted-printable, or as it stands.
std::string Encoded(mime_export& x, std::string_view entry) {
  if (!EncodesEntry(x) || entry.empty()) return std::string(entry);
  if (CompareAsciiNoCase(x.calendar_encoding.c_str(), "quoted-printable") == 0) return QuotedPrintable(entry);
  std::string text((entry.size() + 2) / 3 * 4 + (entry.size() / 57 + 2) * 2 + 1, '\0');
  text.resize(EncodeBase64(x.session, text.data(), entry.data(), static_cast<uint32_t>(entry.size()), nullptr,
                           kBase64CRLF, 1));
  return text;
}

// The entry into the file, the caller's buffer or the part's body.
void CalendarContent(mime_export& x, std::string* body) {
  if (body) {
    // The room the part leaves beside its boundary and headers.
    const size_t used = body->size();
    std::string text(body->capacity() > used ? body->capacity() - used : 0, '\0');
    Keep(x, GenerateEntry(x, text.data(), static_cast<uint32_t>(text.size()), nullptr));
    const std::string entry = Encoded(x, text.c_str());
    // An encoded entry longer than the part's room would be cut.
    if (used + entry.size() > body->capacity()) Keep(x, kStatusBufferTooSmall);
    body->append(entry);
    return;
  }
  if (x.target == mime_target::file) {
    if (!EncodesEntry(x)) {
      Keep(x, GenerateEntry(x, nullptr, 0, x.file));
      return;
    }
    const std::string entry = CapturedText(
        x, [](mime_export& e, std::FILE* file, const void*) { Keep(e, GenerateEntry(e, nullptr, 0, file)); }, nullptr);
    MimeWrite(x, Encoded(x, entry));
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
  const size_t length = strnlen(x.buffer + x.fill, room);
  if (EncodesEntry(x)) {
    const std::string entry = Encoded(x, std::string_view(x.buffer + x.fill, length));
    x.buffer[x.fill] = '\0';
    MimeWrite(x, entry);
  } else {
    x.fill += static_cast<uint32_t>(length);
  }
  MimeFlush(x);
}

}  // namespace

void MakeMimeCalendarHeader(mime_export& x) {
  if (!x.calendar_kind) return;
  // The entry is always written in UTF-8 (its names, summary and
  // description translated from the note): the part declares that set, not
  // the charset= of the HTML part, under which its characters would not read.
  const std::string charset = "UTF-8";
  std::string encoding = MimeOption(x, "ContentTransferEncoding=");
  if (CompareAsciiNoCase(encoding.c_str(), "Yes") == 0) encoding = "quoted-printable";
  const std::string method = x.calendar_kind == kCalendarEvent ? "REQUEST" : "PUBLISH";
  const std::string type = "Content-Type: text/calendar; method=\"" + method + "\"; charset=\"" + charset + "\"";
  if (MimeOptionYes(x, "QuotedPrintable=")) {
    x.calendar_header = type + kMimeEol + "Content-Transfer-Encoding: quoted-printable";
    x.calendar_encoding = "quoted-printable";
  } else if (!encoding.empty()) {
    x.calendar_header = "Content-Transfer-Encoding: " + encoding + kMimeEol + type;
    x.calendar_encoding = encoding;
  } else {
    x.calendar_header = type;
  }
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
  LogTrace(x.session, "DBG altrep=%s at the calendar part", x.content_id.c_str());
  if (x.json) {
    const std::string entry = CapturedText(
        x, [](mime_export& e, std::FILE* file, const void*) { Keep(e, GenerateEntry(e, nullptr, 0, file)); }, nullptr);
    WriteMimeJsonLeaf(x, MimeJsonHeaderMembers(x, x.calendar_header), Encoded(x, entry), MimeLeafBoundary(x));
    return;
  }
  WriteMimeLeaf(x, MimeLeafBoundary(x), x.calendar_header,
                [&](std::string* body, bool*) { CalendarContent(x, body); });
}

void WriteMimeAltrepPart(mime_export& x) {
  if (x.content_id.empty()) return;
  LogTrace(x.session, "DBG altrep=%s at the HTML part it names", x.content_id.c_str());
  const std::string boundary = x.envelope ? x.mixed_boundary : x.related_boundary;
  const std::string headers =
      x.envelope && x.target == mime_target::file
          ? x.body_header
          : x.body_header + kMimeEol + "Content-ID: <" + x.content_id + ">";
  if (x.json) {
    WriteMimeJsonHtmlLeaf(x, boundary,
                          MimeJsonHeaderMembers(x, x.body_header) + "," + MimeJsonEol(x) +
                              " \"contentID\":\"<" + JSONEscaped(x.content_id, EscapeSet::kUtf8) + ">\"");
    return;
  }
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
