// MD5 digests: the RFC 1321 test suite, piecewise feeding, inputs past the
// 32-bit bit count, and the CD-file reader across arbitrary chunk splits.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/md5.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the whole input in one MD5Update call, giving the reference that the piecewise and CD-file
// tests compare with. The checks are EXPECT, as ASSERT returns without a value and so does not
// compile in a function that returns a string.
std::string Digest(const void* bytes, uint32_t length) {
  char text[kMD5TextSize] = {};
  MD5Context ctx;
  EXPECT_EQ(MD5Init(&ctx), 0);
  EXPECT_EQ(MD5Update(&ctx, bytes, length), 0);
  EXPECT_EQ(MD5Final(&ctx, text), 0);
  return text;
}

struct Rfc1321Case {
  const char* input;
  const char* digest;
};

// The last two inputs, 62 and 80 bytes long, need a second 64-byte block: MD5 appends one marker
// byte and an 8-byte bit count, so only 55 bytes of data fit in a final block.
const Rfc1321Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, MatchesTheRfc1321TestSuite) {
  for (const auto& c : kRfc1321Suite) {
    EXPECT_EQ(Digest(c.input, uint32_t(std::strlen(c.input))), c.digest) << '"' << c.input << '"';
  }
}

// An empty input is refused with 257 here, although Digest accepts one through MD5Update. A
// refusal leaves the text buffer as it was.
TEST(MD5, DigestBufferMatchesAndRefusesEmptyInput) {
  char text[kMD5TextSize] = "untouched";
  EXPECT_EQ(DigestBuffer("abc", 0, text), 257);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(DigestBuffer(nullptr, 3, text), 257);
  EXPECT_EQ(DigestBuffer("abc", 3, nullptr), 257);
  ASSERT_EQ(DigestBuffer("abc", 3, text), 0);
  EXPECT_STREQ(text, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5Init(nullptr), 257);
}

TEST(MD5, PiecesOfAnySizeGiveTheSameDigest) {
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + 7);
  const std::string whole = Digest(data.data(), uint32_t(data.size()));
  std::mt19937 rng(1321);
  // The sizes lie on both sides of the limits in the algorithm: 55 and 56 around the room left for
  // padding, 63 to 65 around one block, 127 just short of two. 999 leaves a last piece of one
  // byte.
  for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 999u, 0u}) {
    MD5Context ctx;
    ASSERT_EQ(MD5Init(&ctx), 0);
    for (size_t at = 0; at < data.size();) {
      size_t n = piece ? piece : 1 + rng() % 97;  // 0: random pieces
      n = std::min(n, data.size() - at);
      ASSERT_EQ(MD5Update(&ctx, data.data() + at, uint32_t(n)), 0);
      at += n;
    }
    char text[kMD5TextSize];
    ASSERT_EQ(MD5Final(&ctx, text), 0);
    EXPECT_EQ(whole, text) << "pieces of " << piece;
  }
}

// The bit count in the padding must not wrap at 2^32 bits (512 MiB).
TEST(MD5, InputsLargerThan512MiBKeepTheirLength) {
  // This is 2^32 + 8000 bits, so a count kept in 32 bits would wrap to 8000 and give the digest of
  // another length.
  const uint64_t total = 512ull * 1024 * 1024 + 1000;
  std::vector<uint8_t> zeros(1 << 20);
  MD5Context ctx;
  ASSERT_EQ(MD5Init(&ctx), 0);
  // One 1 MiB buffer is fed 512 times, then its first 1000 bytes, so the input never stands in
  // memory whole.
  for (uint64_t left = total; left;) {
    const uint32_t n = uint32_t(std::min<uint64_t>(left, zeros.size()));
    ASSERT_EQ(MD5Update(&ctx, zeros.data(), n), 0);
    left -= n;
  }
  char text[kMD5TextSize];
  ASSERT_EQ(MD5Final(&ctx, text), 0);
  // md5sum of 536,871,912 zero bytes.
  EXPECT_STREQ(text, "b0b9022bf39b2600fd66892a61a628c7");
}

// ---- CD-record files -------------------------------------------------------

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}

