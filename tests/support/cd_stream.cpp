/*
 * Joins records into one stream and remembers where each begins. Adding a record pads the stream
 * to even length, so the next one starts at an even offset. TextParagraphs and SegmentedGraphic
 * build whole streams from this.
 */
#include "tests/support/cd_stream.h"

namespace testsupport {

void PadToEven(Bytes& bytes) {
  if (bytes.size() % 2 != 0) bytes.push_back(0);
}

CdStream::CdStream(std::initializer_list<Bytes> records) {
  for (const Bytes& r : records) Add(r);
}

CdStream& CdStream::Add(const Bytes& record) {
  // Taken before the bytes are appended: records of 5 and 4 bytes get offsets 0 and 6.
  offsets_.push_back(bytes_.size());
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  PadToEven(bytes_);
  return *this;
}

CdStream& CdStream::Add(const CdStream& other) {
  // Must run before the insert, while the size still marks where the other stream will begin.
  for (size_t offset : other.offsets_) offsets_.push_back(bytes_.size() + offset);
  bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
  return *this;
}

Bytes CdStream::ItemValue() const {
  ByteWriter w;
  // The type word shifts the records, so record i lies at OffsetOf(i) + 2 here.
  w.U16(1).Raw(bytes_);
  return w.Take();
}

CdStream CdStream::TextParagraphs(const std::vector<std::string>& paragraphs, FontId font) {
  CdStream stream;
  stream.Add(PabDefinitionRecord({}));
  bool first = true;
  for (const std::string& text : paragraphs) {
    if (!first) stream.Add(ParagraphRecord());
    first = false;
    stream.Add(PabReferenceRecord(1));
    stream.Add(TextRecord(text, font));
  }
  return stream;
}

CdStream SegmentedGraphic(const Bytes& data, const std::vector<size_t>& pieces, uint32_t declared) {
  ByteWriter header;
  header.U16(1).U16(10).U16(10).U32(declared).U32(0).Zeros(6);
  CdStream out{Record(125, header.bytes(), HeaderForm::Long)};
  size_t at = 0;
  for (size_t piece : pieces) {
    ByteWriter segment;
    segment.U16(uint16_t(piece)).U16(uint16_t(piece));
    // The pieces may not add up to more than `data` holds, as no bound is checked.
    segment.Raw(data.data() + at, piece);
    out.Add(Record(124, segment.bytes(), HeaderForm::Long));
    at += piece;
  }
  return out;
}

}  // namespace testsupport
