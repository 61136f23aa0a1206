// Conversion of single records between canonical and host layout, for every
// signature the conversion table knows.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/odsconv.h"
#include "richtext/records/conversion_table.h"
#include "richtext/records/record_header.h"
#include "richtext/model/rtbackend.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One session and one item serve each test; the item is not connected to a note. MakeRecord builds
// the input, and ToHost and ToCanonical run one conversion each and copy the result out, so that
// tests can compare plain byte vectors. An empty vector stands for a refused conversion.
class Canonical : public testing::Test {
 protected:
  // A record of that signature and length with a fitting header and
  // pseudo-random content.
  static Bytes MakeRecord(uint16_t signature, uint32_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    // At least 2 bytes, the smallest header. The same seed gives the same record on each run.
    Bytes r(length < 2 ? 2 : length);
    for (uint8_t& b : r) b = uint8_t(rng());
    if (signature > 0xFF) {
      WriteWord(r.data(), signature);
      // The length word follows the signature word only if the record has room for both; one of 2
      // or 3 bytes gets the signature alone.
      if (r.size() >= 4) WriteWord(r.data() + 2, uint16_t(r.size()));
    } else if ((signature >= 0x80 && r.size() < 256) || r.size() < 6) {
      // The short header, one byte each for signature and length. It serves signatures from 0x80
      // up while the length fits a byte, and also any record too small for the 6-byte header.
      // Signature 164 with 40 bytes gets 164 and 40.
      r[0] = uint8_t(signature);
      r[1] = uint8_t(r.size());
    } else {
      // The long header: signature in 2 bytes, length in 4. A record of signature 82 with 20 bytes
      // lands here, and so does one of signature 164 once it reaches 256 bytes.
      WriteWord(r.data(), signature);
      WriteDword(r.data() + 2, uint32_t(r.size()));
    }
    return r;
  }
  Bytes ToHost(const Bytes& canonical, uint16_t signature) {
    uint32_t length = uint32_t(canonical.size());
    Bytes in = canonical;  // exact-size copy: reads past the end show under ASan
    // The length goes in as the size of the input and comes back as the size of the result, so it
    // has to be read after the call.
    const char* out = item_.ConvertFromCanonicalData(reinterpret_cast<char*>(in.data()), signature, &length);
    return out ? Bytes(out, out + length) : Bytes{};
  }
  Bytes ToCanonical(const Bytes& host, uint16_t signature) {
    uint32_t length = uint32_t(host.size());
    Bytes in = host;
    const char* out = item_.ConvertToCanonicalData(reinterpret_cast<char*>(in.data()), signature, &length);
    return out ? Bytes(out, out + length) : Bytes{};
  }

  // Declared before the item, which holds its address: members are built in this order and
  // destroyed in reverse.
  RAZAviZiredod session_;
  KavelRTItem item_{&session_};
};

TEST_F(Canonical, TableAgreesWithThePlatformStructures) {
  for (const ConversionEntry* e = ConversionTableBegin(); e != ConversionTableEnd(); ++e) {
    SCOPED_TRACE(e->signature);
    if (e->signature != kSigImageExtension) {
      ASSERT_NE(plat::OdsLength(e->structure_type), 0) << "structure " << e->structure_type;
    }
    if (e->host_size && e->signature != kSigImageExtension) {
      EXPECT_EQ(plat::OdsLength(e->structure_type), e->host_size);
    }
    // The 999 stands for the length of the whole record, which comes back where an entry has no
    // fixed size. Either way both layouts must give the same answer.
    EXPECT_EQ(item_.CanonicalLength(e->signature, 999), item_.NonCanonicalLength(e->signature, 999));
  }
  // The record length passed in is 0 here, so the 20 can only come from the table.
  EXPECT_EQ(item_.CanonicalLength(82, 0), 20);
  EXPECT_EQ(item_.NonCanonicalLength(82, 0), 20);
  EXPECT_EQ(item_.CanonicalLength(0xFF82, 0), 70);
  EXPECT_EQ(item_.CanonicalLength(0xFF87, 321), 321) << "no fixed size: the whole record";
  EXPECT_EQ(item_.NonCanonicalLength(0xFF88, 321), 321);
  EXPECT_EQ(item_.CanonicalLength(0x1234, 77), 77) << "outside the table";
  EXPECT_EQ(item_.NonCanonicalLength(0x1234, 77), 77);
}

