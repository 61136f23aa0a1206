// The note an export's "EvalHandle=" option names.
#include <cstdlib>
#include <string>

#include "export/export.h"
#include "platform/note.h"

// Reads the value as a decimal number and returns it only when it names an open note, otherwise 0.
plat::NOTEHANDLE EvalHandleNote(const std::string& value) {
  if (value.empty()) return 0;
  char* end = nullptr;
  const unsigned long handle = std::strtoul(value.c_str(), &end, 10);
  // Text left after the digits, as in 12x, refuses the value; so does a number beyond 32 bits,
  // before the cast.
  if (!end || *end || !handle || handle > 0xFFFFFFFFul) return 0;
  const auto note = static_cast<plat::NOTEHANDLE>(handle);
  return plat::NoteHandleValid(note) ? note : 0;
}
