// The names of an attachment's picture in a book.
#include "richtext/engine/attachment_picture.h"

#include "session/session.h"

namespace {

// The extension of a file name: from its last "." when a character follows
// it; empty without one.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

}  // namespace

std::string AttachmentFileName(std::string_view stored, std::string_view original) {
  std::string name(FileNamePart(stored));
  if (name.empty() || name == "." || name == "..") name.assign(1, '_');
  const std::string_view wanted = ExtensionOf(FileNamePart(original));
  const std::string_view has = ExtensionOf(name);
  if (!wanted.empty() && (has.size() != wanted.size() || !EqualNoCase(has.data(), wanted.data(), has.size())))
    name.append(wanted);
  return name;
}

std::string AttachmentPictureName(std::string_view stored, std::string_view original) {
  return AttachmentFileName(stored, original) + ".gif";
}
