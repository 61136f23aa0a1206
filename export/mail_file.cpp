// A mail file read into a note: its "From " line, the header lines the
// note keeps as items, and its multipart body as MIME part items "Body".
#include "export/mail_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLogicalLineMax = 65341;
constexpr uint32_t kBodyMax = 63358;
constexpr uint32_t kPartBlockSize = 65406;

struct header_map_entry {
  const char* header;
  const char* item;
  bool list;
};

constexpr header_map_entry kHeaderMap[] = {
    {"Bcc", "BlindCopyTo", true}, {"Cc", "CopyTo", true},     {"From", "Principal", false},
    {"Sender", "From", false},    {"Subject", "Subject", false}, {"To", "SendTo", true},
};

// The boundaries of the three multipart kinds met so far.
struct boundaries {
  std::string mixed, alternative, related;
};

// The value of "boundary=" in a content-type line (quotes taken off), whole:
// a part's delimiter line must name all of it; false without one.
bool BoundaryOf(const std::string& line, std::string* boundary) {
  const char* at = FindNoCase(line.c_str(), "boundary=");
  if (!at) return false;
  std::string value = at + 9;
  if (!value.empty() && value[0] == '"') {
    const size_t close = value.find('"', 1);
    value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  const size_t end = value.find_first_of(";\r\n");
  if (end != std::string::npos) value.resize(end);
  *boundary = value;
  return !boundary->empty();
}

// Keeps the boundary of the line's multipart kind; false for another kind.
bool KeepBoundary(const std::string& line, boundaries& b) {
  std::string value;
  if (!BoundaryOf(line, &value)) return false;
  if (FindNoCase(line.c_str(), "multipart/alternative")) b.alternative = value;
  else if (FindNoCase(line.c_str(), "multipart/mixed")) b.mixed = value;
  else if (FindNoCase(line.c_str(), "multipart/related")) b.related = value;
  else return false;
  return true;
}

bool IsContentType(const std::string& line) { return StartsNoCase(line.c_str(), "Content-Type:"); }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A mapped header line written to its item: 0, or the status of an item
// that could not be written (a line of no mapped header is logged and
// answers 0).
[[nodiscard]] plat::STATUS SetHeaderItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return 0;
  const std::string name = Trimmed(line.substr(0, colon));
  for (const header_map_entry& h : kHeaderMap) {
    if (CompareAsciiNoCase(name.c_str(), h.header) != 0) continue;
    std::string value = Trimmed(line.substr(colon + 1));
    if (value.size() > 0xFFFF) value.resize(0xFFFF);
    const uint16_t length = static_cast<uint16_t>(value.size());
    const plat::STATUS status = h.list ? plat::ItemCreateTextList(note, h.item, value.c_str(), length)
                                       : plat::ItemSetText(note, h.item, value.c_str(), length);
    if (GetDebugLevel(session) > kTraceLinesAbove) {
      if (status) LogText(status, "DBG: Unable to set '%s'", h.item);
      else LogText(0, "DBG: Setting value of '%s' because '%s' was found", h.item, h.header);
    }
    return status;
  }
  LogTrace(session, "DBG: Unable to find mime field for '%.*s'", static_cast<int>(name.size() > 200 ? 200 : name.size()),
           name.c_str());
  return 0;
}

void PutWord(std::string& out, size_t at, uint16_t word) {
  out[at] = static_cast<char>(word & 0xFF);
  out[at + 1] = static_cast<char>(word >> 8);
}

// One part item: header, boundary line, headers and body; a part that does
// not fit the block is not cut but refused (563).
plat::STATUS AppendPart(plat::NOTEHANDLE note, uint8_t type, uint32_t flags, const std::string& boundary,
                        const std::string& headers, const std::string& body) {
  const size_t room = kPartBlockSize - mimepart::kFixed;
  if (boundary.size() + headers.size() + body.size() > room) return plat::STATUS{kStatusValueTooLarge};
  std::string value(mimepart::kFixed, '\0');
  PutWord(value, mimepart::kVersion, mimepart::kVersionValue);
  PutWord(value, mimepart::kFlags, static_cast<uint16_t>(flags));
  value[mimepart::kPartType] = static_cast<char>(type);
  PutWord(value, mimepart::kByteCount, static_cast<uint16_t>(boundary.size() + headers.size() + body.size()));
  PutWord(value, mimepart::kBoundaryLength, static_cast<uint16_t>(boundary.size()));
  PutWord(value, mimepart::kHeadersLength, static_cast<uint16_t>(headers.size()));
  value += boundary + headers + body;
  return plat::ItemAppend(note, plat::ITEM_SIGN | plat::ITEM_SEAL, "Body", 4, plat::TYPE_MIME_PART, value.data(),
                          static_cast<uint32_t>(value.size()));
}

