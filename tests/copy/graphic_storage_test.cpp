// Pictures moved into storage attachments and back: the packing of the
// records, the attachment's name and layout, the storage form written in
// their place, and the records read back whatever pieces they come in.
#include <algorithm>
#include <cstring>
#include <random>

#include "copy/copy.h"
#include "copy/graphic_storage.h"
#include "platform/attach.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "richtext/records/writer.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/record_nodes.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::ByteWriter;

// The tests build records by hand and drive both directions: StoreGraphicAsAttachment packs loaded
// records into an attachment of the note and writes a short replacement, and
// InsertRecordsFromAttachment, or a storage::Reader fed directly, turns such bytes back into
// records. The stored object is a word with the segment count, a length word per segment, then the
// segments, each a type word of 1 and records padded to even size. Load() comes before Store(),
// Restore() and the readers, since it sets up the item they work on.
Bytes Long(uint16_t signature, const Bytes& body) {
  return testsupport::Record(signature, body, testsupport::HeaderForm::Long);
}
Bytes Graphic() {
  ByteWriter b;
  b.Zeros(18).U8(2).U8(0).U16(0);
  return Long(kSigGraphic, b.bytes());
}
Bytes ImageHeader(uint16_t width, uint16_t height, uint32_t bytes, uint32_t segments) {
  ByteWriter b;
  b.U16(1).U16(width).U16(height).U32(bytes).U32(segments).Zeros(8);
  return Long(kSigImageHeader, b.bytes());
}
// An image segment record of `length` bytes in all.
Bytes SegmentOfLength(uint32_t length, uint8_t fill = 0x5A) {
  // The header takes 6 bytes and the two size words 4, so length must be at least 10. Padding is
  // counted in the second word but not appended: a length of 111 gives the sizes 101 and 102.
  const uint32_t data = length - 10;
  ByteWriter b;
  b.U16(uint16_t(data)).U16(uint16_t(data + (data & 1))).Raw(Bytes(data, fill));
  return Long(kSigImageSegment, b.bytes());
}
Bytes PngHeader() {
  ByteWriter b;
  b.U16(4).U32(100).U32(1).Zeros(8);
  return testsupport::Record(kSigImageExtension, b.bytes(), testsupport::HeaderForm::Byte);
}
// A second byte of 0 or 0xFF is part of a two-byte signature; any other value is the length in a
// short header, and the signature is the first byte alone.
uint16_t Sig(const Bytes& r) { return (r[1] && r[1] != 0xFF) ? r[0] : ReadWord(r.data()); }

CdStream Stream(const std::vector<Bytes>& records) {
  CdStream s;
  for (const Bytes& r : records) s.Add(r);
  return s;
}

TEST(GraphicStoragePacking, SegmentsKeepTwoThousandBytesFree) {
  struct Case {
    std::vector<uint32_t> lengths;
    std::vector<uint16_t> segments;
  };
  // Five records of 10,250 bytes and a type word: 51,252; 12,106 more leave
  // exactly 2,048 of 65,406 free, 12,107 leave 2,047.
  const Case cases[] = {
      {{10250, 10250, 10250, 10250, 10250, 12106}, {63358}},
      {{10250, 10250, 10250, 10250, 10250, 12107}, {51252, 12110}},
      {{28, 28, 63300}, {63358}},
      {{28, 28, 63302}, {58, 63304}},
      {{28}, {30}},
  };
  for (const Case& k : cases) {
    testsupport::RecordNodeList list;
    for (uint32_t length : k.lengths) list.Add(SegmentOfLength(length));
    // The lengths include the type word and padding, so the 12,107-byte record gives 12,108 + 2 =
    // 12,110. In the third case 2 + 28 + 28 + 63,300 = 63,358 just fits; with two bytes more the
    // record moves to a segment of its own.
    EXPECT_EQ(storage::PackSegments(list.first(), list[list.size() - 1]), k.segments);
  }
}

class GraphicStorage : public enginetest::EngineTest {
 protected:
  struct Written {
    plat::STATUS status = 0;
    std::vector<Bytes> output;
    std::string name;
  };

