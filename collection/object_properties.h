// Text properties of the database and document objects: their tables and
// the steps both classes share.
#pragma once
#include <cstdint>

class RAZAviZiredod;

struct object_property {
  const char* name;   // null ends the table
  uint16_t id;
  bool from_list;     // may be set from a name=value list
  bool read_only;
  bool handler;       // a setter exists
};

// The row of that name (without regard to case), or null.
const object_property* FindObjectProperty(const object_property* table, const char* name);

// The text left in the session's return area copied into the caller's
// buffer, cut to size - 1 bytes and terminated; its length.
uint16_t AnswerPropertyText(RAZAviZiredod* session, char* buffer, uint16_t size);

// Setting a text property: a single name with its value, or (value null) a
// list of name=value pairs. No row of these classes stores anything; the
// refusals are shown. 1 for a list that sets nothing it may not, else 0.
int SetObjectPropertyText(RAZAviZiredod* session, const object_property* table, const char* name,
                          const char* value);
