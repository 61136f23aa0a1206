// Where a host finds the platform's text of a note that could not be
// opened: the session's second scratch text, after the exported call.
#pragma once

#include "session/session.h"

class RAZAviZiredod;

// Leaves the text there when a note open failed; nothing otherwise.
void LeaveOpenFailureText(RAZAviZiredod* session, const OpenFailureText& text);