  // The chunk is made once and shared by later contexts until Load() clears it. The context must
  // outlive a Reader built on it, because the reader gets a pointer to its writer.
  std::unique_ptr<rtaction_info> Context() {
    if (!chunk_) chunk_ = Chunk("Everything");
    auto c = std::make_unique<rtaction_info>();
    c->session = &session_;
    c->chunk = chunk_;
    c->modifies = 1;
    EXPECT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
    return c;
  }
  // Copies the bytes before the list is released. Call it after a run even if the result is not
  // wanted, or the records would turn up in the next result.
  std::vector<Bytes> Output() {
    std::vector<Bytes> out;
    if (item_->Backend->OutputRecords) out = enginetest::RecordBytes(item_->Backend->OutputRecords);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return out;
  }
  // Store() walks the backend's record list, so an action runs here on the new records first.
  // Clearing chunk_ keeps later contexts from using a chunk made for the previous ones.
  void Load(const std::vector<Bytes>& records) {
    chunk_ = nullptr;
    UseRecords(Stream(records));
    ASSERT_EQ(Run(Chunk("Everything"), kActionLocate), 0);
  }
  // Stores the loaded records from the first graphic through the one
  // before the last record.
  Written Store() {
    auto c = Context();
    cdrecord_info* first = item_->Backend->records->first_record;
    while (first && first->record_type != kSigGraphic) first = first->next;
    // The loaded records must include a graphic. For a graphic, a segment and a text record, the
    // walk stops at the segment.
    cdrecord_info* last = first;
    while (last->next && last->next->next) last = last->next;
    Written run;
    run.status = StoreGraphicAsAttachment(c.get(), first, last, &run.name);
    run.output = Output();
    return run;
  }
  Written Restore(const char* name) {
    auto c = Context();
    Written run;
    run.status = InsertRecordsFromAttachment(c.get(), name);
    run.output = Output();
    return run;
  }
  Bytes Content(const char* name) {
    plat::AttachmentInfo info{};
    // A missing attachment gives the same empty result as one without bytes.
    if (plat::AttachmentFind(note_, name, &info)) return {};
    Bytes bytes;
    EXPECT_EQ(plat::AttachmentExtract(
        note_, info.item,
        [](void* ctx, const void* data, uint32_t len) -> plat::STATUS {
          // The data may come in several calls, so each one appends.
          auto* out = static_cast<Bytes*>(ctx);
          out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
          return 0;
        },
        &bytes), 0);
    return bytes;
  }

  KavelRTChunk* chunk_ = nullptr;
};

TEST_F(GraphicStorage, StoreAndRestoreGiveTheSameRecords) {
  // Ten bytes of each segment record are not data, which leaves 10,240 + 10,240 + 9,520 = 30,000,
  // as the image header says.
  const std::vector<Bytes> picture{Graphic(), ImageHeader(640, 480, 30000, 3), SegmentOfLength(10250),
                                   SegmentOfLength(10250), SegmentOfLength(9530)};
  std::vector<Bytes> body = picture;
  // Store() leaves out the last record, so a text record has to follow the picture or its final
  // segment would be missing.
  body.push_back(testsupport::TextRecord("after"));
  Load(body);
  const Written stored = Store();
  ASSERT_EQ(stored.status, 0);
  // The storage form: graphic, link to "Graphic", a bitmap header of the
  // image header's size.
  ASSERT_EQ(stored.output.size(), 3u);
  EXPECT_EQ(stored.output[0], picture[0]);
  const Bytes& link = stored.output[1];
  EXPECT_EQ(Sig(link), kSigStorageLink);
  EXPECT_EQ(ReadWord(link.data() + 4), 1);
  EXPECT_EQ(ReadWord(link.data() + 10), 7);
  EXPECT_EQ(std::string(link.begin() + 24, link.begin() + 31), "Graphic");
  EXPECT_EQ(ReadWord(stored.output[2].data() + 22), 640);
  EXPECT_EQ(ReadWord(stored.output[2].data() + 24), 480);
  // The object: one segment holding every record.
  const Bytes content = Content("Graphic");
  ASSERT_GE(content.size(), 6u);
  EXPECT_EQ(ReadWord(content.data()), 1);
  // Starts at 2 for the type word: 2 + 28 + 28 + 10,250 + 10,250 + 9,530 = 30,088. The count and
  // the one length word in front add the 4 bytes checked below.
  uint32_t total = 2;
  for (const Bytes& r : picture) total += uint32_t(r.size() + (r.size() & 1));
  EXPECT_EQ(ReadWord(content.data() + 2), total);
  EXPECT_EQ(ReadWord(content.data() + 4), 1);
  EXPECT_EQ(content.size(), 4 + total);

  // The lower-case name must find "Graphic" as well.
  const Written restored = Restore("graphic");
  ASSERT_EQ(restored.status, 0);
  EXPECT_EQ(restored.output, picture);
  EXPECT_EQ(Content("Graphic"), content) << "the edit, not the restore, settles the attachment";
  EXPECT_EQ(Restore("Graphic0").status, kStatusBadArgument);
}

