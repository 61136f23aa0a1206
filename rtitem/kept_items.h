// The stored items of one name, copied before a change that replaces them,
// so that a change that fails half way can put them back.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

class KeptItems {
 public:
  // Copies every item of the name the note holds now.
  KeptItems(plat::NOTEHANDLE note, const char* name);
  KeptItems(const KeptItems&) = delete;
  KeptItems& operator=(const KeptItems&) = delete;

  // 0 when every item was copied; 263 when memory ran short, or the status
  // of reading the items.
  [[nodiscard]] plat::STATUS status() const { return status_; }
  // Replaces whatever the note holds under the name now by the copies, with
  // their flags, in their order: 0, or the status of the step that failed
  // (the note then holds what it held before the call). Once only: the
  // copies go to the note.
  [[nodiscard]] plat::STATUS PutBack();

 private:
  struct Item {
    uint16_t flags = 0;
    std::vector<uint8_t> value;  // type word first
  };
  plat::STATUS Copy();
  plat::STATUS RestoreFlags() const;

  plat::NOTEHANDLE note_;
  const char* name_;
  uint16_t name_length_;
  std::vector<Item> items_;
  plat::STATUS status_ = 0;
};

// Runs `change`, which answers 0 or a failure; when it fails or throws,
// `undo` runs first (it puts kept items back and whatever else the change
// left behind). The change's answer.
template <class Change, class Undo>
[[nodiscard]] uint16_t UndoneOnFailure(Change change, Undo undo) {
  uint16_t status = 0;
  try {
    status = change();
  } catch (...) {
    undo();
    throw;
  }
  if (status) undo();
  return status;
}
