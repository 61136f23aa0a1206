// Conversion of single CD records between canonical (stored) and host layout.
#include <cstring>

#include "KavelRTItem.h"
#include "platform/odsconv.h"
#include "richtext/records/records.h"
#include "rtitem/rtbackend.h"
#include "session/session.h"

namespace {

constexpr uint16_t kStructWord = 0;   // a 16-bit value
constexpr uint16_t kStructDword = 1;  // a 32-bit value
constexpr uint16_t kStructHotlinkData = 33;
constexpr uint16_t kStructHotlinkSmall = 15;
constexpr uint16_t kPabFixedHost = 70;

// One conversion in progress: reads the source, writes the destination, and
// checks every step against both ends. A step that does not fit ends the
// special handling; whatever is left is then copied unchanged.
class Converter {
 public:
  Converter(bool to_host, const uint8_t* src, uint32_t src_length, uint8_t* dst,
            uint32_t dst_capacity)
      : to_host_(to_host), src_start_(src), src_(src), src_end_(src + src_length),
        dst_start_(dst), dst_(dst), dst_end_(dst + dst_capacity) {}

  // One structure of a type whose host size is `host_size`.
  bool Struct(uint16_t type, uint16_t host_size) {
    const uint32_t canonical = plat::OdsLength(type);
    const uint32_t in = to_host_ ? canonical : host_size;
    const uint32_t out = to_host_ ? host_size : canonical;
    if (!ok_ || canonical == 0 || SrcLeft() < in || DstLeft() < out) return ok_ = false;
    std::memset(dst_, 0, out);
    if (to_host_) {
      const void* from = src_;
      plat::OdsReadMemory(&from, type, dst_);
    } else {
      void* to = dst_;
      plat::OdsWriteMemory(&to, type, src_);
    }
    src_ += in;
    dst_ += out;
    return true;
  }
  bool Copy(uint32_t count) {
    if (!ok_ || SrcLeft() < count || DstLeft() < count) return ok_ = false;
    std::memcpy(dst_, src_, count);
    src_ += count;
    dst_ += count;
    return true;
  }
  void CopyRest() {
    ok_ = true;
    Copy(SrcLeft());
  }
  // A 16-bit or 32-bit field of the record in host layout (the output when
  // converting to host, the input otherwise); 0 when not there yet.
  uint32_t HostWord(uint32_t offset) const {
    const uint8_t* host = to_host_ ? dst_start_ : src_start_;
    const uint8_t* end = to_host_ ? dst_ : src_end_;
    return host + offset + 2 <= end ? ReadWord(host + offset) : 0;
  }
  uint32_t HostDword(uint32_t offset) const {
    const uint8_t* host = to_host_ ? dst_start_ : src_start_;
    const uint8_t* end = to_host_ ? dst_ : src_end_;
    return host + offset + 4 <= end ? ReadDword(host + offset) : 0;
  }
  uint32_t SrcLeft() const { return uint32_t(src_end_ - src_); }
  uint32_t DstLeft() const { return uint32_t(dst_end_ - dst_); }
  uint32_t Written() const { return uint32_t(dst_ - dst_start_); }
  bool ok() const { return ok_; }