TEST_F(GraphicStorage, NamesTakenGiveTheNextNumber) {
  const std::vector<Bytes> body{Graphic(), SegmentOfLength(40), testsupport::TextRecord("x")};
  Load(body);
  const char* expected[] = {"Graphic", "Graphic0", "Graphic1"};
  // Storing leaves the loaded records in place, so the same picture can be stored three times. The
  // plain name is used first, then numbers from 0.
  for (const char* name : expected) {
    const Written stored = Store();
    ASSERT_EQ(stored.status, 0);
    EXPECT_EQ(stored.name, name);
    EXPECT_FALSE(Content(name).empty()) << name;
  }
}

TEST_F(GraphicStorage, AllNamesTakenIsRefused) {
  Load({Graphic(), SegmentOfLength(40), testsupport::TextRecord("x")});
  const uint8_t byte = 0;
  ASSERT_EQ(plat::AttachBytes(note_, &byte, 1, "Graphic", 0), 0);
  // With the plain name this takes all 1,001 names the store can choose from.
  for (int n = 0; n <= 999; ++n)
    ASSERT_EQ(plat::AttachBytes(note_, &byte, 1, ("Graphic" + std::to_string(n)).c_str(), 0), 0);
  const Written stored = Store();
  EXPECT_EQ(stored.status, kStatusBadArgument);
  EXPECT_TRUE(stored.output.empty());
  EXPECT_EQ(Content("Graphic999"), Bytes{0}) << "no second attachment of a name in use";
}

TEST_F(GraphicStorage, BitmapHeaderOfHundredWithoutImageHeader) {
  Load({Graphic(), SegmentOfLength(40), testsupport::TextRecord("x")});
  const Written stored = Store();
  ASSERT_EQ(stored.output.size(), 3u);
  EXPECT_EQ(stored.output[2].size(), 38u);
  EXPECT_EQ(ReadDword(stored.output[2].data() + 2), 38u);
  EXPECT_EQ(ReadWord(stored.output[2].data() + 22), 100);
  EXPECT_EQ(ReadWord(stored.output[2].data() + 24), 100);
}

// The storage object of the records, packed as the store packs them.
Bytes StorageObject(const std::vector<Bytes>& picture) {
  testsupport::RecordNodeList list(picture);
  const std::vector<uint16_t> lengths = storage::PackSegments(list.first(), list[list.size() - 1]);
  Bytes object;
  object.push_back(uint8_t(lengths.size())), object.push_back(0);
  for (uint16_t l : lengths) object.push_back(uint8_t(l)), object.push_back(uint8_t(l >> 8));
  size_t next = 0;
  for (uint16_t l : lengths) {
    object.push_back(1), object.push_back(0);
    // A length includes the type word, so counting starts at 2. The index next runs on from
    // segment to segment, which works because packing never splits a record.
    for (uint32_t used = 2; used < l; ++next) {
      Bytes r = picture[next];
      if (r.size() & 1) r.push_back(0);
      object.insert(object.end(), r.begin(), r.end());
      used += uint32_t(r.size());
    }
  }
  return object;
}

