// The scan of a graphic group, with the repairs made while scanning.
#include "copy/graphics_repair.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"


namespace repair {
namespace {

constexpr uint16_t kGifClampWidth = 1600;
constexpr uint16_t kGifClampHeight = 2400;
constexpr uint32_t kFollowingDataMin = 16;
constexpr uint32_t kGifHeaderBytes = 13;

bool EndsGroupBefore(uint16_t s) {
  return s == kSigText || s == kSigParagraph || s == kSigPabReference || s == kSigGraphic;
}

void CountSegment(Group& g, cdrecord_info* segment) {
  const uint32_t size = SegmentDataSize(segment);
  if (!g.first_segment) g.first_segment = segment;
  ++g.segments;
  g.bytes += size;
  if (StartsGif(segment)) {
    g.gif_start = segment;
    g.gif_segments = 0;
    g.gif_bytes = 0;
  }
  if (StartsPng(segment)) {
    g.png_start = segment;
    g.png_segments = 0;
  }
  if (g.gif_start) {
    ++g.gif_segments;
    g.gif_bytes += size;
  }
  if (g.png_start) ++g.png_segments;
}

// The segments from `from` on, while they last: their number and bytes.
void CountRun(const cdrecord_info* from, uint32_t* count, uint32_t* bytes) {
  *count = *bytes = 0;
  for (const cdrecord_info* n = from; n && n->record_type == kSigImageSegment; n = n->next) {
    ++*count;
    *bytes += SegmentDataSize(n);
  }
}

// A second picture starts at the segment: it becomes a group of its own,
// after an empty text, behind a new graphic and headers.
bool SplitAtSegment(Run& run, Group& g, cdrecord_info* segment, bool png) {
  uint32_t count = 0, bytes = 0;
  CountRun(segment, &count, &bytes);
  uint16_t width = 0, height = 0;
  if (png) PngSize(segment, &width, &height);
  else GifSize(segment, &width, &height);
  if (!InsertEmptyText(run, segment)) return false;
  cdrecord_info* graphic = InsertGraphic(run, segment, g.graphic, graphic::kVersion2);
  if (!graphic) return false;
  if (png) {
    if (!InsertImageHeader(run, segment, image_header::kPng, width, height, 0, 0)) return false;
    if (!InsertPngHeader(run, segment, bytes, count)) return false;
  } else if (!InsertImageHeader(run, segment, image_header::kGif, width, height, bytes, count)) {
    return false;
  }
  g.next_pass = graphic;
  return true;
}

bool SplitAtBitmapHeader(Run& run, Group& g, cdrecord_info* header) {
  if (!InsertEmptyText(run, header)) return false;
  g.next_pass = InsertGraphic(run, header, nullptr, 1);
  return g.next_pass != nullptr;
}

// The image header's size held to 1,600 by 2,400, keeping its proportions.
void ClampGifSize(cdrecord_info* header, uint16_t* width, uint16_t* height) {
  uint32_t w = Word(header, image_header::kWidth);
  uint32_t h = Word(header, image_header::kHeight);
  if (w > kGifClampWidth) {
    h = h * 100 / w * kGifClampWidth / 100;
    w = kGifClampWidth;
  }
  if (h > kGifClampHeight && h) {
    w = w * 100 / h * kGifClampHeight / 100;
    h = kGifClampHeight;
  }
  *width = uint16_t(w);
  *height = uint16_t(h);
}

// An implausible segment right after a GIF's image header, followed by data
// that does not start a GIF: the GIF's own header segment was lost.
bool LostGifHeader(const cdrecord_info* segment) {
  const cdrecord_info* header = segment->prev;
  const cdrecord_info* next = segment->next;
  return header && header->record_type == kSigImageHeader && Word(header, image_header::kType) == image_header::kGif &&
         next && next->record_type == kSigImageSegment && SegmentDataSize(next) > kFollowingDataMin &&
         !StartsGif(next);
}

// An implausible segment goes from the list under fixup (a check leaves it
// where it is); one defect. A lost GIF header is put back in front of it.
void ImplausibleSegment(Run& run, Group& g, cdrecord_info* segment) {
  if (LostGifHeader(segment) && !g.first_segment) {
    uint16_t width = 0, height = 0;
    ClampGifSize(segment->prev, &width, &height);
    if (run.fixup) {
      SetWord(segment->prev, image_header::kWidth, width);
      SetWord(segment->prev, image_header::kHeight, height);
      if (cdrecord_info* header = InsertGifHeaderSegment(run, segment, width, height)) CountSegment(g, header);
    } else {
      // Counted as the segment the repair would insert, which starts a GIF.
      ++g.segments;
      g.bytes += kGifHeaderBytes;
      g.gif_start = segment;
      g.gif_segments = 1;
      g.gif_bytes = kGifHeaderBytes;
    }
  }
  if (run.fixup) {
    CountDefect(run);
    if (g.stop == segment) g.stop = segment->prev;
    RemoveNode(run, segment);
  } else if (!g.faulty) {
    g.faulty = true;
    CountDefect(run);
  }
}

// One image segment of the scan; true when the group ends before it.
bool ScanSegment(Run& run, Group& g, cdrecord_info* segment) {
  if (!IsPlausibleSegment(segment)) {
    ImplausibleSegment(run, g, segment);
    return false;
  }
  if (run.fixup && g.first_segment && (StartsGif(segment) || StartsPng(segment)))
    if (SplitAtSegment(run, g, segment, !StartsGif(segment))) return true;
  CountSegment(g, segment);
  return false;
}

// One record of the scan; true when the group ends before it.
bool ScanRecord(Run& run, Group& g, cdrecord_info* node) {
  switch (node->record_type) {
    case kSigGraphic: g.graphic = node; break;
    case kSigBegin: g.begin = node; break;
    case kSigEnd: g.end = node; break;
    case kSigImageHeader:
      if (g.image_header) g.second_image_header = true;
      else g.image_header = node;
      if (g.first_segment) g.header_after_segment = true;
      break;
    case kSigImageExtension:
      if (g.png_header) g.second_png_header = true;
      else g.png_header = node;
      break;
    case kSigImageSegment: return ScanSegment(run, g, node);
    case kSigBitmapHeader:
      if (run.fixup && (g.bitmap_header || g.image_header || g.png_header))
        if (SplitAtBitmapHeader(run, g, node)) return true;
      if (g.bitmap_header) g.second_bitmap_header = true;
      else g.bitmap_header = node;
      break;
    case kSigBitmapSegment:
      if (!g.first_bitmap_segment) g.first_bitmap_segment = node;
      ++g.bitmap_segments;
      break;
    case kSigBitmapPatternTable: g.pattern_table = node; break;
    case kSigMetafileHeader:
      if (g.meta_header) g.second_meta_header = true;
      else g.meta_header = node;
      break;
    case kSigMetafileSegment:
      if (!g.first_meta_segment) g.first_meta_segment = node;
      ++g.meta_segments;
      g.meta_bytes += Word(node, metafile_segment::kDataSize);
      break;
    default: break;
  }
  return false;
}

}  // namespace

void ScanGroup(Run& run, Group& g) {
  g.stop = g.start;
  for (cdrecord_info* node = g.start; node && node->record_length;) {
    if (node != g.start && EndsGroupBefore(node->record_type)) break;
    cdrecord_info* next = node->next;
    g.stop = node;
    if (ScanRecord(run, g, node)) {
      // The group ends before the empty text that leads the split-off picture.
      g.stop = g.next_pass->prev->prev;
      break;
    }
    if (node->record_type == kSigEnd) break;
    node = next;
  }
  if (const uint16_t w = Word(g.graphic, graphic::kDestWidth)) g.width = w;
  if (const uint16_t h = Word(g.graphic, graphic::kDestHeight)) g.height = h;
}

}  // namespace repair
