// The checks of VerifyGraphics after the scan of a group: nothing changes;
// a faulty group counts one defect.
#include "copy/graphics_repair.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"


namespace repair {
namespace {

// Checks one scanned group against its own headers and reports each contradiction found.
// VerifyChecks runs three stages in order: leading records, then image and bitmap counts, then PNG
// and metafile counts. Each failed check formats its message and passes through Faulty, which
// counts the group once and decides from the run's level whether checking goes on. A stage
// returning false ends the later ones too. The scan must have filled the group's flags, headers
// and counts beforehand, since nothing here recomputes them.
constexpr int kMessagesFromLevel = 2;

// Notes the group as faulty; false when the checks of the group end here.
bool Faulty(Run& run, Group& g) {
  // The flag keeps a group that fails several checks at one defect in the run's count.
  if (!g.faulty) {
    g.faulty = true;
    CountDefect(run);
  }
  if (run.level >= kMessagesFromLevel) Report(run, kMessagesFromLevel, true);
  return run.level != 0;
}

// Widens a count to the type that %ld reads from the variable arguments; a bare uint32_t would not
// match where long is 64 bits.
long Found(uint32_t count) { return long(count); }

// A group without a metafile segment passes: there is nothing to validate.
bool MetafileStartsBadly(const Group& g) {
  return g.first_meta_segment && !ValidLeadingMeta(g.first_meta_segment);
}

// The checks on repeated headers and the leading records.
bool LeadingChecks(Run& run, Group& g, long at) {
  const char* id = run.unid;
  if (g.second_image_header) {
    // Format has to come before Faulty, here and in every check below: Report is given only the
    // run, not the text.
    Format(run, "Tarno: Defect detected!: %s Faulty graphic at record #%ld. Scenario #5", id, at);
    if (!Faulty(run, g)) return false;
  }
  if (g.second_png_header) {
    Format(run, "Tarno: Defect detected! %s Faulty graphic at record #%ld. Scenario #29", id, at);
    if (!Faulty(run, g)) return false;
  }
  if (g.second_meta_header) {
    Format(run, "Tarno: Defect detected! %s Faulty graphic at record #%ld. Fixed (scenario #10)", id, at);
    if (!Faulty(run, g)) return false;
  }
  if (g.second_bitmap_header) {
    Format(run, "Tarno: Defect detected! %s Faulty graphic at record #%ld. Fixed (scenario #15)", id, at);
    if (!Faulty(run, g)) return false;
  }
  if (MetafileStartsBadly(g)) {
    const cdrecord_info* s = g.first_meta_segment;
    const uint32_t d = metafile_segment::kHead;
    Format(run, "Tarno: %s Faulty leading win meta seg at record #%ld [vals %02x %02x %02x %02x]. Likely unfixable "
           "(scenario #33).", id, at, Word(s, d), Word(s, d + 4), Word(s, d + 4), Word(s, d + 16));
    if (!Faulty(run, g)) return false;
  }
  if (g.header_after_segment) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. Fixed (scenario #21).", id, at);
    if (!Faulty(run, g)) return false;
  }
  // The image count checks in CountChecks require an image header and would skip such a group.
  if (g.segments && !g.image_header) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. Possibly fixable (Scenario #4)", id, at);
    if (!Faulty(run, g)) return false;
  }
  return true;
}

// The sizes and counts that the headers state.
bool CountChecks(Run& run, Group& g, long at) {
  const char* id = run.unid;
  // With a PNG header present, the byte and segment counts are compared with that header instead.
  const bool image_only = g.image_header && !g.png_header;
  const uint32_t stated_bytes = Dword(g.image_header, image_header::kDataSize);
  if (image_only && stated_bytes != g.bytes) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. %ld bytes found, %ld bytes in img header. Scenario #6", id,
           at, Found(g.bytes), long(stated_bytes));
    if (!Faulty(run, g)) return false;
  }
  const uint32_t png_bytes = Dword(g.png_header, png_header::kDataSize);
  if (g.image_header && g.png_header && png_bytes != g.bytes) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. %ld bytes found, %ld bytes in PNG header. Scenario #31", id,
           at, Found(g.bytes), long(png_bytes));
    if (!Faulty(run, g)) return false;
  }
  if (g.bitmap_header) {
    const uint32_t stated = Word(g.bitmap_header, bitmap_header::kSegmentCount);
    if (g.bitmap_segments != stated) {
      Format(run, "Tarno: %s Faulty graphic at record #%ld. %ld bmp segs found, %ld segs in header. Scenario #%d", id,
             at, Found(g.bitmap_segments), long(stated), g.bitmap_segments < stated ? 12 : 13);
      if (!Faulty(run, g)) return false;
    }
  }
  const uint32_t stated_segments = Dword(g.image_header, image_header::kSegmentCount);
  // With 5 segments, gif_segments 3 and 3 stated, this reports "3a", and the next check then
  // reports scenario 2 as well. With 5 stated it reports "3b" and the next check stays silent.
  if (image_only && g.gif_start && g.gif_segments != g.segments) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. Multiple GIF starts. Scenario #3%s", id, at,
           g.gif_segments == stated_segments ? "a" : "b");
    if (!Faulty(run, g)) return false;
  }
  if (image_only && stated_segments != g.segments) {
    // No segments at all gets its own message; a header that also states 0 never reaches this
    // point.
    if (!g.segments)
      Format(run, "Tarno: %s Faulty graphic at record #%ld. No img segs found, %ld segs in header. Scenario #1a", id,
             at, long(stated_segments));
    else
      Format(run, "Tarno: %s Faulty graphic at record #%ld. %ld img segs found, %ld segs in header. Scenario #%d", id,
             at, Found(g.segments), long(stated_segments), g.segments < stated_segments ? 1 : 2);
    if (!Faulty(run, g)) return false;
  }
  return true;
}

bool PngAndMetaChecks(Run& run, Group& g, long at) {
  const char* id = run.unid;
  const uint32_t png_stated = Dword(g.png_header, png_header::kSegmentCount);
  if (g.png_header && g.png_start && g.png_segments != g.segments) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. Multiple PNG starts. Scenario #30%s", id, at,
           g.png_segments == png_stated ? "a" : "b");
    if (!Faulty(run, g)) return false;
  }
  // Needs no image header, unlike the PNG byte check in CountChecks.
  if (g.png_header && png_stated != g.segments) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. %ld PNG segs found, %ld segs in header. Scenario #%d", id,
           at, Found(g.segments), long(png_stated), g.segments < png_stated ? 27 : 28);
    if (!Faulty(run, g)) return false;
  }
  const uint32_t meta_stated = Word(g.meta_header, metafile_header::kSegmentCount);
  if (g.meta_header && meta_stated != g.meta_segments) {
    Format(run, "Tarno: %s Faulty graphic at record #%ld. %ld meta segs found, %ld segs in header. Scenario #%d", id,
           at, Found(g.meta_segments), long(meta_stated), g.meta_segments < meta_stated ? 7 : 8);
    if (!Faulty(run, g)) return false;
  }
  return true;
}

}  // namespace

Outcome VerifyChecks(Run& run, Group& g) {
  const long at = Ordinal(g.start);
  // At level 0 a group already marked faulty has nothing to gain from more checks: it would be
  // neither counted again nor reported.
  if (g.faulty && run.level == 0) return Outcome::kWrite;
  // The last stage's result is dropped, as no check follows it; the outcome is the same whether or
  // not faults were found.
  if (LeadingChecks(run, g, at) && CountChecks(run, g, at)) PngAndMetaChecks(run, g, at);
  return Outcome::kWrite;
}

}  // namespace repair
