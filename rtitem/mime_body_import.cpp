// The text of a document's MIME body part for the HTML import: the part
// of the asked content type found among the part items of one name, its
// transfer encoding undone, shaped for the import and translated from its
// character set into UTF-8.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "copy/copy.h"
#include "rtitem/mime_import.h"
#include "rtitem/mime_part_value.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"

thread_local char MimeCharsetOptions[kMimeCharsetOptionsSize];

namespace {

constexpr size_t kCharsetNameMax = 20;
constexpr size_t kAttachmentNameMax = 2047;
constexpr uint16_t kUtf8 = 171;
constexpr uint16_t kAscii = 31;

enum class transfer { quoted_printable, base64, binary, other };

struct body_shape {
  transfer encoding = transfer::other;
  bool plain = false;
  bool ascii = false;
  bool utf8 = true;
  bool allow_remote = false;
  bool as_text = false;  // a plain-text part shaped as text, not for the HTML import
  bool as_sent = false;  // only the transfer encoding undone: the bytes as sent
  plat::NOTEHANDLE note = 0;
};

transfer ReadTransfer(const std::string& headers) {
  constexpr char kKey[] = "Content-transfer-encoding";
  constexpr size_t kKeyLength = sizeof kKey - 1;
  const char* h = headers.c_str();
  const size_t n = headers.size();
  for (size_t at = 0; at + kKeyLength + 6 <= n; ++at) {
    if (!EqualNoCase(h + at, kKey, kKeyLength)) continue;
    size_t p = at + kKeyLength;
    while (p < n && (h[p] == ':' || h[p] == ' ' || h[p] == '\r' || h[p] == '\n' || h[p] == '\t')) ++p;
    const char* rest = h + p;
    if (StartsWithNoCase(rest, h + n, "quoted-printable")) return transfer::quoted_printable;
    if (StartsWithNoCase(rest, h + n, "base64")) return transfer::base64;
    if (StartsWithNoCase(rest, h + n, "binary")) return transfer::binary;
    return transfer::other;
  }
  return transfer::other;
}

// Writes "Charset='name'" for the part's first "charset=" and sets the flags.
void ReadCharset(const std::string& headers, body_shape& shape) {
  MimeCharsetOptions[0] = '\0';
  const char* found = FindNoCase(headers.c_str(), "charset=");
  if (!found) return;
  shape.utf8 = false;
  const char* p = found + 8;
  const char quote = (*p == '"' || *p == '\'') ? *p : '\0';
  if (quote) ++p;
  std::string name;
  while (*p && name.size() < kCharsetNameMax) {
    const char c = *p;
    if (c == '\r' || c == '\n' || c == '\'' || c == '"' || c == '>' || c == '<' || (!quote && c == ' ') ||
        (!quote && c == ';'))
      break;
    name.push_back(c);
    ++p;
  }
  std::string option = "Charset='" + name;
  if (name.size() < kCharsetNameMax) option += "'";
  std::snprintf(MimeCharsetOptions, sizeof MimeCharsetOptions, "%s", option.c_str());
  if (FindNoCase(name.c_str(), "ascii"))
    shape.ascii = true;
  else if (FindNoCase(name.c_str(), "utf") && !std::strstr(name.c_str(), "16"))
    shape.utf8 = true;
}

// The byte an "=XX" at p stands for, or -1.
int EncodedByte(std::string_view in, size_t p) {
  if (p + 2 >= in.size() || in[p] != '=') return -1;
  const int high = AsciiHexValue(in[p + 1]), low = AsciiHexValue(in[p + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

void WriteReference(std::string& out, uint8_t byte) {
  char text[16];
  if (const char* name = EntityNameFromCode(byte))
    std::snprintf(text, sizeof text, "&%s;", name);
  else
    std::snprintf(text, sizeof text, "&#%u;", static_cast<unsigned>(byte));
  out += text;
}

size_t FollowingBytes(uint8_t lead) {
  if (lead >= 194 && lead <= 223) return 1;
  if (lead >= 224 && lead <= 239) return 2;
  if (lead >= 240 && lead <= 244) return 3;
  return 0;
}

// The character a lone byte stands for in text: the one a numeric reference
// to it names for the HTML import (windows-1252 for 128 to 159), in UTF-8.
void WriteByteCharacter(std::string& out, uint8_t byte) {
  uint32_t code = byte;
  if (byte >= 0x80 && byte <= 0x9F) code = Windows1252CodePoint(byte) ? Windows1252CodePoint(byte) : 0xFFFD;
  uint8_t bytes[8];
  const uint8_t* end = EncodeUtf8Char(bytes, code);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
}

// The bytes that follow a lead byte, from p on ("=XX" decoded in
// quoted-printable), appended to `sequence`; returns the position after them.
size_t TakeFollowingBytes(std::string& sequence, std::string_view in, size_t p, size_t count,
                          const body_shape& shape) {
  for (size_t i = 0; i < count && p < in.size(); ++i) {
    const int encoded = shape.encoding == transfer::quoted_printable ? EncodedByte(in, p) : -1;
    if (encoded >= 0) {
      sequence.push_back(static_cast<char>(encoded));
      p += 3;
    } else {
      sequence.push_back(in[p]);
      ++p;
    }
  }
  return p;
}

bool IsWholeSequence(const std::string& sequence, size_t following) {
  if (sequence.size() != following + 1) return false;
  for (size_t i = 1; i < sequence.size(); ++i)
    if ((static_cast<uint8_t>(sequence[i]) & 0xC0) != 0x80) return false;
  return true;
}

// A byte of 128 or more at in[p] (already decoded when quoted-printable:
// its "=XX" ends before p). Returns the input position after what was used.
// For the HTML import a lead byte takes the bytes after it as they are and
// any other byte becomes a character reference; as text only a whole UTF-8
// sequence is taken, and any other byte becomes its character.
size_t ShapeHighByte(std::string& out, std::string_view in, size_t p, uint8_t byte, const body_shape& shape) {
  if (!shape.ascii && !shape.utf8) {
    out.push_back(static_cast<char>(byte));
    return p;
  }
  const size_t following = FollowingBytes(byte);
  if (following) {
    std::string sequence(1, static_cast<char>(byte));
    const size_t after = TakeFollowingBytes(sequence, in, p, following, shape);
    if (!shape.as_text || IsWholeSequence(sequence, following)) {
      out += sequence;
      return after;
    }
  }
  if (shape.as_text)
    WriteByteCharacter(out, byte);
  else
    WriteReference(out, byte);
  return p;
}

bool DelayedImagesAllowed(plat::NOTEHANDLE note) {
  char ok[3] = {};
  (void)plat::ItemGetText(note, "$DelayedImagesOK", ok, sizeof ok);  // missing: not allowed
  return EqualNoCase(ok, "ok", 2);
}

// Whether the decoded text shows a remote image: a "src" attribute (any
// case; blanks, tabs and line ends around its "=" and inside its quote)
// whose value does not begin with "cid:". The NULs that mark dropped places
// are read through, as the import drops them.
bool ShowsRemoteImage(const std::string& decoded) {
  std::string text;
  text.reserve(decoded.size());
  for (const char c : decoded)
    if (c != '\0') text.push_back(c);
  const auto skip_blanks = [&](size_t p) {
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n' || text[p] == '\f'))
      ++p;
    return p;
  };
  for (size_t at = 0; at + 3 <= text.size(); ++at) {
    if (!EqualNoCase(text.data() + at, "src", 3)) continue;
    size_t v = skip_blanks(at + 3);
    if (v >= text.size() || text[v] != '=') continue;
    v = skip_blanks(v + 1);
    if (v < text.size() && (text[v] == '"' || text[v] == '\'')) v = skip_blanks(v + 1);
    if (!StartsWithNoCase(text.data() + v, text.data() + text.size(), "cid:")) return true;
  }
  return false;
}

bool RoomForBreak(size_t written, size_t at) { return written < at || written + 7 < 2 * at; }

size_t SkipLineFeed(std::string_view in, size_t p) { return p < in.size() && in[p] == '\n' ? p + 1 : p; }

// The body decoded and shaped.
void Decode(std::string_view in, body_shape& shape, std::string& out) {
  const bool qp = shape.encoding == transfer::quoted_printable;
  const bool shaped = shape.ascii || shape.utf8;
  size_t p = 0;
  if (qp && !shape.as_sent && in.size() > 9 && EqualNoCase(in.data(), "=EF=BB=BF", 9)) p = 9;
  while (p < in.size()) {
    const size_t at = p;
    const uint8_t c = static_cast<uint8_t>(in[p++]);
    if (qp && c == '=') {
      if (p < in.size() && in[p] == '\r') {
        p = SkipLineFeed(in, p + 1);
        continue;
      }
      const int byte = EncodedByte(in, at);
      if (byte < 0) {
        out.push_back('=');
        continue;
      }
      p = at + 3;
      if (shape.as_sent) {
        out.push_back(static_cast<char>(byte));
      } else if (byte == 0xA0 && !shape.as_text) {
        out += "&nbsp;";
      } else if (byte == '\r' && EncodedByte(in, p) == '\n') {
        out.push_back(shape.as_text ? '\n' : '\0');
        p += 3;
      } else if (byte >= 128) {
        p = ShapeHighByte(out, in, p, static_cast<uint8_t>(byte), shape);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      continue;
    }
    if (shape.as_sent) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (shaped && shape.encoding != transfer::quoted_printable && shape.encoding != transfer::binary && c == 0xEF &&
        p + 1 < in.size() + 0 && static_cast<uint8_t>(in[p]) == 0xBB && static_cast<uint8_t>(in[p + 1]) == 0xBF) {
      p += 2;
      continue;
    }
    if (c == '\r') {
      p = SkipLineFeed(in, p);
      if (shape.as_text) {
        out.push_back('\n');
        continue;
      }
      switch (shape.encoding) {
        // The blank keeps the words of two lines apart once the NUL is dropped.
        case transfer::quoted_printable:
        case transfer::binary:
          out += " ";
          out.push_back('\0');
          break;
        case transfer::base64:
        case transfer::other:
          out += " ";
          if (shape.plain) {
            out += RoomForBreak(out.size(), at) ? "<br />" : " ";
            if (shape.encoding == transfer::base64) out.push_back('\0');
          } else {
            out.push_back('\0');
            if (shape.encoding == transfer::base64) out.push_back('\0');
          }
          break;
      }
      continue;
    }
    if (c == '\t') {
      if (shape.as_text)
        out.push_back('\t');
      else if (qp)
        out += "   ";
      else if (shape.encoding == transfer::other)
        out += (out.size() < at || out.size() + 4 < 2 * at) ? "   " : " ";
      else
        out.push_back('\t');
      continue;
    }
    if (c >= 128) {
      if (qp || shape.encoding == transfer::binary)
        out.push_back(static_cast<char>(c));
      else if (c == 0xA0 && shape.encoding == transfer::base64 && !shape.as_text)
        out += "&nbsp;";
      else
        p = ShapeHighByte(out, in, p, c, shape);
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
}

// The set the part's "charset=" names; UTF-8 when it names none.
uint16_t LeftCharsetID() {
  char name[kOptionValueMax + 1] = {};
  (void)GetOptionValue(MimeCharsetOptions, "Charset=", name);  // none given: UTF-8
  return CharsetNameToID(name[0] ? name : nullptr, kUtf8);
}

bool ReadsAsUtf8(uint16_t id) { return id == 0 || id == kUtf8 || id == kAscii; }

// The part's character set into UTF-8; false when the platform has no
// converter for it.
bool TranslateToUtf8(std::string& text) {
  const uint16_t id = LeftCharsetID();
  if (ReadsAsUtf8(id)) return true;
  plat::NlsInfo* info = nullptr;
  if (plat::NlsLoad(id, &info) != plat::NOERROR || !info) return false;
  std::string bytes;
  bytes.reserve(text.size());
  for (char c : text)
    if (c != '\0') bytes.push_back(c);
  std::string lmbcs(bytes.size() * 3 + 4, '\0');
  uint32_t produced = static_cast<uint32_t>(lmbcs.size());
  const plat::STATUS status = plat::NlsTranslate(bytes.data(), static_cast<uint32_t>(bytes.size()), lmbcs.data(),
                                                 &produced, plat::XLATE_TARGET_IS_LMBCS, info);
  plat::NlsUnload(info);
  if (status != plat::NOERROR && status != plat::ERR_TRUNCATED) return false;
  lmbcs.resize(produced);
  text = plat::LmbcsToUtf8(lmbcs);
  std::snprintf(MimeCharsetOptions, sizeof MimeCharsetOptions, "%s", "CharEncoding='utf8' ");
  return true;
}

bool MatchesType(const stored_part& part, const char* content_type) {
  if (!content_type || !*content_type) return true;
  if ((part.flags & mimepart::kHasHeaders) && part.headers.size() > 3)
    return FindNoCaseIn(part.headers.data(), part.headers.size(), content_type, std::strlen(content_type)) !=
           nullptr;
  return CompareAsciiNoCase(content_type, "text/plain") == 0;
}

// The body bytes: held in the item, or in the attachment its text names
// (read and removed from the note).
std::string BodyBytes(plat::NOTEHANDLE note, const stored_part& part) {
  if (!(part.flags & mimepart::kBodyInFile)) return part.body;
  std::string name = part.body.substr(0, std::min(part.body.size(), kAttachmentNameMax));
  name.resize(std::strlen(name.c_str()));
  if (name.find('<') != std::string::npos) return part.body;
  char* content = nullptr;
  uint32_t size = 0;
  std::string body;
  if (ReadAttachmentToMemory(note, name.c_str(), &content, &size, 1) == plat::NOERROR && content)
    body.assign(content, size);
  std::free(content);
  return body;
}

uint16_t HandOut(const std::string& text, char** out, uint32_t* length) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 2));
  if (!copy) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = copy[text.size() + 1] = '\0';
  *out = copy;
  *length = static_cast<uint32_t>(text.size());
  return 0;
}

}  // namespace

uint16_t DecodeMimeBodyPart(plat::NOTEHANDLE note, plat::BLOCKID /*item*/, plat::BLOCKID value,
                            uint32_t value_length, const char* content_type, uint32_t allow_remote_images,
                            char** text, uint32_t* length, mime_body_use use) {
  if (!text || !length) return kStatusBadArgument;
  *text = nullptr;
  *length = 0;
  const void* locked = plat::LockBlock(value);
  if (!locked) return kStatusBadArgument;
  stored_part part;
  const bool readable = ReadStoredPart(static_cast<const uint8_t*>(locked), value_length, &part);
  plat::UnlockBlock(value);
  if (!readable || part.type != mimepart::kBody || !MatchesType(part, content_type)) return kStatusBadArgument;
  body_shape shape;
  shape.note = note;
  shape.allow_remote = allow_remote_images != 0;
  shape.plain = content_type && CompareAsciiNoCase(content_type, "text/plain") == 0;
  shape.as_text = shape.plain && use == mime_body_use::text;
  if (part.flags & mimepart::kHasHeaders) shape.encoding = ReadTransfer(part.headers);
  ReadCharset(part.flags & mimepart::kHasHeaders ? part.headers : std::string(), shape);
  std::string body = BodyBytes(note, part);
  if (shape.encoding == transfer::base64) body = DecodedBase64(body);
  std::string out;
  out.reserve(body.size() * 2);
  Decode(body, shape, out);
  // A binary HTML body stays in its set, which the HTML import reads from the
  // charset text; plain text has no such reader and is translated too.
  if ((shape.encoding != transfer::binary || shape.plain) && !TranslateToUtf8(out)) return kStatusBadInput;
  if (!shape.allow_remote && ShowsRemoteImage(out) && !DelayedImagesAllowed(note)) return kStatusRemoteImage;
  return HandOut(out, text, length);
}

std::string BodyAsSent(const stored_part& part) {
  body_shape shape;
  shape.as_sent = true;
  if (part.flags & mimepart::kHasHeaders) shape.encoding = ReadTransfer(part.headers);
  if (shape.encoding == transfer::base64) return DecodedBase64(part.body);
  if (shape.encoding != transfer::quoted_printable) return part.body;
  std::string out;
  out.reserve(part.body.size());
  Decode(part.body, shape, out);
  return out;
}

bool MimeBodyIsUtf8() { return ReadsAsUtf8(LeftCharsetID()); }

uint16_t ImportMimeBodyPart(plat::NOTEHANDLE note, const char* item_name, const char* content_type,
                            uint32_t allow_remote_images, char** text, uint32_t* length, uint32_t* plain,
                            mime_body_use use) {
  if (!item_name || !text || !length) return kStatusBadArgument;
  *text = nullptr;
  *length = 0;
  const uint16_t name_length = ShortTextLength(item_name);
  const bool html = content_type && CompareAsciiNoCase(content_type, "text/html") == 0;
  const char* wanted = content_type;
  for (int round = 0; round < 2; ++round) {
    bool other_type = false;
    plat::ItemRef ref{};
    if (plat::ItemFind(note, item_name, name_length, &ref) != plat::NOERROR) return 0;
    if (ref.type != plat::TYPE_MIME_PART) return kStatusBadArgument;
    while (true) {
      const uint16_t status =
          DecodeMimeBodyPart(note, ref.item, ref.value, ref.length, wanted, allow_remote_images, text, length, use);
      if (status == 0 && plain) *plain = CompareAsciiNoCase(wanted ? wanted : "", "text/plain") == 0 ? 1 : 0;
      if (status == 0 || status == kStatusNotFound || status == kStatusRemoteImage) return status;
      if (status == kStatusBadArgument) other_type = true;
      const plat::BLOCKID previous = ref.item;
      const plat::STATUS next = plat::ItemFindNext(note, previous, item_name, name_length, &ref);
      if (next == plat::ERR_ITEM_NOT_FOUND) {
        if (!other_type) return kStatusNotFound;
        break;
      }
      if (next != plat::NOERROR) return static_cast<uint16_t>(next);
      if (ref.type != plat::TYPE_MIME_PART) continue;
    }
    if (!html || round == 1 || !other_type) break;
    wanted = "text/plain";
  }
  return kStatusBadArgument;
}
