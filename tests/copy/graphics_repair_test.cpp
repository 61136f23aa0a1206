// The repair and check of graphic groups: each group of a body is handed to
// RepairGraphics as the engine does, and what it writes (with the records
// it leaves to the engine) is compared with the sound picture.
#include <cstring>
#include <iterator>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "copy/copy.h"
#include "platform/environment.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "richtext/records/writer.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::ByteWriter;

// Only kVerify makes Walk clear c->modifies. The fixup and the plain copy both write through the
// record writer, so both fill Outcome::output.
constexpr uint16_t kFixup = 2822;
constexpr uint16_t kVerify = 2823;
constexpr uint16_t kCopyOnly = 0;  // the walk re-emits every record, graphics too

// With the long form the body starts 6 bytes into the record. An offset passed to W or D below is
// therefore the body offset plus 6.
Bytes Long(uint16_t signature, const Bytes& body) {
  return testsupport::Record(signature, body, testsupport::HeaderForm::Long);
}

// The displayed width and height land at record offsets 6 and 8. The word after the zeros is 1 as
// soon as either side is given, so Graphic() states no size at all.
Bytes Graphic(uint16_t width = 0, uint16_t height = 0) {
  ByteWriter b;
  b.U16(width).U16(height).Zeros(12).U16(width || height ? 1 : 0).U8(2).U8(0).U16(0);
  return Long(kSigGraphic, b.bytes());
}

// Record offsets the tests read back: type 6, width 8, height 10, data bytes 12, segment count 16.
// The byte and segment totals are whatever the caller states, so a header can disagree with the
// segments that follow.
Bytes ImageHeader(uint16_t type, uint16_t width, uint16_t height, uint32_t bytes, uint32_t segments) {
  ByteWriter b;
  b.U16(type).U16(width).U16(height).U32(bytes).U32(segments).Zeros(8);
  return Long(kSigImageHeader, b.bytes());
}

// An image segment; the segment size may lie (implausible segments).
Bytes Segment(const Bytes& data, int size_delta = 0) {
  ByteWriter b;
  // Data is padded to an even length: 5 bytes give a data size of 5, a segment size of 6 and one
  // zero byte after them. size_delta changes only the stated segment size, so Segment(Data(100),
  // 40) claims 140 while 100 bytes follow.
  const uint16_t even = uint16_t(data.size() + (data.size() & 1));
  b.U16(uint16_t(data.size())).U16(uint16_t(even + size_delta)).Raw(data);
  if (data.size() & 1) b.U8(0);
  return Long(kSigImageSegment, b.bytes());
}

// Image bytes: a GIF start ("GIF89a", size) or other data, n bytes long.
Bytes GifStart(size_t n, uint16_t width, uint16_t height) {
  // n must be at least 10, as the signature fills bytes 0 to 5 and the sides bytes 6 to 9 without
  // a bounds check. The sides are little-endian, as GIF stores them: a width of 30 becomes 1E 00.
  Bytes data(n, 0x11);
  const char magic[] = "GIF89a";
  std::copy(magic, magic + 6, data.begin());
  data[6] = uint8_t(width), data[7] = uint8_t(width >> 8), data[8] = uint8_t(height), data[9] = uint8_t(height >> 8);
  return data;
}
Bytes Data(size_t n, uint8_t fill = 0x22) { return Bytes(n, fill); }

Bytes BitmapHeader(uint16_t width, uint16_t height, uint16_t segments) {
  ByteWriter b;
  // The segment count stands at record offset 32: 6 for the header, then 26 bytes of body before
  // it. The tests that look at a repaired count read W(record, 32).
  b.U16(width).U16(height).Zeros(12).U16(width).U16(height).U16(8).U16(1).U16(8).U16(segments).U16(256).U16(0);
  return Long(kSigBitmapHeader, b.bytes());
}
Bytes BitmapSegment() {
  ByteWriter b;
  b.Zeros(8).U16(1).U16(4).Raw(Data(4));
  return Long(150, b.bytes());
}
// A Windows metafile header stating its bytes and segments, and a segment
// of it; the first of a metafile opens with the metafile's own header.
Bytes MetaHeader(uint32_t bytes, uint16_t segments) {
  ByteWriter b;
  // The ten zeros put the byte count at record offset 16 and the segment count at 20, where the
  // metafile tests read them.
  b.Zeros(10).U32(bytes).U16(segments).Zeros(2);
  return Long(159, b.bytes());
}
Bytes MetaSegment(bool leading) {
  // Each metafile segment carries 18 bytes, so a sound header states 18 times its segment count,
  // for example 90 bytes for 5 segments. 18 is also the full length of a metafile's own header,
  // whose size field counts 9 words.
  Bytes data(18, 0x33);
  if (leading) {
    data.assign(18, 0);
    data[0] = 1, data[2] = 9, data[5] = 3;  // type 1, header size 9, version 0x0300, no parameters
  }
  ByteWriter b;
  b.U16(18).U16(18).Raw(data);
  return Long(155, b.bytes());
}
Bytes Text(const char* text) { return testsupport::TextRecord(text); }

