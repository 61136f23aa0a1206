// Routines the action driver and the action bodies share: the row-sort
// comparators, the paragraph definition in force, text groups, the walks
// over the stored item that work on a record window, and two digests.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
class KavelRTChunk;
struct rtaction_info;
struct rowsort_info;

// Collation flags of the row sort: 1 accent-sensitive, 2 case-sensitive.
void SetSortCollation(uint16_t flags);
uint16_t SortCollation();

// qsort comparators of two rowsort_info.
int CompareSortRowsByText(const void* a, const void* b);
int CompareSortRowsByTextReverse(const void* a, const void* b);
int CompareSortRowsByNumber(const void* a, const void* b);
int CompareSortRowsByNumberReverse(const void* a, const void* b);

// Search flags of FindCurrentParagraphDefinition.
enum : uint16_t {
  kPabSearchBackward = 1,
  kPabSearchForward = 2,
  kPabSearchFromCurrent = 4,
  kPabSearchFirstHit = 8,
};
// The paragraph definition with the wanted ID (4095: any), into found_pab.
plat::STATUS FindCurrentParagraphDefinition(uint16_t wanted_id, uint16_t flags, rtaction_info* context);
// Raises max_pab_id to the largest paragraph-definition ID of the list.
void FindLargestPABID(rtaction_info* context);

// Re-emits the text group that begins at group_start.
plat::STATUS CopyBeginEndGroup(const uint8_t* record, rtaction_info* context);
// The same, with the group's text replaced by one new text record.
plat::STATUS CopyBeginEndGroupWithText(const char* text, uint16_t length, const uint8_t* text_header,
                                       rtaction_info* context);

// Remove: deletes the attachments and OLE objects that the records inside
// [window_first, window_last] of the stored item refer to.
plat::STATUS WalkItemRecordWindow(KavelRTChunk* chunk, rtaction_info* context);
// The cell at record `record_number`: number3/number4 its row and column,
// number1/number2 those of a merged cell covering it.
plat::STATUS LocateSpannedCell(uint16_t record_number, rtaction_info* context);

// MD5 of the rich text records stored in a "$FILE" attachment.
plat::STATUS DigestAttachmentRecords(plat::NOTEHANDLE note, char* digest_text, const char* attachment_name);
// MD5 of the image data of an image resource.
plat::STATUS DigestImageResource(RAZAviZiredod* session, plat::DBHANDLE database,
                                 const char* resource_name, char* digest_text);
