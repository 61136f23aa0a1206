// Copy, file import and attachment services that the inserting actions call;
// writers write through the record writer of the action context given.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
class RAZAviZiredod;
struct rtaction_info;

// Copies the records of the source that the action code and the selector
// name at the current point; changes walked_records and node, which the
// caller restores.
plat::STATUS CopyForeignRecords(KavelRTChunk* chunk, rtaction_info* context, int32_t selector);
// Copies the records of a CD-record file under a default paragraph definition.
plat::STATUS CopyCompositeBuffer(const char* path, rtaction_info* context);
// One record of a CD-record file (canonical layout) into the action's output.
plat::STATUS CopyCompositeRecord(const char* record, uint16_t signature, uint32_t length, rtaction_info* context);
// Adds the shift to the paragraph IDs the record holds (16-bit, wrapping).
void ShiftParagraphIds(uint8_t* record, uint16_t signature, uint32_t length, uint16_t shift);
plat::STATUS AppendTextFileLines(const char* path, int32_t line_length, rtaction_info* context);
// kind: 1 GIF, 2 JPEG, 3 PNG.
plat::STATUS AppendGraphicFromFile(const char* path, int32_t kind, rtaction_info* context, int32_t zero1,
                                   int32_t zero2, const char* alt_text);
// 1 when a filter entry of the settings ("EDITIMP%d" for imports, else
// "EDITEXP%d") holds the key: the text itself (by_name), or the text's
// extension; its module and entry-point names go into the two buffers
// (256 bytes each).
int FindImportExportFilter(RAZAviZiredod* session, const char* name_or_path, char* module, char* entry_point,
                           int32_t import, int32_t by_name);
// Imports the file through the filter module into a CD-record file whose
// path goes into cd_file_out (kFilterFilePathSize bytes); the work-file name
// is where the filter is asked to write it. A filter's status, 0 on success.
plat::STATUS ImportImageWithFilter(rtaction_info* context, const char* path, const char* module,
                                   const char* entry_point, char* cd_file_out, int32_t native_images,
                                   const char* work_file);
// 0 when the note has a "$FILE" attachment of that name (its first `length`
// bytes; 0: all of it), and its stored name in stored_name (256 bytes);
// 546 when not, 257 without a name.
plat::STATUS FindAttachmentByName(plat::NOTEHANDLE note, const char* name, int32_t length, char* stored_name);
// Attaches the bytes to the note as a file attachment ("$FILE") of that name;
// a platform status.
plat::STATUS AttachBufferAsFile(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* file_name,
                                const void* data, uint32_t length);

struct cdrecord_info;
struct cdwriter_info;

// Width and height in pixels of the image whose records start at the node
// (GIF or JPEG data in the image segments, else the headers); 100 by 100
// when they cannot be found.
void GetGraphicSize(const cdrecord_info* node, uint16_t* width, uint16_t* height);
// The logical screen width and height from a GIF header; 100 by 100 when
// the header cannot be read.
void GetGIFSize(const void* gif, uint16_t* width, uint16_t* height);
// Writes the graphic records of a GIF, JPEG or PNG held in memory, at the
// given size in pixels; the write status.
plat::STATUS AppendGraphicFromMemory(const void* bytes, uint32_t length, int32_t kind, cdwriter_info* writer,
                                     uint16_t width, uint16_t height, const char* options);
// Writes the graphic at the node anew with its image data (the records up to
// `last`) moved into a new attachment and a storage link to it.
plat::STATUS StoreGraphicAsAttachment(rtaction_info* context, cdrecord_info* graphic, cdrecord_info* last);
// Writes the records stored in the note's attachment of that name through
// the action's writer and removes the attachment; 1028 when there is none.
plat::STATUS InsertRecordsFromAttachment(rtaction_info* context, const char* attachment_name);

// Graphics repair, filters.
// The size of the path buffers that the filter calls hand back.
inline constexpr size_t kFilterFilePathSize = 1024;
// Repairs (FixupGraphics) or only checks (VerifyGraphics) the picture whose
// graphic record is the current record of the action; 257 when it stopped
// at a defect that it cannot repair.
plat::STATUS RepairGraphics(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context);
// Converts the CD-record file through the export filter module into the
// target file; the work-file name the filter leaves goes into
// work_file_out (kFilterFilePathSize bytes).
plat::STATUS RunExportFilter(RAZAviZiredod* session, const char* target_path, const char* module,
                             const char* entry_point, char* work_file_out, const char* cd_file);
// Rebuilds the CD-record file an import filter made from an image file into
// one holding the image file's own bytes (image type 1 GIF, 2 JPEG).
plat::STATUS RewriteFilterGraphicFile(const char* image_path, const char* filter_file, const char* new_file,
                                      int32_t image_type);