// An image segment record (long header): data size at 6, segment size at 8,
// data from 10, padded to even.
Bytes ImageSegment(const Bytes& data) {
  Bytes r;
  Put16(r, 124);
  // The record length leaves out the padding byte, while the segment size further on includes it.
  // 301 data bytes give a length of 311, a data size of 301, a segment size of 302 and a record of
  // 312 bytes. Data must stay below 64 KiB to fit the 16-bit sizes.
  Put32(r, uint32_t(10 + data.size()));
  Put16(r, uint16_t(data.size()));
  Put16(r, uint16_t(data.size() + (data.size() & 1)));
  r.insert(r.end(), data.begin(), data.end());
  if (r.size() & 1) r.push_back(0);
  return r;
}
Bytes WordRecord(uint16_t signature, size_t body) {  // 0xFFxx signature, 16-bit length
  Bytes r;
  Put16(r, signature);
  // The length counts the 4 header bytes but not the padding: a body of 11 is recorded as 15 and
  // takes 16 bytes. A reader has to round up to find the next record.
  Put16(r, uint16_t(4 + body));
  r.resize(r.size() + body, 0x5A);
  if (r.size() & 1) r.push_back(0);
  return r;
}
Bytes ByteRecord(uint8_t signature, uint8_t length) {  // signature byte, length byte
  Bytes r{signature, length};
  // The length includes the two header bytes, which resize keeps, so it must be at least 2. A
  // length of 9 gives 7 filler bytes and one byte of padding.
  r.resize(length, 0x33);
  if (r.size() & 1) r.push_back(0);
  return r;
}

// A CD file: segment count, segment sizes, then each segment's type word and
// records. Returns the image data expected in the digest.
Bytes CDFile(const std::vector<std::vector<Bytes>>& segments) {
  Bytes file;
  Put16(file, uint16_t(segments.size()));
  // All sizes stand ahead of the first segment, so the bodies are held back until every size is
  // written.
  std::vector<Bytes> bodies;
  for (const auto& records : segments) {
    Bytes body;
    // The type word counts towards the segment size written below.
    Put16(body, 1);
    for (const auto& r : records) body.insert(body.end(), r.begin(), r.end());
    Put16(file, uint16_t(body.size()));
    bodies.push_back(body);
  }
  for (const auto& b : bodies) file.insert(file.end(), b.begin(), b.end());
  return file;
}

// Each part gets its own seed, so a digest over parts that were dropped or swapped does not match.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
  return b;
}

struct CDFileFixture {
  Bytes file;
  std::string expected;
};

// Mixes odd and even image sizes, two images in one segment, and other records before, between and
// after them. The expected digest covers the 301 + 64 + 1 + 5000 = 5366 image bytes alone, without
// headers, padding or filler.
CDFileFixture SampleCDFile() {
  const Bytes a = Pattern(301, 1), b = Pattern(64, 2), c = Pattern(1, 3), d = Pattern(5000, 4);
  CDFileFixture f;
  f.file = CDFile({
      {WordRecord(0xFF82, 40), ImageSegment(a), ByteRecord(0x85, 9), ImageSegment(b)},
      {WordRecord(0xFF99, 11), ImageSegment(c)},
      {ImageSegment(d), WordRecord(0xFF85, 3)},
  });
  Bytes all = a;
  for (const Bytes* part : {&b, &c, &d}) all.insert(all.end(), part->begin(), part->end());
  f.expected = Digest(all.data(), uint32_t(all.size()));
  return f;
}

// The cuts are ascending end offsets, and one more round runs from the last cut to the end of the
// file; no cuts means a single chunk. Every call must answer 0, even when its chunk stops inside a
// record, because the context carries the unfinished part over to the next call.
std::string DigestInChunks(const Bytes& file, const std::vector<size_t>& cuts) {
  MD5Context ctx;
  EXPECT_EQ(MD5Init(&ctx), 0);
  size_t at = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : file.size();
    EXPECT_EQ(DigestCDFileChunk(&ctx, file.data() + at, uint32_t(end - at)), 0) << "chunk end "
                                                                                << end;
    at = end;
  }
  char text[kMD5TextSize];
  EXPECT_EQ(MD5Final(&ctx, text), 0);
  return text;
}

TEST(DigestCDFileChunk, DigestsTheImageSegmentsOfAllSegments) {
  const CDFileFixture f = SampleCDFile();
  EXPECT_EQ(DigestInChunks(f.file, {}), f.expected);
}