// Every signature, at its bare fixed size, with some variable data behind it
// and cut short inside its fixed part, converts there and back unchanged.
TEST_F(Canonical, EverySignatureRoundTrips) {
  uint32_t seed = 1;
  for (const ConversionEntry* e = ConversionTableBegin(); e != ConversionTableEnd(); ++e) {
    // A host size of 0 means no fixed size; 4 bytes then stand in for it, enough for a signature
    // word and a length word.
    const uint32_t fixed = e->host_size ? e->host_size : 4;
    // For a fixed size of 20 the lengths are 20, 21, 57 and 17. Sizes up to 8 use 6 as the last
    // length, because subtracting 3 would leave hardly more than the header or even wrap below
    // zero.
    for (uint32_t length : {fixed, fixed + 1, fixed + 37, fixed > 8 ? fixed - 3 : 6}) {
      SCOPED_TRACE(testing::Message() << "signature " << e->signature << " length " << length);
      const Bytes record = MakeRecord(e->signature, length, seed++);
      const Bytes host = ToHost(record, e->signature);
      ASSERT_EQ(host, record);
      EXPECT_EQ(ToCanonical(host, e->signature), record);
    }
  }
}

// Where both layouts agree the conversions copy the record instead of
// converting it structure by structure; the two must give the same bytes.
TEST_F(Canonical, CopyingSignaturesConvertToTheSameBytesStructureByStructure) {
  uint32_t seed = 7;
  size_t copying = 0;
  for (const ConversionEntry* e = ConversionTableBegin(); e != ConversionTableEnd(); ++e) {
    if (!ConversionCopies(e->signature)) continue;
    ++copying;
    const uint32_t fixed = e->host_size ? e->host_size : 4;
    // The comparison counts as 1 or 0, so this is one byte short of the fixed part, but never less
    // than 2: a size of 20 gives 19, a size of 2 stays 2.
    for (uint32_t length : {2u, fixed - (fixed > 2), fixed, fixed + 1, fixed + 12, fixed + 20, fixed + 301}) {
      for (bool to_host : {true, false}) {
        SCOPED_TRACE(testing::Message() << "signature " << e->signature << " length " << length);
        const Bytes record = MakeRecord(e->signature, length, seed++);
        Bytes by_fields(length + 64);
        // Calls the field-by-field conversion directly, since the item's methods would take the
        // copying path for these signatures. The output gets 64 spare bytes and is then cut to the
        // reported count, so a wrong length shows up in the comparison.
        const uint32_t written = ConvertRecordByFields(to_host, e->signature, record.data(),
                                                       uint32_t(record.size()), by_fields.data(),
                                                       uint32_t(by_fields.size()));
        by_fields.resize(written);
        ASSERT_EQ(by_fields, record);
        EXPECT_EQ(to_host ? ToHost(record, e->signature) : ToCanonical(record, e->signature), by_fields);
      }
    }
  }
  // On this little-endian platform every structure has one layout.
  EXPECT_EQ(copying, size_t(ConversionTableEnd() - ConversionTableBegin()));
}

TEST_F(Canonical, ParagraphDefinitionsWithAndWithoutTheirExtension) {
  // 70 is the fixed size of this record. The longer ones add 12, 16 and 20 bytes, and the 90-byte
  // one gets known values in its last two 4-byte fields, at 82 and 86.
  for (uint32_t length : {70u, 82u, 86u, 90u}) {
    SCOPED_TRACE(length);
    Bytes record = MakeRecord(0xFF82, length, length);
    if (length == 90) {
      WriteDword(record.data() + 82, 0x11223344);
      WriteDword(record.data() + 86, 0x55667788);
    }
    const Bytes canonical = ToCanonical(record, 0xFF82);
    EXPECT_EQ(canonical, record);
    EXPECT_EQ(ToHost(canonical, 0xFF82), record);
  }
}

// The 631 group chooses what follows its fixed part by the kind word at 8,
// the flags at 4 and the run lengths at 12, 14 and 16.
TEST_F(Canonical, VariableGroupOfEveryKindRoundTrips) {
  struct Case {
    uint16_t kind;
    uint32_t flags;
    uint16_t run1, run2, run3;
  };
  // The run lengths need not fit: the record has 120 bytes behind its fixed 26, while two cases
  // claim runs of 200 and 900. The conversion must stop at the end of the record and still return
  // it whole.
  const Case cases[] = {{1, 0, 3, 5, 7},  {2, 2, 2, 0, 4},   {2, 0, 0, 6, 1}, {3, 0, 1, 1, 1},
                        {5, 0, 0, 0, 9},  {9, 0, 4, 4, 200}, {2, 2, 900, 0, 0}};
  for (uint16_t signature : {0xFF5A, 0xFF5B, 0xFF71, 0xFF78, 0xFFF6}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << signature << " kind " << c.kind << " run1 " << c.run1);
      Bytes record = MakeRecord(signature, 26 + 120, c.kind);
      WriteDword(record.data() + 4, c.flags);
      WriteWord(record.data() + 8, c.kind);
      WriteWord(record.data() + 12, c.run3);
      WriteWord(record.data() + 14, c.run1);
      WriteWord(record.data() + 16, c.run2);
      EXPECT_EQ(ToHost(record, signature), record);
      EXPECT_EQ(ToCanonical(record, signature), record);
    }
  }
}