// A second byte other than 0 and 0xFF is a length, and the first byte alone is the signature.
// Otherwise the whole word is returned, so a 0xFF high byte stays in the result. The record must
// hold at least two bytes.
uint16_t Sig(const Bytes& r) { return (r[1] && r[1] != 0xFF) ? r[0] : ReadWord(r.data()); }
// Offsets count from the start of the record, header included, and nothing checks them against its
// length. The tests assert how many records there are before they index into the output.
uint16_t W(const Bytes& r, size_t at) { return ReadWord(r.data() + at); }
uint32_t D(const Bytes& r, size_t at) { return ReadDword(r.data() + at); }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

// Where two record lists part: the index and the two records' signatures.
std::string FirstDifference(const std::vector<Bytes>& a, const std::vector<Bytes>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // If one list is just the start of the other, the shorter side is shown as signature -1 with 0
  // bytes at the index where it ended.
  if (i == a.size() && i == b.size()) return "equal";
  std::ostringstream out;
  out << "record " << i << ": " << (i < a.size() ? int(Sig(a[i])) : -1) << " (" << (i < a.size() ? a[i].size() : 0)
      << " bytes) vs " << (i < b.size() ? int(Sig(b[i])) : -1) << " (" << (i < b.size() ? b[i].size() : 0)
      << " bytes); sizes " << a.size() << " vs " << b.size();
  return out.str();
}

// What one walk left behind, held as copies, so it can still be compared after the output list is
// released and after another walk has replaced the items.
struct Outcome {
  // The last status other than 0 that RepairGraphics returned. A later group that succeeds doesn't
  // clear it.
  plat::STATUS status = 0;
  std::vector<Bytes> output;  // what the walk leaves (fixup)
  std::vector<Bytes> loaded;  // the loaded list afterwards
  // Both counts come from session globals whose names say something else: PropertyTruth holds the
  // defects found, TargetRecordType those left unfixed.
  uint16_t found = 0;
  uint16_t unfixed = 0;
  std::string messages;  // the chunk's message list, entries split by "|"
};

