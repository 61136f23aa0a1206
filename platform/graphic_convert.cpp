// Graphic conversions: bitmap records gathered under a handle, turned into
// one GIF.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/bitmap.h"
#include "platform/gif_write.h"
#include "platform/graphic.h"
#include "platform/status.h"

namespace plat {
namespace {

using namespace bitmap;

constexpr size_t kMaxRecordBytes = size_t{64} << 20;

struct Conversion {
  std::string header, colors, patterns;
  std::vector<std::string> segments;
  // Sum of the lengths of the records kept so far. It never passes kMaxRecordBytes, so the
  // subtraction in GraphicConvertAddRecord cannot wrap.
  size_t bytes = 0;
};

// Owns the conversions by handle. The mutex guards the map, not the conversions in it: a pointer
// from Get is used after the lock is released and stays good while other handles come and go, but
// only until Remove is called for its own handle.
class ConversionTable {
 public:
  GRAPHICHANDLE Add() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (++last_ == 0) ++last_;  // never 0
    table_[last_] = std::make_unique<Conversion>();
    return last_;
  }
  Conversion* Get(GRAPHICHANDLE h) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = table_.find(h);
    return found == table_.end() ? nullptr : found->second.get();
  }
  bool Remove(GRAPHICHANDLE h) {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_.erase(h) > 0;
  }

 private:
  std::mutex mutex_;
  std::map<GRAPHICHANDLE, std::unique_ptr<Conversion>> table_;
  GRAPHICHANDLE last_ = 0;
};

ConversionTable& Conversions() {
  static ConversionTable table;
  return table;
}

// A record with a header of the long form: signature byte, zero, 32-bit length.
bool HeaderMatches(const uint8_t* record, uint32_t length, uint16_t signature) {
  // The length test comes first, so the bytes read below lie within the record. A signature above
  // 255 matches no first byte and is refused here.
  if (length < 6 || record[0] != signature || record[1] != 0) return false;
  uint32_t stated;
  std::memcpy(&stated, record + 2, sizeof stated);
  // The pad byte is accepted only after an odd length: a stated 7 passes with 7 or 8 bytes, a
  // stated 8 only with 8.
  return stated == length || (stated + 1 == length && (stated & 1));  // a pad byte may follow
}

[[nodiscard]] STATUS Keep(std::string* slot, const uint8_t* record, uint32_t length) {
  // Empty means not yet given; a kept record has at least the 6 bytes of its header.
  if (!slot->empty()) return ERR_IMAGE_FORMAT;
  slot->assign(reinterpret_cast<const char*>(record), length);
  return NOERROR;
}

}  // namespace

[[nodiscard]] STATUS GraphicConvertAddRecord(GRAPHICHANDLE* conversion, uint16_t signature, const void* record,
                               uint32_t length) {
  if (conversion == nullptr) return ERR_BAD_ARGUMENT;
  if (*conversion == 0) *conversion = Conversions().Add();
  Conversion* c = Conversions().Get(*conversion);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  // Answered before the record is looked at, so even a null record of this signature gets this
  // status.
  if (signature == kSigBitmapTransparency) return ERR_RECORD_NOT_CONVERTED;
  const uint8_t* bytes = static_cast<const uint8_t*>(record);
  if (bytes == nullptr || !HeaderMatches(bytes, length, signature)) return ERR_BAD_ARGUMENT;
  // Compares with the room left: with 67,108,000 bytes held, a record of 864 still fits and one of
  // 865 does not.
  if (length > kMaxRecordBytes - c->bytes) return ERR_IMAGE_TOO_LARGE;
  STATUS status = NOERROR;
  switch (signature) {
    case kSigBitmapHeader: status = Keep(&c->header, bytes, length); break;
    case kSigBitmapColourTable: status = Keep(&c->colors, bytes, length); break;
    case kSigBitmapPatternTable: status = Keep(&c->patterns, bytes, length); break;
    case kSigBitmapSegment:
      c->segments.emplace_back(reinterpret_cast<const char*>(bytes), length);
      break;
    default: return ERR_BAD_ARGUMENT;
  }
  // A refused duplicate takes up none of the limit.
  if (status == NOERROR) c->bytes += length;
  return status;
}

[[nodiscard]] STATUS GraphicConvertRun(GRAPHICHANDLE conversion, GraphicWriteCallback write, void* ctx) {
  Conversion* c = Conversions().Get(conversion);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (write == nullptr) return ERR_BAD_ARGUMENT;
  BitmapRecords records;
  records.header = c->header;
  records.colors = c->colors;
  records.patterns = c->patterns;
  for (const std::string& segment : c->segments) records.segments.push_back(segment);
  if (records.segments.empty()) return ERR_IMAGE_FORMAT;
  IndexedImage image;
  STATUS status = DecodeBitmap(records, &image);
  if (status != NOERROR) return status;
  std::vector<uint8_t> gif;
  status = picture::WriteGif(image, &gif);
  if (status != NOERROR) return status;
  // The bytes belong to the local vector, so the callback must copy what it wants to keep.
  return write(ctx, gif.data(), static_cast<uint32_t>(gif.size()), nullptr);
}

[[nodiscard]] STATUS GraphicConvertFree(GRAPHICHANDLE conversion) {
  return Conversions().Remove(conversion) ? NOERROR : ERR_INVALID_HANDLE;
}

}  // namespace plat
