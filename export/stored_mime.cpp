// A document's stored MIME part items written out as text: every part of
// an item name to a file or to the session's "ActOnText" cache, binary
// bodies as base64, bodies held in attachments from the attachments, a lone
// body wrapped in a one-part "multipart/alternative"; or, for the HTML
// export, only the bodies of the HTML parts.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr char kCacheName[] = "ActOnText";
constexpr size_t kLongAttachmentName = 2048;
constexpr size_t kCutAttachmentName = 131;
constexpr char kEncodingKey[] = "Content-Transfer-Encoding:";

// Where one walk writes: a file (LF line ends) or the cache (CR LF). The
// last byte written tells whether a line is open.
struct stored_sink {
  RAZAviZiredod* session = nullptr;
  plat::NOTEHANDLE note = 0;
  std::FILE* file = nullptr;
  char last = '\n';
  bool after_closing = false;  // the wrapper's closing delimiter ends what was written

  const char* eol() const { return file ? "\n" : "\r\n"; }
  void Write(std::string_view text) {
    if (text.empty()) return;
    if (file)
      (void)std::fwrite(text.data(), 1, text.size(), file);  // the writer reports nothing
    else
      (void)session->CopyToCachedStuff(static_cast<uint32_t>(text.size()), kCacheName, text.data(), 0);  // the writer reports nothing
    last = text.back();
  }
};

// NUL bytes become blanks; for a file CR LF becomes LF.
std::string Normalised(std::string_view text, bool to_file) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (to_file && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(c == '\0' ? ' ' : c);
  }
  return out;
}

// "/html" in any case with at least one header character after it.
bool MentionsHtml(const std::string& headers) {
  constexpr char kHtml[] = "/html";
  constexpr size_t kLength = sizeof kHtml - 1;
  for (size_t at = 0; at + kLength < headers.size(); ++at)
    if (EqualNoCase(headers.c_str() + at, kHtml, kLength)) return true;
  return false;
}

// The transfer encoding the header text names: base64 as stored, or
// "binary", which is rewritten to "base64" in the copy (the body is then
// converted).
struct encoding {
  bool base64 = false;
  bool converted = false;
};

// Where the header field whose value starts at `from` ends: at the line end
// that no folded line (one starting with a blank or a tab) follows.
size_t FieldEnd(const std::string& headers, size_t from) {
  for (size_t at = headers.find('\n', from); at != std::string::npos; at = headers.find('\n', at + 1))
    if (at + 1 >= headers.size() || (headers[at + 1] != ' ' && headers[at + 1] != '\t')) return at;
  return headers.size();
}

// Only the value of the encoding header counts: a "binary" or "base64" in a
// file name or another header says nothing of the body.
encoding ReadEncoding(std::string& headers) {
  encoding e;
  const size_t key = headers.find(kEncodingKey);
  if (key == std::string::npos) return e;
  const size_t after = key + sizeof kEncodingKey - 1;
  const std::string_view value = std::string_view(headers).substr(after, FieldEnd(headers, after) - after);
  if (value.find("base64") != std::string_view::npos) {
    e.base64 = true;
  } else if (const size_t binary = value.find("binary"); binary != std::string_view::npos) {
    headers.replace(after + binary, 6, "base64");
    e.base64 = e.converted = true;
  }
  return e;
}

std::string WrapperDigits(plat::NOTEHANDLE note) {
  plat::ORIGINATORID oid{};
  (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // an open note always has one
  char digits[20];
  std::snprintf(digits, sizeof digits, "%08" PRIX32 "%08" PRIX32, oid.Note.Innards[1], oid.Note.Innards[0]);
  return digits;
}

void WriteWrapperOpening(stored_sink& out, const std::string& digits) {
  const std::string eol = out.eol();
  out.Write("Content-type: multipart/alternative; " + eol + "\tBoundary=\"_alt1 " + digits + "_\"" + eol + eol +
            "--_alt1 " + digits + "_" + eol);
}

// Whether an attachment already holds its body as base64 text (as a large
// picture of the export's own part items does): the letters of base64 and
// line ends only, in whole groups of four, padded only at the end. Other
// content is the body's bytes, which a base64 part writes as their base64.
bool HoldsBase64Text(plat::NOTEHANDLE note, const char* name) {
  char* content = nullptr;
  uint32_t size = 0;
  if (ReadAttachmentToMemory(note, name, &content, &size, 0) != plat::NOERROR || !content) return false;
  size_t letters = 0, padding = 0;
  bool text = size > 0;
  for (uint32_t i = 0; i < size && text; ++i) {
    const unsigned char c = static_cast<unsigned char>(content[i]);
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
    } else {
      text = padding == 0 && (std::isalnum(c) || c == '+' || c == '/');
      ++letters;
    }
  }
  std::free(content);
  return text && letters > 0 && padding <= 2 && (letters + padding) % 4 == 0;
}

