// Graphic conversion and icon drawing, in memory: bitmap groups of the
// fixture notes (the largest and a small one) turned into GIFs, against
// libgd writing a GIF of the same pixels alone; attachment icons with short
// and long captions, against libgd writing a GIF of the same icon alone.
#include <benchmark/benchmark.h>
#include <gd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/require.h"
#include "platform/bitmap.h"
#include "platform/companion.h"
#include "platform/graphic.h"
#include "platform/status.h"
#include "tests/support/fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One picture in both forms that the benchmarks need: copies of its raw records, each with its
// signature, for the conversion, and the decoded pixels for the libgd baseline. The bytes field is
// the sum of the record lengths.
struct Group {
  std::vector<std::pair<uint16_t, Bytes>> records;
  size_t bytes = 0;
  plat::bitmap::IndexedImage image;
};

// The bitmap groups of the fixtures, largest first; a made-up one when
// there are no fixtures.
const std::vector<Group>& Groups() {
  // Built once, on the first call, and never empty, because of the made-up picture below.
  static const std::vector<Group> groups = [] {
    std::vector<Group> found;
    for (const auto& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
      Group group;
      for (auto [offset, length] : testsupport::RecordSpans(composite.records)) {
        const uint8_t* r = composite.records.data() + offset;
        // Signatures 149 to 152 belong to a bitmap; the decoding step below takes them as header,
        // segment, colors and patterns.
        const bool member = r[1] == 0 && r[0] >= 149 && r[0] <= 152;
        // An open group ends at a record that is no member or at the next 149. The sequence 149,
        // 151, 150, 149, 150 gives a group of three and a group of two. The group is reset because
        // it has just been moved from.
        if ((!member || r[0] == 149) && !group.records.empty()) found.push_back(std::move(group)), group = {};
        // A 149 opens a group and other members only join an open one, so a segment with no header
        // before it is dropped.
        if (member && (r[0] == 149 || !group.records.empty())) {
          group.records.emplace_back(r[0], Bytes(r, r + length));
          group.bytes += length;
        }
      }
      // A group that runs to the end of the composite has no later record to close it.
      if (!group.records.empty()) found.push_back(std::move(group));
    }
    if (found.empty()) {  // no fixtures: a 400 x 300 picture of bands
      plat::bitmap::IndexedImage image{400, 300, {}, {}, -1};
      for (int i = 0; i < 64; ++i) image.palette.push_back({uint8_t(i * 4), uint8_t(255 - i), uint8_t(i)});
      // The remainder keeps each index inside the 64-color palette. Pixel 4000 gets 108 + 1 = 109,
      // which becomes 45.
      for (uint32_t i = 0; i < 400 * 300; ++i) image.pixels.push_back(uint8_t((i / 37 + i / 4000) % 64));
      Bytes records;
      plat::bitmap::EncodeBitmap(image, &records);
      Group group;
      // The length is a 4-byte value at offset 2, so at least 6 bytes must be left to read it. It
      // is copied out with memcpy because the position need not be aligned.
      for (size_t pos = 0; pos + 6 <= records.size();) {
        uint32_t length;
        std::memcpy(&length, &records[pos + 2], 4);
        group.records.emplace_back(records[pos], Bytes(&records[pos], &records[pos] + length));
        group.bytes += length;
        // Records start at even offsets: one of 7 bytes is followed by a fill byte, so the next
        // begins 8 further on.
        pos += length + (length & 1);
      }
      found.push_back(std::move(group));
    }
    // Pick relies on this order: it takes the front as the largest. Size here means record bytes,
    // not pixels.
    std::sort(found.begin(), found.end(), [](const Group& a, const Group& b) { return a.bytes > b.bytes; });
    for (Group& group : found) {  // the pixels, for the baseline
      plat::bitmap::BitmapRecords parts;
      for (auto& [signature, bytes] : group.records) {
        // A view into the group's own record, not a copy, so the parts are good only while the
        // records stay as they are; they are used up within this round.
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (signature == 149) parts.header = view;
        if (signature == 150) parts.segments.push_back(view);
        if (signature == 151) parts.colors = view;
        if (signature == 152) parts.patterns = view;
      }
      bench::Require(plat::bitmap::DecodeBitmap(parts, &group.image));
    }
    return found;
  }();
  return groups;
}

// The largest group, or one of less than a quarter of its pixels.
const Group& Pick(int which) {
  const auto& groups = Groups();
  // Widened to 64 bits before multiplying, so a large picture cannot overflow.
  const uint64_t largest = uint64_t{groups.front().image.width} * groups.front().image.height;
  // The first fit wins, so this is the group with the most record bytes among the small ones.
  // Beside a 400 x 300 picture, it must have fewer than 30,000 pixels. When none fits, as with the
  // single made-up picture, both arguments measure the same group.
  if (which == 1)
    for (const Group& group : groups)
      if (uint64_t{group.image.width} * group.image.height * 4 < largest) return group;
  return groups.front();
}