TEST_F(Canonical, LengthLimitsAndMissingState) {
  // The limit is 64382 bytes, header included; one byte more is refused in both directions.
  const Bytes longest = MakeRecord(0xFF85, 64382, 5);
  EXPECT_EQ(ToHost(longest, 0xFF85), longest);
  EXPECT_EQ(ToCanonical(longest, 0xFF85), longest);
  const Bytes too_long = MakeRecord(0xFF85, 64383, 6);
  EXPECT_TRUE(ToHost(too_long, 0xFF85).empty());
  EXPECT_TRUE(ToCanonical(too_long, 0xFF85).empty());
  // 65636 cut to 16 bits would be 100 and would pass the limit.
  const Bytes past_16_bits = MakeRecord(1, 65536 + 100, 7);
  EXPECT_TRUE(ToHost(past_16_bits, 1).empty()) << "the whole length counts, not its low 16 bits";

  uint32_t zero = 0;
  char byte = 0;
  EXPECT_EQ(item_.ConvertFromCanonicalData(&byte, 0xFF85, &zero), nullptr);
  EXPECT_EQ(item_.ConvertFromCanonicalData(&byte, 0xFF85, nullptr), nullptr);
  KavelRTItem bare(&session_);
  // Without its backend the item has nothing to convert with. It must answer null, even for a
  // record that was accepted above, and must not touch the caller's length.
  ReleaseItemBackend(&bare);
  uint32_t length = uint32_t(longest.size());
  Bytes in = longest;
  EXPECT_EQ(bare.ConvertToCanonicalData(reinterpret_cast<char*>(in.data()), 0xFF85, &length), nullptr);
  EXPECT_EQ(length, longest.size()) << "a failed conversion leaves the length";
}

TEST_F(Canonical, ResultOfOneConversionMayBeHandedToTheNext) {
  const Bytes record = MakeRecord(0xFF82, 90, 9);
  uint32_t length = 90;
  Bytes in = record;
  char* host = item_.ConvertFromCanonicalData(reinterpret_cast<char*>(in.data()), 0xFF82, &length);
  ASSERT_TRUE(host);
  // The input is now the pointer the previous call returned, not a buffer of the test, so the
  // conversion has to cope with its own result as the source. Each result is compared before the
  // next call is made.
  char* back = item_.ConvertToCanonicalData(host, 0xFF82, &length);
  ASSERT_TRUE(back);
  EXPECT_EQ(Bytes(back, back + length), record);
  char* again = item_.ConvertFromCanonicalData(back, 0xFF82, &length);
  ASSERT_TRUE(again);
  EXPECT_EQ(Bytes(again, again + length), record);
}

// Random records of random lengths for every signature: the conversions
// never read or write outside the record (ASan watches the exact-size input).
TEST_F(Canonical, SeededFuzzNeverLeavesTheRecord) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 rng(20240611);
  std::vector<uint16_t> signatures;
  for (const ConversionEntry* e = ConversionTableBegin(); e != ConversionTableEnd(); ++e)
    signatures.push_back(e->signature);
  for (int i = 0; i < 3000; ++i) {
    const uint16_t signature = signatures[rng() % signatures.size()];
    // Every tenth record may be up to 64382 bytes long, the largest size accepted; the others have
    // 1 to 400.
    const uint32_t length = 1 + rng() % (i % 10 == 0 ? 64382 : 400);
    Bytes record(length);
    // The header is random as well, so the lengths inside the record usually contradict its real
    // size. Only the sizes of the results are checked; a refused conversion would give an empty
    // one and fail.
    for (uint8_t& b : record) b = uint8_t(rng());
    const Bytes host = ToHost(record, signature);
    EXPECT_EQ(host.size(), length);
    EXPECT_EQ(ToCanonical(host, signature).size(), length);
  }
}

}  // namespace
