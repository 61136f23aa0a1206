// Note items as header text: every item of one name joined into a text,
// and every plain item of a note as a header line of a message.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "export/mail_file.h"
#include "export/mime_export.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kItemNameSize = 256;
constexpr uint32_t kHeaderValueMax = 200;  // bytes of a value, whole characters only
constexpr uint32_t kWidestCharacter = 3;  // bytes of a Notes character at most
constexpr size_t kHeaderNameSize = 64;
constexpr uint16_t kSummaryFlag = 4;
constexpr plat::STATUS kNextItemAgain = 772;

// Appends what fits of the text (whole characters), keeping the output
// terminated.
void AppendCut(char* output, uint32_t size, std::string_view text) {
  const size_t used = strnlen(output, size);
  if (used + 1 >= size) return;
  const size_t n = plat::WholeCharacterLength(plat::NlsProcessInfo(), text, size - used - 1);
  std::memcpy(output + used, text.data(), n);
  output[used + n] = '\0';
}

// The number, or a range's first number (after its two 16-bit counts).
std::string Number(const uint8_t* value, uint32_t length, uint16_t type) {
  double number = 0;
  const size_t at = type == plat::TYPE_NUMBER_RANGE ? 2 + 4 : 2;
  if (length < at + sizeof number) return {};
  std::memcpy(&number, value + at, sizeof number);
  char text[64];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// The value of one item as text by its type; the fallback for the others.
std::string ValueText(const plat::ItemRef& ref, const char* list_separator, const char* unknown, uint32_t room) {
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  if (!value) return unknown ? unknown : "";
  std::string text;
  switch (ref.type) {
    case plat::TYPE_NUMBER:
    case plat::TYPE_NUMBER_RANGE:
      text = Number(value, ref.length, ref.type);
      break;
    case plat::TYPE_TEXT:
    case plat::TYPE_TEXT_LIST:
    case plat::TYPE_RFC822_TEXT:
    case plat::TYPE_TIME:
    case plat::TYPE_TIME_RANGE:
      text.resize(room + 1);
      text.resize(plat::ValueToText(value, ref.length, text.data(), room + 1, list_separator ? list_separator : ""));
      break;
    default:
      text = unknown ? unknown : "";
  }
  plat::UnlockBlock(ref.value);
  return text;
}

// A plain value: numbers, times, texts and their lists.
bool IsHeaderType(uint16_t type) {
  switch (type) {
    case plat::TYPE_NUMBER:
    case plat::TYPE_NUMBER_RANGE:
    case plat::TYPE_TIME:
    case plat::TYPE_TIME_RANGE:
    case plat::TYPE_TEXT:
    case plat::TYPE_TEXT_LIST:
    case plat::TYPE_RFC822_TEXT:
      return true;
    default:
      return false;
  }
}

bool IsMessageField(const char* name) {
  static const char* const kWrittenElsewhere[] = {"From",     "SendTo",       "CopyTo",   "BlindCopyTo",
                                                  "Subject",  "ReceivedDate", "Received", "Received_SPF"};
  for (const char* field : kWrittenElsewhere)
    if (CompareAsciiNoCase(name, field) == 0) return true;
  return false;
}

// The value as one header value: every line break a blank, so that a value
// cannot add header lines, in UTF-8 with its words that are not plain ASCII
// encoded.
std::string HeaderValue(std::string value) {
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return EncodeHeaderText(nullptr, plat::LmbcsToUtf8(value));
}

// A value read into a text a character longer than it may be, cut to at
// most 200 bytes between two characters.
std::string WholeValue(const char* text, uint32_t length) {
  const std::string read(text, strnlen(text, length));
  return read.substr(0, plat::WholeCharacterLength(plat::NlsProcessInfo(), read, kHeaderValueMax));
}

// At most 200 bytes of the value of the first item of the name, list
// entries separated by ",".
std::string NamedItemText(plat::NOTEHANDLE note, const char* name) {
  char text[kHeaderValueMax + kWidestCharacter + 1] = {};
  const uint32_t length = plat::ItemConvertToText(note, name, text, sizeof text, ",");
  return WholeValue(text, length);
}

// The same of one item's own value: a note may hold several of a name.
std::string OwnValueText(const plat::ItemRef& item) {
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (!value) return {};
  char text[kHeaderValueMax + kWidestCharacter + 1] = {};
  const uint32_t length = plat::ValueToText(value, item.length, text, sizeof text, ",");
  plat::UnlockBlock(item.value);
  return WholeValue(text, length);
}

// Keeps the characters of a field name that cannot end or split its
// header line.
std::string FieldName(const char* name) {
  std::string kept;
  for (const char* p = name; *p; ++p)
    if (*p != '\r' && *p != '\n' && *p != ';' && *p != ':' && *p != ' ' && *p != '\t') kept.push_back(*p);
  return kept;
}

// The field name as the value of a name parameter: in UTF-8, a name with
// characters outside ASCII as an encoded word.
std::string FieldNameParameter(const char* name) { return EncodeHeaderText(nullptr, plat::LmbcsToUtf8(FieldName(name))); }

// An "X_" field's header name: its first 64 characters that a header name
// may hold (printable ASCII but the colon), "_" as "-".
std::string ExtensionName(const char* name) {
  std::string header;
  for (const char* p = name; *p && header.size() < kHeaderNameSize; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c > ' ' && c < 127 && c != ':' && c != ';') header.push_back(c == '_' ? '-' : static_cast<char>(c));
  }
  return header;
}

