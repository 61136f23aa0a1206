// The names an attachment's picture goes by in a book: the package entry
// the engine writes and the page that shows it agree through these.
#pragma once
#include <string>
#include <string_view>

// The attachment's file name: the last part of its stored name ("_" for a
// name that would be none: "", "." or ".."), with the original file's
// extension appended when the name lacks that one (compared without regard
// to case). Distinct stored names give distinct file names, but for a name
// that is another's with that extension.
std::string AttachmentFileName(std::string_view stored, std::string_view original);
// The picture's name: the attachment's file name and ".gif".
std::string AttachmentPictureName(std::string_view stored, std::string_view original);