// The boundary a "--" line opens or closes, and whether it closes. The
// boundary must stand whole: only "--" and blanks may follow it, so one
// boundary that begins another does not take the other's lines.
const std::string* DelimiterOf(const std::string& line, const boundaries& b, bool* closing) {
  for (const std::string* known : {&b.mixed, &b.alternative, &b.related}) {
    if (known->empty() || line.size() < 2 + known->size() || line.compare(2, known->size(), *known) != 0) continue;
    const size_t end = 2 + known->size();
    const bool closes = line.compare(end, 2, "--") == 0;
    if (line.find_first_not_of(" \t\r\n", closes ? end + 2 : end) != std::string::npos) continue;
    *closing = closes;
    return known;
  }
  return nullptr;
}

std::string MultipartHeaders(const std::string& boundary, const boundaries& b) {
  const char* kind = &boundary == &b.mixed ? "mixed" : &boundary == &b.alternative ? "alternative" : "related";
  return std::string("Content-type: multipart/") + kind + ";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n";
}

// The next physical line into the second scratch text; false at the end.
bool NextPhysicalLine(RAZAviZiredod* session, std::FILE* file, int* ahead) {
  if (*ahead) {
    *ahead = 0;
    return true;
  }
  return std::fgets(session->ScratchText2, kScratchTextSize, file) != nullptr;
}

// The physical line the next read begins with, read ahead and left there;
// null at the end of the file.
const char* Peek(RAZAviZiredod* session, std::FILE* file, int* ahead) {
  if (!*ahead) {
    if (!std::fgets(session->ScratchText2, kScratchTextSize, file)) return nullptr;
    *ahead = 1;
  }
  return session->ScratchText2;
}

// A part's body up to the line that opens or closes a known part: a line
// that begins with "--" but names no known boundary (a signature's "-- ")
// is the body's text. At most the body's size is kept: a body that does
// not fit clears *all_kept.
std::string PartBody(RAZAviZiredod* session, std::FILE* file, int* ahead, const boundaries& b, int* all_kept) {
  std::string body;
  std::string piece;
  for (;;) {
    piece.assign(kBodyMax + 1, '\0');
    piece.resize(ReadMimePartBody(session, file, ahead, piece.data(), all_kept));
    if (body.size() + piece.size() <= kBodyMax) body += piece;
    else *all_kept = 0;
    const char* next = Peek(session, file, ahead);
    bool closing = false;
    if (!next || DelimiterOf(next, b, &closing)) return body;
    const std::string line = next;
    *ahead = 0;
    if (body.size() + line.size() <= kBodyMax) body += line;
    else *all_kept = 0;
  }
}

// The header lines up to the first "Content-Type:" line (kept in
// content_type, empty without one) into their items: 0, or the status of
// the first header item that could not be written.
[[nodiscard]] plat::STATUS ReadHeaderItems(RAZAviZiredod* session, std::FILE* file, int* ahead, int* all_kept,
                                           plat::NOTEHANDLE note, std::string* content_type) {
  for (const char* line = ReadMimeHeaderLine(session, file, ahead, all_kept); line;
       line = ReadMimeHeaderLine(session, file, ahead, all_kept)) {
    const std::string text(line, session->ReturnLength);
    if (IsContentType(text)) {
      *content_type = text;
      return 0;
    }
    if (const plat::STATUS status = SetHeaderItem(session, note, text)) return status;
  }
  return 0;
}

// The body of the file after its message headers, part by part. Each part
// keeps the delimiter line of the boundary that opened it, so parts nested
// under another boundary write out under it again.
plat::STATUS ReadParts(RAZAviZiredod* session, std::FILE* file, int* ahead, int* all_kept, plat::NOTEHANDLE note,
                       boundaries& b) {
  for (const char* line = ReadMimeHeaderLine(session, file, ahead, all_kept); line;
       line = ReadMimeHeaderLine(session, file, ahead, all_kept)) {
    const std::string text(line, session->ReturnLength);
    if (IsContentType(text)) {
      (void)KeepBoundary(text, b);  // false for another multipart kind, which keeps no boundary
      continue;
    }
    bool closing = false;
    const std::string* boundary = text.rfind("--", 0) == 0 ? DelimiterOf(text, b, &closing) : nullptr;
    if (!boundary) continue;
    const std::string delimiter = "--" + *boundary + "\r\n";
    plat::STATUS status = 0;
    if (closing) {
      status = AppendPart(note, mimepart::kEpilogue, mimepart::kHasBoundary, text, "", "");
    } else {
      const uint32_t flags = mimepart::kHasHeaders | mimepart::kHasBoundary;
      const char* next = Peek(session, file, ahead);
      if (next && StartsNoCase(next, "Content-Type:")) {
        const char* type_line = ReadMimeHeaderLine(session, file, ahead, all_kept);
        std::string headers(type_line, session->ReturnLength);
        if (KeepBoundary(headers, b)) {
          status = AppendPart(note, mimepart::kPrologue, flags, delimiter, headers + "\r\n", "");
        } else {
          next = Peek(session, file, ahead);
          if (next && StartsNoCase(next, "Content-Disposition:")) {
            const char* disposition = ReadMimeHeaderLine(session, file, ahead, all_kept);
            headers.append(disposition, session->ReturnLength);
          }
          int body_kept = 1;
          const std::string body = PartBody(session, file, ahead, b, &body_kept);
          status = body_kept ? AppendPart(note, mimepart::kPrologue, flags, delimiter, headers, body)
                            : plat::STATUS{kStatusValueTooLarge};
        }
      } else {
        status = AppendPart(note, mimepart::kPrologue, flags, delimiter, MultipartHeaders(*boundary, b), "");
      }
    }
    if (status) return status;
  }
  return 0;
}

