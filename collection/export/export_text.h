// Small text helpers of the collection exports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "session/session.h"

class KavelCollection;
class RAZAviZiredod;

// Raises the collection's ActOnText event for every used segment of the
// session's named cache; sets *sent to 1 when one was raised. 0.
uint16_t SendCacheToActOnText(KavelCollection* collection, const char* cache_name, int* sent);
// Escapes '"', '&', ''', '<' and '>' in place and replaces the C0
// controls that XML does not hold; the result ends before the capacity
// less 6. 0, or 263 when its work block cannot be had: the text is then
// emptied, never left unescaped.
[[nodiscard]] uint16_t EscapeXMLString(char* text, uint16_t capacity);
// XML 1.0 holds no C0 control but tab, line feed and carriage return, not
// even as a character reference: such a byte of a value is written as "?".
constexpr char kXMLControlStandIn = '?';
inline bool IsXMLControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}
void ReplaceXMLControls(char* text, size_t length);
// "%4d %02d:%02d:%02d.%02d" of the local time; 1, or 0 and an empty text.
int FormatLogTimeStamp(const plat::TIMEDATE* td, char* text);
// A writer into the session's return area, the value slot of the exports:
// at most `maximum` bytes, never more than the area holds with its
// terminator. The area starts empty.
boundedtext_info ReturnAreaText(RAZAviZiredod* session, uint32_t maximum);
// Appends as much of the text as the room left takes; the bytes appended.
uint32_t AppendCut(boundedtext_info* out, const char* text, uint32_t length);
// The text, cut to `maximum` bytes, as the return area's whole text; its length.
uint32_t PutReturnText(RAZAviZiredod* session, const char* text, uint32_t length, uint32_t maximum);
// A list of universal note IDs (16-bit count, then the IDs) as hexadecimal
// texts separated by the separator ("," by default), appended to `out`; an
// ID that does not fit whole with its separator ends the list there. The
// length appended.
uint32_t FormatUNIDList(const void* list, boundedtext_info* out, const char* separator);
// Tells the host (and the log) that a document of an export got no output,
// and why; the collection's error word then says that some are missing.
void ReportNotExported(KavelCollection* c, const std::string& unid, const std::string& reason);
