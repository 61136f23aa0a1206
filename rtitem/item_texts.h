// The item's owned texts: connection names and the text properties. A text
// property holds either one of the seven shared default texts (never freed)
// or a copy of its own, made with CopyItemText (the ordinary heap).
#pragma once
#include <cstddef>

extern const char kDefaultBlueBold[];        // "BLUE +BOLD"
extern const char kDefaultBlueUnderline[];   // "BLUE +UNDERLINE"
extern const char kDefaultActionFont[];      // "DARKGREEN +UNDERLINE"
extern const char kDefaultHighlightFont[];   // "RED +BOLD"
extern const char kDefaultPopUpFont[];       // "Highlight"
extern const char kDefaultImportExportFile[];  // "default.cd"
extern const char kDefaultBlue[];            // "BLUE"

// True for a pointer to one of the seven shared default texts.
bool IsSharedDefaultText(const char* text);
// A zero-terminated heap copy of `length` bytes of text; null when the heap
// has no room or the text is null.
char* CopyItemText(const char* text, size_t length);
char* CopyItemText(const char* text);
// Frees a copy and sets the field to null; a shared default is only dropped.
void FreeItemText(char*& field);
// The writable form of a shared default, to store in a text property.
inline char* SharedDefault(const char* text) { return const_cast<char*>(text); }
