// The script of a button's click event as the chunk's requests hand it to
// the engine: the event skeleton, then the code, wrapped in "Sub Click"
// lines unless it holds a Click routine of its own.
#pragma once
#include <cstdint>

class RAZAviZiredod;

// Writes the script into the session's return area and sets its length;
// false (nothing written) when it does not fit there.
bool PutButtonScript(RAZAviZiredod* session, const char* code, uint16_t length);
