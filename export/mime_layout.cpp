// The MIME export's options, the path and the kind of message it names,
// the calendar form of the document, the boundaries and the HTML part's
// header lines, and the output file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "RAZAviZiredod.h"
#include "export/ical.h"
#include "export/mime_export.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

// Used only when the export goes to a file and neither a path nor a caller's buffer was given.
constexpr char kDefaultFile[] = "export.mht";
// Matched as a prefix without regard to case. The rest of the path still counts for NamesMessage,
// so "<stdout>.eml" writes a message to standard output.
constexpr char kStdoutPrefix[] = "<stdout>.";
constexpr uint32_t kNotFoundError = 546;

// An option given with an empty value and an absent one both return an empty string; only
// `present` tells them apart.
std::string OptionIn(const std::string& options, const char* key, bool* present) {
  char value[kOptionValueMax + 1] = {};
  const int found = GetOptionValueN(options.c_str(), key, value, kOptionValueMax);
  if (present) *present = found != 0;
  return found ? std::string(value) : std::string();
}

// A number option of the export clamped to 0..2, 0 when absent.
int ClampedNumber(const mime_export& x, const char* key) {
  char scratch[kOptionValueMax + 1] = {};
  return GetOptionShort(x.options.c_str(), key, scratch, 0, 2, 0);
}

// The text may stand anywhere in the name, so "a.eml.txt" counts as a message too; NamesMailbox is
// stricter and looks at the ending alone.
bool NamesMessage(const std::string& text) {
  return FindNoCase(text.c_str(), ".eml") || FindNoCase(text.c_str(), ".mbox");
}

void ReadCalendarKind(mime_export& x) { x.calendar_kind = CalendarKindOfNote(x.item->DatabaseHandle, x.document); }

// Leading zeros are kept (0x1A gives "0000001A"), because unid_text is later cut at fixed
// positions, eight digits to a word.
std::string Hex8(uint32_t word) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", word);
  return text;
}

bool NamesMailbox(const mime_export& x) {
  constexpr size_t kSuffix = 5;  // ".mbox"
  // The size test comes first, or a path shorter than the suffix would be compared from before its
  // start.
  return x.path.size() >= kSuffix && CompareAsciiNoCase(x.path.c_str() + x.path.size() - kSuffix, ".mbox") == 0;
}

// A mailbox file opens its message with the separator line that mailbox
// readers split on: "From ", a sender, and the time in the C library's form.
void WriteMailboxSeparator(mime_export& x) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char when[32] = {};
  // strftime returns 0 when the text does not fit and leaves the buffer undefined, so either
  // failure falls back to a fixed time of the same form.
  if (!gmtime_r(&now, &utc) || !std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &utc))
    std::snprintf(when, sizeof when, "Thu Jan  1 00:00:00 1970");
  MimeWrite(x, std::string("From MAILER-DAEMON ") + when + kMimeEol);
}

// Whether the generation options have the HTML rendered in UTF-8, the one
// set whose characters the renderer writes as they are (it writes
// references in any other): read as the renderer reads them, CharsetNum=
// before Charset=.
bool RendersUtf8(const mime_export& x) {
  const std::string number = MimeGenerationOption(x, "CharsetNum=");
  // A CharsetNum= that is present settles the answer, even when it names another set; Charset= is
  // then not read.
  if (!number.empty()) return std::strtoul(number.c_str(), nullptr, 10) == plat::CS_UTF8;
  const std::string name = MimeGenerationOption(x, "Charset=");
  return !name.empty() && CharsetNameToID(name.c_str(), plat::CS_LATIN1) == plat::CS_UTF8;
}

void RenderInDeclaredEncoding(mime_export& x, const std::string& encoding) {
  x.generation_options = OptionsInEncoding(x.generation_options, encoding);
}

}  // namespace

// Only quoted-printable and base64 are passed on to the renderer; another encoding leaves the
// options as they are. An encoding the options already name is kept, so a second call adds
// nothing: "A=1" with base64 becomes "A=1 ContentTransferEncoding='base64'" once.
std::string OptionsInEncoding(const std::string& options, const std::string& encoding) {
  if (CompareAsciiNoCase(encoding.c_str(), "quoted-printable") != 0 &&
      CompareAsciiNoCase(encoding.c_str(), "base64") != 0)
    return options;
  bool named = false;
  (void)OptionIn(options, "ContentTransferEncoding=", &named);
  return named ? options : options + " ContentTransferEncoding='" + encoding + "'";
}

