// The display text of a form field for a note: the note's item, or the
// result of the field's default-value formula.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "RAZAviZiredod.h"
#include "platform/formula.h"
#include "platform/intl.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "platform/textlist.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "session/session.h"

namespace {

constexpr uint32_t kFieldNameMax = 2047;

// Extended field record (host layout): its date-time settings.
constexpr uint32_t kExtPreferenceOffset = 47;
constexpr uint32_t kExtFlagsOffset = 48;
constexpr uint32_t kExtFlags2Offset = 52;  // bit 0: no date-time settings of its own
constexpr uint32_t kExtFormatsOffset = 56;  // weekday, year, month and day formats
constexpr uint32_t kExtTextLengthsOffset = 60;
constexpr uint32_t kExtDateDisplayOffset = 64;
constexpr uint32_t kExtSpecialsOffset = 65;
constexpr uint32_t kExtTimeDisplayOffset = 66;
constexpr uint32_t kExtZoneOffset = 67;
constexpr uint32_t kExtVariablePart = 80;
constexpr uint32_t kExtLeadingLengths[] = {6, 10, 14, 31};  // variable parts before the texts
constexpr uint32_t kSeparatorTextSize = 132;

constexpr uint32_t kValueMax = 65342;
constexpr uint32_t kTypeWordSize = 2;
constexpr uint32_t kEmptyListMax = 4;   // no entries, or one empty entry
constexpr uint32_t kEntryTextSize = 512;

struct fielddef_info {
  uint16_t flags;
  uint16_t data_type;
  plat::NFMT number_format;
  plat::TFMT time_format;
  char separator;  // 0: entries follow one another
  const uint8_t* formula;
  uint16_t formula_length;
  char name[kFieldNameMax + 1];
  uint16_t name_length;
};

char FieldSeparator(uint16_t list_delimiter) {
  switch (list_delimiter & 0xF000) {
    case 0x1000: return ' ';
    case 0x2000: return ',';
    case 0x4000:
    case 0x5000: return 0;
    default: return ';';
  }
}

// False when the record is too short for its fixed part or its texts.
bool ReadFieldDefinition(const cdrecord_info* node, fielddef_info* field) {
  if (!node || !node->data || node->record_length < cdfield::kFixed) return false;
  const uint8_t* record = node->data;
  const uint32_t default_length = ReadWord(record + cdfield::kDefaultLength);
  const uint32_t formulas = default_length + ReadWord(record + cdfield::kTranslationLength) +
                            ReadWord(record + cdfield::kValidationLength);
  const uint32_t name_length = ReadWord(record + cdfield::kNameLength);
  if (cdfield::kFixed + formulas + name_length > node->record_length) return false;
  field->flags = ReadWord(record + cdfield::kFlags);
  field->data_type = ReadWord(record + cdfield::kDataType);
  field->separator = FieldSeparator(ReadWord(record + cdfield::kDelimiters));
  // The number format (digits, format, attributes) and the time format (date,
  // time, zone, display) each lie as a whole from their first byte.
  std::memcpy(&field->number_format, record + cdfield::kNumberDigits, sizeof field->number_format);
  std::memcpy(&field->time_format, record + cdfield::kDateFormat, sizeof field->time_format);
  field->formula = record + cdfield::kFixed;
  field->formula_length = uint16_t(default_length);
  field->name_length = uint16_t(name_length < kFieldNameMax ? name_length : kFieldNameMax);
  std::memcpy(field->name, record + cdfield::kFixed + formulas, field->name_length);
  field->name[field->name_length] = '\0';
  return true;
}

uint16_t StoredItemFlags(uint16_t field_flags) {
  uint16_t flags = plat::ITEM_SUMMARY;
  if (field_flags & cdfield::kProtected) flags |= plat::ITEM_PROTECTED;
  if (field_flags & cdfield::kNames) flags |= plat::ITEM_NAMES;
  if (field_flags & cdfield::kReaders) flags |= plat::ITEM_READERS;
  if (field_flags & cdfield::kReaderWriter) flags |= plat::ITEM_READWRITERS;
  return flags;
}

// The value being shown: the note's item or a formula result, released when
// the object goes.
class FieldValue {
 public:
  ~FieldValue() { Release(); }

