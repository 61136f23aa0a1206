// The platform's settings, log, host message service and delays.
#pragma once
#include <string>
#include "platform/types.h"

namespace plat {

// Settings: notes.ini in the data directory (name=value lines), overridden by
// process environment variables of the same name. Names compare without case.
// Each thread reads the file on its own, again when its path changes, and
// when its time or size changed, which it looks at most once a second; a
// write through EnvSetString, or EnvReload, is seen by every thread at once.
// EnvGetString copies the value, cut to at most size-1 bytes between two
// characters, and terminated (an empty text when absent).
bool EnvGetString(const char* name, char* buf, size_t size);  // false when absent
// The leading decimal number of the value; absent or not a number: 0.
long EnvGetLong(const char* name);
// Writes notes.ini (a new file beside it, renamed over it): the first line of
// the name is replaced, later ones dropped, or the line appended; a null
// value removes the name. ERR_BAD_ARGUMENT for an empty name, a name with
// "=", a line break or blanks at its ends, and for a value with a line
// break; ERR_IO when the file cannot be written. A process environment
// variable of the name still wins over the file.
[[nodiscard]] STATUS EnvSetString(const char* name, const char* value);
void EnvReload();  // every thread reads notes.ini again at its next look-up

// The log: one line per entry, "YYYY-MM-DD hh:mm:ss [status] text" (local
// time, the status in decimal, line breaks in the text turned into blanks),
// appended to log.txt in the data directory (created when missing).
void LogWrite(STATUS status, const char* text);
std::string LogPath();

// Host message service: the host may install a handler; without one, a
// message is answered 0 and shown nowhere.
using HostMessageHandler = STATUS (*)(const char* text, uint16_t style);
void SetHostMessageHandler(HostMessageHandler handler);
HostMessageHandler GetHostMessageHandler();
[[nodiscard]] STATUS ShowHostMessage(const char* text, uint16_t style);

// Sleeps for `units` delay units (one unit is one millisecond); while a test
// has set the clock (clock.h), moves the clock forward instead.
void Delay(uint32_t units);

// The folder for temporary files: TMPDIR, TMP, TEMP, else /tmp (with a
// trailing "/").
std::string TempDirectory();

}  // namespace plat
