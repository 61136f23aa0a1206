// Reading "$ViewFormat" and "$Collation" (layouts in view_format.h).
#include "platform/view_format.h"

#include <array>
#include <cstring>

#include "platform/odsconv.h"
#include "platform/status.h"

namespace plat {
namespace {

// Signatures stand at the start of their records, except the two byte-sized collation ones. For
// image and extra records the signature decides whether another record follows; for the others a
// mismatch fails the parse, though a second column format may also have 0.
constexpr uint16_t kColumnSignature = 0x4356;
constexpr uint16_t kColumn2Signature = 0x4357;
constexpr uint16_t kDateTimeSignature = 0x4358;
constexpr uint16_t kNumberSignature = 0x4359;
constexpr uint16_t kNamesSignature = 0x4360;
constexpr uint16_t kExtraSignature = 0x4361;
constexpr uint16_t kImageSignature = 0xFFF6;
constexpr uint8_t kCollationSignature = 0x44;
constexpr uint8_t kDescriptorSignature = 0x66;

// Byte counts of the parts with a fixed layout. kTableFormat2Min and kExtraFixed are lower limits
// for records that state their own length; the other two are followed by texts.
constexpr uint32_t kTableFormat2Min = 38;
constexpr uint32_t kDateTimeFixed = 30;
constexpr uint32_t kNumberFixed = 52;
constexpr uint32_t kExtraFixed = 4;

// Bits of a column's flags3, each announcing one optional record for that column in
// ReadColumnRecords.
enum : uint16_t {
  kHasDateTime = 0x0040,
  kHasNumber = 0x0080,
  kHasNames = 0x0800,
  kHasText1 = 0x1000,
  kHasText2 = 0x2000,
};

// A bounded reader over the value; every read checks that it fits.
class Reader {
 public:
  Reader(const void* data, size_t length) : p_(static_cast<const uint8_t*>(data)), end_(length) {}

  // pos_ never passes end_, so the subtraction cannot wrap, and a huge n is refused without an
  // overflowing addition.
  bool Has(size_t n) const { return n <= end_ - pos_; }
  size_t pos() const { return pos_; }
  size_t left() const { return end_ - pos_; }
  bool AtEnd() const { return pos_ == end_; }

  // Byte, Word and Dword do not check bounds themselves; the caller must first have made sure with
  // Has that the bytes are there.
  uint8_t Byte(size_t at) const { return p_[pos_ + at]; }
  // Low byte first: bytes 34 12 in hex read as 0x1234.
  uint16_t Word(size_t at) const { return static_cast<uint16_t>(p_[pos_ + at] | p_[pos_ + at + 1] << 8); }
  uint32_t Dword(size_t at) const {
    return static_cast<uint32_t>(Word(at)) | static_cast<uint32_t>(Word(at + 2)) << 16;
  }
  // Word at `at` when that many bytes remain, else 0.
  uint16_t PeekWord(size_t at = 0) const { return Has(at + 2) ? Word(at) : 0; }

