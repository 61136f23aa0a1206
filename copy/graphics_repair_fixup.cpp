// The checks and repairs of FixupGraphics after the scan of a group.
#include <cstdio>

#include "copy/graphics_repair.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"


namespace repair {
namespace {

// Checks a scanned graphic group and repairs it in place in the linked record list, returning an
// Outcome that says how the group is to be handled. FixupChecks drives the work: it settles the
// image header first, then the metafile's leading records, then the image counts, and last the
// bitmap and metafile counts. The helpers share the Group, whose counts, first-node pointers and
// stop must stay in step with the list, because later checks compare them with what the headers
// state. Messages are formatted into the Run before Report passes them on.
constexpr int kAlways = 0;
constexpr int kFromLevel1 = 1;
constexpr int kAboveLevel1 = 2;
// Tag cuts its text to this size, closing zero included.
constexpr uint32_t kTagSize = 128;

enum class Kind { kGif, kPng, kOther };
// A segment that is null or holds fewer than four data bytes counts as kOther, since both tests
// then see too few bytes.
Kind KindOf(const cdrecord_info* segment) {
  return StartsGif(segment) ? Kind::kGif : StartsPng(segment) ? Kind::kPng : Kind::kOther;
}

// A PNG header or a pattern table alone does not count as a picture; FixupChecks then answers
// kGraphicOnly.
bool HasPicture(const Group& g) {
  return g.image_header || g.meta_header || g.bitmap_header || g.first_segment || g.first_meta_segment ||
         g.first_bitmap_segment;
}

// Gives 0 when there is no image header or its record is too short, so a missing header looks like
// one that states no segments.
uint32_t HeaderSegments(const Group& g) { return Dword(g.image_header, image_header::kSegmentCount); }
uint32_t HeaderBytes(const Group& g) { return Dword(g.image_header, image_header::kDataSize); }

void SetHeaderCounts(Group& g, uint32_t segments, uint32_t bytes) {
  SetDword(g.image_header, image_header::kSegmentCount, segments);
  SetDword(g.image_header, image_header::kDataSize, bytes);
}

// Meant for the first segment of the group: afterwards first_segment is the record right behind
// it, or null when that is no image segment or none are left. The callers' loops rely on this to
// end.
void RemoveSegment(Run& run, Group& g, cdrecord_info* segment) {
  if (g.gif_start == segment) g.gif_start = nullptr;
  if (g.png_start == segment) g.png_start = nullptr;
  // The neighbour and the data size must be read before RemoveNode, which clears the links and
  // releases the node.
  cdrecord_info* next = segment->next;
  --g.segments;
  g.bytes -= SegmentDataSize(segment);
  // stop marks the last record of the group, so it steps back rather than point at a released
  // node.
  if (g.stop == segment) g.stop = segment->prev;
  RemoveNode(run, segment);
  g.first_segment = g.segments && next && next->record_type == kSigImageSegment ? next : nullptr;
}

void RemoveMetaSegment(Run& run, Group& g, cdrecord_info* segment) {
  cdrecord_info* next = segment->next;
  --g.meta_segments;
  g.meta_bytes -= Word(segment, metafile_segment::kDataSize);
  if (g.stop == segment) g.stop = segment->prev;
  RemoveNode(run, segment);
  g.first_meta_segment = g.meta_segments && next && next->record_type == kSigMetafileSegment ? next : nullptr;
}

void RemoveMetaHeader(Run& run, Group& g) {
  if (g.stop == g.meta_header) g.stop = g.meta_header->prev;
  RemoveNode(run, g.meta_header);
  g.meta_header = nullptr;
}

// Segments go before the header, and both removals move stop back when they take the group's last
// record.
void RemoveAllMeta(Run& run, Group& g) {
  while (g.first_meta_segment) RemoveMetaSegment(run, g, g.first_meta_segment);
  if (g.meta_header) RemoveMetaHeader(run, g);
}

// ---- the picture's leading records

// Scenario 21 first: the image header stands after the first segment.
Outcome HeaderAfterSegment(Run& run, Group& g) {
  CountDefect(run);
  char tag[kTagSize];
  Tag(run, g, tag, sizeof tag);
  Format(run, "%s Missing image header. Scenario #21 %s)", Lead(), tag);
  Report(run, kAlways, false);
  cdrecord_info* segment = g.first_segment;
  // Only a GIF can be given a new header here, because its size can be read from the segment and
  // its counts were gathered by the scan.
  if (KindOf(segment) != Kind::kGif) return Outcome::kStop;
  // With nothing before the segment no header is inserted. header_after_segment stays set, so
  // FixupChecks later ends with kLeftOut.
  if (!segment->prev) return Outcome::kWrite;
  uint16_t width = 0, height = 0;
  GifSize(segment, &width, &height);
  cdrecord_info* header = InsertImageHeader(run, segment, image_header::kGif, width, height, g.gif_bytes, g.gif_segments);
  if (!header) return Outcome::kWrite;
  g.image_header = header;
  g.header_after_segment = false;
  // The misplaced header is still in the list behind the new one, so the group now has two.
  // FixupChecks counts that as a further defect and, at level 0, goes straight to writing.
  g.second_image_header = true;
  return Outcome::kWrite;
}

// The image header is there, before the first segment: its type and size
// must agree with what the first segment starts.
void HeaderBeforeSegment(Run& run, Group& g) {
  cdrecord_info* header = g.image_header;
  cdrecord_info* segment = g.first_segment;
  const Kind kind = KindOf(segment);
  // The header promises a GIF but the data does not start with one, so a GIF header segment is put
  // in front of the data.
  if (kind == Kind::kOther && Word(header, image_header::kType) == image_header::kGif) {
    uint16_t width = Word(header, image_header::kWidth), height = Word(header, image_header::kHeight);
    // A side the header leaves at 0 is taken from the group, where the scan put the graphic's
    // destination size if it had one.
    if (!width) width = g.width;
    if (!height) height = g.height;
    cdrecord_info* gif = InsertGifHeaderSegment(run, segment, width, height);
    if (!gif) return;
    SetWord(header, image_header::kWidth, width);
    SetWord(header, image_header::kHeight, height);
    // Header and group grow by the same amounts, so counts that agreed still agree. With 5
    // segments and 5,000 bytes on both sides, the 13-byte GIF header makes both 6 and 5,013, and
    // ImageCounts finds nothing to correct.
    SetHeaderCounts(g, HeaderSegments(g) + 1, HeaderBytes(g) + SegmentDataSize(gif));
    g.first_segment = gif;
    ++g.segments;
    g.bytes += SegmentDataSize(gif);
    if (g.gif_start) {
      ++g.gif_segments;
      g.gif_bytes += SegmentDataSize(gif);
    }
    CountDefect(run);
  } else if (kind == Kind::kPng && !g.png_header) {
    uint16_t width = 0, height = 0;
    PngSize(segment, &width, &height);
    // The PNG header goes directly before the segment and thus behind the image header. It carries
    // the byte and segment totals.
    cdrecord_info* png = InsertPngHeader(run, segment, g.bytes, g.segments);
    if (!png) return;
    SetWord(header, image_header::kType, image_header::kPng);
    SetWord(header, image_header::kWidth, width);
    SetWord(header, image_header::kHeight, height);
    // For a PNG the counts live in the PNG header, so the image header's own are zeroed, as in the
    // headers that SegmentsWithoutHeader creates.
    SetHeaderCounts(g, 0, 0);
    g.png_header = png;
    CountDefect(run);
  } else if (kind == Kind::kGif) {
    // The type is set without counting a defect; only a differing size counts as one.
    SetWord(header, image_header::kType, image_header::kGif);
    uint16_t width = 0, height = 0;
    GifSize(segment, &width, &height);
    // A header of 0 by 0 states no size (image resources are stored so).
    const uint16_t stated_width = Word(header, image_header::kWidth), stated_height = Word(header, image_header::kHeight);
    // One stated side is enough to compare: a header of 100 by 0 over a GIF of 100 by 50 is
    // rewritten, while 0 by 0 is left alone.
    if ((stated_width || stated_height) && (stated_width != width || stated_height != height)) {
      SetWord(header, image_header::kWidth, width);
      SetWord(header, image_header::kHeight, height);
      CountDefect(run);
    }
  }
}

// Scenario 4 and its fixable forms: segments without an image header.
void SegmentsWithoutHeader(Run& run, Group& g) {
  CountDefect(run);
  bool reported = false;
  // Drops leading segments that start neither a GIF nor a PNG until one that does comes first. The
  // message is given once, however many segments go.
  while (g.first_segment && KindOf(g.first_segment) == Kind::kOther) {
    if (!reported) {
      char tag[kTagSize];
      Tag(run, g, tag, sizeof tag);
      Format(run, "%s Missing image header. Scenario #4 - Unfixable %s", Lead(), tag);
      // Counted before Report, because the list entry begins with the number of unfixed defects.
      CountUnfixed(run);
      Report(run, kAlways, true);
      reported = true;
    }
    // Unknown segments are removed only when a bitmap segment follows them and can stand for the
    // picture. Otherwise they stay, and the group goes on without an image header.
    if (!g.first_bitmap_segment || !Before(g.first_segment, g.first_bitmap_segment)) return;
    RemoveSegment(run, g, g.first_segment);
  }
  cdrecord_info* segment = g.first_segment;
  if (!segment) return;
  uint16_t width = 0, height = 0;
  if (KindOf(segment) == Kind::kGif) {
    GifSize(segment, &width, &height);
    // The totals are those left after the removals above, since RemoveSegment lowers them as it
    // goes.
    g.image_header = InsertImageHeader(run, segment, image_header::kGif, width, height, g.bytes, g.segments);
    return;
  }
  PngSize(segment, &width, &height);
  g.image_header = InsertImageHeader(run, segment, image_header::kPng, width, height, 0, 0);
  // Both headers are inserted before the same segment, so the order becomes image header, PNG
  // header, segment. Without an image header no PNG header is made.
  if (g.image_header) g.png_header = InsertPngHeader(run, segment, g.bytes, g.segments);
}

// Scenarios 33, 1a (metafile) and the metafile header that states far more
// than is there.
void MetafileStart(Run& run, Group& g) {
  if (g.first_meta_segment && !ValidLeadingMeta(g.first_meta_segment)) {
    CountDefect(run);
    const cdrecord_info* s = g.first_meta_segment;
    const uint32_t at = metafile_segment::kHead;
    Format(run, "Tarno: %s Faulty leading win meta seg at record #%ld [vals %02x %02x %02x %02x]. Likely unfixable "
           "(scenario #33).", run.unid, Ordinal(g.start), Word(s, at), Word(s, at + 4), Word(s, at + 4),
           Word(s, at + 16));
    Report(run, kAboveLevel1, true);
    // Removes segments until one opens with a valid metafile header or none are left; in the
    // latter case the header check below takes the metafile header out as well.
    while (g.first_meta_segment && !ValidLeadingMeta(g.first_meta_segment))
      RemoveMetaSegment(run, g, g.first_meta_segment);
  }
  if (g.meta_header && !g.meta_segments) {
    Format(run, "Tarno: Defect detected! %s Win meta header with no valid segments at record #%ld. Possibly "
           "unfixable (scenario #1a)", run.unid, Ordinal(g.meta_header));
    Report(run, kAlways, false, true);
    RemoveMetaHeader(run, g);
  }
  if (!g.meta_header) return;
  const uint32_t stated = Word(g.meta_header, metafile_header::kSegmentCount);
  const uint32_t stated_bytes = Dword(g.meta_header, metafile_header::kSize);
  const uint32_t found = g.meta_segments;
  // Too few means more than 4 missing or under seven tenths found. With 10 stated, 7 found passes
  // (3 missing, 70 / 10 = 7), while 6 found fails (60 / 10 = 6). The test found < stated comes
  // first and so keeps the division from a zero divisor.
  const bool few_segments = found < stated && (stated - found > 4 || found * 10 / stated < 7);
  // The product is taken in 64 bits because ten times a large byte count can exceed 32. Of 10,000
  // stated bytes, 7,000 found is enough and 6,999 is not, as the division rounds down to 6.
  const bool few_bytes = g.meta_bytes < stated_bytes && uint64_t(g.meta_bytes) * 10 / stated_bytes < 7;
  // A metafile this incomplete is dropped whole, so MetafileCounts later meets only smaller
  // shortfalls.
  if (!found || few_segments || few_bytes) RemoveAllMeta(run, g);
}

// ---- writing the group without some of its records

bool NotImageBefore(const Group& g, const cdrecord_info* node) {
  // False only for image segments that stand before the GIF's start. Without a GIF start it is
  // true for every record.
  return node->record_type != kSigImageSegment || !g.gif_start || node == g.gif_start || Before(g.gif_start, node);
}
bool NotImageOrMeta(const Group&, const cdrecord_info* node) {
  const uint16_t s = node->record_type;
  return s != kSigImageHeader && s != kSigImageSegment && s != kSigImageExtension && s != kSigMetafileHeader &&
         s != kSigMetafileSegment;
}

// Writes the group at once, so the result is kWritten or kStop but not kWrite, and the callers
// return it without further checks. The graphic's destination size is cleared first so that the
// written record already lacks it.
Outcome WriteWithout(Run& run, Group& g, Keep keep) {
  ClearGraphicSize(g);
  const plat::STATUS status = WriteGroup(run, g, keep);
  return status ? Outcome::kStop : Outcome::kWritten;
}

// ---- the image counts (scenarios 3a, 18a, 1, 2, 1a)

Outcome ImageCounts(Run& run, Group& g) {
  const uint32_t stated = HeaderSegments(g);
  // True when segments precede the one that starts the GIF, as gif_segments counts from that start
  // and segments counts them all.
  const bool gif_inside = g.gif_start && g.gif_segments != g.segments;
  if (gif_inside) {
    ClearGraphicSize(g);
    // With 6 segments, a GIF starting at the third and 4 stated, the header describes the GIF
    // alone: the first two are left out and the byte count is set to the GIF's own bytes.
    if (g.gif_segments == stated) {
      CountDefect(run);
      SetDword(g.image_header, image_header::kDataSize, g.gif_bytes);
      if (g.graphic) Format(run, "Tarno: %s Skipped extraneous image segments at record #%ld. Attempted fix "
                            "(scenario #3a)", run.unid, Ordinal(g.graphic));
      else Format(run, "Tarno: %s Skipped extraneous image segments. Attempted fix (scenario #3a)", run.unid);
      Report(run, kAlways, false);
      return WriteWithout(run, g, NotImageBefore);
    }
  }
  // The bitmap is complete by its own header's count, so it can stand in for an image that has
  // lost segments.
  const bool bitmap_whole = g.bitmap_header && Word(g.bitmap_header, bitmap_header::kSegmentCount) == g.bitmap_segments;
  // With 5 image segments stated, 3 found and a whole bitmap, the image and metafile records are
  // left out and the bitmap remains.
  if (g.segments >= 1 && g.segments < stated && bitmap_whole) {
    CountDefect(run);
    if (g.graphic) Format(run, "Tarno: %s Skipped extraneous image and meta segments at record #%ld. Fixed "
                          "(scenario #18a)", run.unid, Ordinal(g.graphic));
    else Format(run, "Tarno: %s Skipped extraneous image and meta segments. Fixed (scenario #18a)", run.unid);
    Report(run, kAlways, false);
    return WriteWithout(run, g, NotImageOrMeta);
  }
  if (g.segments >= 1 && g.segments != stated) {
    CountDefect(run);
    // The records found win over the header. Updating the byte count too means the byte check at
    // the end of FixupChecks then agrees and moves on to PictureData.
    SetHeaderCounts(g, g.segments, g.bytes);
    if (g.segments < stated)
      Format(run, "Tarno: %s Reset byte count in image header at record #%ld. Attempted partial fix for Scenario #1",
             run.unid, Ordinal(g.start));
    else
      Format(run, "Tarno: %s Reset byte count in image header at record #%ld. Fixed (scenario #2)", run.unid,
             Ordinal(g.start));
    Report(run, kFromLevel1, false);
  } else if (!g.segments && stated) {
    CountDefect(run);
    // The size is saved before the header goes, because InsertBitmapHeader may need the group's
    // width and height later.
    if (const uint16_t w = Word(g.image_header, image_header::kWidth)) g.width = w;
    if (const uint16_t h = Word(g.image_header, image_header::kHeight)) g.height = h;
    Format(run, "Tarno: Defect detected! %s Image header with no image segments at record #%ld. Possibly unfixable "
           "(scenario #1a)", run.unid, Ordinal(g.start));
    Report(run, kAlways, false, true);
    if (g.stop == g.image_header) g.stop = g.image_header->prev;
    RemoveNode(run, g.image_header);
    g.image_header = nullptr;
    // With no bitmap or metafile segments either, there is no picture data left to write.
    if (!g.bitmap_segments && !g.meta_segments) return Outcome::kStop;
  }
  return Outcome::kWrite;
}

// ---- bitmaps and metafiles (scenarios 16, 12, 13, 18b, 7, 8)

Outcome BitmapHeader(Run& run, Group& g) {
  cdrecord_info* header = g.bitmap_header;
  // A destination side of 0 takes the bitmap's own size; sides already set are kept.
  if (!Word(header, bitmap_header::kDestWidth)) SetWord(header, bitmap_header::kDestWidth, Word(header, bitmap_header::kWidth));
  if (!Word(header, bitmap_header::kDestHeight)) SetWord(header, bitmap_header::kDestHeight, Word(header, bitmap_header::kHeight));
  if (g.graphic && (!Word(g.graphic, graphic::kDestWidth) || !Word(g.graphic, graphic::kDestHeight))) {
    if (!Word(g.graphic, graphic::kDestWidth)) SetWord(g.graphic, graphic::kDestWidth, Word(header, bitmap_header::kWidth));
    if (!Word(g.graphic, graphic::kDestHeight)) SetWord(g.graphic, graphic::kDestHeight, Word(header, bitmap_header::kHeight));
    // Set whenever either side had to be filled in, so the flag goes with the new size.
    SetWord(g.graphic, graphic::kResized, 1);
  }
  const uint32_t stated = Word(header, bitmap_header::kSegmentCount);
  const uint32_t found = g.bitmap_segments;
  // Half is rounded up: for 5 stated it is 3, so 3 found corrects the header and 2 found is too
  // few. A surplus, such as 8 for 5, also corrects the header.
  const uint32_t half = (stated + 1) / 2;
  if (found != stated && found && stated && found >= half) {
    CountDefect(run);
    SetWord(header, bitmap_header::kSegmentCount, uint16_t(found));
    Format(run, "Tarno: %s Reset seg count in bitmap header at record #%ld. Attempted fix for Scenario #16", run.unid,
           Ordinal(g.start));
    Report(run, kAlways, false);
    return Outcome::kWrite;
  }
  if (!found || found < half) {
    CountDefect(run);
    Format(run, "Tarno: Defect detected! %s Too few bitmap segments at record #%ld. Presumed unfixable "
           "(scenario #12)", run.unid, Ordinal(g.start));
    Report(run, kAboveLevel1, false);
    // Below level 2 the group is still written despite the shortage.
    return run.level >= kAboveLevel1 ? Outcome::kStop : Outcome::kWrite;
  }
  // Reached with segments found but none stated, where half is 0; the header is left as it is.
  if (found && !stated) {
    CountDefect(run);
    Format(run, "Tarno: %s Too many bitmap segments at record #%ld. Left untouched Scenario #13", run.unid,
           Ordinal(g.start));
    Report(run, kAboveLevel1, true);
  }
  return Outcome::kWrite;
}

Outcome MetafileCounts(Run& run, Group& g) {
  const uint32_t stated = Word(g.meta_header, metafile_header::kSegmentCount);
  const uint32_t found = g.meta_segments;
  const bool bitmap_whole = g.bitmap_header && Word(g.bitmap_header, bitmap_header::kSegmentCount) == g.bitmap_segments;
  // A whole bitmap makes the incomplete metafile dispensable, so image and metafile records are
  // left out and the group is written here.
  if (found < stated && bitmap_whole) {
    CountDefect(run);
    Format(run, "Tarno: Defect detected! %s Skipped extraneous win meta segments at record #%ld. Fixed "
           "(scenario #18b)", run.unid, Ordinal(g.graphic ? g.graphic : g.start));
    Report(run, kAlways, false);
    return WriteWithout(run, g, NotImageOrMeta);
  }
  if (found < stated) {
    CountDefect(run);
    // Lowering the count makes the header match the segments present, but the lost data stays
    // lost, hence the unfixed count below.
    SetWord(g.meta_header, metafile_header::kSegmentCount, uint16_t(found));
    Format(run, "Tarno: Defect detected! %s Too few win meta segments at record #%ld. Scenario #7", run.unid,
           Ordinal(g.start));
    CountUnfixed(run);
    Report(run, kAlways, true);
  } else if (found > stated) {
    CountDefect(run);
    SetWord(g.meta_header, metafile_header::kSegmentCount, uint16_t(found));
    // Here the byte size follows as well, since the surplus segments add data the header did not
    // state.
    SetDword(g.meta_header, metafile_header::kSize, g.meta_bytes);
    ClearGraphicSize(g);
    Format(run, "Tarno: Defect detected! %s Reset byte count plus bytes in win meta header at record #%ld. Attempted "
           "fix for Scenario #8", run.unid, Ordinal(g.start));
    Report(run, kAlways, false);
  }
  return Outcome::kWrite;
}

Outcome PictureData(Run& run, Group& g) {
  if (g.bitmap_header) {
    const uint32_t stated = Word(g.bitmap_header, bitmap_header::kSegmentCount);
    // Must be taken before BitmapHeader runs, which may rewrite the stated count and so hide the
    // mismatch.
    const bool bitmap_row = g.bitmap_segments != stated || !g.bitmap_segments;
    const Outcome outcome = BitmapHeader(run, g);
    // The metafile is checked only when the bitmap's counts were right from the start; otherwise
    // this pass ends with the bitmap's outcome.
    if (bitmap_row || outcome != Outcome::kWrite || !g.meta_header) return outcome;
  } else if (g.bitmap_segments) {
    CountDefect(run);
    // Bitmap segments without a header get one built from the group's size and segment count.
    g.bitmap_header = InsertBitmapHeader(run, g.first_bitmap_segment, g);
    if (g.meta_header && !g.meta_segments) RemoveMetaHeader(run, g);
    return Outcome::kWrite;
  }
  return g.meta_header ? MetafileCounts(run, g) : Outcome::kWrite;
}

}  // namespace

// The order matters: the header steps may insert or remove records, and the count checks need the
// totals they leave behind. An early return skips the remaining checks.
Outcome FixupChecks(Run& run, Group& g) {
  if (!HasPicture(g)) {
    CountDefect(run);
    return Outcome::kGraphicOnly;
  }
  if (g.header_after_segment && g.first_segment)
    if (HeaderAfterSegment(run, g) == Outcome::kStop) return Outcome::kStop;
  if (g.image_header && g.first_segment && !g.header_after_segment) HeaderBeforeSegment(run, g);
  if (g.first_segment && !g.image_header) SegmentsWithoutHeader(run, g);
  if (g.second_image_header) {
    CountDefect(run);
    // At level 0 the second header ends the checks; at higher levels they go on.
    if (run.level == 0) return Outcome::kWrite;
  }
  if (g.second_png_header) {
    CountDefect(run);
    return Outcome::kWrite;
  }
  MetafileStart(run, g);
  // Still set only when HeaderAfterSegment could not insert a header, or when no first segment was
  // there to work from.
  if (g.header_after_segment) {
    CountDefect(run);
    Format(run, "Tarno: %s Faulty graphic at record #%ld. Fixed (scenario #21).", run.unid, Ordinal(g.start));
    Report(run, kAboveLevel1, true);
    return Outcome::kLeftOut;
  }
  // A PNG's image header states 0 segments and bytes, so comparing it with the totals would report
  // a false defect.
  const bool image_only = g.image_header && !g.png_header;
  if (image_only && (HeaderSegments(g) != g.segments || (g.gif_start && g.gif_segments != g.segments))) {
    const Outcome outcome = ImageCounts(run, g);
    if (outcome != Outcome::kWrite) return outcome;
  }
  // Without an image header, with a PNG, or with matching bytes, the bitmap and metafile get their
  // turn. Otherwise only the byte count is corrected and PictureData is not run.
  if (!g.image_header || g.png_header || HeaderBytes(g) == g.bytes) return PictureData(run, g);
  CountDefect(run);
  SetDword(g.image_header, image_header::kDataSize, g.bytes);
  ClearGraphicSize(g);
  Format(run, "Tarno: %s Reset byte count in image header at record #%ld. Attempted fix for Scenario #6", run.unid,
         Ordinal(g.start));
  Report(run, kFromLevel1, false);
  return Outcome::kWrite;
}

}  // namespace repair