// The multipart body that the content type announces, into part items,
// and the note updated; 0 after logging a missing content type or boundary.
[[nodiscard]] plat::STATUS ReadBodyParts(RAZAviZiredod* session, std::FILE* file, int* ahead, int* all_kept,
                                         plat::NOTEHANDLE note, const std::string& content_type) {
  boundaries b;
  if (content_type.empty()) {
    LogTrace(session, "DBG: Missing Content-Type line");
    return 0;
  }
  if (!KeepBoundary(content_type, b)) {
    LogTrace(session, "DBG: Missing boundary in '%.*s'", 200, content_type.c_str());
    return 0;
  }
  // The message's own content type is the first part, the one without a
  // delimiter line; every part after it has one.
  plat::STATUS status = AppendPart(note, mimepart::kPrologue, mimepart::kHasHeaders, "", content_type + "\r\n", "");
  if (!status) status = ReadParts(session, file, ahead, all_kept, note, b);
  // A header line too long to be kept whole fails the import as a part
  // that does not fit does: nothing is stored cut.
  if (!status && !*all_kept) status = kStatusValueTooLarge;
  return status ? status : plat::NoteUpdate(note, 0);
}

}  // namespace

const char* ReadMimeHeaderLine(RAZAviZiredod* session, std::FILE* file, int* ahead, int* all_kept) {
  if (!session || !file || !ahead) return nullptr;
  session->ReturnLength = 0;
  session->ReturnArea[0] = '\0';
  bool first = true;
  // A line longer than the line buffer comes in pieces: a piece after one
  // that did not end its line continues that line, whatever it begins with.
  bool line_open = false;
  while (NextPhysicalLine(session, file, ahead)) {
    const char* line = session->ScratchText2;
    const size_t whole = strnlen(line, kScratchTextSize);
    const size_t blanks = line_open ? 0 : std::strspn(line, " \t");
    if (!first && !line_open && blanks == 0) {
      *ahead = 1;
      return session->ReturnArea;
    }
    first = false;
    line_open = whole == 0 || line[whole - 1] != '\n';
    const size_t length = whole - blanks;
    if (session->ReturnLength + length < kLogicalLineMax) {
      std::memcpy(session->ReturnArea + session->ReturnLength, line + blanks, length);
      session->ReturnLength = static_cast<uint16_t>(session->ReturnLength + length);
      session->ReturnArea[session->ReturnLength] = '\0';
    } else if (all_kept) {
      *all_kept = 0;
    }
  }
  return session->ReturnLength ? session->ReturnArea : nullptr;
}

uint32_t ReadMimePartBody(RAZAviZiredod* session, std::FILE* file, int* ahead, char* output, int* all_kept) {
  if (!session || !file || !ahead || !output) return 0;
  uint32_t total = 0;
  output[0] = '\0';
  // A body's lines are taken as they stand: a line that begins with blanks
  // continues no header here. A line beginning with "--" is looked at, not
  // taken: it stays for the next read. A line longer than the line buffer
  // comes in pieces, and only a piece that begins a line can end the body.
  bool line_start = true;
  for (const char* next = Peek(session, file, ahead); next && !(line_start && std::strncmp(next, "--", 2) == 0);
       next = Peek(session, file, ahead)) {
    *ahead = 0;
    const uint32_t length = static_cast<uint32_t>(strnlen(next, kScratchTextSize));
    line_start = length && next[length - 1] == '\n';
    if (total + length <= kBodyMax) {
      std::memcpy(output + total, next, length);
      total += length;
      output[total] = '\0';
    } else if (all_kept) {
      *all_kept = 0;
    }
  }
  return total;
}

uint16_t ImportMimeFileToNote(RAZAviZiredod* session, int create, plat::NOTEHANDLE note, const char* path) {
  if (!session || !path || !*path || (!create && !note)) return kStatusBadArgument;
  if (!note) return kStatusBadArgument;  // the note to create belongs to a database this call is not given
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return kStatusFileNotOpened;
  int ahead = 0;
  const char* line = nullptr;
  while ((line = ReadMimeHeaderLine(session, file, &ahead)) && !StartsNoCase(line, "From ")) {
  }
  std::string content_type;
  // A header that cannot be kept fails the import: the note is not updated.
  int all_kept = 1;
  plat::STATUS status = ReadHeaderItems(session, file, &ahead, &all_kept, note, &content_type);
  if (!status) status = ReadBodyParts(session, file, &ahead, &all_kept, note, content_type);
  std::fclose(file);
  session->ReturnLength = 0;
  session->ReturnArea[0] = '\0';
  return static_cast<uint16_t>(status);
}
