// Messages to the user through the host, lines to the log, and the trace level.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/types.h"

class RAZAviZiredod;

// Shows a text through the host's message function (style 6); 0 when the
// host offers none.
uint16_t ShowStatusMessage(const char* text);

// Trace level read from the environment variable named after the session's
// product name ("TarnoDebug"); 0 to 4.
uint16_t GetDebugLevel(RAZAviZiredod* session);

// The text the format and its arguments make, whole however long.
std::string FormattedText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Writes a formatted line to the log with a status (0 = none).
void LogText(plat::STATUS status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A message for the user: written to the log with its status and shown
// through the host's message function.
void LogAndShow(plat::STATUS status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Trace lines go to the log only above this debug level: the log holds none
// at the default level (0).
inline constexpr uint16_t kTraceLinesAbove = 2;
// Writes a formatted trace line to the log (status 0) when the session's
// debug level is above kTraceLinesAbove.
void LogTrace(RAZAviZiredod* session, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "Out of memory at %d in %s" with status 263.
void LogOutOfMemory(int line, const char* file);

// The session's switch: while on, the record store's look-up messages are not
// shown to the user (each item of the session sets it from its
// SuppressMessages property). Off without a session.
void SetMessageSuppression(RAZAviZiredod* session, int on);
int MessagesSuppressed(const RAZAviZiredod* session);