// Returns the value of the first line with that name, compared without regard to case and trimmed
// of blanks and tabs. An absent header and an empty one both give an empty string.
std::string MimeHeaderValue(std::string_view header_text, std::string_view name) {
  size_t at = 0;
  while (at < header_text.size()) {
    size_t end = header_text.find('\n', at);
    if (end == std::string_view::npos) end = header_text.size();
    std::string_view line = header_text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Moved on before the tests below, so that `continue` reaches the next line; after a last line
    // without "\n" it passes the size and ends the loop.
    at = end + 1;
    // The colon must stand right after the name: for "Subject" it is index 7, so "Subject-X: a" is
    // passed over. The length test keeps that index inside the line.
    if (line.size() <= name.size() || line[name.size()] != ':' ||
        CompareAsciiNoCaseUpTo(std::string(line).c_str(), std::string(name).c_str(), name.size()) != 0)
      continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return std::string(line);
  }
  return {};
}

// Undoes the redirection OpenMimeOutput set up for a mailbox path. The mailbox itself stays open
// as x.file, and with mailbox_file cleared a second call does nothing.
void FinishMailboxMessage(mime_export& x) {
  if (!x.mailbox_file) return;
  // Closing the escaping stream writes what it still held back.
  bool failed = std::ferror(x.file) != 0;
  // fclose stands on the left of "||" so that it runs even after an earlier error. That error had
  // to be read first, as the stream is gone afterwards.
  failed = std::fclose(x.file) != 0 || failed;
  x.file = x.mailbox_file;
  x.mailbox_file = nullptr;
  // The mailbox is tested as well as the escaping stream, and a status set earlier is kept.
  if ((failed || std::ferror(x.file)) && !x.status) x.status = plat::ERR_IO;
}

std::string MimeOption(const mime_export& x, const char* key, bool* present) {
  return OptionIn(x.options, key, present);
}

bool MimeOptionYes(const mime_export& x, const char* key) {
  return CompareAsciiNoCase(MimeOption(x, key).c_str(), "Yes") == 0;
}

std::string MimeGenerationOption(const mime_export& x, const char* key, bool* present) {
  return OptionIn(x.generation_options, key, present);
}

std::string ProductLongVersion(const mime_export& x) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %.2f", x.session->ProductName, x.session->Version);
  return text;
}

std::string ProductShortVersion(const mime_export& x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", x.session->Version);
  return text;
}

// Settles the path first, since the message kind is read from it, and then the envelope, which
// decides whether CacheJournalHeader= is read at all. Returns false, with the item's status set,
// only when no path can be found.
bool ReadMimeLayout(mime_export& x) {
  const char* item_name = x.item->FieldName ? x.item->FieldName : "";
  if (x.buffer && !x.path.empty()) {
    // With a caller's buffer the path carries a part number: "3" selects part 3 and the item's
    // name takes its place as the path. Text without a leading number gives 0.
    x.part_number = std::atoi(x.path.c_str());
    if (x.part_number < 0) x.part_number = 0;
    x.path = item_name;
  }
  if (x.path.empty()) {
    if (x.buffer) {
      x.path = "0";
      x.part_number = 0;
    } else {
      x.path = x.to_file ? kDefaultFile : item_name;
    }
  }
  // Reached only by an export with neither a buffer nor a file whose item has no name.
  if (x.path.empty()) {
    x.item->Status = kStatusNotFound;
    x.item->Error = kStatusDependencyFailed;
    return false;
  }
  x.message = NamesMessage(x.path) || NamesMessage(MimeOption(x, "Extension="));
  x.envelope = ClampedNumber(x, "Envelope=");
  if (x.envelope == 0) x.cache_journal_header = ClampedNumber(x, "CacheJournalHeader=");
  // An envelope rules out convert_first, which also changes how SetMessageId and StoreMimeMarkers
  // decide.
  if (x.envelope) x.convert_first = 0;
  ReadCalendarKind(x);
  return true;
}

// Must run before SetMessageId, which cuts its text out of unid_text.
void MakeMimeBoundaries(mime_export& x) {
  x.document_oid = {};
  (void)plat::NoteGetHeader(x.document, plat::NOTE_OID, &x.document_oid);  // a note always has one
  x.unid_text = Hex8(x.document_oid.File.Innards[1]) + Hex8(x.document_oid.File.Innards[0]) +
                Hex8(x.document_oid.Note.Innards[1]) + Hex8(x.document_oid.Note.Innards[0]);
  // The last 16 digits are the note's half of the ID. With note words 85256B3F and 0000001A the
  // related boundary is "=_rel0 85256B3F0000001A_". The space in it means a header must quote the
  // boundary.
  const std::string tail = x.unid_text.substr(16) + "_";
  const bool envelope = x.envelope != 0;
  // Each level has its own prefix, so a nested part's boundary line cannot end the level around
  // it.
  x.related_boundary = (envelope ? "=_relenv " : "=_rel0 ") + tail;
  x.alternative_boundary = (envelope ? "=_altenv " : "=_alt1 ") + tail;
  x.mixed_boundary = (envelope ? "=_mixenv " : "=_mix2 ") + tail;
}

