// The page colour a rendered page is given.
#pragma once
#include "platform/types.h"

// "#rrggbb" into text (8 bytes): the form's background colour when the
// note has "$Info", else the note's own paper colour.
void NotePageColourText(plat::NOTEHANDLE note, char* text);