  // The note's item of the field, when it exists and is not too large.
  bool TakeItem(plat::NOTEHANDLE note, const fielddef_info& field) {
    plat::ItemRef item{};
    if (plat::ItemFind(note, field.name, field.name_length, &item)) return false;
    if (item.length < kTypeWordSize || item.length > kValueMax) return false;
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
    if (!value) return false;
    item_block_ = item.value;
    Set(item.type, value + kTypeWordSize, item.length - kTypeWordSize);
    return true;
  }

  // Evaluates the default-value formula (its compiled bytes, staged in a
  // buffer the computation may read while it lives); an empty result gives
  // way to an item that exists, other results are stored on the note when
  // asked.
  void Evaluate(uint16_t hide_when_flags, plat::NOTEHANDLE note, const fielddef_info& field, int store) {
    if (field.formula_length >= kReturnAreaSize) return;
    staged_ = std::make_unique<char[]>(kReturnAreaSize);
    char* staged = staged_.get();
    std::memcpy(staged, field.formula, field.formula_length);
    uint16_t length = field.formula_length;
    if (hide_when_flags & 1)
      length = PrepareHideWhenFormula(field.name, hide_when_flags, 0, staged, length,
                                      kReturnAreaSize);
    if (plat::FormulaComputeStart(staged, length, &computation_)) return;
    plat::FormulaResult result{};
    if (plat::FormulaComputeEvaluate(computation_, note, &result)) return;
    result_ = result.value;
    const auto* value = static_cast<const uint8_t*>(plat::MemLock(result_));
    if (!value || result.length < kTypeWordSize) return;
    Set(result.type, value + kTypeWordSize, result.length - kTypeWordSize);
    if (IsEmptyResult() && plat::ItemIsPresent(note, field.name, field.name_length)) {
      Release();
      TakeItem(note, field);
      return;
    }
    if (store)
      (void)plat::ItemAppend(  // a side copy for later formulas: the value taken is the answer
          note, StoredItemFlags(field.flags), field.name, field.name_length, type_, data_, length_);
  }

  bool taken() const { return data_ != nullptr; }
  uint16_t type() const { return type_; }
  const uint8_t* data() const { return data_; }
  uint32_t length() const { return length_; }

 private:
  void Set(uint16_t type, const uint8_t* data, uint32_t length) {
    type_ = type;
    data_ = data;
    length_ = length;
  }
  bool IsEmptyResult() const {
    return (type_ == plat::TYPE_TEXT && length_ == 0) ||
           (type_ == plat::TYPE_TEXT_LIST && length_ <= kEmptyListMax);
  }
  void Release() {
    if (result_) {
      plat::MemUnlock(result_);
      plat::MemFree(result_);
    }
    if (computation_) plat::FormulaComputeEnd(computation_);
    if (!plat::IsNullBlock(item_block_)) plat::UnlockBlock(item_block_);
    result_ = 0;
    computation_ = 0;
    item_block_ = plat::NULLBLOCKID;
    Set(0, nullptr, 0);
  }

  uint16_t type_ = 0;
  const uint8_t* data_ = nullptr;
  uint32_t length_ = 0;
  plat::DHANDLE result_ = 0;
  plat::FORMULAHANDLE computation_ = 0;
  plat::BLOCKID item_block_ = plat::NULLBLOCKID;
  std::unique_ptr<char[]> staged_;  // freed after Release has ended the computation
};

// Entries joined by the field's separator character, each whole or not at all.
class EntryWriter {
 public:
  EntryWriter(boundedtext_info* out, char separator) : out_(out), separator_(separator) {}
  bool Add(const char* text, uint32_t length) {
    const uint32_t mark = out_->length;
    const char separator[1] = {separator_};
    if ((first_ || !separator_ || AppendBounded(out_, separator, 1)) &&
        AppendBounded(out_, text, length)) {
      first_ = false;
      return true;
    }
    out_->length = mark;
    out_->base[mark] = '\0';
    return false;
  }

 private:
  boundedtext_info* out_;
  char separator_;
  bool first_ = true;
};

// How numbers and times of the field become text: the field's number and
// time formats under the international settings, and the date-time
// formatter when the field's extended record holds settings of its own.
class ValueFormats {
 public:
  ValueFormats(const fielddef_info& field, const cdrecord_info* extension)
      : number_format_(field.number_format), time_format_(field.time_format), extension_(extension) {
    plat::IntlGetSettings(&intl_);
  }
  ~ValueFormats() {
    if (formatter_) plat::DateTimeFormatterFree(formatter_);
  }
  ValueFormats(const ValueFormats&) = delete;
  ValueFormats& operator=(const ValueFormats&) = delete;

