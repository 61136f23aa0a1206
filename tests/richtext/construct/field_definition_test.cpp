// Field definitions: arguments and property strings to the bytes of the
// field's records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/status.h"
#include "tests/richtext/construct/construct_fixture.h"

namespace constructtest {
namespace {

// Builds field definitions through AppendField and compares the resulting records byte by byte at
// fixed offsets. Args fills in a plain field called Total, a test changes what it needs, and
// Define returns the five blocks, which these constants index; a record the field does not need is
// an empty block. The field record has 36 fixed bytes followed by its variable parts, so most
// offsets below are 36 plus the lengths of the parts in front. Tests of refused definitions call
// AppendField themselves, because Define expects success.
enum { kField, kExtension, kExtension2, kControl, kAttributes };

class FieldDefinition : public ConstructTest {
 protected:
  // The five records of a definition, built but not written.
  std::vector<Bytes> Define(FieldArguments field) {
    FieldResult result = AppendField(field, "", false);
    EXPECT_EQ(result.build, 0) << (field.properties ? field.properties : "");
    return result.blocks;
  }
  static FieldArguments Args(const char* type, const char* properties = "", const char* kind = "Editable") {
    // Value initialization leaves the formulas, choices and description null with zero lengths, so
    // a test sets only what it is about. The structure holds bare pointers, and the strings behind
    // them must live until the field is built.
    FieldArguments field{};
    field.name = "Total";
    field.type = type;
    field.kind = kind;
    field.properties = properties;
    return field;
  }
};

// Type, kind and options to the field's flags, data type and delimiters.
TEST_F(FieldDefinition, TypesKindsAndOptionsGiveFlagsTypesAndDelimiters) {
  const struct {
    const char* type;
    const char* kind;
    const char* properties;
    // Two rows write their flags as a mask: 0x0085 & ~0x010A stays 0x0085, since they share no
    // bit, and 0x348A & ~0x2000 is 0x148A.
    uint16_t flags;
    // Multiple=Yes raises the type by one, 0x0500 to 0x0501 or 0x0300 to 0x0301. Any other value,
    // such as Maybe, leaves it alone.
    uint16_t data_type;
    // An explicit Multiple=No drops the delimiters even when InputDelimiters is given, while the
    // unknown value Maybe keeps them. Multiple=Yes without delimiter options gives 0x3006.
    uint16_t delimiters;
  } cases[] = {
      {"Text", "Editable", "", 0x008A, 0x0500, 0},
      {"Names", "Editable", "Multiple=Yes", 0x008E, 0x0501, 0x3006},
      {"Number", "Editable", "", 0x008A, 0x0300, 0},
      {"Number", "Editable", "Multiple=yes", 0x008A, 0x0301, 0x3006},
      {"Date/Time", "Computed", "", 0x0108, 0x0400, 0},
      {"RichText", "Editable", "", 0x008A, 0x0001, 0},
      {"Formula", "Computed for display", "", 0x0100, 0x0600, 0},
      {"Radio", "Editable", "", 0x828A, 0x0500, 0},
      {"Combo", "Editable", "ChoicesNotInList=No", 0x028A, 0x0500, 0},
      {"Combo", "Editable", "ChoicesNotInList=YES", 0xC28A, 0x0500, 0},
      {"Authors", "Computed when composed", "", 0x0085 & ~0x010A, 0x0500, 0},
      {"Readers", "Editable", "", 0x009E, 0x0500, 0},
      {"Password", "Editable", "SignField=Yes EncryptField=No RestrictToEditor=yes", 0x348A & ~0x2000, 0x0500, 0},
      {"Text", "Editable", "Multiple=Maybe InputDelimiters=Space,NewLine", 0x008A, 0x0500, 0x0009},
      {"Text", "Editable", "Multiple=Yes DisplayDelimiter=NEWLINE", 0x008A, 0x0501, 0x400E},
      {"Text", "Editable", "Multiple=No InputDelimiters=Comma", 0x008A, 0x0500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.kind + " " + c.properties);
    const std::vector<Bytes> records = Define(Args(c.type, c.properties, c.kind));
    const Bytes& field = records[kField];
    EXPECT_EQ(Word(field, 4), c.flags);
    EXPECT_EQ(Word(field, 6), c.data_type);
    EXPECT_EQ(Word(field, 8), c.delimiters);
  }
}

TEST_F(FieldDefinition, PlainTextFieldHasBothExtensionsAndNothingElse) {
  const std::vector<Bytes> records = Define(Args("Text"));
  const Bytes& field = records[kField];
  EXPECT_EQ(Word(field, 0), 0xFF8A);
  // The length word covers the fixed part and the five letters of the name, 41 in all, without
  // rounding up to an even number.
  EXPECT_EQ(Word(field, 2), 36 + 5);
  EXPECT_EQ(Word(field, 30), 5);
  EXPECT_EQ(Text(field, 36, 5), "Total");
  EXPECT_EQ(records[kExtension], (Bytes{0xB0, 0xFF, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(records[kExtension2].size(), 80u);
  EXPECT_EQ(Word(records[kExtension2], 0), 0xFFFE);
  // ISOCountry sets this dword, as the number test shows with 276; 840 is what a field without the
  // option gets.
  EXPECT_EQ(Dword(records[kExtension2], 35), 840u);
  EXPECT_TRUE(records[kControl].empty());
  EXPECT_TRUE(records[kAttributes].empty());
}

TEST_F(FieldDefinition, CheckBoxChoicesAreATextList) {
  FieldArguments field = Args("Check");
  field.choices = "Red,Green,Blue";
  field.choices_length = 14;
  field.description = "Colour";
  const std::vector<Bytes> records = Define(field);
  const Bytes& r = records[kField];
  EXPECT_EQ(Word(r, 4), 0x428A);
  EXPECT_EQ(Word(r, 32), 6);
  // The choices take 20 bytes: a count word, three length words and 12 letters, 2 + 6 + 12. They
  // come last in the record, after the name and the description.
  EXPECT_EQ(Word(r, 34), 20);
  EXPECT_EQ(Word(r, 2), 36 + 5 + 6 + 20);
  const size_t choices = 36 + 5 + 6;
  EXPECT_EQ(Text(r, 36 + 5, 6), "Colour");
  EXPECT_EQ(Word(r, choices), 3);
  EXPECT_EQ(Word(r, choices + 2), 3);
  EXPECT_EQ(Word(r, choices + 4), 5);
  EXPECT_EQ(Word(r, choices + 6), 4);
  EXPECT_EQ(Text(r, choices + 8, 12), "RedGreenBlue");
  // The column count sits in bits 25 to 27, so it can never exceed 7. Three choices without an
  // option give 2.
  EXPECT_EQ((Dword(records[kExtension], 4) >> 25) & 7, 2u);
}

TEST_F(FieldDefinition, ChoiceListsEndAtTheirFirstEmptyEntry) {
  const struct {
    const char* choices;
    std::vector<std::string> entries;
    const char* properties;
    // With no option the columns follow the number of entries, 1 for two and 4 for twelve. A
    // requested 20 is held to 7, the most three bits can store, and a requested 0 stays 0.
    uint32_t columns;
  } cases[] = {
      {"a,b,,c", {"a", "b"}, "", 1},
      {"a,b,", {"a", "b"}, "", 1},
      {",a", {"", "a"}, "", 1},
      {"1,2,3,4,5,6,7,8,9,10,11,12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "", 4},
      {"a,b", {"a", "b"}, "NumberKeywordColumns=20 KeywordBorder=Single", 7},
      {"a,b", {"a", "b"}, "NumberKeywordColumns=0 KeywordBorder=None", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choices);
    FieldArguments field = Args("Radio", c.properties);
    field.choices = c.choices;
    field.choices_length = uint16_t(std::strlen(c.choices));
    const std::vector<Bytes> records = Define(field);
    const Bytes& r = records[kField];
    size_t at = 36 + 5;
    ASSERT_EQ(Word(r, at), c.entries.size());
    // The entry texts stand end to end behind the count and the length words. For "a,b" the list
    // starts at 41 and its text at 41 + 2 + 4 = 47; each length then moves the position to the
    // next entry.
    size_t text_at = at + 2 + 2 * c.entries.size();
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(Text(r, text_at, Word(r, at + 2 + 2 * i)), c.entries[i]);
      text_at += Word(r, at + 2 + 2 * i);
    }
    // The stored size covers the whole list, not just the text: 2 + 4 + 2 = 8 for "a,b".
    EXPECT_EQ(Word(r, 34), text_at - at);
    const uint32_t first = Dword(records[kExtension], 4);
    EXPECT_EQ((first >> 25) & 7, c.columns);
    const uint32_t frame = std::strstr(c.properties, "Single") ? 0x10000000u
                           : std::strstr(c.properties, "None") ? 0x20000000u
                                                                : 0u;
    EXPECT_EQ(first & 0x30000000, frame);
  }
}

TEST_F(FieldDefinition, NativeControlWidthsAndHeights) {
  // Inches are stored at 1440 each, so 2in is 2880 and a height of 0.5 is 720; 100in would be
  // 144000 and is held to 65535. A percentage leaves the width at 1440 and sets flag 0x20. Without
  // a unit, 20 is read as a percentage but 1.5 as inches.
  const struct {
    const char* properties;
    uint16_t width;
    uint16_t percentage;
    uint16_t flags;
    uint16_t height;
  } cases[] = {
      {"OSStyle=Native Width=50%", 1440, 50, 0x20, 288},
      {"OSStyle=Native Width=2in", 2880, 100, 0, 288},
      {"OSStyle=Native Width=20", 1440, 20, 0x20, 288},
      {"OSStyle=Native Width=20 Unit=INCH", 28800, 100, 0, 288},
      {"OSStyle=Native Width=1.5 Height=0.5", 2160, 100, 0, 720},
      {"OSStyle=Native Width=8 Unit=PERCENT", 1440, 8, 0x20, 288},
      {"OSStyle=Native", 1440, 100, 0, 288},
      {"OSStyle=native Width=100in", 65535, 100, 0, 288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    const std::vector<Bytes> records = Define(Args("Text", c.properties));
    const Bytes& control = records[kControl];
    ASSERT_EQ(control.size(), 36u);
    EXPECT_EQ(Word(control, 0), 0xFFF7);
    EXPECT_EQ(Dword(control, 4), 0x80000000u);
    EXPECT_EQ(Word(control, 8), c.flags);
    EXPECT_EQ(Word(control, 10), c.width);
    EXPECT_EQ(Word(control, 12), c.height);
    EXPECT_EQ(Word(control, 22), c.percentage);
    // The extension record also carries a bit, 0x80, when the field has a control record.
    EXPECT_EQ(Dword(records[kExtension], 8) & 0x80, 0x80u);
  }
  // Without the native style a width alone creates no control record.
  EXPECT_TRUE(Define(Args("Text", "OSStyle=Classic Width=2in"))[kControl].empty());
}

TEST_F(FieldDefinition, ControlStyleFollowsTheType) {
  const struct {
    const char* type;
    const char* properties;
    uint32_t style;
  } cases[] = {
      {"Text", "MultiLine=Yes VertScroll=yes", 0x80000003},
      {"Text", "MultiLine=No", 0x80000000},
      {"Date/Time", "TimeStyle=Calendar", 0x80000001},
      {"Date", "", 0x80000002},
      {"Time", "Multiple=Yes", 0x80000004},
      {"Listbox", "", 0x80000002},
      {"Combobox", "", 0x80000001},
      {"Password", "", 0x80000004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The joined string needs a name of its own because Args keeps only the pointer, and Define
    // reads it afterwards.
    const std::string properties = std::string("OSStyle=Native ") + c.properties;
    EXPECT_EQ(Dword(Define(Args(c.type, properties.c_str()))[kControl], 4), c.style);
  }
}

TEST_F(FieldDefinition, NumberAndDateOptions) {
  std::vector<Bytes> r = Define(Args("Number",
                                     "NumberFormat=Currency ThousandsPunctuated=Yes CurrencyISOSym=Yes "
                                     "NumberDigits=2 ISOCountry=276"));
  EXPECT_EQ(r[kField][11], 3);
  EXPECT_EQ(r[kField][12], 0x01);
  EXPECT_EQ(r[kField][10], 2);
  EXPECT_EQ(r[kExtension2][30], 0x04);
  EXPECT_EQ(r[kExtension2][28], 1);
  EXPECT_EQ(Dword(r[kExtension2], 35), 276u);
  // Without a format the attribute switches are not read.
  r = Define(Args("Number", "ThousandsPunctuated=Yes NumberAttribs=ParenPercent"));
  // Only the 0x02 of NumberAttribs arrives. ThousandsPunctuated would have added 0x01, as in the
  // currency case above.
  EXPECT_EQ(r[kField][12], 0x02);

  r = Define(Args("Date/Time", "DateFormat=yyMMDD TimeFormat=HHMM TimeZone=always DTMonthFormat=MMM "
                               "Input4DigitYear=Yes Output4DigitYear=OtherCentury"));
  EXPECT_EQ(r[kField][14], 1);
  EXPECT_EQ(r[kField][15], 1);
  EXPECT_EQ(r[kField][16], 0);  // "ALWAYS" is compared with its case
  EXPECT_EQ(r[kExtension2][58], 3);
  EXPECT_EQ(r[kExtension2][57], 0);
  EXPECT_EQ(r[kExtension2][47], 1);
  // Two options share this dword: the input and output year settings together give 0x8001.
  EXPECT_EQ(Dword(r[kExtension2], 48), 0x8001u);
  EXPECT_EQ(r[kExtension2][65], 0x04);
  // Number options on a text field are not read.
  r = Define(Args("Text", "NumberFormat=Fixed DTMonthFormat=MMM"));
  EXPECT_EQ(r[kField][11], 0);
  EXPECT_EQ(r[kExtension2][58], 0);
}

TEST_F(FieldDefinition, HtmlAttributesRecord) {
  std::vector<Bytes> r = Define(Args("Text", "FieldHTMLID=abc"));
  ASSERT_EQ(r[kAttributes].size(), 29u);
  EXPECT_EQ(Word(r[kAttributes], 0), 0xFF7A);
  EXPECT_EQ(Word(r[kAttributes], 4), 3);
  EXPECT_EQ(Text(r[kAttributes], 26, 3), "abc");
  r = Define(Args("Text", "FieldHTMLClass=big FieldHTMLName='n m'"));
  ASSERT_EQ(r[kAttributes].size(), 26u + 3 + 3);
  EXPECT_EQ(Word(r[kAttributes], 6), 3);
  EXPECT_EQ(Word(r[kAttributes], 14), 3);
  // The values are stored end to end with nothing between them, so only the length words at 6 and
  // 14 separate "big" from "n m". The quotes around the name are gone, but its space is kept.
  EXPECT_EQ(Text(r[kAttributes], 26, 6), "bign m");
}

TEST_F(FieldDefinition, FormulasAreCompiledIntoTheRecord) {
  // The single quotes delimit the option value; the double quotes inside belong to the formula,
  // which is a string constant.
  FieldArguments field = Args("Number", "ComputedHTML='\"<b>\"'", "Computed");
  field.default_formula = "1 + 2";
  field.default_length = 5;
  field.validation_formula = "@Success";
  field.validation_length = 8;
  const std::vector<Bytes> r = Define(field);
  const uint16_t default_length = Word(r[kField], 22);
  const uint16_t validation_length = Word(r[kField], 28);
  EXPECT_GT(default_length, 0);
  EXPECT_EQ(Word(r[kField], 24), 0);
  EXPECT_GT(validation_length, 0);
  // Compiled formulas stand in front of the name, so the name is found only by adding up their
  // lengths.
  EXPECT_EQ(Word(r[kField], 2), 36 + default_length + validation_length + 5);
  EXPECT_EQ(Text(r[kField], 36 + default_length + validation_length, 5), "Total");
  const Bytes& extension = r[kExtension];
  EXPECT_EQ(Dword(extension, 8) & 0x02, 0x02u);
  // With an HTML formula the extension grows from 20 to 24 bytes plus the compiled code, whose
  // length is in the dword at 20. Bit 0x02 at offset 8 goes with it.
  EXPECT_EQ(extension.size(), 24 + Dword(extension, 20));
}

TEST_F(FieldDefinition, AFormulaThatDoesNotCompileWritesNothing) {
  const std::vector<Bytes> before = StoredRecords();
  // Each entry breaks a different formula: the empty one the default value, the others the choices
  // and the computed HTML.
  for (const char* properties : {"", "ChoiceStyle=FORMULA", "ComputedHTML=1+"}) {
    SCOPED_TRACE(properties);
    FieldArguments field = Args("Dialog list", properties);
    if (!*properties) {
      field.default_formula = "@If(";
      field.default_length = 4;
    }
    if (std::strstr(properties, "Choice")) {
      field.choices = "\"a\" : ";
      field.choices_length = 6;
    }
    const FieldResult result = AppendField(field);
    EXPECT_EQ(result.build, plat::ERR_FORMULA_COMPILE);
    EXPECT_TRUE(result.blocks[kField].empty());
  }
  // These calls leave out the arguments that Define passes to build without writing, so unchanged
  // records and a missing $Fields item show that the failure came before anything was stored.
  EXPECT_EQ(StoredRecords(), before);
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$Fields", 7));
}

TEST_F(FieldDefinition, ChoicesFromAFormula) {
  FieldArguments field = Args("Listbox", "ChoiceStyle=Formula");
  field.choices = "\"a\" : \"b\"";
  field.choices_length = 9;
  const std::vector<Bytes> r = Define(field);
  const uint16_t choices = Word(r[kField], 34);
  ASSERT_GT(choices, 2);
  // A count of 0 marks the choices as a formula; the compiled code follows that word, which is why
  // the size must be above 2.
  EXPECT_EQ(Word(r[kField], 36 + 5), 0);
  EXPECT_EQ((Dword(r[kExtension], 4) >> 25) & 7, 0u);
  // Another style stores no choices.
  field.properties = "ChoiceStyle=Other";
  EXPECT_EQ(Word(Define(field)[kField], 34), 0);
}

TEST_F(FieldDefinition, ADefinitionThatWouldPassItsRecordIsRefused) {
  const std::string description(65000, 'd');
  // With this description the record would come to 36 + 5 + 65000 = 65041 bytes. That still fits a
  // 16-bit length, so the refusal comes from a lower limit.
  FieldArguments field = Args("Text");
  field.description = description.c_str();
  EXPECT_EQ(AppendField(field, "", false).build, kStatusBadInput);
  const std::string choices = std::string(35000, 'x') + "," + std::string(30000, 'y');
  field = Args("Check");
  field.choices = choices.c_str();
  // The text has 35000 + 1 + 30000 = 65001 characters, so the cast to 16 bits loses nothing and
  // the full list reaches the builder.
  field.choices_length = uint16_t(choices.size());
  EXPECT_EQ(AppendField(field, "", false).build, kStatusBadInput);
}

}  // namespace
}  // namespace constructtest
