// File attachments of a note: the "$FILE" items and the database objects
// that hold their contents. No operation updates the note unless it says so.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "format/statuses.h"
#include "platform/attach.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelRTItem;
struct mime_file_image;

// One "$FILE" item as the attachment scan hands it over.
struct AttachmentEntry {
  plat::BLOCKID item;
  plat::FILEOBJECT descriptor;  // host form
  std::string name;             // as stored (LMBCS)
};

// Walks the note's "$FILE" items in order; `visit` returns true to stop.
// Returns 0 when the visit stopped, 546 when the items ran out, or the
// platform status of a failed look-up (low 14 bits).
[[nodiscard]] plat::STATUS ScanAttachments(plat::NOTEHANDLE note, const std::function<bool(const AttachmentEntry&)>& visit);
// A scan's status with the items running out taken as the normal end: 0.
[[nodiscard]] inline plat::STATUS ScanResult(plat::STATUS status) { return status == kStatusNotFound ? 0 : status; }
// Equal byte lengths and equal without regard to ASCII case.
bool AttachmentNameMatches(const std::string& stored, const char* wanted, size_t wanted_length);
// The status with its two top flag bits cleared.
[[nodiscard]] inline plat::STATUS LowStatus(plat::STATUS status) { return static_cast<plat::STATUS>(status & 0x3FFF); }

// 1 when the note has an attachment of that name (with the take-first
// switch and an empty name: any, whose stored name is copied into the
// buffer, at least 256 bytes); the name is converted from UTF-8 first when
// from_utf8 is set. 0 otherwise, also on any failure.
int AttachmentExists(plat::NOTEHANDLE note, char* name, int take_first, int from_utf8);
[[nodiscard]] plat::STATUS GetAttachmentCompression(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* name,
                                      uint16_t* compression);
// The file size, or with stored_size set the size of the database object.
[[nodiscard]] plat::STATUS GetAttachmentSize(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* name, uint32_t* size,
                               int stored_size);
// The times and size of the last attachment of that name; the status that
// ended the scan (546 after the last item), 0 when nothing was asked.
[[nodiscard]] plat::STATUS GetAttachmentInfo(plat::NOTEHANDLE note, const char* name, plat::TIMEDATE* created,
                               plat::TIMEDATE* modified, uint32_t* size);
// Reads the content into a new block of size + 1 bytes (std::malloc'd, the
// caller frees it), the size being the file size, or for an attachment
// stored uncompressed at most what its object holds; removes the item
// afterwards when asked.
[[nodiscard]] plat::STATUS ReadAttachmentToMemory(plat::NOTEHANDLE note, const char* name, char** buffer, uint32_t* size,
                                    int remove);
// 1 when an attachment was removed (see the name rules in the source), else 0.
int RemoveAttachmentByName(plat::NOTEHANDLE note, char* name, int take_first);
// Copies the attachment to the target under a name free there (returned in
// new_name, at most 2,047 bytes and a NUL) and stores the target. A failed
// scan of the target's names is answered before anything is copied.
[[nodiscard]] plat::STATUS CopyAttachmentToNote(plat::DBHANDLE db, plat::NOTEHANDLE source, plat::NOTEHANDLE target,
                                  const char* name, char* new_name);
// Lists the attachments for the MIME conversion (nodes from std::calloc).
[[nodiscard]] plat::STATUS ListFileAttachments(RAZAviZiredod* session, plat::NOTEHANDLE note, uint16_t charset,
                                 mime_file_image** list, int remove_numbering);
// Nonzero when the note holds an attachment other than MIME body parts and
// "unchecked.gif".
int HasOwnAttachments(plat::NOTEHANDLE note);
// Removes the empty attachments whose names do not end in a letter; 0, or
// the first failure of the scan or of a removal.
[[nodiscard]] plat::STATUS RemoveEmptyNumberedAttachments(plat::NOTEHANDLE note);
// Formats a line per attachment (name and size) and keeps nothing of it.
[[nodiscard]] plat::STATUS DescribeAttachments(plat::NOTEHANDLE note);

// Writers of stored content into files.
[[nodiscard]] plat::STATUS WriteAttachmentToFile(plat::NOTEHANDLE note, const char* name, const char* key, std::FILE* file);
// The extraction callback of WriteAttachmentToFile (context: the file).
[[nodiscard]] plat::STATUS AttachmentLineWriter(void* file, const void* data, uint32_t length);
// The writes the line writer makes of one buffer, in order: each run of
// bytes and whether a line feed follows it.
using LineRunSink = std::function<void(const char* bytes, size_t length, bool line_feed)>;
void SplitLineRuns(const char* data, size_t length, const LineRunSink& sink);
// Kinds of a named cache's reference segment: the segment holds an
// attachment's name, and the attachment's content (1) or its base64 (2)
// takes its place when the cache is written out.
inline constexpr uint16_t kCacheAttachmentContent = 1;
inline constexpr uint16_t kCacheAttachmentBase64 = 2;
[[nodiscard]] plat::STATUS WriteCacheToFile(RAZAviZiredod* session, plat::NOTEHANDLE note, std::FILE* file,
                              const char* cache_name);
[[nodiscard]] plat::STATUS WriteItemToCDFile(KavelRTItem* item, const char* path);

// Further writers.
[[nodiscard]] plat::STATUS AttachCacheAsFile(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE note,
                               const char* cache_name, const char* file_name);
[[nodiscard]] plat::STATUS WriteCacheTranslated(RAZAviZiredod* session, std::FILE* file, const char* cache_name,
                                  uint16_t charset);
[[nodiscard]] plat::STATUS WriteCacheToTextItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                  const char* cache_name, uint16_t charset);
[[nodiscard]] plat::STATUS ExtractAttachmentToCache(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* name);
[[nodiscard]] plat::STATUS ExtractAttachmentToPath(plat::NOTEHANDLE note, const char* name, const char* path);
[[nodiscard]] plat::STATUS ExtractFirstAttachment(plat::NOTEHANDLE note, const char* path_prefix);
