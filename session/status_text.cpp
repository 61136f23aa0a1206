// Texts of the library's own statuses. Where a library status shares its
// value with a platform status, the library's text names both meanings.
#include "session/status_text.h"

#include "platform/status.h"
#include "format/statuses.h"

namespace {

// Turns a 16-bit status into readable text. StatusText walks a constant table of number and text
// pairs and returns at the first match; only a value without a row reaches the platform's lookup.
// The table is therefore what decides whose wording wins for a shared number. Nothing is kept
// between calls, and the caller receives a string of its own.
struct StatusTextRow {
  uint16_t status;
  const char* text;
};

// The rows need no order, but the first match wins, so a second row with the same value would
// never be reached. The loop takes its bounds from the array, so a new status needs only a new
// row. Each text must be non-null, because it is turned into a std::string. A constant that does
// not fit 16 bits fails to compile here, since braces forbid narrowing.
constexpr StatusTextRow kLibraryStatusTexts[] = {
    {kStatusBadInput, "Bad input, nothing to do, or interrupted"},
    {kStatusNoNote, "No such note or file"},
    {kStatusItemExists, "The item exists already"},
    {kStatusOutOfMemory, "Out of memory"},
    {kStatusTruncated, "Rich text record is truncated"},
    {kStatusFileUnreadable, "The file's status cannot be read"},
    {kStatusFileNotOpened, "The file cannot be opened"},
    {kStatusLockTimeout, "Timed out waiting for a lock"},
    {kStatusNotFound, "Not found, or no more records"},
    {kStatusNothingToSort, "Nothing to sort"},
    {kStatusBadStructure, "Invalid rich text structure"},
    {kStatusRefusedStructure, "The rich text writer refused a record: too long, or out of place in the structure"},
    {kStatusBadArgument, "Bad argument or bad chunk definition"},
    {kStatusBufferTooSmall, "Buffer too small"},
    {kStatusReadOnlyDone, "Read-only action done"},
    {kStatusWrongItemType, "Item is not of the type the call needs"},
    {kStatusTablesTooDeep, "Tables are nested too deeply"},
    {kStatusRemoteImage, "The message refers to images outside it"},
    {kStatusViewNotReadable, "A view of a kind that cannot be read"},
    {kStatusNoNoteGiven, "No note was given"},
    {kStatusLimitReached, "A collection limit is reached"},
    {kStatusCSVFieldCut, "A CSV field was cut at its size limit"},
    {kStatusOutputLimit, "The output buffer limit was reached; later documents were skipped"},
    {kStatusDocumentsNotExported, "Some documents were not exported; the messages tell which and why"},
    {kStatusContentsPageNotWritten, "A contents page was not written; the messages tell which and why"},
    {kStatusValueTooLarge, "The stored value does not fit the buffer"},
    {kStatusMissingArgument, "An argument is missing, empty or out of range"},
    {kStatusNotATable, "The chunk is not a table"},
    {kStatusValueTypeNotListed, "The item value's type cannot be split into entries"},
    {kStatusNoEntryTable, "No room for the entries of an item value"},
    {kStatusPropertyReadOnly, "The property only reports a state and cannot be set by a script"},
    {kStatusChunkWithoutItem, "The chunk has no rich text item"},
    {kStatusFormulaValueTooLong, "The formula's value is too long"},
    {kStatusSameReplica, "The destination is the source database or a replica of it"},
    {kStatusDependencyFailed, "A look-up, open, compile, import or copy the call depends on failed"},
    {kStatusNativeContextFailed, "The platform's rendering context could not be opened"},
    {kStatusNotTableOrRow, "The chunk is neither a table nor a row"},
    {kStatusNotConnected, "The item is not connected"},
    {kStatusWalkRestart, "The item changed during a record walk"},
    {kStatusGroupExpanded, "A group was expanded into its members"},
    {kStatusListFull, "The number list is full"},
    {kStatusRecordSkipped, "A record walk passed a record over or ended"},
    {kStatusNoNoteHandle, "No note to append the number to"},
    {kStatusReadOnlyProperty, "The property is read-only"},
    {kStatusBadConnectionText, "A server, path or item name is missing or too long"},
    {kStatusNotRichText, "The item is not rich text"},
    {kStatusTextFileUnreadable, "The text file cannot be read"},
};

}  // namespace

std::string StatusText(uint16_t status) {
  for (const StatusTextRow& row : kLibraryStatusTexts) {
    // The literal is copied into the returned string. For example, kStatusNotATable ends the walk
    // at its row with "The chunk is not a table", and the platform is not asked.
    if (row.status == status) return row.text;
  }
  // This must stay an array: sizeof below passes its 256 bytes as the limit, whereas for a pointer
  // it would pass the pointer's own size.
  char text[256];
  plat::StatusText(status, text, sizeof text);
  // Builds the string from the bytes before the first zero, before the local buffer goes out of
  // scope, so the platform call has to leave a terminated text.
  return text;
}
