/*
 * Turns a status number into a short English message in a buffer the caller supplies. A linear
 * search through a constant table finds the message, and a number without a row gets a generic
 * text that shows it in decimal. Nothing is allocated and no state changes between calls.
 */
#include "platform/status.h"

#include "platform/hotspot_sign.h"

#include <cstdio>
#include <cstring>

namespace plat {
namespace {

struct StatusTextRow {
  STATUS status;
  const char* text;
};

// Rows are matched by value, so their order is free, but with two rows for one status the first
// wins. A status added without a row still compiles and reads as "Unknown error" with its number.
constexpr StatusTextRow kStatusTexts[] = {
    {NOERROR, "No error"},
    {ERR_ITEM_NOT_FOUND, "Note item not found"},
    {ERR_INVALID_HANDLE, "Invalid or stale handle"},
    {ERR_NO_SUCH_DATABASE, "File does not exist"},
    {ERR_NOTE_NOT_FOUND, "Note not found"},
    {ERR_CORRUPT_DATABASE, "Database is corrupt or not a database"},
    {ERR_BAD_ARGUMENT, "Invalid argument"},
    {ERR_NO_MEMORY, "Insufficient memory"},
    {ERR_CORRUPT_VALUE, "Stored value is truncated or corrupt"},
    {ERR_IO, "File read or write error"},
    {ERR_EXISTS, "Already exists"},
    {ERR_FORMULA_COMPILE, "Formula error"},
    {ERR_FORMULA_FOREIGN, "Compiled formula is not in a known format"},
    {ERR_FORMULA_EVAL, "Formula evaluation failed"},
    {ERR_CHARSET, "Unknown character set"},
    {ERR_NOTE_DELETED, "Note has been deleted"},
    {ERR_DB_BUSY, "Database is in use by another writer"},
    {ERR_NO_MORE_ENTRIES, "No more entries"},
    {ERR_NOT_SUPPORTED, "Not supported by this platform"},
    {ERR_ATTACHMENT, "Attachment or its object not found"},
    {ERR_TRUNCATED, "Output truncated"},
    {ERR_QUERY_SYNTAX, "Query is not understandable"},
    {ERR_NOT_RENDERABLE, "The form cannot be rendered"},
    {ERR_NOTE_CHANGED, "The note was changed by someone else since it was opened"},
    {ERR_READ_ONLY, "The database can only be read: its file, its folder or its disk cannot be written"},
    {ERR_DISK_FULL, "The disk is full"},
    {ERR_NO_MATCH, "No entry matches the key"},
    {ERR_IMAGE_FORMAT, "Picture is damaged or of a kind that cannot be read"},
    {ERR_IMAGE_TOO_LARGE, "Picture is too large"},
    {ERR_OUTPUT_TOO_SMALL, "Result does not fit the buffer"},
    {ERR_URL_SCHEME, "Only http and https addresses can be fetched"},
    {ERR_URL_HTTP, "The server answered with an error"},
    {ERR_URL_TIMEOUT, "The remote file could not be fetched in time"},
    {ERR_URL_TOO_LARGE, "The remote file is too large"},
    {ERR_URL_REDIRECTS, "Too many redirects"},
    {ERR_URL_FAILED, "The remote file could not be fetched"},
    {ERR_NO_FILTER_MODULE, "No such filter module"},
    {ERR_RECORD_NOT_CONVERTED, "Record is not used by the graphic conversion"},
    {ERR_SIGN_NO_KEY, "No signing key is set up"},
    {ERR_SIGN_BAD_KEY, "The signing key cannot be read"},
    {ERR_SIGN_INVALID, "The signature does not match"},
};

}  // namespace

size_t StatusText(STATUS status, char* buf, size_t size) {
  // Without room for even the terminator nothing is written; this also keeps size - 1 below from
  // wrapping around.
  if (buf == nullptr || size == 0) return 0;
  const char* text = nullptr;
  for (const auto& row : kStatusTexts) {
    if (row.status == status) {
      text = row.text;
      break;
    }
  }
  // The "%s" keeps a percent sign in a message from being taken as a format.
  int n = text ? std::snprintf(buf, size, "%s", text)
               : std::snprintf(buf, size, "Unknown error %u", static_cast<unsigned>(status));
  // A negative result must be caught before the cast below, which would turn it into a huge
  // length.
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  // snprintf returns the length of the uncut text, not what it stored. "No error" has 8
  // characters: with size 8 the buffer holds "No erro" and 7 is returned, with size 9 it fits and
  // 8 is returned.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

}  // namespace plat