class GraphicsRepair : public enginetest::EngineTest {
 protected:
  // Walks the body as the engine's graphics actions do: every graphic goes
  // to RepairGraphics; other records past its skip mark are copied.
  Outcome Walk(const CdStream& records, uint16_t action, int32_t level) {
    // The records become one composite item named "Body", so a hand-made list and a real note's
    // item take the same path through WalkItem.
    return WalkItem(testsupport::CompositeItem("Body", records), action, level);
  }
  Outcome WalkItem(const testsupport::ItemSpec& body, uint16_t action, int32_t level) {
    UseItems({body}, body.name);
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Run(chunk, kActionLocate), 0);
    char list[2048] = {};
    chunk->MessageList = list;
    chunk->MessageListSize = sizeof list;
    // The session outlives a walk and several tests walk more than once, so both counters start at
    // 0 for the results to cover this walk alone.
    session_.Globals->PropertyTruth = 0;
    session_.Globals->TargetRecordType = 0;
    auto c = std::make_unique<rtaction_info>();
    c->session = &session_;
    c->chunk = chunk;
    c->action_code = action;
    // The level changes what the tests expect. A check lists messages at 2 but not at 0 or 1, and
    // a bitmap too far short of its segments stops the fixup at 2 while at 1 it passes with status
    // 0.
    c->number1 = level;
    c->modifies = action != kVerify;
    EXPECT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
    c->writer.structure_check_override = 1;
    Outcome out;
    for (cdrecord_info* node = item_->Backend->records->first_record; node && node->record_length;
         node = node->next) {
      c->node = node;
      // RepairGraphics takes a whole group, not just its graphic, and marks the last record it
      // dealt with. With a mark of 5, records up to number 5 are passed over, or they would be
      // written twice. A mark of 0 means none is set.
      if (c->skip_through && c->skip_through >= node->record_number) continue;
      // In a plain copy, graphics fall through to the append below like other records, which gives
      // the unrepaired list to compare with.
      if (node->record_type == kSigGraphic && action != kCopyOnly) {
        const plat::STATUS status = RepairGraphics(node->data, node->record_type, node->record_length, c.get());
        // A failed repair doesn't end the walk. Later records that no mark covers are still
        // copied, which is why the case that stops with kStatusBadInput below still expects its
        // segment, header and text in the output.
        if (status) out.status = status;
        continue;
      }
      if (c->modifies) {
        EXPECT_EQ(AppendCDRecord(node->data, node->record_type, node->record_length, &c->writer), 0);
      }
    }
    // A walk that wrote nothing may have no output list, and then output stays empty. The bytes
    // are copied here because the list is released before returning.
    if (const rtbody_info* output = item_->Backend->OutputRecords) out.output = enginetest::RecordBytes(output);
    out.loaded = LoadedRecords();
    out.found = session_.Globals->PropertyTruth;
    out.unfixed = session_.Globals->TargetRecordType;
    // Entries lie one after another, each ended by a zero byte, so the step is the text's length
    // plus 1. "ab" and "cd" take 6 bytes, are read at 0 and 3, and come out as "ab|cd|".
    for (uint16_t at = 0; at < chunk->MessageListLength; at += uint16_t(std::strlen(list + at) + 1))
      out.messages += std::string(list + at) + "|";
    // The list is a local array, so the chunk must not keep pointing at it once this function
    // returns.
    chunk->MessageList = nullptr;
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return out;
  }

  // Returns the whole log, which keeps growing over the walks. A test that cares about one walk
  // notes the size beforehand and searches only what was added.
  std::string Log() const {
    std::ifstream in(plat::LogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

CdStream Stream(const std::vector<Bytes>& records) {
  CdStream s;
  for (const Bytes& r : records) s.Add(r);
  return s;
}

// A GIF of `count` segments of 100 bytes, the first starting the GIF.
std::vector<Bytes> GifSegments(int count, uint16_t width = 30, uint16_t height = 20) {
  // Only the first segment holds a GIF signature, and that is what marks where a picture begins.
  // GifSegments(3) is one GIF of 300 bytes, while two calls joined give two GIF starts in one
  // group.
  std::vector<Bytes> out{Segment(GifStart(100, width, height))};
  for (int i = 1; i < count; ++i) out.push_back(Segment(Data(100)));
  return out;
}

std::vector<Bytes> Concat(std::vector<std::vector<Bytes>> parts) {
  std::vector<Bytes> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(GraphicsRepair, SegmentCountsOfTheImageHeaderFollowWhatIsThere) {
  // The header says 3 segments, 2 follow.
  const CdStream body = Stream(Concat({{Graphic(), ImageHeader(1, 30, 20, 300, 3)}, GifSegments(2), {Text("x")}}));
  const Outcome fixed = Walk(body, kFixup, 1);
  EXPECT_EQ(fixed.status, 0);
  EXPECT_EQ(fixed.found, 1);
  ASSERT_GE(fixed.output.size(), 4u);
  // Both totals are taken from the segments present: 2 segments of 100 bytes replace the stated 3
  // and 300.
  EXPECT_EQ(D(fixed.output[1], 16), 2u);
  EXPECT_EQ(D(fixed.output[1], 12), 200u);
  EXPECT_NE(Log().find("Attempted partial fix for Scenario #1"), std::string::npos);

  const Outcome checked = Walk(body, kVerify, 2);
  EXPECT_EQ(checked.found, 1) << "one defect per faulty group";
  EXPECT_NE(checked.messages.find("2 img segs found, 3 segs in header. Scenario #1|"), std::string::npos)
      << checked.messages;
  EXPECT_EQ(checked.loaded, enginetest::RecordBytes(item_->Backend->records));
}

TEST_F(GraphicsRepair, TwoGifsInOneGroupAreSplit) {
  // The header's 5 segments and 500 bytes match the two GIFs together (3 + 2 segments), so the
  // totals alone show nothing wrong. Only the second GIF start gives the defect away.
  const CdStream body =
      Stream(Concat({{Graphic(), ImageHeader(1, 30, 20, 500, 5)}, GifSegments(3), GifSegments(2, 7, 9), {Text("x")}}));
  const Outcome fixed = Walk(body, kFixup, 0);
  EXPECT_EQ(fixed.status, 0);
  const std::vector<uint16_t> expected{kSigGraphic, kSigImageHeader, 124, 124, 124, kSigText, kSigGraphic,
                                       kSigImageHeader, 124, 124, kSigText};
  EXPECT_EQ(Signatures(fixed.output), expected);
  ASSERT_EQ(fixed.output.size(), expected.size());
  EXPECT_EQ(D(fixed.output[1], 16), 3u) << "the first picture keeps its three segments";
  EXPECT_EQ(fixed.output[5].size(), 8u) << "an empty text leads the second picture";
  // The new header is built from the second GIF itself: its sides 7 by 9 from the GIF start, and
  // the 200 bytes of its own 2 segments, with nothing carried over from the first header.
  const Bytes& second = fixed.output[7];
  EXPECT_EQ(W(second, 6), 1);
  EXPECT_EQ(W(second, 8), 7);
  EXPECT_EQ(W(second, 10), 9);
  EXPECT_EQ(D(second, 12), 200u);
  EXPECT_EQ(D(second, 16), 2u);
  EXPECT_NE(Walk(body, kVerify, 2).messages.find("Multiple GIF starts. Scenario #3b|"), std::string::npos);
  // Repaired once, the body is sound.
  const Outcome again = Walk(Stream(fixed.output), kFixup, 0);
  // Splitting must leave nothing for a second run to find, otherwise each repair of the same note
  // would change it again.
  EXPECT_EQ(again.found, 0);
  EXPECT_EQ(again.output, fixed.output);
}

TEST_F(GraphicsRepair, LostGifHeaderIsPutBackWithTheSizeHeld) {
  // Two faults at once: no segment starts a GIF, and the first claims 140 bytes for its 100 of
  // data, so it is dropped rather than kept as picture data.
  const CdStream body = Stream({Graphic(), ImageHeader(1, 2000, 3000, 300, 3), Segment(Data(100), 40),
                                Segment(Data(100)), Segment(Data(100)), Text("x")});
  const Outcome fixed = Walk(body, kFixup, 0);
  ASSERT_GE(fixed.output.size(), 5u);
  const Bytes& header = fixed.output[1];
  // The sides 2000 by 3000 are held to 1600 by 2400, four fifths of each, so the 2 to 3 shape
  // stays.
  EXPECT_EQ(W(header, 8), 1600);
  EXPECT_EQ(W(header, 10), 2400);
  const Bytes& gif = fixed.output[2];
  // 6 bytes of record header, two size words, 13 bytes of data and 1 of padding make 24. The 13
  // are the GIF signature (6) and its logical screen descriptor (7), which is why the data size
  // reads 13 and the segment size 14.
  ASSERT_EQ(gif.size(), 24u);
  EXPECT_EQ(W(gif, 6), 13);
  EXPECT_EQ(W(gif, 8), 14);
  EXPECT_EQ(std::string(gif.begin() + 10, gif.begin() + 16), "GIF89a");
  EXPECT_EQ(W(gif, 16), 1600);
  EXPECT_EQ(W(gif, 18), 2400);
  EXPECT_EQ(gif[20], 0xE7);
  // Three segments went in and three come out, but not the same three: the GIF header put back
  // takes the place of the one removed.
  EXPECT_EQ(Signatures(fixed.output), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124, 124, 124, kSigText}))
      << "the implausible segment is gone";
}

// A PNG's sides are 32-bit numbers: the header put back holds one past
// 65,535 at the largest, not at its low 16 bits.
TEST_F(GraphicsRepair, LargePngSidesAreHeldInTheHeaderPutBack) {
  Bytes png(40, 0);
  // PNG stores its sides big-endian: 0, 1, 0x11, 0x70 is 70,000. Its low 16 bits alone would be
  // 4,464, a wrong but believable width, so the test asks for 0xFFFF.
  const uint8_t head[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0x11, 0x70, 0, 0, 0, 60};
  std::copy(std::begin(head), std::end(head), png.begin());
  const Outcome fixed = Walk(Stream({Graphic(), Segment(png), Text("x")}), kFixup, 1);
  ASSERT_GE(fixed.output.size(), 2u);
  ASSERT_EQ(Signatures(fixed.output)[1], kSigImageHeader);
  EXPECT_EQ(W(fixed.output[1], 8), 0xFFFF);
  EXPECT_EQ(W(fixed.output[1], 10), 60);
}

// The other repairs of FixupGraphics, by the groups they meet.
TEST_F(GraphicsRepair, FixupScenarios) {
  const Bytes png = [] {
    Bytes data(40, 0);
    const uint8_t head[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 50, 0, 0, 0, 60};
    std::copy(std::begin(head), std::end(head), data.begin());
    return data;
  }();
  struct Case {
    const char* name;
    std::vector<Bytes> group;  // after the graphic
    plat::STATUS status;
    uint16_t found;
    std::vector<uint16_t> written;  // the walk's records, the closing text included
    // Null means the log is not looked at for this case, not that it has to stay empty.
    const char* in_log;
  };
  // In the lists, 153 is the graphic, 125 and 124 an image header and segment, 149 and 150 those
  // of a bitmap, 159 and 155 those of a metafile, and 82 the PNG header put back. A found of 0
  // with changed output is possible: splitting a sound bitmap off a sound image is not counted as
  // a defect.
  const std::vector<Case> cases = {
      {"GIF segments without an image header get one",
       {Segment(GifStart(100, 30, 20)), Segment(Data(100))}, 0, 1, {153, 125, 124, 124, kSigText}, nullptr},
      {"PNG segments without an image header get it and a PNG header",
       {Segment(png)}, 0, 1, {153, 125, 82, 124, kSigText}, nullptr},
      {"segments of no known picture and no header",
       {Segment(Data(100)), Segment(Data(100))}, 0, 1, {153, 124, 124, kSigText}, "Scenario #4 - Unfixable"},
      {"a GIF's header after its first segment",
       {Segment(GifStart(100, 30, 20)), ImageHeader(1, 30, 20, 100, 1)}, 0, 2, {153, 125, 124, 125, kSigText},
       "Missing image header. Scenario #21"},
      {"a header after a segment of no known picture stops the repair",
       {Segment(Data(100)), ImageHeader(1, 30, 20, 100, 1)}, kStatusBadInput, 1, {124, 125, kSigText},
       "Missing image header. Scenario #21"},
      {"a GIF start after a segment without one: the GIF header goes back, the second GIF apart",
       Concat({{ImageHeader(1, 30, 20, 200, 2), Segment(Data(100))}, GifSegments(2)}), 0, 2,
       {153, 125, 124, 124, kSigText, 153, 125, 124, 124, kSigText}, nullptr},
      {"a data size that differs is reset",
       Concat({{ImageHeader(1, 30, 20, 999, 2)}, GifSegments(2)}), 0, 1, {153, 125, 124, 124, kSigText}, nullptr},
      {"an image short of its segments beside a whole bitmap: the bitmap alone stays",
       Concat({{BitmapHeader(40, 30, 1), BitmapSegment(), ImageHeader(1, 30, 20, 300, 3)}, GifSegments(2)}), 0, 1,
       {153, 149, 150, kSigText}, "Skipped extraneous image and meta segments at record #1. Fixed (scenario #18a)"},
      {"a metafile short of its segments beside a whole bitmap: the bitmap alone stays",
       {MetaHeader(90, 5), MetaSegment(true), MetaSegment(false), MetaSegment(false), MetaSegment(false),
        BitmapHeader(40, 30, 1), BitmapSegment()},
       0, 1, {153, 149, 150, kSigText}, "Skipped extraneous win meta segments at record #1. Fixed (scenario #18b)"},
      {"a metafile one segment short states what is there",
       {MetaHeader(90, 5), MetaSegment(true), MetaSegment(false), MetaSegment(false), MetaSegment(false)}, 0, 1,
       {153, 159, 155, 155, 155, 155, kSigText}, "Too few win meta segments at record #1. Scenario #7"},
      {"a metafile with more segments than stated states them and their bytes",
       {MetaHeader(36, 2), MetaSegment(true), MetaSegment(false), MetaSegment(false)}, 0, 1,
       {153, 159, 155, 155, 155, kSigText},
       "Reset byte count plus bytes in win meta header at record #1. Attempted fix for Scenario #8"},
      {"a bitmap header after an image starts a picture of its own",
       Concat({{ImageHeader(1, 30, 20, 200, 2)}, GifSegments(2), {BitmapHeader(40, 30, 1), BitmapSegment()}}), 0, 0,
       {153, 125, 124, 124, kSigText, 153, 149, 150, kSigText}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Bytes> records{Graphic()};
    records.insert(records.end(), k.group.begin(), k.group.end());
    // The closing text ends the group. Its place in each expected list shows that the repair
    // stopped there and the walk went on copying.
    records.push_back(Text("x"));
    const size_t log_before = Log().size();
    const Outcome fixed = Walk(Stream(records), kFixup, 1);
    EXPECT_EQ(fixed.status, k.status);
    EXPECT_EQ(fixed.found, k.found);
    EXPECT_EQ(Signatures(fixed.output), k.written);
    if (k.in_log) {
      EXPECT_NE(Log().substr(log_before).find(k.in_log), std::string::npos) << Log().substr(log_before);
    }
  }
}

// The metafile header takes the segments found: one short is listed as
// left unfixed; more than stated also take their bytes, and the graphic's
// displayed size goes.
TEST_F(GraphicsRepair, MetafileHeaderCountsFollowWhatIsThere) {
  // The header states 5 segments and 4 follow. The count drops to 4 but the 90 bytes stay,
  // although 4 segments hold only 72, and the defect is listed as unfixed.
  const Outcome fewer = Walk(Stream({Graphic(40, 30), MetaHeader(90, 5), MetaSegment(true), MetaSegment(false),
                                     MetaSegment(false), MetaSegment(false), Text("x")}),
                             kFixup, 0);
  ASSERT_GE(fewer.output.size(), 2u);
  EXPECT_EQ(W(fewer.output[1], 20), 4);
  EXPECT_EQ(D(fewer.output[1], 16), 90u) << "the stated bytes stay";
  EXPECT_EQ(fewer.unfixed, 1);
  EXPECT_NE(fewer.messages.find("1) Tarno: Defect detected! "), std::string::npos) << fewer.messages;

  // Here the header states 2 segments and 36 bytes while 3 follow, so it takes both new totals: 3
  // segments and 3 times 18, or 54 bytes.
  const Outcome more = Walk(Stream({Graphic(40, 30), MetaHeader(36, 2), MetaSegment(true), MetaSegment(false),
                                    MetaSegment(false), Text("x")}),
                            kFixup, 0);
  ASSERT_GE(more.output.size(), 2u);
  EXPECT_EQ(W(more.output[1], 20), 3);
  EXPECT_EQ(D(more.output[1], 16), 54u);
  EXPECT_EQ(W(more.output[0], 6), 0) << "the displayed size goes";
  EXPECT_EQ(W(more.output[0], 8), 0);
  EXPECT_EQ(more.unfixed, 0);
}

TEST_F(GraphicsRepair, VerifyLeavesTheListAsItWas) {
  // The image header agrees with the one good segment, so the second, which claims 80 bytes for
  // its 50, is the only fault. A fixup would remove such a segment; a check may only count it.
  const CdStream body = Stream({Graphic(), ImageHeader(1, 30, 20, 100, 1), Segment(GifStart(100, 30, 20)),
                                Segment(Data(50), 30), Text("x")});
  UseRecords(body);
  // Taken before the walk, because Walk installs the items afresh and the loaded list has to be
  // compared with an untouched copy.
  const std::vector<Bytes> before = StoredRecords();
  const Outcome checked = Walk(body, kVerify, 1);
  EXPECT_EQ(checked.found, 1);
  EXPECT_EQ(checked.loaded, before) << "a check removes nothing from the loaded list";
  EXPECT_TRUE(checked.messages.empty()) << "no message below level 2";
}

TEST_F(GraphicsRepair, EmptyGraphicIsDropped) {
  // A graphic with no picture record behind it counts as one defect, and the texts on both sides
  // must survive its removal.
  const Outcome fixed = Walk(Stream({Text("a"), Graphic(), Text("b")}), kFixup, 0);
  EXPECT_EQ(fixed.found, 1);
  EXPECT_EQ(Signatures(fixed.output), (std::vector<uint16_t>{kSigText, kSigText}));
}

TEST_F(GraphicsRepair, BitmapSegmentCounts) {
  struct Case {
    int present;
    int level;
    plat::STATUS status;
    uint16_t count_after;  // the bitmap header's count in the output (0: none written)
    const char* message;   // in the log, or null for none
  };
  // The header states 10 segments throughout. With 6 present the count is reset to 6. With 4
  // present the fixup stops at level 2, but at level 1 it returns 0 and leaves the 10 in place.
  const Case cases[] = {
      {6, 0, 0, 6, "Attempted fix for Scenario #16"},
      {4, 2, kStatusBadInput, 0, "Presumed unfixable (scenario #12)"},
      {4, 1, 0, 10, nullptr},
      {10, 2, 0, 10, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.present << " present, level " << k.level);
    std::vector<Bytes> records{Graphic(), BitmapHeader(40, 30, 10)};
    for (int i = 0; i < k.present; ++i) records.push_back(BitmapSegment());
    records.push_back(Text("x"));
    const size_t log_before = Log().size();
    const Outcome fixed = Walk(Stream(records), kFixup, k.level);
    EXPECT_EQ(fixed.status, k.status);
    // The defect is counted even where nothing is changed or logged, as with 4 segments at level
    // 1.
    EXPECT_EQ(fixed.found, k.present == 10 ? 0 : 1);
    EXPECT_EQ(fixed.unfixed, k.status ? 1 : 0);
    const std::string log = Log().substr(log_before);
    // Unlike in FixupScenarios, no message here means that the walk must not have logged any
    // scenario.
    if (k.message) EXPECT_NE(log.find(k.message), std::string::npos) << log;
    else EXPECT_EQ(log.find("Scenario"), std::string::npos) << log;
    if (k.count_after) {
      ASSERT_GE(fixed.output.size(), 2u);
      EXPECT_EQ(W(fixed.output[1], 32), k.count_after);
    } else {
      EXPECT_NE(fixed.messages.find("1) "), std::string::npos) << "a stop lists its message";
    }
  }
}

// A bitmap header that states no segments, with none after it, is a
// bitmap of nothing: a defect, and unfixable above level 1.
TEST_F(GraphicsRepair, BitmapHeaderWithoutSegmentsIsTooFew) {
  // The stated 0 equals the number of segments present, so comparing the two would find no fault.
  // The empty bitmap has to be caught as a case of its own.
  const CdStream body = Stream({Graphic(40, 30), BitmapHeader(40, 30, 0), Text("x")});
  const Outcome quiet = Walk(body, kFixup, 1);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.found, 1);
  const size_t log_before = Log().size();
  const Outcome stopped = Walk(body, kFixup, 2);
  EXPECT_EQ(stopped.status, kStatusBadInput);
  EXPECT_EQ(stopped.unfixed, 1);
  EXPECT_NE(Log().substr(log_before).find("Presumed unfixable (scenario #12)"), std::string::npos);
}

// A picture split off a group that the repair cannot mend keeps the graphic
// the split gave it: its records are written as they stand, never without
// a graphic before them.
TEST_F(GraphicsRepair, UnfixableSplitOffPictureKeepsItsGraphic) {
  // The image is sound and the bitmap after it has 2 of its 10 stated segments, too few to mend at
  // level 2. The failure therefore comes after the split has already written a text and a graphic.
  const CdStream body = Stream(Concat({{Graphic(), ImageHeader(1, 30, 20, 200, 2)}, GifSegments(2),
                                       {BitmapHeader(40, 30, 10), BitmapSegment(), BitmapSegment(), Text("x")}}));
  const Outcome fixed = Walk(body, kFixup, 2);
  EXPECT_EQ(fixed.status, kStatusBadInput);
  EXPECT_EQ(fixed.unfixed, 1);
  EXPECT_EQ(Signatures(fixed.output),
            (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124, 124, kSigText, kSigGraphic, kSigBitmapHeader,
                                   150, 150, kSigText}));
  ASSERT_EQ(fixed.output.size(), 10u);
  EXPECT_EQ(W(fixed.output[6], 32), 10) << "the bitmap is written as it stood";

  // A picture split off after the unmendable one gets its graphic too.
  const CdStream three = Stream(Concat({{Graphic(), ImageHeader(1, 30, 20, 200, 2)}, GifSegments(2),
                                        {BitmapHeader(40, 30, 10), BitmapSegment(), BitmapSegment(),
                                         BitmapHeader(40, 30, 1), BitmapSegment(), Text("x")}}));
  const Outcome all = Walk(three, kFixup, 2);
  EXPECT_EQ(all.status, kStatusBadInput);
  // Still 1, as only the middle picture is beyond repair. The last bitmap states 1 segment and has
  // it.
  EXPECT_EQ(all.unfixed, 1);
  EXPECT_EQ(Signatures(all.output),
            (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124, 124, kSigText, kSigGraphic, kSigBitmapHeader,
                                   150, 150, kSigText, kSigGraphic, kSigBitmapHeader, 150, kSigText}));
}