  bool Skip(size_t n) {
    if (!Has(n)) return false;
    pos_ += n;
    return true;
  }
  bool Take(size_t n, std::string* out) {
    if (!Has(n)) return false;
    out->assign(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    return true;
  }
  bool Take(size_t n, std::vector<uint8_t>* out) {
    if (!Has(n)) return false;
    out->assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
    return true;
  }
  // A record that gives its own length in its word at `at`; at least `min`.
  bool SkipSized(size_t at, size_t min) {
    if (!Has(at + 2)) return false;
    const size_t n = Word(at);
    // The length covers the whole record, including the length word. A nonzero minimum also makes
    // loops over such records move forward, since a length of 0 is refused.
    return n >= min && Skip(n);
  }
  // Only zero bytes remain.
  bool RestIsZero() const {
    for (size_t i = pos_; i < end_; ++i)
      if (p_[i] != 0) return false;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t end_;
  size_t pos_ = 0;
};

// Sets the number of columns, which every later step relies on to know how many records to read.
bool ReadTableFormat(Reader& r, ViewFormat* v) {
  if (!r.Has(OdsLength(29))) return false;
  v->version = r.Byte(0);
  v->view_style = r.Byte(1);
  const uint16_t count = r.Word(2);
  v->sequence = r.Word(4);
  v->table_flags = r.Word(6);
  v->table_flags2 = r.Word(8);
  r.Skip(OdsLength(29));
  // The column formats must be there before anything is made for them.
  if (!r.Has(size_t{count} * OdsLength(30))) return false;
  v->columns.resize(count);
  return true;
}

// Reads only the fixed part. The four lengths go back to the caller because the data they measure
// comes after the last column's fixed record.
bool ReadColumnFormat(Reader& r, ViewFormatColumn* c, uint16_t lengths[4]) {
  if (!r.Has(OdsLength(30)) || r.Word(0) != kColumnSignature) return false;
  c->flags = r.Word(2);
  for (int i = 0; i < 4; ++i) lengths[i] = r.Word(4 + 2 * i);
  c->display_width = r.Word(12);
  c->font_id = r.Dword(14);
  c->flags2 = r.Word(18);
  for (int i = 0; i < 4; ++i) {
    c->number_format[i] = r.Byte(20 + i);
    c->time_format[i] = r.Byte(24 + i);
  }
  c->data_type = r.Word(28);
  c->list_separator = r.Word(30);
  return r.Skip(OdsLength(30));
}

// Two passes are needed: all fixed records come first, then for each column its item name, title,
// formula and constant, with no separators. One wrong length would shift everything behind it.
bool ReadColumns(Reader& r, ViewFormat* v) {
  std::vector<std::array<uint16_t, 4>> lengths(v->columns.size());
  for (size_t i = 0; i < v->columns.size(); ++i)
    if (!ReadColumnFormat(r, &v->columns[i], lengths[i].data())) return false;
  for (size_t i = 0; i < v->columns.size(); ++i) {
    ViewFormatColumn& c = v->columns[i];
    if (!r.Take(lengths[i][0], &c.item_name) || !r.Take(lengths[i][1], &c.title) ||
        !r.Take(lengths[i][2], &c.formula) || !r.Take(lengths[i][3], &c.constant))
      return false;
  }
  return true;
}

bool ReadTableFormat2(Reader& r, ViewFormat* v) {
  if (!r.Has(kTableFormat2Min) || r.Word(0) < kTableFormat2Min) return false;
  v->has_format2 = true;
  v->background = r.Word(2);
  v->title_font = r.Dword(6);
  v->alternate_background = r.Word(20);
  // Skips by the stated length, so a longer record is accepted and its extra bytes ignored: with
  // 50 stated, the 12 bytes past the minimum are passed over.
  return r.Skip(r.Word(0));
}

// The two sizes kept for each column measure data that ReadColumnVariables2 reads later, after the
// third table format.
bool ReadColumnFormats2(Reader& r, ViewFormat* v, std::vector<std::array<uint16_t, 2>>* sizes) {
  sizes->resize(v->columns.size());
  for (size_t i = 0; i < v->columns.size(); ++i) {
    // The records a view writer leaves blank carry no signature.
    if (!r.Has(OdsLength(428)) || (r.Word(0) != kColumn2Signature && r.Word(0) != 0)) return false;
    v->columns[i].flags3 = r.Word(24);
    (*sizes)[i] = {r.Word(26), r.Word(28)};
    r.Skip(OdsLength(428));
  }
  return true;
}

bool ReadTableFormat3(Reader& r, ViewFormat* v) {
  if (!r.Has(OdsLength(707)) || r.Word(0) < OdsLength(707)) return false;
  v->has_format3 = true;
  // Three groups of six bytes, starting at offsets 6, 12 and 18; the last byte read is at 23.
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 6; ++b) v->colour_values[i][b] = r.Byte(6 + 6 * i + b);
  return r.Skip(r.Word(0));
}

bool ReadColumnVariables2(Reader& r, ViewFormat* v,
                          const std::vector<std::array<uint16_t, 2>>& sizes) {
  for (size_t i = 0; i < v->columns.size(); ++i) {
    // Only the first piece is kept; the second is stepped over so that the next column starts at
    // the right place.
    if (!r.Take(sizes[i][0], &v->columns[i].hide_when) || !r.Skip(sizes[i][1])) return false;
  }
  return true;
}

bool ReadTableFormat4(Reader& r) {
  if (!r.SkipSized(0, 4)) return false;
  // PeekWord gives 0 when fewer than two bytes remain, which ends the loop at the end of the
  // value.
  while (r.PeekWord() == kImageSignature)
    if (!r.SkipSized(2, 4)) return false;
  return true;
}

// Records are grouped by kind, not by column: all date-time records, then all number records, then
// names, then texts. Hence one loop over the columns for each kind. The contents are checked for
// size and skipped, not stored.
bool ReadColumnRecords(Reader& r, const ViewFormat& v) {
  for (const auto& c : v.columns) {
    if (!(c.flags3 & kHasDateTime)) continue;
    if (!r.Has(kDateTimeFixed) || r.Word(0) != kDateTimeSignature) return false;
    // Four one-byte text lengths; with 1, 1, 0 and 2 the record takes 30 + 4 = 34 bytes.
    const size_t texts = r.Byte(15) + r.Byte(16) + r.Byte(17) + r.Byte(18);
    if (!r.Skip(kDateTimeFixed + texts)) return false;
  }
  for (const auto& c : v.columns) {
    if (!(c.flags3 & kHasNumber)) continue;
    if (!r.Has(kNumberFixed) || r.Word(0) != kNumberSignature) return false;
    // Summed in 64 bits because two 32-bit lengths could wrap: 0xFFFFFFFF + 1 would become 0.
    // Comparing with the bytes left before adding the fixed part keeps the argument of Skip small
    // as well.
    const uint64_t texts = uint64_t{r.Dword(8)} + r.Dword(12) + r.Byte(33);
    if (texts > r.left() || !r.Skip(kNumberFixed + texts)) return false;
  }
  for (const auto& c : v.columns) {
    if (!(c.flags3 & kHasNames)) continue;
    if (r.PeekWord() != kNamesSignature || !r.SkipSized(2, kExtraFixed)) return false;
  }
  size_t texts = 0;
  // Both kinds of text have the same shape, a length word and then the bytes, so only their total
  // matters. Two columns with the first bit and one with the second give three records.
  for (const auto& c : v.columns) texts += (c.flags3 & kHasText1) != 0;
  for (const auto& c : v.columns) texts += (c.flags3 & kHasText2) != 0;
  for (size_t i = 0; i < texts; ++i)
    if (!r.Has(2) || !r.Skip(2 + r.Word(0))) return false;
  while (r.PeekWord() == kExtraSignature)
    if (!r.SkipSized(2, kExtraFixed)) return false;
  return true;
}

// Everything after the second column formats; each part is there only when
// bytes remain.
bool ReadTail(Reader& r, ViewFormat* v, const std::vector<std::array<uint16_t, 2>>& sizes) {
  // True for no bytes at all as well as for zero padding. Stopping here leaves hide_when empty,
  // whatever sizes the column formats gave.
  if (r.RestIsZero()) return true;
  if (!ReadTableFormat3(r, v) || !ReadColumnVariables2(r, v, sizes)) return false;
  if (r.RestIsZero()) return true;
  if (!ReadTableFormat4(r) || !ReadColumnRecords(r, *v)) return false;
  // Anything but zeros after the last known record fails the parse.
  return r.RestIsZero();
}

}  // namespace

// Parses into a local value and moves it out at the end, so after a parse error the caller holds
// an empty ViewFormat, not a half-filled one.
[[nodiscard]] STATUS ParseViewFormat(const void* data, size_t length, ViewFormat* out) {
  if (out == nullptr || (data == nullptr && length != 0)) return ERR_BAD_ARGUMENT;
  *out = ViewFormat{};
  Reader r(data, length);
  ViewFormat v;
  std::vector<std::array<uint16_t, 2>> sizes;
  if (!ReadTableFormat(r, &v) || !ReadColumns(r, &v)) return ERR_CORRUPT_VALUE;
  // The value may end right after the column data; if it goes on, the second table format and
  // second column formats must both be complete.
  if (!r.AtEnd()) {
    if (!ReadTableFormat2(r, &v) || !ReadColumnFormats2(r, &v, &sizes) || !ReadTail(r, &v, sizes))
      return ERR_CORRUPT_VALUE;
  }
  *out = std::move(v);
  return NOERROR;
}

[[nodiscard]] STATUS ParseCollation(const void* data, size_t length, Collation* out) {
  if (out == nullptr || (data == nullptr && length != 0)) return ERR_BAD_ARGUMENT;
  *out = Collation{};
  Reader r(data, length);
  if (!r.Has(OdsLength(59)) || r.Byte(5) != kCollationSignature) return ERR_CORRUPT_VALUE;
  // The stated length must equal the length passed in, so the caller must already have removed the
  // item's type word.
  if (r.Word(0) != length) return ERR_CORRUPT_VALUE;
  const uint16_t count = r.Word(2);
  Collation c;
  c.flags = r.Byte(4);
  r.Skip(OdsLength(59));
  // The names follow the last descriptor. This check covers all descriptors at once, which is why
  // the loop below reads them without calling Has.
  const size_t names_at = OdsLength(59) + size_t{count} * OdsLength(60);
  if (names_at > length) return ERR_CORRUPT_VALUE;
  const size_t names_length = length - names_at;
  const char* names = static_cast<const char*>(data) + names_at;
  for (uint16_t i = 0; i < count; ++i) {
    if (r.Byte(1) != kDescriptorSignature) return ERR_CORRUPT_VALUE;
    CollationKey key;
    key.flags = r.Byte(0);
    key.key_type = r.Byte(2);
    const size_t offset = r.Word(3), name_length = r.Word(5);
    // Offsets count from the start of the names. Subtracting avoids an overflowing sum: with 10
    // bytes of names, offset 8 and length 3 fail because only 2 remain.
    if (offset > names_length || name_length > names_length - offset) return ERR_CORRUPT_VALUE;
    key.name.assign(names + offset, name_length);
    c.keys.push_back(std::move(key));
    r.Skip(OdsLength(60));
  }
  *out = std::move(c);
  return NOERROR;
}

}  // namespace plat
