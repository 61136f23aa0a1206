// Status values the library itself answers with (0 = success; platform
// statuses pass through unchanged).
#pragma once
#include <cstdint>

enum : uint16_t {
  kStatusBadInput = 257,          // bad input, nothing to do, or interrupted
  kStatusNoNote = 259,            // no note or file
  kStatusItemExists = 260,        // the item to create exists already (no overwrite asked)
  kStatusOutOfMemory = 263,
  kStatusTruncated = 265,         // record truncated
  kStatusFileUnreadable = 269,    // a file's status (its times) cannot be read
  kStatusFileNotOpened = 275,     // a file to read cannot be opened
  kStatusLockTimeout = 527,
  kStatusNotFound = 546,          // not found, or end of records
  kStatusNothingToSort = 1026,
  kStatusBadStructure = 1027,     // invalid rich text structure
  kStatusRefusedStructure = 20022,  // detail of a structure the record writer refused (with 1027)
  kStatusBadArgument = 1028,      // bad argument or bad chunk definition
  kStatusBufferTooSmall = 1033,
  kStatusReadOnlyDone = 1298,     // read-only action done (success at the gateway)
  kStatusWrongItemType = 1332,
  kStatusTablesTooDeep = 14409,
  kStatusRemoteImage = 5081,      // a MIME body refers to an image outside the message, not allowed
  kStatusViewNotReadable = 1173,  // a view of a kind the collection does not read
  kStatusNoNoteGiven = 20024,     // a collection was handed note handle 0
  kStatusLimitReached = 20032,    // a collection limit is reached: the selection stops
  kStatusCSVFieldCut = 20034,     // a CSV field passed its size limit and was cut (collection error word)
  kStatusOutputLimit = 20035,     // the export's output buffer limit was reached (collection error word)
  kStatusDocumentsNotExported = 20036,  // some documents of an export got no output (collection error word)
  kStatusContentsPageNotWritten = 20037,  // a contents page of an export was not written (collection error word)
  kStatusValueTooLarge = 563,     // a stored value does not fit the caller's buffer
  kStatusMissingArgument = 20017, // a missing, empty or out-of-range argument of a chunk method
  kStatusNotATable = 20020,       // a table method on a chunk whose last level is not a table
  kStatusDependencyFailed = 20014,  // a lookup, open, compile, import or copy a method depends on failed
  kStatusNativeContextFailed = 20033,  // the platform's rendering context could not be opened
  kStatusNotTableOrRow = 20016,   // a row asked of a chunk that is neither a table nor a row
  kStatusNotConnected = 551,      // an item operation on an item that is not connected
  kStatusWalkRestart = 772,       // a record walk must begin again (the item changed under it)
  kStatusGroupExpanded = 725,     // a name was a group and was expanded into its members (not a failure)
  kStatusListFull = 1095,         // a number list holds its maximum
  kStatusRecordSkipped = 1540,    // a record walk's callback passed a record over, or ended the walk
  kStatusNoNoteHandle = 5051,     // a number appended to an item without a note
  kStatusReadOnlyProperty = 6411, // a read-only property was set
  kStatusBadConnectionText = 20012,   // a missing or too long server, path or item name
  kStatusNotRichText = 20026,     // the item to copy is not rich text
  kStatusTextFileUnreadable = 20029,  // a text file to insert cannot be read
  kStatusValueTypeNotListed = 12552,  // an item value of a type that is not split into entries
  kStatusNoEntryTable = 12583,        // the entry table of an item value cannot be had
  kStatusPropertyReadOnly = 20015,    // a script set a property that only reports a state
  kStatusChunkWithoutItem = 20028,    // a script request on a chunk that has no item
  kStatusFormulaValueTooLong = 1150,  // a formula's value does not fit the session's return area
  kStatusSameReplica = 1283,          // a design copy's destination is its source database or a replica of it
};
