// Status values of the platform layer and their texts.
#pragma once
#include "platform/types.h"

namespace plat {

enum : STATUS {
  NOERROR = 0,
  ERR_ITEM_NOT_FOUND = 546,      // item not found, or no further item / entry
  ERR_INVALID_HANDLE = 601,      // handle 0, unknown or already released
  ERR_NO_SUCH_DATABASE = 602,    // the database file does not exist
  ERR_NOTE_NOT_FOUND = 603,      // no note with that ID or UNID
  ERR_CORRUPT_DATABASE = 604,    // the file is not a database of ours, or is damaged
  ERR_BAD_ARGUMENT = 605,        // an argument is missing or out of range
  ERR_NO_MEMORY = 606,           // an allocation failed
  ERR_CORRUPT_VALUE = 607,       // a stored value is truncated or malformed
  ERR_IO = 608,                  // a file could not be read or written
  ERR_EXISTS = 609,              // the database or entry already exists
  ERR_FORMULA_COMPILE = 610,     // a formula does not compile
  ERR_FORMULA_FOREIGN = 611,     // compiled bytes that are not ours
  ERR_FORMULA_EVAL = 612,        // evaluation failed
  ERR_CHARSET = 613,             // unknown character set
  ERR_NOTE_DELETED = 614,        // the note was deleted
  ERR_DB_BUSY = 615,             // the database is locked by another writer
  ERR_NO_MORE_ENTRIES = 616,     // end of a list or table scan
  ERR_NOT_SUPPORTED = 617,       // the stand-in has no such service
  ERR_ATTACHMENT = 618,          // no such attachment, or its object is missing
  ERR_TRUNCATED = 619,           // output buffer too small; the result was cut
  ERR_QUERY_SYNTAX = 620,        // a full-text query does not parse
  ERR_NOT_RENDERABLE = 621,      // a form whose body cannot be rendered or computed
  ERR_NOTE_CHANGED = 622,        // the stored note changed since this copy was read
  ERR_READ_ONLY = 623,           // the database can only be read (its file, folder or disk)
  ERR_DISK_FULL = 624,           // no room left on the disk
  ERR_NO_MATCH = 1028,           // a key search found no entry
  // Pictures, remote files and filters.
  ERR_IMAGE_FORMAT = 640,        // a bitmap or picture is malformed or of a kind not read
  ERR_IMAGE_TOO_LARGE = 641,     // a bitmap or picture passes the size limits
  ERR_OUTPUT_TOO_SMALL = 642,    // the result does not fit the caller's buffer; nothing written
  ERR_URL_SCHEME = 643,          // an address that is not http:// or https://
  ERR_URL_HTTP = 644,            // the server answered with an HTTP error
  ERR_URL_TIMEOUT = 645,         // connecting or the transfer took too long
  ERR_URL_TOO_LARGE = 646,       // the remote file passes the size limit
  ERR_URL_REDIRECTS = 647,       // too many redirects
  ERR_URL_FAILED = 648,          // the remote file could not be fetched
  ERR_NO_FILTER_MODULE = 649,    // no filter module of that name
  ERR_RECORD_NOT_CONVERTED = 1173,  // a record the graphic conversion does not use
};

// Writes the text of a status into buf (at most size bytes, terminated);
// returns the length written. Unknown statuses get a generic text.
size_t StatusText(STATUS status, char* buf, size_t size);

}  // namespace plat
