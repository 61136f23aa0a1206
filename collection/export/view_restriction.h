// The restriction of a view-backed collection: a category key or a form
// that the documents read from the view must have.
#pragma once
#include "collection/collection.h"
#include "platform/types.h"

struct kavel_collection;

// The node reads a view restricted to one form.
bool HasFormRestriction(const kavel_collection* node);
// The node reads a view restricted to one category key.
bool HasKeyRestriction(const kavel_collection* node);
// The note's "Form" item is that form (same length, any case).
bool FormMatches(plat::NOTEHANDLE note, const char* form);
// The word the progress messages of a restricted view name its restriction
// by: "key" when the node has a key, else "form"; null when it has neither.
const char* RestrictionWord(const kavel_collection* node);