// Records cut anywhere between pieces (inside a header, 1 to 3 bytes at a
// piece's end, across more than two pieces) are written once and whole.
TEST_F(GraphicStorage, RecordsCutBetweenPieces) {
  // Long and short headers are mixed, and the 111-byte record gets a pad byte that must not come
  // back. The first four records make a segment of 190 bytes; neither 64,000 more nor the 3,000
  // after those can share one, so there are three segments.
  const std::vector<Bytes> picture{Graphic(), ImageHeader(9, 9, 100, 1), PngHeader(), SegmentOfLength(111),
                                   SegmentOfLength(64000), SegmentOfLength(3000)};
  Load({picture[0], testsupport::TextRecord("x")});
  const Bytes object = StorageObject(picture);
  std::mt19937 random(111);
  for (int round = 0; round < 30; ++round) {
    auto c = Context();
    storage::Reader reader(&c->writer);
    // Ten rounds each use pieces of up to 4, 100 and 70,000 bytes. The small ones cut inside
    // headers; the largest can hold the whole object of 67,202 bytes.
    const uint32_t largest = round < 10 ? 4 : round < 20 ? 100 : 70000;
    plat::STATUS status = 0;
    for (size_t at = 0; at < object.size() && !status;) {
      const size_t n = std::min<size_t>(object.size() - at, 1 + random() % largest);
      status = reader.Feed(object.data() + at, uint32_t(n));
      at += n;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(Output(), picture) << "round " << round;
  }
}

TEST_F(GraphicStorage, BytesAfterTheLastSegmentAreIgnored) {
  const std::vector<Bytes> picture{Graphic(), ImageHeader(9, 9, 100, 1), SegmentOfLength(111)};
  Load({picture[0], testsupport::TextRecord("x")});
  Bytes object = StorageObject(picture);
  for (const char* rest : {"\x01", "junk after the records"}) {
    SCOPED_TRACE(rest);
    Bytes padded = object;
    padded.insert(padded.end(), rest, rest + std::strlen(rest));
    // In one piece the extra bytes arrive together with the last record; in pieces of 7 the longer
    // text goes on after the reader is complete.
    for (const size_t piece : {padded.size(), size_t(7)}) {
      auto c = Context();
      storage::Reader reader(&c->writer);
      plat::STATUS status = 0;
      for (size_t at = 0; at < padded.size() && !status; at += piece)
        status = reader.Feed(padded.data() + at, uint32_t(std::min(piece, padded.size() - at)));
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(reader.Complete());
      EXPECT_EQ(Output(), picture);
    }
    ASSERT_EQ(plat::AttachBytes(note_, padded.data(), uint32_t(padded.size()), "Graphic", 0), 0);
    const Written restored = Restore("Graphic");
    EXPECT_EQ(restored.status, 0);
    EXPECT_EQ(restored.output, picture);
    EXPECT_EQ(Content("Graphic"), padded) << "the restore leaves the attachment";
    plat::AttachmentInfo info{};
    ASSERT_EQ(plat::AttachmentFind(note_, "Graphic", &info), 0);
    // Frees the name, which the next round attaches again.
    ASSERT_EQ(plat::AttachmentDelete(note_, info.item), 0);
  }
}

TEST_F(GraphicStorage, DamagedObjectsAreRefused) {
  Load({Graphic(), testsupport::TextRecord("x")});
  // One segment of 32 bytes: the type word and the start of a 30-byte segment record. Its
  // signature is at byte 6, which the copy below sets to 0.
  const Bytes sound = {1, 0, 32, 0, 1, 0, 124, 0, 30, 0, 0, 0, 20, 0, 20, 0};
  struct Case {
    Bytes object;
    plat::STATUS status;
  };
  Bytes zero_signature = sound;
  zero_signature[6] = 0;
  const Case cases[] = {
      {{0, 0}, kStatusBadInput},                      // no segment
      {{0xE9, 0x03}, kStatusBadInput},                // 1,001 segments
      {{1, 0, 3, 0, 1, 0, 1}, kStatusBadInput},       // an odd segment length
      {zero_signature, kStatusNotFound},              // a record the header check refuses
      {{1, 0, 8, 0, 1, 0, 124, 0, 99, 0, 0, 0}, kStatusBadInput},  // a record past its segment
  };
  std::mt19937 random(5);
  for (const Case& k : cases) {
    auto c = Context();
    storage::Reader reader(&c->writer);
    Bytes object = k.object;
    // Filled up so that the damage itself is reached: with too few bytes the reader would wait for
    // the next piece and return 0.
    object.resize(std::max<size_t>(object.size(), 16), 0x22);
    EXPECT_EQ(reader.Feed(object.data(), uint32_t(object.size())), k.status);
    Output();
  }
  for (int round = 0; round < 200; ++round) {
    Bytes object(4 + random() % 40);
    for (uint8_t& b : object) b = uint8_t(random());
    // A count of 1 to 3 passes the count check, so the random bytes get as far as the lengths and
    // records. Two random bytes would mostly exceed the limit.
    object[0] = uint8_t(1 + random() % 3), object[1] = 0;
    auto c = Context();
    storage::Reader reader(&c->writer);
    // Random objects may be refused; the reader must only never crash.
    (void)reader.Feed(object.data(), uint32_t(object.size()));
    Output();
  }
}

}  // namespace