 private:
  bool to_host_;
  const uint8_t* src_start_;
  const uint8_t* src_;
  const uint8_t* src_end_;
  uint8_t* dst_start_;
  uint8_t* dst_;
  uint8_t* dst_end_;
  bool ok_ = true;
};

uint32_t CanonicalSizeOf(const ConversionEntry& entry) {
  if (entry.signature == kSigImageExtension)
    return 2u * plat::OdsLength(kStructWord) + 4u * plat::OdsLength(kStructDword);
  return plat::OdsLength(entry.structure_type);
}

// Signatures whose record has no fixed part of its own (0xFF87, 0xFF88):
// the whole record is variable and passes unchanged in both directions.
bool IsWhollyVariable(const ConversionEntry& entry) { return entry.host_size == 0; }

void ConvertFixedPart(Converter& c, const ConversionEntry& entry) {
  if (entry.signature == kSigImageExtension) {
    for (int i = 0; i < 2; ++i) c.Struct(kStructWord, 2);
    for (int i = 0; i < 4; ++i) c.Struct(kStructDword, 4);
    return;
  }
  c.Struct(entry.structure_type, entry.host_size);
}

// The paragraph definition's extension: six words, then one or two 32-bit
// values, each taken when the record is long enough to hold it.
void ConvertPabExtension(Converter& c, uint32_t fixed, uint32_t length) {
  if (length >= fixed + 12)
    for (int i = 0; i < 6; ++i) c.Struct(kStructWord, 2);
  if (length >= fixed + 16) c.Struct(kStructDword, 4);
  if (length >= fixed + 20) c.Struct(kStructDword, 4);
}

// The 631 group: two unconverted runs, a value chosen by the kind word, and
// a third run.
void ConvertVariableGroup(Converter& c) {
  c.Copy(c.HostWord(14));
  c.Copy(c.HostWord(16));
  const uint32_t kind = c.HostWord(8);
  if (kind == 2) {
    if (c.HostDword(4) & 2) c.Struct(kStructHotlinkData, 40);
    else c.Struct(kStructWord, 2);
  } else if (kind == 3) {
    c.Struct(kStructHotlinkSmall, 8);
  } else if (kind != 1 && kind != 5) {
    return;
  }
  c.Copy(c.HostWord(12));
}

// Converts one record. The caller has checked the length; the fixed sizes of
// the two layouts are `in_fixed` and `out_fixed`.
uint32_t ConvertRecord(bool to_host, const ConversionEntry& entry, const uint8_t* src,
                       uint32_t length, uint8_t* dst, uint32_t capacity) {
  Converter c(to_host, src, length, dst, capacity);
  const uint32_t host_fixed = entry.host_size;
  const uint32_t canonical_fixed = CanonicalSizeOf(entry);
  const uint32_t in_fixed = to_host ? canonical_fixed : host_fixed;
  if (length >= in_fixed) {
    ConvertFixedPart(c, entry);
    if (c.ok() && entry.signature == kSigPabDefinition) {
      ConvertPabExtension(c, in_fixed, length);
    } else if (c.ok() && entry.signature == kSigStyleName) {
      if (length >= in_fixed + 2) c.Struct(kStructWord, 2);
    } else if (c.ok() && entry.structure_type == kStructureVariable) {
      ConvertVariableGroup(c);
    }
  }
  c.CopyRest();
  return c.Written();
}

}  // namespace

uint16_t KavelRTItem::CanonicalLength(uint16_t signature, uint16_t length) {
  const ConversionEntry* entry = FindConversion(signature);
  if (!entry || IsWhollyVariable(*entry)) return length;
  return uint16_t(CanonicalSizeOf(*entry));
}

uint16_t KavelRTItem::NonCanonicalLength(uint16_t signature, uint16_t length) {
  const ConversionEntry* entry = FindConversion(signature);
  if (!entry || IsWhollyVariable(*entry)) return length;
  return entry->host_size;
}

namespace {

// The item's conversion scratch block, taken from the pool on first use.
char* ScratchBlock(KavelRTItem* item, int which) {
  rtbackend_info* backend = item->Backend;
  if (!backend || !item->Session) return nullptr;
  char*& block = backend->convert_scratch[which];
  if (!block) block = static_cast<char*>(TARNO_ALLOC(item->Session, kSegmentSize, 0));
  return block;
}

char* Convert(KavelRTItem* item, bool to_host, const char* record, uint16_t signature,
              uint32_t* length) {
  if (!record || !length || *length == 0 || *length > kLongestConvertible) return nullptr;
  char* out = ScratchBlock(item, 0);
  if (!out) return nullptr;
  const ConversionEntry* entry = FindConversion(signature);
  if (!entry || IsWhollyVariable(*entry)) {
    std::memmove(out, record, *length);
    return out;
  }
  const char* in = record;
  if (!to_host || record == out) {
    // The input is copied first, so that a caller may hand in the result
    // of an earlier conversion.
    char* copy = ScratchBlock(item, 1);
    if (!copy) return nullptr;
    std::memmove(copy, record, *length);
    in = copy;
  }
  const uint32_t written = ConvertRecord(to_host, *entry, reinterpret_cast<const uint8_t*>(in),
                                         *length, reinterpret_cast<uint8_t*>(out), kSegmentSize);
  if (written != *length) WriteRecordHeaderLength(out, written);
  *length = written;
  return out;
}

}  // namespace

char* KavelRTItem::ConvertFromCanonicalData(char* record, uint16_t signature, uint32_t* length) {
  return Convert(this, true, record, signature, length);
}

char* KavelRTItem::ConvertToCanonicalData(char* record, uint16_t signature, uint32_t* length) {
  return Convert(this, false, record, signature, length);
}
