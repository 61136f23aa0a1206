// Records built by the record builders' buffer, short ones in the buffer
// itself and longer ones in the session's pool.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "RAZAviZiredod.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/records/records.h"

namespace {

using construct_detail::RecordBuffer;

plat::STATUS KeepWrittenRecord(const void* record, uint16_t, uint32_t length, void* sink) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  static_cast<std::vector<std::vector<uint8_t>>*>(sink)->emplace_back(bytes, bytes + length);
  return 0;
}

// Each record reaches the writer zero-filled but for its words and what was
// put in, an odd one with a zero pad byte, on both sides of the length built
// in place; a buffer made again where another stood is cleared anew.
TEST(RecordBuffer, RecordsOnBothSidesOfTheInPlaceLengthReachTheWriterWhole) {
  RAZAviZiredod session;
  std::vector<std::vector<uint8_t>> written;
  cdwriter_info writer{};
  writer.alternate_sink = &written;
  writer.alternate_append = KeepWrittenRecord;
  constexpr uint32_t kBound = RecordBuffer::kInPlaceLength;
  constexpr uint16_t kSignature = 0xFF99;
  for (uint32_t length : {5u, 6u, kBound - 1, kBound, kBound + 1, kBound + 2}) {
    std::optional<RecordBuffer> buffer;
    buffer.emplace(&session, kSignature, length);
    ASSERT_EQ(buffer->status(), 0) << length;
    std::memset(buffer->data() + 4, 0xAB, length - 3);  // the pad byte's room too
    buffer.reset();
    buffer.emplace(&session, kSignature, length);
    ASSERT_EQ(buffer->status(), 0) << length;
    buffer->Bytes(length - 1, "\x7f", 1);
    written.clear();
    ASSERT_EQ(buffer->Write(&writer), 0) << length;
    std::vector<uint8_t> expected(length + (length & 1), 0);
    expected[0] = 0x99;
    expected[1] = 0xFF;
    expected[2] = uint8_t(length);
    expected[3] = uint8_t(length >> 8);
    expected[length - 1] = 0x7f;
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], expected) << length;
  }
}

TEST(RecordBuffer, LengthsOutsideTheLimitsAreRefused) {
  RAZAviZiredod session;
  EXPECT_EQ(RecordBuffer(&session, 0xFF99, 3).status(), kStatusBadInput);
  EXPECT_EQ(RecordBuffer(&session, 0xFF99, construct_detail::RecordLengthLimit() + 1).status(), kStatusBadInput);
  EXPECT_EQ(RecordBuffer(&session, 0xFF99, construct_detail::RecordLengthLimit()).status(), 0);
}

}  // namespace
