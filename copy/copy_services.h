// Copy, file import and attachment services that the inserting actions call;
// writers write through the record writer of the action context given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

class KavelRTChunk;
class RAZAviZiredod;
struct SessionGlobals;
struct rtaction_info;

// Copies the records of the source that the action code names at the
// current point: another chunk, item, design element or rendered note's form,
// or a record window of the chunk's own item (AppendRow, Sort). A base not 0
// shifts the copied paragraph IDs past base + 1. Uses walked_records and node
// for its walk of the source, which the caller restores.
[[nodiscard]] plat::STATUS CopyForeignRecords(KavelRTChunk* chunk, rtaction_info* context, int32_t base);
// Lets the builders below the copy engine reach CopyForeignRecords; the
// library's start-up calls it once.
void RegisterForeignRecordCopy();
// Copies the records of a CD-record file under a default paragraph definition.
[[nodiscard]] plat::STATUS CopyCompositeBuffer(const char* path, rtaction_info* context);
// One record of a CD-record file (canonical layout) into the action's output.
[[nodiscard]] plat::STATUS CopyCompositeRecord(const char* record, uint16_t signature, uint32_t length, rtaction_info* context);
// Adds the shift to the paragraph IDs the record holds (16-bit, wrapping).
void ShiftParagraphIds(uint8_t* record, uint16_t signature, uint32_t length, uint16_t shift);
// 1 when a filter entry of the settings ("EDITIMP%d" for imports, else
// "EDITEXP%d") holds the key: the text itself (by_name), or the text's
// extension; its module and entry-point names go into the two buffers
// (256 bytes each).
int FindImportExportFilter(RAZAviZiredod* session, const char* name_or_path, char* module, char* entry_point,
                           int32_t import, int32_t by_name);
// Imports the file through the filter module into a CD-record file whose
// path goes into cd_file_out (kFilterFilePathSize bytes); the work-file name
// is where the filter is asked to write it. A filter's status, 0 on success.
[[nodiscard]] plat::STATUS ImportImageWithFilter(rtaction_info* context, const char* path, const char* module,
                                   const char* entry_point, char* cd_file_out, int32_t native_images,
                                   const char* work_file);
// 0 when the note has a "$FILE" attachment of that name (its first `length`
// bytes; 0: all of it), and its stored name in stored_name (256 bytes);
// 546 when not, 257 without a name.
[[nodiscard]] plat::STATUS FindAttachmentByName(plat::NOTEHANDLE note, const char* name, int32_t length, char* stored_name);
// Attaches the bytes to the note as a file attachment ("$FILE") of that name;
// a platform status.
[[nodiscard]] plat::STATUS AttachBufferAsFile(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* file_name,
                                const void* data, uint32_t length);

struct cdrecord_info;
struct cdwriter_info;

// Writes the graphic at the node anew with its image data (the records up to
// `last`) moved into a new attachment and a storage link to it; the new
// attachment's name into *attachment_name.
[[nodiscard]] plat::STATUS StoreGraphicAsAttachment(rtaction_info* context, cdrecord_info* graphic, cdrecord_info* last,
                                                    std::string* attachment_name);
// ---- The record copier and the item copy.
class KavelRTItem;
// Writes one source record (host layout) of a running copy as the target
// needs it: paragraph IDs renumbered, faces remapped, numbered links given
// their own entries, fields re-created, OLE objects and attached files
// carried into the target note. 0 when written or dropped, 546 for a record
// after the action's record window, any other status ends the copy.
[[nodiscard]] plat::STATUS CopyOneRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context);
// Empties the paragraph-ID map that the copier fills during one copy.
void ClearParagraphIdMap();
// The target paragraph ID recorded for a source ID, or 0.
uint16_t MappedParagraphId(uint16_t source_id);
// Merges the font table of the note a copy reads from into the item's note
// (without a note, nothing is merged). A table that cannot be read (some stored notes keep "$Fonts" in another
// form) answers 0: the item's own fonts serve and nothing is remapped. Any
// other failure answers its status and leaves nothing remapped; the copy
// must then stop, as the faces it would have added are not in the note.
[[nodiscard]] plat::STATUS MergeSourceFonts(KavelRTItem* item, plat::NOTEHANDLE source_note);
// Copies every item of the source item's name into the target item's name
// (replacing it); links, OLE objects and attached files go along unless
// same_note is set. `reserved` is not read.
[[nodiscard]] plat::STATUS CopyRichTextItem(KavelRTItem* source, KavelRTItem* target, int same_note, int reserved);
// Removes from the item's note the OLE objects and attachments that the
// records of its stored rich text refer to, but for those that another
// rich text item of the note still names.
[[nodiscard]] plat::STATUS EnumerateItemForCopy(KavelRTItem* item);
// The copy prepared for web publishing: every picture on a paragraph of its
// own. With `pictures` (base64 picture texts on entry) the listed pictures
// are written first, only the item's pictures are kept, and the web address
// of every copied image is added to the list.
[[nodiscard]] plat::STATUS CopyRichTextItemForWeb(KavelRTItem* source, KavelRTItem* target, int same_note,
                                    std::vector<std::string>* pictures);
// ---- pictures: insertion, sizes, image data, conversion, files, image resources
class KavelRTItem;

