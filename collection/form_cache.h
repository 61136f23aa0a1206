// The rendering forms a collection keeps open per database.
#pragma once

struct form_cache_entry;

// Frees the entries of one slot's list (their names, their open form notes)
// and leaves the head null.
void FreeFormCache(form_cache_entry** head);
