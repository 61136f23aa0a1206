// Conversion of single CD records between canonical (stored) and host layout.
#include <cstring>

#include "KavelRTItem.h"
#include "platform/odsconv.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {


// One conversion in progress: reads the source, writes the destination, and
// checks every step against both ends. A step that does not fit ends the
// special handling; whatever is left is then copied unchanged.
class Converter {
 public:
  Converter(bool to_host, const uint8_t* src, uint32_t src_length, uint8_t* dst,
            uint32_t dst_capacity)
      : to_host_(to_host), src_start_(src), src_(src), src_end_(src + src_length),
        dst_start_(dst), dst_(dst), dst_end_(dst + dst_capacity) {}

  // One structure of a type whose sizes are `canonical` and `host_size`.
  bool Struct(uint16_t type, uint16_t canonical, uint16_t host_size) {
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

// Signatures whose record has no fixed part of its own (0xFF87, 0xFF88):
// the whole record is variable and passes unchanged in both directions.
bool IsWhollyVariable(const ConversionEntry& entry) { return entry.host_size == 0; }

void ConvertFixedPart(Converter& c, const ConversionPlan& plan) {
  const ConversionEntry& entry = *plan.entry;
  if (entry.signature == kSigImageExtension) {
    for (int i = 0; i < 2; ++i) c.Struct(kStructWord, plan.word, 2);
    for (int i = 0; i < 4; ++i) c.Struct(kStructDword, plan.dword, 4);
    return;
  }
  c.Struct(entry.structure_type, plan.canonical_fixed, entry.host_size);
}

// The paragraph definition's extension: six words, then one or two 32-bit
// values, each taken when the record is long enough to hold it.
void ConvertPabExtension(Converter& c, const ConversionPlan& plan, uint32_t fixed, uint32_t length) {
  if (length >= fixed + 12)
    for (int i = 0; i < 6; ++i) c.Struct(kStructWord, plan.word, 2);
  if (length >= fixed + 16) c.Struct(kStructDword, plan.dword, 4);
  if (length >= fixed + 20) c.Struct(kStructDword, plan.dword, 4);
}

// The 631 group: two unconverted runs, a value chosen by the kind word, and
// a third run.
void ConvertVariableGroup(Converter& c, const ConversionPlan& plan) {
  c.Copy(c.HostWord(14));
  c.Copy(c.HostWord(16));
  const uint32_t kind = c.HostWord(8);
  if (kind == 2) {
    if (c.HostDword(4) & 2) c.Struct(kStructHotlinkData, plan.hotlink_data, 40);
    else c.Struct(kStructWord, plan.word, 2);
  } else if (kind == 3) {
    c.Struct(kStructHotlinkSmall, plan.hotlink_small, 8);
  } else if (kind != 1 && kind != 5) {
    return;
  }
  c.Copy(c.HostWord(12));
}

// Converts one record field by field. The caller has checked the length.
uint32_t ConvertRecord(bool to_host, const ConversionPlan& plan, const uint8_t* src, uint32_t length,
                       uint8_t* dst, uint32_t capacity) {
  Converter c(to_host, src, length, dst, capacity);
  const ConversionEntry& entry = *plan.entry;
  const uint32_t in_fixed = to_host ? plan.canonical_fixed : entry.host_size;
  if (length >= in_fixed) {
    ConvertFixedPart(c, plan);
    if (c.ok() && entry.signature == kSigPabDefinition) {
      ConvertPabExtension(c, plan, in_fixed, length);
    } else if (c.ok() && entry.signature == kSigStyleName) {
      if (length >= in_fixed + 2) c.Struct(kStructWord, plan.word, 2);
    } else if (c.ok() && entry.structure_type == kStructureVariable) {
      ConvertVariableGroup(c, plan);
    }
  }
  c.CopyRest();
  return c.Written();
}

}  // namespace

uint16_t KavelRTItem::CanonicalLength(uint16_t signature, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    const ConversionPlan plan = ConversionPlanFor(signature);
    if (!plan.entry || IsWhollyVariable(*plan.entry)) return length;
    return plan.canonical_fixed;
  }, 0);
}

uint16_t KavelRTItem::NonCanonicalLength(uint16_t signature, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    const ConversionEntry* entry = FindConversion(signature);
    if (!entry || IsWhollyVariable(*entry)) return length;
    return entry->host_size;
  }, 0);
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
  const ConversionPlan plan = ConversionPlanFor(signature);
  if (plan.copies) {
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
  const uint32_t written = ConvertRecord(to_host, plan, reinterpret_cast<const uint8_t*>(in), *length,
                                         reinterpret_cast<uint8_t*>(out), kSegmentSize);
  if (written != *length) WriteRecordHeaderLength(out, written);
  *length = written;
  return out;
}

}  // namespace

uint32_t ConvertRecordByFields(bool to_host, uint16_t signature, const uint8_t* record, uint32_t length,
                               uint8_t* out, uint32_t capacity) {
  const ConversionPlan plan = ConversionPlanFor(signature);
  if (!plan.entry || IsWhollyVariable(*plan.entry)) {
    const uint32_t n = length < capacity ? length : capacity;
    std::memmove(out, record, n);
    return n;
  }
  return ConvertRecord(to_host, plan, record, length, out, capacity);
}

char* KavelRTItem::ConvertFromCanonicalData(char* record, uint16_t signature, uint32_t* length) {
  return Guarded(this, [&]() -> char* {
    return Convert(this, true, record, signature, length);
  }, nullptr);
}

char* KavelRTItem::ConvertToCanonicalData(char* record, uint16_t signature, uint32_t* length) {
  return Guarded(this, [&]() -> char* {
    return Convert(this, false, record, signature, length);
  }, nullptr);
}
