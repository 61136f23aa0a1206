// Content lines of iCalendar text: values escaped and lines folded before
// they pass 75 octets, with CR LF line ends.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

inline constexpr char kICalEol[] = "\r\n";
inline constexpr size_t kICalLineOctets = 75;

// A TEXT value: backslash, semicolon, comma and line ends escaped; other
// control characters dropped.
std::string EscapeICalText(std::string_view text);
// A parameter value: double quotes and control characters dropped.
std::string ICalParameterText(std::string_view text);
// The bytes of the first `characters` UTF-8 characters of the text (all of
// it when it holds fewer).
size_t Utf8PrefixBytes(std::string_view text, size_t characters);
// Where a rendered (escaped and folded) value may be cut at or before
// `limit` bytes and still read: never inside a UTF-8 character, an escape
// or a fold, and never on a line end that the value's own end would double.
size_t ICalValueCut(std::string_view value, size_t limit);
// Appends the content line and its line end to `out`, folded ("\r\n ")
// wherever a physical line would pass 75 octets; a multibyte UTF-8
// character is never split. Folds the line already holds count as line
// ends.
void AppendICalLine(std::string& out, std::string_view line);
// Copies the rest of `from` to `to` from its start, every LF not preceded
// by CR written as CR LF; false on a failed read or write.
bool CopyICalWithCRLF(std::FILE* from, std::FILE* to);