// Builds the header once; a body_header already set is left alone. The encoding declared here is
// also handed to the generation options, so that header and rendered text agree. The text has no
// line end after its last line.
void MakeMimeBodyHeader(mime_export& x) {
  if (!x.body_header.empty()) return;
  const std::string type = x.envelope ? "message/rfc822" : "text/html";
  bool charset_given = false;
  std::string charset = MimeOption(x, "charset=", &charset_given);
  if (charset.empty()) {
    // Without a charset from the caller, us-ascii can be declared for any rendering other than
    // UTF-8, because the renderer then writes other characters as references.
    charset = !x.envelope && RendersUtf8(x) ? "UTF-8" : "us-ascii";
    // Set only when the export itself chose us-ascii, not when the caller asked for it.
    x.body_charset_own = !x.envelope && charset == "us-ascii";
  }
  std::string encoding = MimeOption(x, "ContentTransferEncoding=");
  if (CompareAsciiNoCase(encoding.c_str(), "Yes") == 0) encoding = "quoted-printable";
  if (x.json) {
    // Member text of the JSON form.
    const std::string head = "\"contentType\":\"text\\/html; charset=\\\"" + JSONEscaped(charset, EscapeSet::kUtf8) + "\\\"\"";
    // QuotedPrintable=Yes wins over a named encoding; with neither, any charset but us-ascii gets
    // quoted-printable.
    if (MimeOptionYes(x, "QuotedPrintable=") || (encoding.empty() && CompareAsciiNoCase(charset.c_str(), "us-ascii") != 0))
      encoding = "quoted-printable";
    x.body_header = head;
    const char* eol = x.part_number < 0 ? "\n" : kMimeEol;
    if (!encoding.empty()) x.body_header += std::string(",") + eol + " \"contentTransferEncoding\":\"" + JSONEscaped(encoding, EscapeSet::kUtf8) + "\"";
    RenderInDeclaredEncoding(x, encoding);
    return;
  }
  const std::string head = "Content-type: " + type + "; charset=\"" + charset + "\"";
  if (MimeOptionYes(x, "QuotedPrintable=")) {
    x.body_header = head + kMimeEol + "Content-Transfer-Encoding: quoted-printable";
    RenderInDeclaredEncoding(x, "quoted-printable");
  } else if (!encoding.empty()) {
    x.body_header = head + kMimeEol + "Content-Transfer-Encoding: " + encoding;
    // An encoding such as "7bit" appears in the header but leaves the generation options
    // unchanged.
    RenderInDeclaredEncoding(x, encoding);
  } else if (CompareAsciiNoCase(charset.c_str(), "us-ascii") != 0) {
    x.body_header = head + kMimeEol + "Content-Transfer-Encoding: quoted-printable";
    RenderInDeclaredEncoding(x, "quoted-printable");
  } else {
    // us-ascii needs no transfer encoding line, as 7bit is the MIME default.
    x.body_header = "Content-type: " + type + "; charset=\"us-ascii\"";
  }
}

// Only a file opened here from the path sets own_file; the caller's file and standard output are
// used without it.
bool OpenMimeOutput(mime_export& x) {
  if (x.given_file) {
    x.file = x.given_file;
    return true;
  }
  if (x.path.size() >= std::strlen(kStdoutPrefix) &&
      CompareAsciiNoCaseUpTo(x.path.c_str(), kStdoutPrefix, std::strlen(kStdoutPrefix)) == 0) {
    x.file = stdout;
    return true;
  }
  // Binary: the message's lines end in CR LF as written.
  x.file = plat::OpenPartFile(x.path.c_str(), "wb", &x.part_file);
  if (!x.file) {
    char text[kMimeHeaderLineSize];
    std::snprintf(text, sizeof text, "TARNO: Export to MIME filename '%s' invalid", x.path.c_str());
    ShowStatusMessage(text);
    x.item->Error = kNotFoundError;
    return false;
  }
  x.own_file = true;
  if (!NamesMailbox(x)) return true;
  // Written before the escaping stream is put in front, or the separator's own "From " would be
  // escaped.
  WriteMailboxSeparator(x);
  // The message goes through the escaping stream: its lines that begin
  // with "From " are escaped on the way into the mailbox.
  x.mailbox_file = x.file;
  // From here MimeWrite goes through the escaping stream until FinishMailboxMessage puts the
  // mailbox back.
  x.file = OpenMailboxEscape(x.mailbox_file);
  if (x.file) return true;
  (void)plat::ClosePartFile(x.mailbox_file, x.part_file, x.path.c_str(), false);  // nothing of the message is kept
  // Cleared so that FinishMailboxMessage finds nothing to close; x.file is already null here.
  x.mailbox_file = nullptr;
  x.own_file = false;
  x.item->Status = plat::ERR_IO;
  x.item->Error = kStatusDependencyFailed;
  return false;
}