// Adds up the output length in the size_t at ctx and drops the bytes, so storing the GIF is not
// part of the timing.
[[nodiscard]] plat::STATUS Count(void* ctx, const void*, uint32_t length, void*) {
  *static_cast<size_t*>(ctx) += length;
  return plat::NOERROR;
}

void Label(benchmark::State& state, const Group& group, const char* what) {
  // Both the conversion and its baseline count record bytes, although libgd never reads the
  // records, so the two rates can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * group.bytes));
  state.counters["pixels/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * group.image.width * group.image.height, benchmark::Counter::kIsRate);
  state.SetLabel(std::string(what) + ", in memory, " + std::to_string(group.image.width) + "x" +
                 std::to_string(group.image.height) + ", " + std::to_string(group.bytes) + " record bytes");
}

// Records in, GIF out: add, run, free.
void BM_BitmapConversionToGif(benchmark::State& state) {
  const Group& group = Pick(static_cast<int>(state.range(0)));
  size_t out = 0;
  for (auto _ : state) {
    // Starts at 0 and is passed by address, so that adding the records can fill it in. Each round
    // builds and frees a conversion of its own.
    plat::GRAPHICHANDLE conversion = 0;
    for (const auto& [signature, bytes] : group.records)
      bench::Require(plat::GraphicConvertAddRecord(&conversion, signature, bytes.data(), static_cast<uint32_t>(bytes.size())));
    bench::Require(plat::GraphicConvertRun(conversion, Count, &out));
    bench::Require(plat::GraphicConvertFree(conversion));
  }
  benchmark::DoNotOptimize(out);
  Label(state, group, "bitmap records to GIF");
}
BENCHMARK(BM_BitmapConversionToGif)->Arg(0)->Arg(1);

// Baseline: libgd writing the GIF of the same pixels, already in a picture.
void BM_LibgdGifOfSamePixels(benchmark::State& state) {
  const Group& group = Pick(static_cast<int>(state.range(0)));
  const auto& image = group.image;
  gdImagePtr im = gdImageCreate(static_cast<int>(image.width), static_cast<int>(image.height));
  // In a new palette picture libgd hands out color indexes from 0 upwards, so they agree with the
  // indexes in the pixels.
  for (const auto& c : image.palette) gdImageColorAllocate(im, c.r, c.g, c.b);
  // The rows of a libgd picture are separate blocks, one byte to a pixel, so they are copied one
  // by one.
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(im->pixels[y], image.pixels.data() + size_t{y} * image.width, image.width);
  for (auto _ : state) {
    int size = 0;
    void* gif = gdImageGifPtr(im, &size);
    benchmark::DoNotOptimize(size);
    // Memory returned by gdImageGifPtr has to be released with gdFree.
    gdFree(gif);
  }
  gdImageDestroy(im);
  Label(state, group, "baseline: libgd GIF of the same pixels");
}
BENCHMARK(BM_LibgdGifOfSamePixels)->Arg(0)->Arg(1);

// The benchmark argument is the index into this list, so a further caption needs a further Arg
// below.
const char* kCaptions[] = {"report.pdf", "Quarterly results for the whole financial year, final version.xlsx"};

void BM_AttachmentIcon(benchmark::State& state) {
  std::vector<uint8_t> buffer(65406);
  const char* caption = kCaptions[state.range(0)];
  for (auto _ : state) {
    // Goes in as the room in the buffer and comes back as the length of the GIF, so it must be set
    // again in each round.
    uint32_t length = static_cast<uint32_t>(buffer.size());
    bench::Require(plat::AnnotateGifToBuffer(nullptr, caption, buffer.data(), &length, 1, 12, ".pdf", nullptr, "Arial", nullptr,
                              nullptr));
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string("icons, in memory, caption of ") + std::to_string(std::strlen(caption)) + " bytes");
}
BENCHMARK(BM_AttachmentIcon)->Arg(0)->Arg(1);

// Baseline: libgd writing a GIF of the finished icon's pixels.
void BM_LibgdGifOfSameIcon(benchmark::State& state) {
  std::vector<uint8_t> buffer(65406);
  uint32_t length = static_cast<uint32_t>(buffer.size());
  // Draws the icon once, outside the timing, with the arguments of the benchmark above.
  bench::Require(plat::AnnotateGifToBuffer(nullptr, kCaptions[state.range(0)], buffer.data(), &length, 1, 12, ".pdf", nullptr,
                            "Arial", nullptr, nullptr));
  // Turns the finished GIF back into a picture, so the loop measures nothing but the writing.
  gdImagePtr im = gdImageCreateFromGifPtr(static_cast<int>(length), buffer.data());
  for (auto _ : state) {
    int size = 0;
    void* gif = gdImageGifPtr(im, &size);
    benchmark::DoNotOptimize(size);
    gdFree(gif);
  }
  gdImageDestroy(im);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("baseline: libgd GIF of the same icon, in memory");
}
BENCHMARK(BM_LibgdGifOfSameIcon)->Arg(0)->Arg(1);

}  // namespace
