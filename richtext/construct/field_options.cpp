// The general options of a field definition, read for every type: refresh
// and helper switches, list delimiters, the computed HTML formula, tab order,
// protection, signing and encryption.
#include <cstring>

#include "richtext/construct/field_build.h"
#include "format/field_layout.h"

namespace construct_detail {
namespace {

// A display word carries the input bit of its own delimiter: COMMA as display is 0x2002, nibble 2
// plus input bit 0x0002, so whatever separates values on display is also accepted on entry.
struct DelimiterWord {
  const char* word;
  uint16_t input;    // input bit
  uint16_t display;  // display nibble with its input bit
};
// The words are searched for anywhere in the option text, so no word here may be contained in
// another; NEWLINE and BLANKLINE share only their ending.
constexpr DelimiterWord kDelimiterWords[] = {
    {"SPACE", 0x0001, 0x1001},   {"COMMA", 0x0002, 0x2002},     {"SEMICOLON", 0x0004, 0x3004},
    {"NEWLINE", 0x0008, 0x4008}, {"BLANKLINE", 0x0010, 0x5010},
};

bool Contains(const char* text, const char* word) { return FindNoCase(text, word) != nullptr; }

void ApplyDelimiters(PropertyReader& options, FieldRecords& r) {
  const bool input_given = options.Has("InputDelimiters=");
  const bool display_given = options.Has("DisplayDelimiter=");
  uint16_t delimiters = GetWord(r.field, cdfield::kDelimiters);
  // Either option restarts the whole word, so giving one also discards the stored setting of the
  // other, and a field that takes no delimiters ends with 0.
  if (input_given || display_given) delimiters = 0;
  if (input_given && r.takes_delimiters()) {
    const char* value = options.Value("InputDelimiters=");
    delimiters = uint16_t(delimiters & ~cdfield::kInputDelimiters);
    for (const DelimiterWord& d : kDelimiterWords)
      if (Contains(value, d.word)) delimiters |= d.input;
  }
  // A multi-value field must have an input delimiter, so comma and semicolon are put in. This
  // replaces the display nibble too, which the steps below fill again: DisplayDelimiter=NEWLINE
  // alone goes from 0 to 0x0006 and then to 0x400E.
  if (r.multiple() && (delimiters & cdfield::kInputDelimiters) == 0) delimiters = 0x0006;
  if (display_given && r.takes_delimiters()) {
    const char* value = options.Value("DisplayDelimiter=");
    delimiters = uint16_t(delimiters & ~cdfield::kDisplayDelimiter);
    for (const DelimiterWord& d : kDelimiterWords)
      if (Contains(value, d.word)) delimiters |= d.display;
  }
  // The display default is the semicolon; it is added to the input bits, so 0x0006 becomes 0x3006.
  if (r.multiple() && (delimiters & cdfield::kDisplayDelimiter) == 0) delimiters |= 0x3004;
  PutWord(r.field, cdfield::kDelimiters, delimiters);
}

// A missing option leaves the flag as it was, while an empty one clears it; both leave the
// computed vector empty. A formula that fails to compile returns before the flag is touched.
[[nodiscard]] plat::STATUS ApplyComputedHtml(PropertyReader& options, FieldRecords& r, std::vector<uint8_t>* computed) {
  computed->clear();
  const char* value = options.Value("ComputedHTML=");
  if (!value) return 0;
  if (*value)
    if (plat::STATUS status = CompileFormula(value, uint32_t(std::strlen(value)), computed)) return status;
  if (computed->empty()) ClearDword(r.extension, cdextfield::kFlags2, cdextfield::kComputedHtml);
  else OrDword(r.extension, cdextfield::kFlags2, cdextfield::kComputedHtml);
  return 0;
}

}  // namespace

// Works on the records in place and stops at a failed formula: the options above that step are
// then already applied and those below it are not.
[[nodiscard]] plat::STATUS ApplyGeneralFieldOptions(PropertyReader& options, FieldRecords& r, std::vector<uint8_t>* computed_html) {
  SwitchDword(options, "HideDelimiters=", r.extension, cdextfield::kFlags2, cdextfield::kHideDelimiters);
  SwitchDword(options, "RefreshFields=", r.extension, cdextfield::kFlags1, cdextfield::kRefreshOnKeyword);
  SwitchDword(options, "RefreshChoices=", r.extension, cdextfield::kFlags2, cdextfield::kRefreshChoices);
  SwitchDword(options, "DisplayEntryHelper=", r.extension, cdextfield::kFlags1, cdextfield::kEntryHelper);
  SwitchDword(options, "LookupNamesByChar=", r.extension, cdextfield::kFlags1, cdextfield::kLookupEachChar);
  SwitchWord(options, "ChoicesNotInList=", r.field, cdfield::kFlags, cdfield::kNewValuesAllowed);
  ApplyDelimiters(options, r);
  if (plat::STATUS status = ApplyComputedHtml(options, r, computed_html)) return status;
  SwitchDword(options, "UseApplet=", r.extension, cdextfield::kFlags2, cdextfield::kUseApplet);
  SwitchDword(options, "DefaultField=", r.extension, cdextfield::kFlags1, cdextfield::kDefaultField);
  // The number is cut to 16 bits, so 65537 is stored as 1.
  if (const char* order = options.Value("TabOrder="))
    PutWord(r.field, cdfield::kTabOrder, uint16_t(LeadingInteger(order)));
  SwitchWord(options, "RestrictToEditor=", r.field, cdfield::kFlags, cdfield::kProtected);
  SwitchWord(options, "SignField=", r.field, cdfield::kFlags, cdfield::kSign);
  SwitchWord(options, "EncryptField=", r.field, cdfield::kFlags, cdfield::kSeal);
  return 0;
}

}  // namespace construct_detail
