// The type and kind words of a field definition, and the number and
// date/time options that the number and date/time types read.
#include <cstring>

#include "richtext/construct/field_build.h"
#include "format/field_layout.h"

namespace construct_detail {
namespace {

// Control style bits of the type table.
constexpr uint32_t kStyle1 = 0x01;
// What sets this bit depends on the type: VertScroll on Text, a Listbox in itself, or a
// single-value date or time field without the Calendar style.
constexpr uint32_t kStyle2 = 0x02;
// Set for Password and for date or time fields with multiple values.
constexpr uint32_t kStyle4 = 0x04;

// The delimiter default goes in only where the word is still 0, so delimiters already chosen for a
// multi-value field survive a change of type.
void SetDataType(FieldRecords& r, uint16_t single, uint16_t multiple) {
  PutWord(r.field, cdfield::kDataType, r.multiple() ? multiple : single);
  if (r.multiple() && GetWord(r.field, cdfield::kDelimiters) == 0)
    PutWord(r.field, cdfield::kDelimiters, cdfield::kMultiValueDelimiters);
}

// Replaces the whole flag word, unlike ChangeFlags. Bits that ApplyFieldKind or the general
// options put there earlier are lost, so for the types that come through here those must be
// applied afterwards.
void SetFlags(FieldRecords& r, uint16_t flags) { PutWord(r.field, cdfield::kFlags, flags); }
// Clearing comes second, so a bit present in both masks would end up cleared; the callers here
// keep the two masks apart.
void ChangeFlags(FieldRecords& r, uint16_t set, uint16_t clear) {
  OrWord(r.field, cdfield::kFlags, set);
  ClearWord(r.field, cdfield::kFlags, clear);
}
// As ChangeFlags, for the first flag dword of the extension record.
void ChangeFirst(FieldRecords& r, uint32_t set, uint32_t clear) {
  OrDword(r.extension, cdextfield::kFlags1, set);
  ClearDword(r.extension, cdextfield::kFlags1, clear);
}
void ChangeSecond(FieldRecords& r, uint32_t set, uint32_t clear) {
  OrDword(r.extension, cdextfield::kFlags2, set);
  ClearDword(r.extension, cdextfield::kFlags2, clear);
}
// Does nothing for a field without a control record, so callers need not check. Style bits already
// set stay.
void AddStyle(FieldRecords& r, uint32_t bits) {
  if (r.has_control()) OrDword(r.control, cdembeddedctl::kStyle, bits);
}

// ---- number options

void SetByte(uint8_t* record, uint32_t offset, uint8_t value) { record[offset] = value; }

// A word other than Yes or No leaves the bit as it stands.
void ApplyYesNoBit(const char* value, uint8_t* byte, uint8_t bit) {
  if (EqualsNoCase(value, "Yes")) *byte |= bit;
  else if (EqualsNoCase(value, "No")) *byte &= uint8_t(~bit);
}

// Yes also switches the currency preference on; No clears just its own bit and leaves the
// preference, which the other currency options may have set.
void ApplyCurrencyFlag(PropertyReader& options, const char* key, FieldRecords& r, uint8_t bit) {
  const char* value = options.Value(key);
  if (EqualsNoCase(value, "Yes")) {
    r.extension2[cdext2field::kCurrencyFlags] |= bit;
    r.extension2[cdext2field::kCurrencyPreference] = 1;
  } else if (EqualsNoCase(value, "No")) {
    r.extension2[cdext2field::kCurrencyFlags] &= uint8_t(~bit);
  }
}

void ApplyNumberOptions(PropertyReader& options, FieldRecords& r) {
  // The Yes/No options in this block count only when NumberFormat is given too. An unknown format
  // word keeps the stored format but still lets them through.
  if (const char* format = options.Value("NumberFormat=")) {
    // The position in this list is the value stored, Currency being 3, so the order must not
    // change.
    static const char* const kFormats[] = {"General", "Fixed", "Scientific", "Currency"};
    for (uint8_t i = 0; i < 4; ++i)
      if (EqualsNoCase(format, kFormats[i])) SetByte(r.field, cdfield::kNumberFormat, i);
    uint8_t* attributes = r.field + cdfield::kNumberAttributes;
    ApplyYesNoBit(options.Value("NumberPercent="), attributes, 0x04);
    ApplyYesNoBit(options.Value("ParensWhenNegative="), attributes, 0x02);
    ApplyYesNoBit(options.Value("ThousandsPunctuated="), attributes, 0x01);
    ApplyYesNoBit(options.Value("VaryingDecimal="), attributes, 0x08);
    ApplyCurrencyFlag(options, "CurrencySymFollows=", r, 0x01);
    ApplyCurrencyFlag(options, "CurrencySpaceAfter=", r, 0x02);
    ApplyCurrencyFlag(options, "CurrencyISOSym=", r, 0x04);
  }
  if (const char* country = options.Value("ISOCountry="))
    PutDword(r.extension2, cdext2field::kCountry, uint32_t(LeadingInteger(country)));
  // The count is stored in one byte, so 258 would be kept as 2.
  if (const char* digits = options.Value("NumberDigits="))
    SetByte(r.field, cdfield::kNumberDigits, uint8_t(LeadingInteger(digits)));
  // Writes the same byte as the Yes/No options above and comes after them, so it overrides all
  // four; text with none of the words sets the byte to 0.
  if (const char* attributes = options.Value("NumberAttribs=")) {
    static const struct {
      const char* word;
      uint8_t bit;
    } kWords[] = {{"Punctuated", 0x01}, {"Paren", 0x02}, {"Percent", 0x04}, {"Vary", 0x08}};
    uint8_t bits = 0;
    // The first word in table order wins, not the first in the text, and gives a single bit: "Vary
    // Percent" yields 0x04. The comparison is case-sensitive.
    for (const auto& w : kWords)
      if (std::strstr(attributes, w.word)) {
        bits = w.bit;
        break;
      }
    SetByte(r.field, cdfield::kNumberAttributes, bits);
  }
}

// ---- date/time options

// A value → byte table; `exact_from` is the first entry compared with case.
struct ByteWord {
  const char* word;
  uint8_t value;
};

// A null value or an unknown word leaves the byte untouched. Passing 0 for exact_from makes every
// comparison case-sensitive, and passing the table's length makes none of them so.
template <size_t N>
void ApplyByteWords(const char* value, const ByteWord (&words)[N], size_t exact_from, uint8_t* byte) {
  if (!value) return;
  for (size_t i = 0; i < N; ++i) {
    const bool same = i < exact_from ? EqualsNoCase(value, words[i].word) : std::strcmp(value, words[i].word) == 0;
    if (same) {
      *byte = words[i].value;
      return;
    }
  }
}

void ApplyDateFieldBytes(PropertyReader& options, FieldRecords& r) {
  // Case decides between entries here, YYMMDD giving 0 and yyMMDD giving 1, which is why this
  // table is compared exactly from its first entry.
  static const ByteWord kDateFormats[] = {{"YYMMDD", 0},   {"yyMMDD", 1},   {"MMDD", 2},  {"YYMM", 3},
                                          {"YYYYMMDD", 4}, {"yyyyMMDD", 5}, {"YYYYMM", 6}};
  static const ByteWord kTimeFormats[] = {{"HHMMSS", 0}, {"HHMM", 1}, {"HH", 2}};
  static const ByteWord kZones[] = {{"NEVER", 0}, {"SOMETIMES", 1}, {"ALWAYS", 2}};
  static const ByteWord kDisplays[] = {{"DATE", 0}, {"TIME", 1}, {"Date&Time", 2}, {"CDATE&TIME", 3}};
  ApplyByteWords(options.Value("DateFormat="), kDateFormats, 0, r.field + cdfield::kDateFormat);
  // With exact_from 1, "hhmmss" still matches the first entry, but "hhmm" matches nothing and
  // keeps the stored byte. The two tables below follow the same rule.
  ApplyByteWords(options.Value("TimeFormat="), kTimeFormats, 1, r.field + cdfield::kTimeFormat);
  ApplyByteWords(options.Value("TimeZone="), kZones, 1, r.field + cdfield::kTimeZone);
  ApplyByteWords(options.Value("TimeDateDisplay="), kDisplays, 1, r.field + cdfield::kDateTimeDisplay);
}

// The CDEXT2FIELD date/time settings: each present option also makes the
// field use its own date/time settings.
struct DateSetting {
  const char* key;
  // Called with a value that is never null, since ApplyDateOptions skips absent options.
  void (*apply)(const char* value, uint8_t* record);
};

// Yes sets 0x8000 along with the option's own bit, so Input4DigitYear gives 0x8001. No clears the
// own bit alone, because the other input option may still rely on 0x8000.
void SetDateFlag(const char* value, uint8_t* record, uint32_t bit) {
  if (EqualsNoCase(value, "Yes")) OrDword(record, cdext2field::kDateTimeFlags, 0x8000 | bit);
  else if (EqualsNoCase(value, "No")) ClearDword(record, cdext2field::kDateTimeFlags, bit);
}

void SetSpecial(const char* value, uint8_t* record, uint8_t bit) {
  ApplyYesNoBit(value, record + cdext2field::kDateSpecials, bit);
}

// Entries run in table order, whatever the order in the option text. Those that share the specials
// byte use separate bits (0x01, 0x02 with 0x04, and 0x08), so they do not disturb each other.
const DateSetting kDateSettings[] = {
    {"Input4DigitYear=", [](const char* v, uint8_t* r) { SetDateFlag(v, r, 0x0001); }},
    {"InputAlphaMonth=", [](const char* v, uint8_t* r) { SetDateFlag(v, r, 0x0002); }},
    {"DTYearFormat=",
     [](const char* v, uint8_t* r) {
       static const ByteWord kWords[] = {{"YY", 1},  {"YYYY", 2}, {"GE", 3},   {"GEE", 4},
                                         {"GGE", 5}, {"GGEE", 6}, {"GGGE", 7}, {"GGGEE", 8}};
       ApplyByteWords(v, kWords, 8, r + cdext2field::kYearFormat);
     }},
    {"DTMonthFormat=",
     [](const char* v, uint8_t* r) {
       static const ByteWord kWords[] = {{"M", 1}, {"MM", 2}, {"MMM", 3}, {"MMMM", 4}};
       ApplyByteWords(v, kWords, 4, r + cdext2field::kMonthFormat);
     }},
    {"DTDayOfWeekFormat=",
     [](const char* v, uint8_t* r) {
       static const ByteWord kWords[] = {{"WWW", 1}, {"WWWW", 2}, {"WWWP", 3}, {"WWWWP", 4}};
       ApplyByteWords(v, kWords, 4, r + cdext2field::kDayOfWeekFormat);
     }},
    {"DTDayFormat=",
     [](const char* v, uint8_t* r) {
       static const ByteWord kWords[] = {{"D", 1}, {"DD", 2}};
       ApplyByteWords(v, kWords, 2, r + cdext2field::kDayFormat);
     }},
    {"DTDateDisplay=",
     [](const char* v, uint8_t* r) {
       static const ByteWord kWords[] = {{"ALL", 1}, {"YM", 2},  {"WMD", 3}, {"W", 4}, {"M", 5},
                                         {"MD", 6},  {"MDY", 7}, {"D", 8},   {"Y", 9}};
       ApplyByteWords(v, kWords, 9, r + cdext2field::kDateDisplay);
     }},
    {"DTDateToday=", [](const char* v, uint8_t* r) { SetSpecial(v, r, 0x01); }},
    {"Output4DigitYear=",
     [](const char* v, uint8_t* r) {
       // Always and OtherCentury exclude each other, so each sets its own bit and clears the
       // other's: from 0x0D, Always gives 0x0B, with the bits of the neighbouring options kept.
       uint8_t& specials = r[cdext2field::kDateSpecials];
       if (EqualsNoCase(v, "Always")) specials = uint8_t((specials | 0x02) & ~0x04);
       else if (EqualsNoCase(v, "OtherCentury")) specials = uint8_t((specials | 0x04) & ~0x02);
       else if (EqualsNoCase(v, "No")) specials = uint8_t(specials & ~0x02);
     }},
    {"DTHideCurrentYear=", [](const char* v, uint8_t* r) { SetSpecial(v, r, 0x08); }},
    {"DTTimeDisplay=",
     [](const char* v, uint8_t* r) {
       // The values do not follow the list order, and ALL is 4 here but 1 in the date display
       // table.
       static const ByteWord kWords[] = {{"ALL", 4}, {"HM", 2}, {"HMS", 3}, {"H", 1}};
       ApplyByteWords(v, kWords, 4, r + cdext2field::kTimeDisplay);
     }},
};

void ApplyDateOptions(PropertyReader& options, FieldRecords& r) {
  ApplyDateFieldBytes(options, r);
  for (const DateSetting& setting : kDateSettings) {
    const char* value = options.Value(setting.key);
    if (!value) continue;
    // Set before the value is looked at, so even an unknown word makes the field use its own
    // settings.
    r.extension2[cdext2field::kDateTimePreference] = 1;
    setting.apply(value, r.extension2);
  }
}

// ---- types

void ApplyTextType(const char* type, PropertyReader& options, FieldRecords& r) {
  // Done before the type word is examined, so an unknown type still becomes a text field, with its
  // flags unchanged.
  SetDataType(r, cdfield::kText, cdfield::kTextList);
  if (EqualsNoCase(type, "Text")) {
    SetFlags(r, cdfield::kStandard);
    if (r.has_control()) {
      SwitchDword(options, "MultiLine=", r.control, cdembeddedctl::kStyle, kStyle1);
      SwitchDword(options, "VertScroll=", r.control, cdembeddedctl::kStyle, kStyle2);
    }
  } else if (EqualsNoCase(type, "Names")) {
    // Names, Author and Reader differ in two bits: Author holds 0x0001, Reader 0x0010, and Names
    // neither. Each clears what the others set, along with the keyword bits 0xC200, so an Author
    // field at 0x0085 turned into a Reader goes through 0x0095 to 0x0094.
    ChangeFlags(r, 0x0084, 0xC211);
    ChangeSecond(r, 0, cdextfield::kPassword);
  } else if (StartsNoCase(type, "Author")) {
    ChangeFlags(r, 0x0085, 0xC210);
    ChangeFirst(r, 0x80040000, 0);
    ChangeSecond(r, 0, cdextfield::kPassword);
  } else if (StartsNoCase(type, "Reader")) {
    ChangeFlags(r, 0x0094, 0xC201);
    ChangeFirst(r, 0x80040000, 0);
    ChangeSecond(r, 0, cdextfield::kPassword);
  } else if (EqualsNoCase(type, "Listbox")) {
    SetFlags(r, 0x0280);
    // Listbox and Combo swap the top two bits of this dword, each clearing the one the other sets,
    // so a field can change from one to the other.
    ChangeFirst(r, 0x80040000, 0x40000000);
    ChangeSecond(r, 0, cdextfield::kPassword);
    AddStyle(r, kStyle2);
  } else if (StartsNoCase(type, "Combo")) {
    // The keyword types share 0x0280 and differ in the top two bits: 0x8000 for Radio, 0x4000 for
    // Check, both for Combo, and none for Listbox, Dialog and Keyword.
    SetFlags(r, 0xC280);
    ChangeFirst(r, 0x40040000, 0x80010000);
    ChangeSecond(r, 0, cdextfield::kPassword);
    AddStyle(r, kStyle1);
  } else if (EqualsNoCase(type, "Password")) {
    SetFlags(r, 0x2080);
    ChangeFirst(r, 0x80040000, 0);
    // The one type that sets this bit; the name types, Listbox and Combo clear it, so a former
    // password field does not keep it.
    ChangeSecond(r, cdextfield::kPassword, 0);
    AddStyle(r, kStyle4);
  } else if (StartsNoCase(type, "Dialog") || StartsNoCase(type, "Keyword")) {
    SetFlags(r, 0x0280);
    // Empties the whole dword, which also holds the RefreshFields, DisplayEntryHelper,
    // LookupNamesByChar and DefaultField switches; those have to be applied after the type.
    PutDword(r.extension, cdextfield::kFlags1, 0);
  }
}

bool IsDateType(const char* type) {
  return EqualsNoCase(type, "Date/Time") || EqualsNoCase(type, "Date") || EqualsNoCase(type, "Time");
}

}  // namespace

// A null or empty type changes nothing, so the records keep the type they hold. Types tested by
// prefix accept longer words, such as "Rich Text", while Number, Formula and the date words must
// match in full; everything unmatched goes on to the text types.
void ApplyFieldType(const char* type, PropertyReader& options, FieldRecords& r) {
  if (!type || !*type) return;
  if (EqualsNoCase(type, "Number")) {
    SetDataType(r, cdfield::kNumber, cdfield::kNumberList);
    ApplyNumberOptions(options, r);
  } else if (IsDateType(type)) {
    SetDataType(r, cdfield::kTime, cdfield::kTimeList);
    // Multiple values take precedence over TimeStyle, so Calendar has an effect on single-value
    // fields only.
    if (r.multiple()) AddStyle(r, kStyle4);
    else if (EqualsNoCase(options.Value("TimeStyle="), "Calendar")) AddStyle(r, kStyle1);
    else AddStyle(r, kStyle2);
    ApplyDateOptions(options, r);
  } else if (StartsNoCase(type, "Rich")) {
    // From here to Check the data type is fixed and multiple() is not consulted: Radio is stored
    // as text and Check as a text list, even for a field with a single value.
    PutWord(r.field, cdfield::kDataType, cdfield::kRichText);
    SetFlags(r, cdfield::kStandard);
  } else if (EqualsNoCase(type, "Formula")) {
    PutWord(r.field, cdfield::kDataType, cdfield::kFormula);
  } else if (StartsNoCase(type, "Radio")) {
    PutWord(r.field, cdfield::kDataType, cdfield::kText);
    SetFlags(r, 0x8280);
  } else if (StartsNoCase(type, "Check")) {
    PutWord(r.field, cdfield::kDataType, cdfield::kTextList);
    SetFlags(r, 0x4280);
  } else {
    ApplyTextType(type, options, r);
  }
}

// The kinds are told apart by 0x0100, 0x0008 and 0x0002, and the other flags of the type stay.
// From an editable 0x008A, Computed gives 0x0188, "Computed for" 0x0180 and "Computed when"
// 0x0080. An unrecognized kind is treated as editable.
void ApplyFieldKind(const char* kind, FieldRecords& r) {
  // "Editable" is named as well as left as the default.
  if (StartsNoCase(kind, "Edit")) ChangeFlags(r, 0x008A, 0);  // NOLINT(bugprone-branch-clone)
  else if (StartsNoCase(kind, "Computed when")) ChangeFlags(r, 0, 0x010A);
  else if (StartsNoCase(kind, "Computed for")) ChangeFlags(r, 0x0100, 0x000A);
  else if (EqualsNoCase(kind, "Computed")) ChangeFlags(r, 0x0108, 0x0002);
  else ChangeFlags(r, 0x008A, 0);
}

}  // namespace construct_detail
