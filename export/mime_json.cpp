// The JSON form of a MIME export: the message's levels and parts as member
// objects of one "content" array, in the order the MIME text would have
// them, every member naming the boundary of its level.
#include <cstdio>
#include <cstring>
#include <string>

#include "export/mime_export.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kCaptureBlock = 16384;

// The separator before a member: none before the first.
std::string Separator(mime_export& x) {
  // Reading the separator changes state: the first call after the opener gives nothing, each later
  // one a comma and a line end. Call it exactly once per member, or the commas of the array go
  // wrong.
  std::string text = x.json_first ? std::string() : "," + MimeJsonEol(x);
  x.json_first = false;
  return text;
}

// For a quoted parameter inside a JSON string: the quotes come out already escaped, so a boundary
// abc is written \"abc\" and a JSON parser reads "abc". Escaping the result again would double the
// backslashes.
std::string Quoted(const std::string& text) { return "\\\"" + JSONEscaped(text, EscapeSet::kUtf8) + "\\\""; }

void Member(mime_export& x, const std::string& fields) {
  const std::string eol = MimeJsonEol(x);
  MimeWrite(x, Separator(x) + " {" + eol + fields + eol + " }");
}

// The value goes in as it stands, since callers pass pieces that are already escaped, such as
// those from Quoted.
std::string Field(const char* name, const std::string& value) { return std::string(" \"") + name + "\":\"" + value + "\""; }

}  // namespace

std::string MimeJsonEol(const mime_export& x) { return x.target == mime_target::file ? "\n" : "\r\n"; }

// Has to run before any member is written, because it resets the separator state. It leaves the
// object and its array open for CloseMimeJson.
void WriteMimeJsonOpener(mime_export& x) {
  const std::string eol = MimeJsonEol(x);
  x.json_first = true;
  MimeWrite(x, " {" + eol + " \"type\":\"multipart\"," + eol + "\"content\": [" + eol);
}

// Levels go from the outermost inwards. With both related and alternative present, the alternative
// member also names the related boundary, the level that holds it.
void WriteMimeJsonLevels(mime_export& x) {
  const std::string eol = MimeJsonEol(x);
  const bool caller = x.target == mime_target::caller;
  const mime_levels& l = x.levels;
  const std::string inline_field = caller ? "," + eol + Field("contentDisposition", "inline") : std::string();
  if (l.mixed)
    Member(x, Field("contentType", "multipart\\/mixed; boundary=" + Quoted(x.mixed_boundary)) + inline_field);
  if (l.related)
    Member(x, Field("contentType", "multipart\\/related; Boundary=" + Quoted(x.related_boundary)));
  if (l.alternative) {
    std::string fields = Field("contentType", "multipart\\/alternative; Boundary=" + Quoted(x.alternative_boundary)) +
                         inline_field;
    if (l.related) fields += "," + eol + Field("boundary", x.related_boundary);
    Member(x, fields);
  }
}

// The header members must come without a trailing comma, as one is added here. An empty boundary
// leaves the "boundary" member out.
void WriteMimeJsonLeaf(mime_export& x, const std::string& header_members, std::string_view data,
                       const std::string& boundary) {
  const std::string eol = MimeJsonEol(x);
  std::string fields = " " + header_members + "," + eol + Field("contentDisposition", "inline") + "," + eol +
                       " \"data\":\"" + JSONEscaped(data, EscapeSet::kUtf8) + "\"";
  if (!boundary.empty()) fields += "," + eol + Field("boundary", boundary);
  Member(x, fields);
}

void WriteMimeJsonPicture(mime_export& x, const std::string& type, const std::string& content_id,
                          std::string_view base64, bool inline_disposition) {
  const std::string eol = MimeJsonEol(x);
  std::string fields = Field("contentType", JSONEscaped(type, EscapeSet::kUtf8)) + "," + eol +
                       Field("contentID", JSONEscaped(content_id, EscapeSet::kUtf8)) + "," + eol +
                       Field("contentTransferEncoding", "base64") + "," + eol;
  if (inline_disposition) fields += Field("contentDisposition", "inline") + "," + eol;
  // The base64 may arrive broken into lines, and a JSON string cannot hold raw line breaks, so it
  // is escaped like other text.
  fields += " \"data\":\"" + JSONEscaped(base64, EscapeSet::kUtf8) + "\"," + eol + Field("boundary", x.related_boundary);
  Member(x, fields);
}

void WriteMimeJsonAttachment(mime_export& x, const mime_json_attachment& a, std::string_view base64) {
  const std::string eol = MimeJsonEol(x);
  // JSON names are case-sensitive: the caller target gets a different spelling here, while
  // pictures use "contentID" for every target.
  const char* id_name = x.target == mime_target::caller ? "contentId" : "contentID";
  std::string fields = Field("contentType", JSONEscaped(a.type, EscapeSet::kUtf8) + "; name=" + Quoted(a.name)) + "," + eol +
                       Field(id_name, JSONEscaped(a.content_id, EscapeSet::kUtf8)) + "," + eol +
                       Field("contentDisposition", "attachment; filename=" + Quoted(a.file_name)) + "," + eol;
  if (a.transfer_encoding) fields += Field("contentTransferEncoding", "base64") + "," + eol;
  Member(x, fields + " \"data\":\"" + JSONEscaped(base64, EscapeSet::kUtf8) + "\"," + eol + Field("boundary", x.mixed_boundary));
}

std::string MimeJsonHeaderMembers(const mime_export& x, const std::string& header_text) {
  // Text that starts with a quote is taken as finished JSON members and returned without escaping.
  if (!header_text.empty() && header_text[0] == '"') return header_text;
  static constexpr struct {
    const char* header;
    const char* member;
  } kMembers[] = {{"Content-Type", "contentType"},
                  {"Content-Transfer-Encoding", "contentTransferEncoding"},
                  {"Content-ID", "contentID"}};
  std::string members;
  for (const auto& m : kMembers) {
    const std::string value = MimeHeaderValue(header_text, m.header);
    if (value.empty()) continue;
    // The comma depends on what has been collected, not on the table position, so a missing
    // Content-Type leaves no leading comma.
    if (!members.empty()) members += "," + MimeJsonEol(x) + " ";
    members += std::string("\"") + m.member + "\":\"" + JSONEscaped(value, EscapeSet::kUtf8) + "\"";
  }
  if (!members.empty()) return members;
  // Header text of no known line: all of it as the content type.
  std::string value = header_text;
  // Each character is replaced singly, so a CR LF pair becomes two spaces.
  for (char& c : value)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return "\"contentType\":\"" + JSONEscaped(value, EscapeSet::kUtf8) + "\"";
}

void CloseMimeJson(mime_export& x) { MimeWrite(x, "]}"); }

// Lets a writer that needs a FILE deliver a string, by way of a temporary file that disappears
// when closed. An earlier export status is kept over an error met here.
std::string CapturedText(mime_export& x, void (*write)(mime_export&, std::FILE*, const void*), const void* what) {
  std::FILE* file = std::tmpfile();
  if (!file) {
    if (!x.status) x.status = plat::ERR_IO;
    return {};
  }
  write(x, file, what);
  std::string text;
  // Switching a stream from writing to reading requires repositioning it; if either step fails,
  // the text stays empty.
  if (std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    char block[kCaptureBlock];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  }
  // fread returns 0 at the end of the file and on an error alike, so only this check tells them
  // apart, and it must come before the close. Text read before the error is still returned.
  if (std::ferror(file) && !x.status) x.status = plat::ERR_IO;
  std::fclose(file);
  return text;
}
