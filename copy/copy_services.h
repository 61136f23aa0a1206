// Copy, file import and attachment services that the inserting actions call;
// writers write through the record writer of the action context given.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
class RAZAviZiredod;
struct rtaction_info;

// Copies the records of the source that the action code names at the
// current point: another chunk, item, design element or rendered note's form,
// or a record window of the chunk's own item (AppendRow, Sort). A base not 0
// shifts the copied paragraph IDs past base + 1. Uses walked_records and node
// for its walk of the source, which the caller restores.
plat::STATUS CopyForeignRecords(KavelRTChunk* chunk, rtaction_info* context, int32_t base);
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
// Nonzero when an import filter matches the name or path.
int FindImportExportFilter(RAZAviZiredod* session, const char* name_or_path, char* module, char* entry_point,
                           int32_t import, int32_t by_name);
plat::STATUS ImportImageWithFilter(rtaction_info* context, const char* path, const char* module,
                                   const char* entry_point, const char* temporary_file, int32_t native_images,
                                   const char* import_file);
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
// Inserts the records stored in the note's attachment of that name into the
// list after the node, and removes the attachment.
plat::STATUS InsertRecordsFromAttachment(rtaction_info* context, const char* attachment_name,
                                         cdrecord_info* node, int32_t flag);

// ---- the copy engine and the record copier
// Empties the paragraph-ID pairs of the record copier: every copy starts
// without pairs.
void ClearParagraphIdMap();
// One source record (host layout; the action's node is its node) into the
// action's output, changed as the target needs: 0 when written or dropped,
// 546 past the action's record window, anything else a failure that ends the
// copy.
plat::STATUS CopyOneRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context);
