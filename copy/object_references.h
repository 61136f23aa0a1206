// The OLE objects and attached files that records name, so that a removal
// leaves in place what a record left in the note still refers to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

struct NamedObjects {
  std::vector<std::string> files;
  std::vector<std::string> objects;
  bool NamesObject(const std::string& object) const;  // the same name
  bool NamesFile(const std::string& file) const;      // same length, case ignored
};

// Notes the OLE object or the file that the record names. Only a file
// hotspot names a file that it takes with it; as a reference that keeps a
// file, any hotspot whose data is its name counts, and so does the storage
// link of a picture whose records are held in an attachment.
void NoteNamedObject(const uint8_t* record, uint16_t signature, uint32_t length, bool any_hotspot,
                     NamedObjects* named);

// What the rich text items of the note name, as references, but for the
// items of the name `except` (null: every item). 0, or the status of an item
// that could not be read: then what the note names is not known.
[[nodiscard]] plat::STATUS CollectNamedObjects(plat::NOTEHANDLE note, const char* except, NamedObjects* named);
