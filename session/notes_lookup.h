// Databases, notes and design notes reached by name.
#pragma once
#include "platform/types.h"

class RAZAviZiredod;

// The default form's name of the database at server!!path, into text (64 bytes).
plat::STATUS GetDatabaseDefaultForm(RAZAviZiredod* session, const char* server,
                                    const char* path, char* text);