TEST(DigestCDFileChunk, ChunkBoundariesAtAnyByteGiveTheSameDigest) {
  const CDFileFixture f = SampleCDFile();
  // Tries each split into two chunks, so the cut falls once inside every count, size, header, data
  // run and padding byte.
  for (size_t cut = 1; cut < f.file.size(); ++cut) {
    ASSERT_EQ(DigestInChunks(f.file, {cut}), f.expected) << "cut at " << cut;
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {  // many small chunks, some of one byte
    std::vector<size_t> cuts;
    for (size_t at = 1 + rng() % 5; at < f.file.size(); at += 1 + rng() % 9) cuts.push_back(at);
    ASSERT_EQ(DigestInChunks(f.file, cuts), f.expected) << "round " << round;
  }
}

TEST(DigestCDFileChunk, RefusesASegmentCountOfZeroOrAboveOneThousand) {
  // The counts lie just outside the accepted range of 1 to 1000. The size and type word that
  // follow are there so that the count is what gets refused.
  for (uint16_t count : {uint16_t(0), uint16_t(1001)}) {
    Bytes file;
    Put16(file, count);
    Put16(file, 4);
    Put16(file, 1);
    MD5Context ctx;
    ASSERT_EQ(MD5Init(&ctx), 0);
    EXPECT_EQ(DigestCDFileChunk(&ctx, file.data(), uint32_t(file.size())), 257) << count;
    // A context whose chunk was refused can still be finished, and a null text is accepted when no
    // digest is wanted.
    ASSERT_EQ(MD5Final(&ctx, nullptr), 0);
  }
}

TEST(DigestCDFileChunk, BytesAfterTheLastSegmentAreIgnored) {
  const CDFileFixture f = SampleCDFile();
  Bytes padded = f.file;
  padded.resize(padded.size() + 37, 0xEE);
  // The cut lies 17 bytes past the last segment, so the first chunk runs over the end and the
  // second holds nothing but trailing bytes. Both must answer 0.
  EXPECT_EQ(DigestInChunks(padded, {padded.size() - 20}), f.expected);
}

TEST(DigestNextCDRecord, TakesOneRecordOrReportsWhatItNeeds) {
  MD5Context ctx;
  ASSERT_EQ(MD5Init(&ctx), 0);
  // Set by hand, since no file header is read here. Taking a record lowers it by the padded
  // length.
  ctx.segment_left = 1000;
  const Bytes seg = ImageSegment(Pattern(7, 9));  // 17 bytes, padded to 18
  const unsigned char* p = seg.data();
  uint32_t remaining = uint32_t(seg.size());
  ASSERT_EQ(DigestNextCDRecord(&ctx, &p, &remaining), 0);
  EXPECT_EQ(p, seg.data() + 18);
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(ctx.segment_left, 1000 - 18);

  // Twelve bytes hold the 10-byte header but not all the data, so the needed length can be worked
  // out. The pointer stays put, letting the caller retry with more bytes.
  p = seg.data();
  remaining = 12;
  EXPECT_EQ(DigestNextCDRecord(&ctx, &p, &remaining), 257);
  EXPECT_EQ(remaining, 18u);  // the padded length it needs
  EXPECT_EQ(p, seg.data());

  // A word-form header whose 16-bit length is 0 carries a 32-bit length.
  const Bytes big{0x99, 0xFF, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0};
  p = big.data();
  remaining = uint32_t(big.size());
  // The four bytes after the zero length are 00 00 01 00, low byte first, which is 65536. Only 10
  // bytes are there, so that length is reported as needed.
  EXPECT_EQ(DigestNextCDRecord(&ctx, &p, &remaining), 257);
  EXPECT_EQ(remaining, 65536u);

  remaining = 0;
  EXPECT_EQ(DigestNextCDRecord(&ctx, &p, &remaining), 257);
  EXPECT_EQ(DigestNextCDRecord(nullptr, &p, &remaining), 257);
  const unsigned char* none = nullptr;
  // A nonzero count leaves the null data pointer as the reason for the refusal.
  remaining = 5;
  EXPECT_EQ(DigestNextCDRecord(&ctx, &none, &remaining), 257);
  ASSERT_EQ(MD5Final(&ctx, nullptr), 0);
}

// Malformed files of every kind end with a status, never a crash.
TEST(DigestCDFileChunk, SurvivesRandomBytes) {
  std::mt19937 rng(20260301);
  const CDFileFixture f = SampleCDFile();
  for (int round = 0; round < 400; ++round) {
    Bytes file = f.file;
    // Odd rounds overwrite up to six bytes of a well-formed file, so damage can also lie deep
    // inside the records. Even rounds use 0 to 299 random bytes, most of which fail early.
    if (round % 2) {
      for (int flips = 0; flips < 6; ++flips) file[rng() % file.size()] = uint8_t(rng());
    } else {
      file.resize(rng() % 300);
      for (auto& byte : file) byte = uint8_t(rng());
    }
    MD5Context ctx;
    ASSERT_EQ(MD5Init(&ctx), 0);
    for (size_t at = 0; at < file.size();) {
      const size_t n = std::min<size_t>(1 + rng() % 200, file.size() - at);
      // A refused chunk ends the feeding, yet the context must still finish with a digest of 32
      // characters.
      if (DigestCDFileChunk(&ctx, file.data() + at, uint32_t(n)) != 0) break;
      at += n;
    }
    char text[kMD5TextSize];
    EXPECT_EQ(MD5Final(&ctx, text), 0);
    EXPECT_EQ(std::strlen(text), 32u);
  }
}

}  // namespace
