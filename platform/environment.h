// The platform's settings, log, host message service and delays.
#pragma once
#include <string>
#include "platform/types.h"

namespace plat {

// Settings: notes.ini in the data directory (name=value lines), overridden by
// process environment variables of the same name. Names compare without case.
bool EnvGetString(const char* name, char* buf, size_t size);  // false when absent
long EnvGetLong(const char* name);                               // absent or not a number: 0
STATUS EnvSetString(const char* name, const char* value);        // writes notes.ini
void EnvReload();  // forget cached notes.ini contents (after the data directory changes)

// The log: one line per entry, "YYYY-MM-DD hh:mm:ss [status] text", appended
// to log.txt in the data directory.
void LogWrite(STATUS status, const char* text);
std::string LogPath();

// Host message service: the host may install a handler; without one, a
// message is answered 0 and shown nowhere.
using HostMessageHandler = STATUS (*)(const char* text, uint16_t style);
void SetHostMessageHandler(HostMessageHandler handler);
HostMessageHandler GetHostMessageHandler();
STATUS ShowHostMessage(const char* text, uint16_t style);

// Sleeps for `units` delay units (one unit is one millisecond).
void Delay(uint32_t units);

// The folder for temporary files: TMPDIR, TMP, TEMP, else /tmp (with a
// trailing "/").
std::string TempDirectory();

}  // namespace plat
