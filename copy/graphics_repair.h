// The graphics repair and check (internal): the state of one examination
// of a graphic group, the records it creates and its messages.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct cdrecord_info;
struct rtaction_info;
struct rtbody_info;

namespace repair {

inline constexpr uint16_t kDefaultSide = 100;
inline constexpr uint32_t kMessageSize = 512;

// What one scan of a group found.
struct Group {
  cdrecord_info* start = nullptr;      // the pass's first record (a graphic)
  cdrecord_info* stop = nullptr;       // the group's last record
  cdrecord_info* next_pass = nullptr;  // the graphic a split inserted
  cdrecord_info* graphic = nullptr;
  cdrecord_info* begin = nullptr;
  cdrecord_info* end = nullptr;
  cdrecord_info* image_header = nullptr;
  bool second_image_header = false;
  bool header_after_segment = false;  // the image header came after the first segment
  cdrecord_info* png_header = nullptr;
  bool second_png_header = false;
  cdrecord_info* first_segment = nullptr;
  uint32_t segments = 0;
  uint32_t bytes = 0;
  cdrecord_info* gif_start = nullptr;  // the last segment that starts a GIF
  uint32_t gif_segments = 0;           // segments and bytes from it on
  uint32_t gif_bytes = 0;
  cdrecord_info* png_start = nullptr;
  uint32_t png_segments = 0;
  cdrecord_info* bitmap_header = nullptr;
  bool second_bitmap_header = false;
  cdrecord_info* first_bitmap_segment = nullptr;
  uint32_t bitmap_segments = 0;
  cdrecord_info* pattern_table = nullptr;
  cdrecord_info* meta_header = nullptr;
  bool second_meta_header = false;
  cdrecord_info* first_meta_segment = nullptr;
  uint32_t meta_segments = 0;
  uint32_t meta_bytes = 0;
  uint16_t width = kDefaultSide;  // the picture's size
  uint16_t height = kDefaultSide;
  bool faulty = false;  // a check counted this group's defect
};

// How the checks leave a group.
enum class Outcome {
  kWrite,        // the pass writes the group
  kWritten,      // a check wrote it (or part of it) itself
  kLeftOut,      // nothing of it goes to the output
  kGraphicOnly,  // only the graphic is left out; the engine copies the rest
  kStop,         // an unfixable defect: every pass ends with 257
};

// One call of the repair.
struct Run {
  rtaction_info* c = nullptr;
  rtbody_info* list = nullptr;
  bool fixup = false;  // FixupGraphics; else VerifyGraphics
  int32_t level = 0;
  uint32_t skip = 0;   // the ordinal through which the engine copies nothing
  char message[kMessageSize] = {};
  char unid[33] = {};
};

// ---- record fields, bounded by the record's length (0 past it)
uint16_t Word(const cdrecord_info* node, uint32_t offset);
uint32_t Dword(const cdrecord_info* node, uint32_t offset);
void SetWord(cdrecord_info* node, uint32_t offset, uint16_t value);
void SetDword(cdrecord_info* node, uint32_t offset, uint32_t value);
// The image bytes of a segment (124) and how many the record holds.
const uint8_t* SegmentBytes(const cdrecord_info* segment, uint32_t* count);
uint32_t SegmentDataSize(const cdrecord_info* segment);
bool IsPlausibleSegment(const cdrecord_info* segment);
bool StartsGif(const cdrecord_info* segment);
bool StartsPng(const cdrecord_info* segment);
// The picture size a segment's own header gives (GIF screen, PNG IHDR).
void GifSize(const cdrecord_info* segment, uint16_t* width, uint16_t* height);
void PngSize(const cdrecord_info* segment, uint16_t* width, uint16_t* height);
// A metafile segment whose bytes open a Windows metafile: type 1, header
// size 9, version 0x0100 or 0x0300, no parameters.
bool ValidLeadingMeta(const cdrecord_info* segment);
// Orders two nodes of one list: true when a comes before b.
bool Before(const cdrecord_info* a, const cdrecord_info* b);

// ---- list changes (fixup only); false when a record cannot be made
bool InsertEmptyText(Run& run, cdrecord_info* before);
cdrecord_info* InsertGraphic(Run& run, cdrecord_info* before, const cdrecord_info* model, uint8_t version);
cdrecord_info* InsertImageHeader(Run& run, cdrecord_info* before, uint16_t type, uint16_t width, uint16_t height,
                                 uint32_t bytes, uint32_t segments);
cdrecord_info* InsertPngHeader(Run& run, cdrecord_info* before, uint32_t bytes, uint32_t segments);
cdrecord_info* InsertGifHeaderSegment(Run& run, cdrecord_info* before, uint16_t width, uint16_t height);
cdrecord_info* InsertBitmapHeader(Run& run, cdrecord_info* before, const Group& group);
// Unlinks a node from the list and frees it.
void RemoveNode(Run& run, cdrecord_info* node);
// The graphic's destination size and resized flag set to 0.
void ClearGraphicSize(Group& group);

// ---- counting and messages
void CountDefect(Run& run);
void CountUnfixed(Run& run);
// Formats the message into run.message.
void Format(Run& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "Tarno: Defect detected! Faulty image." and the UNID tag of the group.
const char* Lead();
void Tag(Run& run, const Group& group, char* tag, uint32_t size);
long Ordinal(const cdrecord_info* node);
// Writes run.message to the log when the level reaches `from` (-1: never),
// shows it from level 3 unless `never_shown`, and adds it to the chunk's
// message list when asked.
void Report(Run& run, int from, bool to_list, bool never_shown = false);
void AddToList(Run& run);

// ---- the steps of a pass
// Scans the group from group.start, repairing in the scan under fixup.
void ScanGroup(Run& run, Group& group);
Outcome FixupChecks(Run& run, Group& group);
Outcome VerifyChecks(Run& run, Group& group);
// Writes the group's records that `keep` accepts (null: all) through the
// action's writer.
using Keep = bool (*)(const Group& group, const cdrecord_info* node);
[[nodiscard]] plat::STATUS WriteGroup(Run& run, const Group& group, Keep keep);

}  // namespace repair
