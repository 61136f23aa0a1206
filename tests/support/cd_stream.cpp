#include "tests/support/cd_stream.h"

namespace testsupport {

void PadToEven(Bytes& bytes) {
  if (bytes.size() % 2 != 0) bytes.push_back(0);
}

CdStream::CdStream(std::initializer_list<Bytes> records) {
  for (const Bytes& r : records) Add(r);
}

CdStream& CdStream::Add(const Bytes& record) {
  offsets_.push_back(bytes_.size());
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  PadToEven(bytes_);
  return *this;
}

CdStream& CdStream::Add(const CdStream& other) {
  for (size_t offset : other.offsets_) offsets_.push_back(bytes_.size() + offset);
  bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
  return *this;
}

Bytes CdStream::ItemValue() const {
  ByteWriter w;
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

}  // namespace testsupport