TEST_F(GraphicsRepair, VerifyAtLevelZeroCountsEachFaultyGroupOnce) {
  // Two groups, each with two faults (second header, wrong counts); one sound.
  const std::vector<Bytes> faulty{Graphic(), ImageHeader(1, 30, 20, 999, 7), ImageHeader(1, 30, 20, 1, 1),
                                  Segment(GifStart(100, 30, 20))};
  const std::vector<Bytes> sound = Concat({{Graphic(), ImageHeader(1, 30, 20, 200, 2)}, GifSegments(2)});
  // The texts end the groups, so each of the three graphics is checked on its own and the sound
  // one sits between the faulty ones.
  const CdStream body = Stream(Concat({faulty, {Text("a")}, sound, {Text("b")}, faulty}));
  const size_t log_before = Log().size();
  const Outcome checked = Walk(body, kVerify, 0);
  // 2 and not 4: a group counts once however many faults it has.
  EXPECT_EQ(checked.found, 2);
  EXPECT_TRUE(checked.messages.empty());
  EXPECT_EQ(Log().substr(log_before).find("Scenario"), std::string::npos);
  const Outcome listed = Walk(body, kVerify, 2);
  EXPECT_EQ(listed.found, 2);
  EXPECT_NE(listed.messages.find("Scenario #5"), std::string::npos);
}

