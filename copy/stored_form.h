// The copy of a form that storing it in a document leaves there.
#pragma once
#include <cstdint>

class RAZAviZiredod;

// Removes the stored-form items from the note (with "RemoveFields=Yes" the
// fields the form listed too; "Form=" writes a missing "Form" item). The
// status of its last step.
[[nodiscard]] uint16_t UnstoreFormItems(RAZAviZiredod* session, uint32_t note, const char* options);
