// The per-item state of a KavelRTItem: what the record store and the action
// engine keep for one connected rich text item between and during operations,
// its font table and its style mappings.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtbody_info;
struct _StyleMapping_Info;
class KavelRTItem;
class RAZAviZiredod;

// Container types.
enum : uint16_t {
  kContainerRichText = 0,
  kContainerMime = 3,  // MIME parts: the engine does not load their records
};

inline constexpr uint16_t kFaceTableSize = 255;    // entries of FaceTable
inline constexpr uint16_t kDefaultFaceCount = 8;   // the standard entries 0 to 7
inline constexpr uint16_t kFaceNameSize = 32;      // face name with its terminator

// One face of a font table, laid out as an entry of the stored font-table
// record (0xFF8B): face ID, pitch-and-family byte, zero-terminated name.
#pragma pack(push, 1)
struct CDFACE {
  uint8_t Face;
  uint8_t Family;
  char Name[kFaceNameSize];
};
#pragma pack(pop)
static_assert(sizeof(CDFACE) == 34);

// A file attachment of the item's note, listed for the MIME conversion and
// export, which fill and read the names after the first two.
struct mime_file_image {
  char name[256];          // the cleaned name, when cleaning was asked for
  char second_name[256];   // the name as stored
  char third_name[256];    // the cleaned name in the output character set
  char fourth_name[256];   // the stored name in the output character set
  int32_t in_use;
  mime_file_image* next;
};

struct rtbackend_info {
  uint16_t container_type;
  // 1 when the item's note and database handles belong to the caller (an
  // item bound to an open note): the item never closes them.
  int32_t BorrowedHandles;
  // 1 when only the database handle is the caller's: the item opened a note
  // of its own in a database it was lent.
  int32_t BorrowedDatabase;
  rtbody_info* records;          // the loaded record list
  rtbody_info* OutputRecords;    // output list of the edit in progress
  // During a conversion from HTML: the source item's records and this item's
  // records as they were before it.
  rtbody_info* HtmlSourceRecords;
  rtbody_info* HtmlTargetRecords;
  // The item's font table: the eight standard faces, then the faces of the
  // note's "$Fonts" record.
  CDFACE FaceTable[kFaceTableSize];
  uint16_t FaceCount;
  _StyleMapping_Info* StyleMappings;          // given from outside; read by the renderer
  _StyleMapping_Info* InternalStyleMappings;  // made by the renderer, one per font
  // Header of the text records the engine writes: signature 0xFF85, length,
  // then the 4-byte font (face, attributes, colour, point size).
  uint8_t TextTemplate[8];
  int32_t DesignNote;            // the item is the body of a design element
  int32_t image_data;            // the item is "$ImageData"
  int32_t ParagraphFixup;        // written text needs its paragraph definitions repaired
  int32_t RecordFilter;          // drop records of signature 0xFF68 on write
  uint32_t empty_text;           // an empty text record followed a text begin
  uint16_t ForceToWindow;
  uint32_t client_preference;    // 0 Web, 1 Notes
  char* import_text1;            // pending import texts of AppendHTML
  char* import_text2;
  // While on, the record writer lets table, hotspot and layout-region
  // nesting errors of this item pass (set by Save with an argument).
  int32_t structure_check_override;
  // Scratch blocks (one segment each, from the session's pool): [0] holds
  // the result of the last conversion, [1] the input copy.
  char* convert_scratch[2];
  mime_file_image* FileImages;   // the note's file attachments, when listed
};

// Sets every field to zero, then the client preference to Notes (1).
void ClearItemBackend(rtbackend_info* backend);
// Creates the item's per-item state with its defaults (record filter on,
// text template in face 1, 10 points, the eight standard faces); false when
// the heap has no room.
bool CreateItemBackend(KavelRTItem* item);
// Frees the item's record lists, scratch blocks and style mappings; the
// state block stays.
void ReleaseItemWorkingState(KavelRTItem* item);
// Frees a record list with its header; the pointer becomes null.
void ReleaseRecordList(RAZAviZiredod* session, rtbody_info*& list);
// One record converted structure by structure, as KavelRTItem's conversions
// do for a signature whose layouts differ (those whose layouts agree are
// copied); the number of bytes written to `out` (at most `capacity`).
uint32_t ConvertRecordByFields(bool to_host, uint16_t signature, const uint8_t* record, uint32_t length,
                               uint8_t* out, uint32_t capacity);
// Releases the per-item state with everything it holds.
void ReleaseItemBackend(KavelRTItem* item);
// Writes the 8-byte default text-record header: signature, the length, font.
void SetTextTemplateFont(rtbackend_info* backend, uint8_t face, uint8_t attributes,
                         uint8_t colour, uint8_t point_size);
// Puts the eight standard faces into entries 0 to 7; FaceCount becomes 8.
void ResetFaceTable(rtbackend_info* backend);

// The file-image list: frees every node; unlinks and frees the first node
// whose first or second name (when not empty) equals the text exactly.
void FreeFileImageList(rtbackend_info* backend);
void RemoveFileImage(rtbackend_info* backend, const char* name);