TEST_F(GraphicsRepair, SoundPicturesPassUnchanged) {
  const std::vector<Bytes> gif = Concat({{Graphic(), ImageHeader(1, 30, 20, 300, 3)}, GifSegments(3)});
  const std::vector<Bytes> bitmap{Graphic(40, 30), BitmapHeader(40, 30, 2), BitmapSegment(), BitmapSegment()};
  const CdStream body = Stream(Concat({gif, {Text("a")}, bitmap, {Text("b")}}));
  const Outcome fixed = Walk(body, kFixup, 2);
  EXPECT_EQ(fixed.status, 0);
  EXPECT_EQ(fixed.found, 0);
  // Whole records are compared, so a sound group must come back byte for byte, the bitmap's
  // displayed size of 40 by 30 included.
  EXPECT_EQ(fixed.output, Concat({gif, {Text("a")}, bitmap, {Text("b")}}));
  EXPECT_EQ(Walk(body, kVerify, 2).found, 0);
}

// Damaged graphic groups: never a crash or a read past a record, and a
// repair ends normally or at an unfixable defect; what it wrote can be
// repaired again.
TEST_F(GraphicsRepair, DamagedGroupsFuzz) {
  // The fixed seed gives the same groups on each run, so a failing round can be repeated.
  std::mt19937 random(913);
  const std::vector<Bytes> parts{Graphic(),
                                 ImageHeader(1, 30, 20, 300, 3),
                                 ImageHeader(3, 30, 20, 0, 0),
                                 Segment(GifStart(100, 30, 20)),
                                 Segment(Data(100)),
                                 Segment(Data(40), 9),
                                 BitmapHeader(40, 30, 3),
                                 BitmapSegment(),
                                 Long(159, Bytes(20, 0)),
                                 Long(155, Bytes(30, 1)),
                                 Long(152, Bytes(30, 0)),
                                 Text("t")};
  for (int round = 0; round < 60; ++round) {
    std::vector<Bytes> records{Graphic()};
    const int n = 1 + int(random() % 9);
    for (int i = 0; i < n; ++i) {
      Bytes r = parts[random() % parts.size()];
      // About one record in four gets one byte changed, from offset 6 on. That is past the long
      // header, so signature and length stay true and the list can still be walked while counts,
      // sizes and picture data go wrong.
      if (random() % 4 == 0 && r.size() > 8) r[6 + random() % (r.size() - 6)] = uint8_t(random());
      records.push_back(r);
    }
    records.push_back(Text("end"));
    const int level = int(random() % 3);
    // The outcome of the check is not compared with anything; the walk only has to come through.
    Walk(Stream(records), kVerify, level);
    const Outcome fixed = Walk(Stream(records), kFixup, level);
    EXPECT_TRUE(fixed.status == 0 || fixed.status == kStatusBadInput) << fixed.status;
    // A stopped repair leaves a list that was never made sound, so only a finished one is fed
    // back. The second run may still find defects, as nothing is expected of its counts.
    if (!fixed.status && !fixed.output.empty()) Walk(Stream(fixed.output), kFixup, level);
  }
}

