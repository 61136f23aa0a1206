// The file data of a named file resource, read as text.
#include "richtext/records/file_resource_text.h"

#include <cstdlib>

#include "richtext/records/scans.h"

// Opens the named file resource in the owner's database through an item of its own with messages
// suppressed, then extracts that resource's "$FileData" into a buffer the destructor frees; a
// failed connection leaves text and note unset.
FileResourceText::FileResourceText(KavelRTItem* owner, const char* name)
    : resource_(ItemCalls().NewItem(owner->Session)) {
  if (!name || !*name || !resource_) return;
  resource_->SuppressMessages = 1;
  if (ItemCalls().ConnectFileResource(resource_.get(), owner->Server, owner->FilePath, name, nullptr) != 0 ||
      !resource_->IsConnected || !resource_->Handle)
    return;
  found_ = true;
  // found_ is already set, so note() still answers when extraction fails.
  if (ExtractItemText(resource_->Handle, "$FileData", &text_, &length_, 0, kExtractFileResource, 0, 0) == 0) return;
  std::free(text_);
  text_ = nullptr;
  length_ = 0;
}

FileResourceText::~FileResourceText() { std::free(text_); }