// A body held in the attachment the body text names. A base64 part whose
// attachment holds bytes is written as their base64; one that holds the
// base64 text already, like any other part, goes as the attachment holds it.
// The cache is told the same by the kind of its reference.
void WriteAttachmentBody(stored_sink& out, std::string name, const encoding& e) {
  if (name.size() >= kLongAttachmentName) name.resize(kCutAttachmentName);
  const bool encode = e.base64 && (e.converted || !HoldsBase64Text(out.note, name.c_str()));
  if (out.file) {
    if (encode)
      (void)WriteAttachmentBase64(out.session, out.note, nullptr, name.c_str(), nullptr, out.file, kBase64LF);  // the writer reports nothing: what was written stays
    else
      (void)WriteAttachmentToFile(out.note, name.c_str(), nullptr, out.file);  // what was written stays
    out.last = '\n';
    return;
  }
  const uint16_t kind = encode ? kCacheAttachmentBase64 : kCacheAttachmentContent;
  (void)out.session->CopyToCachedStuff(static_cast<uint32_t>(name.size()), kCacheName, name.c_str(), kind);  // the writer reports nothing
  out.last = '\n';
}

void WriteBase64Body(stored_sink& out, const std::string& body) {
  if (body.empty()) return;
  const size_t room = (body.size() + 2) / 3 * 4 + (body.size() / 57 + 2) * 2 + 1;
  std::string text(room, '\0');
  const uint32_t written = EncodeBase64(out.session, text.data(), body.data(), static_cast<uint32_t>(body.size()),
                                        nullptr, out.file ? kBase64LF : kBase64CRLF, 1);
  out.Write(std::string_view(text.data(), written));
}

void WritePart(stored_sink& out, stored_part& part, uint16_t* counter, bool html_only) {
  const bool to_file = out.file != nullptr;
  if (html_only && (part.type != mimepart::kBody || !MentionsHtml(part.headers))) return;
  // A part after the wrapper (only stored data that is out of order has
  // one) must not run on in the closing delimiter's line.
  if (out.after_closing) out.Write(out.eol());
  out.after_closing = false;
  bool wrapped = false;
  std::string digits;
  if (counter && *counter == 0 && part.type == mimepart::kBody && !(part.flags & mimepart::kHasBoundary) &&
      !html_only) {
    ++*counter;
    digits = WrapperDigits(out.note);
    WriteWrapperOpening(out, digits);
    wrapped = true;
  }
  if (counter) ++*counter;
  if ((part.flags & mimepart::kHasBoundary) && !part.boundary.empty() && !html_only)
    out.Write(Normalised(part.boundary, to_file));
  encoding e;
  if (part.flags & mimepart::kHasHeaders) {
    std::string headers = Normalised(part.headers, to_file);
    e = ReadEncoding(headers);
    if (!html_only) out.Write(headers);
  }
  // In the wrapper a part without header lines still needs the empty line
  // that ends them, or its first body line would be read as a header.
  if (wrapped && (!(part.flags & mimepart::kHasHeaders) || part.headers.empty())) out.Write(out.eol());
  // The HTML export writes the HTML itself, which nothing declares encoded:
  // the transfer encoding is undone.
  if (part.flags & mimepart::kBodyInFile)
    WriteAttachmentBody(out, part.body, html_only ? encoding{} : e);
  else if (html_only)
    out.Write(Normalised(BodyAsSent(part), to_file));
  else if (e.converted)
    WriteBase64Body(out, part.body);
  else
    out.Write(Normalised(part.body, to_file));
  if (!wrapped) return;
  ++*counter;
  // A delimiter must begin its own line.
  if (out.last != '\n') out.Write(out.eol());
  out.Write("--_alt1 " + digits + "_--");
  out.after_closing = true;
}