// Real notes: a check changes nothing, the repair ends normally, and what
// it wrote a second repair finds sound and writes as a plain copy would.
TEST_F(GraphicsRepair, RealNotesRepairedOnceAreSound) {
  TARNO_REQUIRE_FIXTURES();
  int pictures = 0;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const Bytes records = testsupport::WithZeroPads(value.records);
    int graphics = 0;
    // Counts records whose first byte is the graphic's signature and whose second is 0, the mark
    // of the long form. Items without one are skipped, as they have nothing for the repair to do.
    for (const auto& span : testsupport::RecordSpans(records))
      graphics += records[span.first] == kSigGraphic && records[span.first + 1] == 0;
    if (!graphics) continue;
    pictures += graphics;
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    const testsupport::ItemSpec body{"Body", plat::TYPE_COMPOSITE, 0, records};
    UseItems({body}, "Body");
    const std::vector<Bytes> stored = StoredRecords();
    const Outcome checked = WalkItem(body, kVerify, 2);
    EXPECT_EQ(checked.status, 0);
    // Comparing inside EXPECT_TRUE keeps a failure readable: FirstDifference names the one record
    // where the lists part, where EXPECT_EQ would print both lists.
    EXPECT_TRUE(checked.loaded == stored) << FirstDifference(checked.loaded, stored);
    const Outcome fixed = WalkItem(body, kFixup, 1);
    ASSERT_EQ(fixed.status, 0);
    const Outcome again = Walk(Stream(fixed.output), kFixup, 1);
    // The second repair is held against a plain copy of the same records rather than against the
    // records themselves. Both sides then pass through the same writer, and a difference can only
    // come from the repair.
    const Outcome copied = Walk(Stream(fixed.output), kCopyOnly, 0);
    EXPECT_EQ(again.found, 0);
    EXPECT_TRUE(again.output == copied.output) << FirstDifference(again.output, copied.output);
  }
  // Without this the test would pass when no fixture holds a graphic and the loop checked nothing.
  EXPECT_GT(pictures, 0);
}

}  // namespace