  uint32_t Number(double number, char* text) const {
    uint16_t length = 0;
    const plat::STATUS status =
        plat::NumberToTextFormatted(&intl_, &number_format_, number, text, kEntryTextSize, &length);
    if (status == 0 || status == plat::ERR_TRUNCATED) return length;
    return uint32_t(std::snprintf(text, kEntryTextSize, "%g", number));
  }

  uint32_t Time(const plat::TIMEDATE& time, char* text) {
    uint16_t length = 0;
    if (Formatter() &&
        plat::DateTimeFormat(formatter_, &intl_, &format_, &time, text, kEntryTextSize, &length) == 0)
      return length;
    if (plat::TimeToTextFormatted(&intl_, &time_format_, &time, text, kEntryTextSize, &length) != 0) {
      text[0] = '\0';
      return 0;
    }
    return length;
  }

 private:
  // The formatter and its record, made on first use; false when the field
  // has no date-time settings of its own.
  bool Formatter() {
    if (formatter_) return true;
    if (tried_) return false;
    tried_ = true;
    const cdrecord_info* ext = extension_;
    if (!ext || !ext->data || ext->record_length < kExtVariablePart) return false;
    const uint8_t* r = ext->data;
    if (ReadDword(r + kExtFlags2Offset) & 1) return false;
    if (plat::DateTimeFormatterCreate(&formatter_)) return false;
    format_.Preference = r[kExtPreferenceOffset];
    format_.Flags = ReadDword(r + kExtFlagsOffset);
    format_.Flags2 = ReadDword(r + kExtFlags2Offset);
    format_.DayOfWeek = r[kExtFormatsOffset];
    format_.YearFormat = r[kExtFormatsOffset + 1];
    format_.MonthFormat = r[kExtFormatsOffset + 2];
    format_.DayFormat = r[kExtFormatsOffset + 3];
    format_.DateDisplay = r[kExtDateDisplayOffset];
    format_.DateSpecials = r[kExtSpecialsOffset];
    format_.TimeDisplay = r[kExtTimeDisplayOffset];
    format_.Zone = r[kExtZoneOffset];
    ReadSeparators(r, ext->record_length);
    format_.DateSeparator1 = texts_[0];
    format_.DateSeparator2 = texts_[1];
    format_.DateSeparator3 = texts_[2];
    format_.TimeSeparator = texts_[3];
    return true;
  }

  // The four texts after the record's other variable parts; a text that
  // runs past the record is empty.
  void ReadSeparators(const uint8_t* r, uint32_t record_length) {
    uint64_t at = kExtVariablePart;
    for (uint32_t offset : kExtLeadingLengths) at += ReadDword(r + offset);
    for (int i = 0; i < 4; ++i) {
      const uint32_t length = r[kExtTextLengthsOffset + i];
      texts_[i][0] = '\0';
      if (at + length <= record_length) {
        const uint32_t kept = length < kSeparatorTextSize ? length : kSeparatorTextSize - 1;
        std::memcpy(texts_[i], r + at, kept);
        texts_[i][kept] = '\0';
      }
      at += length;
    }
  }