// One part item's value, written through the walk's sink.
void WriteValue(stored_sink& out, plat::BLOCKID value, uint32_t length, uint16_t* counter, bool html_only) {
  const void* locked = plat::LockBlock(value);
  if (!locked) return;
  // The value's length bounds every text the header claims.
  stored_part part;
  const bool readable = ReadStoredPart(static_cast<const uint8_t*>(locked), length, &part);
  plat::UnlockBlock(value);
  if (readable) WritePart(out, part, counter, html_only);
}

uint16_t WalkParts(stored_sink& out, const char* item_name, uint32_t html_only) {
  if (!item_name) return 0;
  const uint16_t name_length = ShortTextLength(item_name);
  plat::ItemRef ref{};
  if (plat::ItemFind(out.note, item_name, name_length, &ref) != plat::NOERROR) return 0;
  uint16_t counter = 0;
  do {
    WriteValue(out, ref.value, ref.length, &counter, html_only != 0);  // a part's trouble does not end the walk
  } while (plat::ItemFindNext(out.note, ref.item, item_name, name_length, &ref) == plat::NOERROR);
  return 0;
}

uint16_t FirstPartStatus(plat::NOTEHANDLE note, const char* item_name) {
  if (!item_name) return kStatusBadArgument;
  plat::ItemRef ref{};
  const plat::STATUS status =
      plat::ItemFind(note, item_name, ShortTextLength(item_name), &ref);
  if (status) return static_cast<uint16_t>(status);
  return ref.type == plat::TYPE_MIME_PART ? 0 : kStatusWrongItemType;
}

}  // namespace

uint16_t WriteStoredMimePart(RAZAviZiredod* session, plat::NOTEHANDLE note, plat::BLOCKID /*item*/,
                             plat::BLOCKID value, uint32_t length, uint16_t* counter, std::FILE* file,
                             uint32_t html_only) {
  if (!session) return 0;
  stored_sink out;
  out.session = session;
  out.note = note;
  out.file = file;
  WriteValue(out, value, length, counter, html_only != 0);
  return 0;
}

uint16_t WriteStoredMimeItemToFile(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                   std::FILE* file, uint32_t html_only) {
  if (!session || !file) return 0;
  stored_sink out;
  out.session = session;
  out.note = note;
  out.file = file;
  return WalkParts(out, item_name, html_only);
}

uint16_t WriteStoredMimeItemToCache(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                    uint32_t html_only) {
  if (!session) return 0;
  stored_sink out;
  out.session = session;
  out.note = note;
  return WalkParts(out, item_name, html_only);
}

// The services of the other exports: the status of the item search (a
// missing item is reported), or 1332 for an item of another type.
uint16_t WriteMIMEItemsToFile(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name, std::FILE* file,
                              int mode) {
  if (uint16_t status = FirstPartStatus(note, item_name)) return status;
  return WriteStoredMimeItemToFile(session, note, item_name, file, mode == 1);
}

uint16_t WriteMIMEItemsToCache(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name, int mode) {
  if (uint16_t status = FirstPartStatus(note, item_name)) return status;
  return WriteStoredMimeItemToCache(session, note, item_name, mode == 1);
}

// The MIME export of a MIME item with mail fields: its parts unchanged,
// to the output file, or to the cache after the caller's buffer went out.
uint16_t WriteStoredMimeItems(mime_export& x) {
  KavelRTItem* item = x.item;
  const char* name = item->FieldName ? item->FieldName : "";
  if (x.target == mime_target::file) {
    const uint16_t status = WriteMIMEItemsToFile(x.session, item->Handle, name, x.file, 0);
    if (x.file) std::fflush(x.file);
    return status;
  }
  if (x.target != mime_target::caller) return 0;
  MimeFlush(x);
  return WriteMIMEItemsToCache(x.session, item->Handle, name, 0);
}
