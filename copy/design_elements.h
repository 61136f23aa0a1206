// Design-element notes: the note of a form, subform, page, shared field,
// image resource or file resource made ready for an item to connect to.
#pragma once
#include <cstdint>

class RAZAviZiredod;

// Finds the design note of the kind and name (class 1024 for the pattern
// "*", else 4) in the database, or creates it with the items that mark it
// as that kind; with `overwrite` an existing one is cleared (a form or
// subform written anew, any other kind loses its content item). 0 when the
// element exists afterwards (also when an existing one was left alone);
// 259 for an unknown kind; else the status of the failing step.
[[nodiscard]] uint16_t CreateDesignElementInternal(RAZAviZiredod* session, const char* kind, const char* server,
                                     const char* path, const char* name, const char* pattern,
                                     const char* content_item, int overwrite, const char* properties);