struct header_walk {
  plat::NOTEHANDLE note;
  std::FILE* file;
  uint16_t status;
};

// One header line of a field whose value reads as `text`; 0, or the status
// of a failed write.
uint16_t WriteHeaderLine(const char* name, uint16_t flags, const std::string& text, std::FILE* file) {
  const unsigned shown_flags = flags & static_cast<uint16_t>(~kSummaryFlag);
  const std::string value = HeaderValue(text);
  int written = 0;
  if (StartsNoCase(name, "X_")) {
    const std::string header = ExtensionName(name);
    written = shown_flags ? std::fprintf(file, "%s: %s;\r\n flags=%u\r\n", header.c_str(), value.c_str(), shown_flags)
                          : std::fprintf(file, "%s: %s\r\n", header.c_str(), value.c_str());
  } else {
    const std::string field = FieldNameParameter(name);
    written = shown_flags ? std::fprintf(file, "X-Notes-Item: %s;\r\n flags=%u; name=%s\r\n", value.c_str(), shown_flags,
                                         field.c_str())
                          : std::fprintf(file, "X-Notes-Item: %s;\r\n name=%s\r\n", value.c_str(), field.c_str());
  }
  return written < 0 ? static_cast<uint16_t>(plat::ERR_IO) : 0;
}

bool WritesHeaderLine(const char* name, uint16_t type) {
  return IsHeaderType(type) && (StartsNoCase(name, "X_") || !IsMessageField(name));
}

plat::STATUS WriteEach(void* context, const char* name, uint16_t name_length, const plat::ItemRef& item) {
  auto* walk = static_cast<header_walk*>(context);
  char text[kItemNameSize] = {};
  std::snprintf(text, sizeof text, "%.*s", static_cast<int>(name_length), name);
  if (!WritesHeaderLine(text, item.type)) return plat::NOERROR;
  if (uint16_t status = WriteHeaderLine(text, item.flags, OwnValueText(item), walk->file); status && !walk->status)
    walk->status = status;
  return plat::NOERROR;
}

}  // namespace

uint16_t ConcatenateItemText(plat::NOTEHANDLE note, const char* item_name, const char* prefix,
                             const char* list_separator, const char* item_separator, const char* unknown,
                             char* output, uint32_t size) {
  if (!output || !size || !item_name) return kStatusBadArgument;
  const uint16_t name_length = ShortTextLength(item_name);
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, item_name, name_length, &ref);
  if (status == plat::ERR_ITEM_NOT_FOUND) return 0;
  if (status) return static_cast<uint16_t>(status);
  output[0] = '\0';
  for (bool first = true; status == 0; first = false) {
    if (!first) AppendCut(output, size, item_separator ? item_separator : "");
    AppendCut(output, size, prefix ? prefix : "");
    const uint32_t used = static_cast<uint32_t>(strnlen(output, size));
    if (used + 1 < size) AppendCut(output, size, ValueText(ref, list_separator, unknown, size - used - 1 + kWidestCharacter));  // read a character past the room, cut whole
    const plat::BLOCKID previous = ref.item;
    status = plat::ItemFindNext(note, previous, item_name, name_length, &ref);
  }
  // The end of the items, or a next-item answer that would meet the same
  // item again: the walk is done.
  return status == plat::ERR_ITEM_NOT_FOUND || status == kNextItemAgain ? 0 : static_cast<uint16_t>(status);
}

uint16_t WriteItemAsMimeHeader(plat::NOTEHANDLE note, const char* name, uint16_t type, uint16_t flags,
                               std::FILE* file) {
  if (!file || !name || !WritesHeaderLine(name, type)) return 0;
  return WriteHeaderLine(name, flags, NamedItemText(note, name), file);
}

uint16_t WriteItemsAsMimeHeaders(plat::NOTEHANDLE note, std::FILE* file) {
  if (!file) return 0;
  header_walk walk{note, file, 0};
  const plat::STATUS status = plat::ItemScan(note, WriteEach, &walk);
  if (status) return static_cast<uint16_t>(status);
  return walk.status;
}