  plat::INTLFORMAT intl_;
  plat::NFMT number_format_;
  plat::TFMT time_format_;
  const cdrecord_info* extension_;
  plat::HDTFORMATTER formatter_ = 0;
  bool tried_ = false;
  plat::DTFORMAT format_{};
  char texts_[4][kSeparatorTextSize] = {};
};

uint32_t EntryText(ValueFormats& formats, uint16_t list_type, const rangelist_info& list, uint32_t index,
                   char* text) {
  if (list_type == plat::TYPE_NUMBER_RANGE) return formats.Number(NumberEntry(list, index), text);
  return formats.Time(TimeEntry(list, index), text);
}

void WriteRangeList(boundedtext_info* out, char separator, ValueFormats& formats, uint16_t type,
                    const uint8_t* data, uint32_t length) {
  rangelist_info list{};
  if (!ReadRangeList(data, length, &list)) return;
  EntryWriter writer(out, separator);
  char text[2 * kEntryTextSize + 1];
  for (uint32_t i = 0; i < list.single_count; ++i) {
    if (!writer.Add(text, EntryText(formats, type, list, i, text))) return;
  }
  for (uint32_t r = 0; r < list.range_count; ++r) {
    const uint32_t at = list.single_count + 2 * r;
    uint32_t n = EntryText(formats, type, list, at, text);
    text[n++] = '-';
    n += EntryText(formats, type, list, at + 1, text + n);
    if (!writer.Add(text, n)) return;
  }
}

void WriteTextList(boundedtext_info* out, char separator, const uint8_t* data, uint32_t length) {
  EntryWriter writer(out, separator);
  const uint16_t count = plat::ListEntryCount(data, false);
  for (uint16_t i = 0; i < count; ++i) {
    const char* entry = nullptr;
    uint16_t entry_length = 0;
    if (!plat::ListGetEntry(data, length, false, i, &entry, &entry_length)) return;
    if (!writer.Add(entry, entry_length)) return;
  }
}

void WriteValue(boundedtext_info* out, char separator, ValueFormats& formats, const FieldValue& value) {
  char text[kEntryTextSize];
  switch (value.type()) {
    case plat::TYPE_TEXT: {
      const uint32_t room = out->size - 1;
      AppendBounded(out, reinterpret_cast<const char*>(value.data()),
                    value.length() < room ? value.length() : room);
      break;
    }
    case plat::TYPE_TEXT_LIST:
      WriteTextList(out, separator, value.data(), value.length());
      break;
    case plat::TYPE_NUMBER:
      if (value.length() >= sizeof(double)) {
        double number;
        std::memcpy(&number, value.data(), sizeof number);
        AppendBounded(out, text, formats.Number(number, text));
      }
      break;
    case plat::TYPE_TIME:
      if (value.length() >= sizeof(plat::TIMEDATE)) {
        const plat::TIMEDATE time{{ReadDword(value.data()), ReadDword(value.data() + 4)}};
        AppendBounded(out, text, formats.Time(time, text));
      }
      break;
    case plat::TYPE_NUMBER_RANGE:
    case plat::TYPE_TIME_RANGE:
      WriteRangeList(out, separator, formats, value.type(), value.data(), value.length());
      break;
    default:
      break;
  }
}

// Neither an item nor a formula result was taken: the platform's own text.
uint32_t ItemAsText(plat::NOTEHANDLE note, const fielddef_info& field, char* text) {
  if (field.data_type == plat::TYPE_TEXT)
    return plat::ItemGetText(note, field.name, text, uint16_t(kReturnAreaSize));
  const char separator[2] = {field.separator, '\0'};
  return plat::ItemConvertToText(note, field.name, text, kReturnAreaSize, separator);
}

}  // namespace

int IsItemOfFieldValue(const cdrecord_info* field, const char* value, uint16_t value_length, const char* word,
                       uint16_t word_length) {
  if (IsInCommaList(value, value_length, word, word_length)) return 1;
  if (!field || !field->data || field->record_length < cdfield::kDelimiters + 2) return 0;
  const char separator = FieldSeparator(ReadWord(field->data + cdfield::kDelimiters));
  return separator && separator != ',' ? IsInSeparatedList(value, value_length, word, word_length, separator) : 0;
}

[[nodiscard]] plat::STATUS FormatItemValue(RAZAviZiredod* session, uint16_t hide_when_flags, plat::NOTEHANDLE note,
                                         const cdrecord_info* field_node, const cdrecord_info* field_extension,
                                         int store, std::string* text) {
  text->clear();
  if (!session) return kStatusBadInput;
  fielddef_info field;
  if (!ReadFieldDefinition(field_node, &field)) return kStatusBadInput;
  // Whether or not the field is computed, a stored value comes first and the
  // default-value formula stands in for a missing one.
  FieldValue value;
  if (!value.TakeItem(note, field) && field.formula_length) value.Evaluate(hide_when_flags, note, field, store);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReturnAreaSize);
  buffer[0] = '\0';
  boundedtext_info out = BoundedText(buffer.get(), kReturnAreaSize, 0);
  ValueFormats formats(field, field_extension);
  if (value.taken()) WriteValue(&out, field.separator, formats, value);
  else out.length = ItemAsText(note, field, buffer.get());
  text->assign(buffer.get(), uint16_t(out.length));
  return 0;
}
