// The content of a file resource of a database, read as text: the file
// header and segment records of its "$FileData" items, not text records.
#pragma once
#include <cstdint>

#include "KavelRTItem.h"
#include "session/session.h"

// The file resource `name` of `owner`'s database (server and path), with its
// file data read as text. Empty (no text, no note) when there is no such
// resource or its data cannot be read; the note stays open while this lives.
class FileResourceText {
 public:
  FileResourceText(KavelRTItem* owner, const char* name);
  ~FileResourceText();
  FileResourceText(const FileResourceText&) = delete;
  FileResourceText& operator=(const FileResourceText&) = delete;

  bool empty() const { return !text_ || !length_; }
  const char* text() const { return text_; }
  uint32_t length() const { return length_; }
  // The resource's note; 0 when it was not found.
  plat::NOTEHANDLE note() const { return found_ ? resource_->Handle : 0; }

 private:
  OwnedItem resource_;
  bool found_ = false;
  char* text_ = nullptr;
  uint32_t length_ = 0;
};