// Image types of the image header: 1 GIF, 2 JPEG, 3 PNG. Width and height 0
// mean none is given; the texts may be null. Each writes the graphic group
// (CDGRAPHIC, image header, segments of at most 10,240 bytes, then the
// optional alternative text, border, HTML attributes and alignment records)
// through the writer of the context given.
[[nodiscard]] plat::STATUS AppendGraphicFromAttachment(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* file_name,
                                         int32_t image_type, rtaction_info* context, uint16_t width,
                                         uint16_t height, const char* alt_text, const char* alignment,
                                         const char* hspace, const char* vspace, const char* border);
// Picture bytes shorter than this hold no picture: AppendGraphicFromMemory
// and AppendGraphicFromAttachment answer 263 for them.
inline constexpr uint32_t kShortestPicture = 10;
// A nonzero group_open: the caller has opened the group and closes it.
[[nodiscard]] plat::STATUS AppendGraphicFromMemory(const void* bytes, uint32_t length, int32_t image_type,
                                     cdwriter_info* writer, uint16_t width, uint16_t height,
                                     const char* alt_text, const char* alignment, const char* hspace,
                                     const char* vspace, const char* border, int32_t group_open);
[[nodiscard]] plat::STATUS AppendGraphicFromFile(const char* path, int32_t image_type, rtaction_info* context, uint16_t width,
                                   uint16_t height, const char* alt_text, const char* alignment,
                                   const char* hspace, const char* vspace, const char* border_width,
                                   const char* border_spec);
// The lines of a text file as paragraphs of text in the item's text font.
[[nodiscard]] plat::STATUS AppendTextFileLines(const char* path, int32_t line_length, rtaction_info* context);

// Sizes in pixels: a 0 on entry becomes 100. 0, or 1028 without both
// pointers. GetGIFSize reads the GIF's screen size (the length is not used);
// GetGraphicSize walks the records from the node until both are known.
[[nodiscard]] uint16_t GetGIFSize(const void* gif, uint32_t length, uint16_t* width, uint16_t* height);
[[nodiscard]] uint16_t GetGraphicSize(const cdrecord_info* node, uint16_t* width, uint16_t* height);
// The image bytes of the picture at or after the node into the buffer
// (expected + 1 bytes, a zero after the data): the count, or 0 (buffer
// zeroed) unless the segments hold exactly `expected` bytes.
uint32_t CopyImageSegments(const cdrecord_info* node, void* buffer, uint32_t expected);

// Bitmaps (bitmap header node) turned into a GIF file, or into image records
// written through the context's writer.
[[nodiscard]] plat::STATUS ConvertBitmapToFile(KavelRTItem* item, const char* path, cdrecord_info* node);
[[nodiscard]] plat::STATUS ConvertBitmapToMemory(rtaction_info* context, cdrecord_info* node);
// The same GIF into `gif`, its bytes as a file would hold them.
[[nodiscard]] plat::STATUS ConvertBitmapToBytes(KavelRTItem* item, cdrecord_info* node, std::string* gif);
// The picture at or after the node written to a file: 0, 1028, 65535.
[[nodiscard]] plat::STATUS WriteGraphicToFile(KavelRTItem* item, const char* path, cdrecord_info* node);
// A CD-record file of an import filter made anew around the image file's own
// bytes (image type 1 GIF or 2 JPEG).
[[nodiscard]] plat::STATUS RewriteFilterGraphicFile(const char* image_path, const char* filter_path, const char* new_path,
                                      int32_t image_type);
// The remote picture at the address into the session's named cache "RemoteImage".
[[nodiscard]] plat::STATUS FetchRemoteImage(RAZAviZiredod* session, const char* url);

// Image resources: the picture of one written to a file, and one created
// from the picture at a CDGRAPHIC node (replace 0 keeps an existing one).
[[nodiscard]] plat::STATUS WriteImageResourceToFile(RAZAviZiredod* session, const char* server, const char* db_path,
                                      const char* name, const char* output_path);
[[nodiscard]] plat::STATUS CreateImageResourceNote(const char* name, const cdrecord_info* graphic, plat::DBHANDLE db,
                                     int32_t replace);
// Writes the records stored in the note's attachment of that name through
// the action's writer; 1028 when there is none. The attachment stays: the
// edit settles it (below) once it is saved.
[[nodiscard]] plat::STATUS InsertRecordsFromAttachment(rtaction_info* context, const char* attachment_name);
// The storage attachments one edit of pictures made and emptied.
struct StorageAttachments {
  std::vector<std::string> made;
  std::vector<std::string> emptied;
};
// After a failed edit the attachments it made are removed, after a saved one
// those it emptied; each only when no storage link or file hotspot of the
// note's rich text (the item's own as it holds it now) still names it.
void SettleStorageAttachments(KavelRTItem* item, bool saved, const StorageAttachments& files);

// Graphics repair, filters.
// The size of the path buffers that the filter calls hand back.
inline constexpr size_t kFilterFilePathSize = 1024;
// Repairs (FixupGraphics) or only checks (VerifyGraphics) the picture whose
// graphic record is the current record of the action; 257 when it stopped
// at a defect that it cannot repair.
[[nodiscard]] plat::STATUS RepairGraphics(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context);
// Sets the session's count of the defects the repair left unfixed to 0.
void ClearUnfixedGraphicDefects(SessionGlobals* globals);
// Converts the CD-record file through the export filter module into the
// target file; the work-file name the filter leaves goes into
// work_file_out (kFilterFilePathSize bytes).
[[nodiscard]] plat::STATUS RunExportFilter(RAZAviZiredod* session, const char* target_path, const char* module,
                             const char* entry_point, char* work_file_out, const char* cd_file);
