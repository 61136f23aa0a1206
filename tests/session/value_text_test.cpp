// Notes values as text: formula results, field display texts, numbers
// appended to number lists and "$FileData" written to files.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/file_data.h"
#include "session/value_text.h"
#include "tests/session/session_fixture.h"
#include "tests/support/cd_records.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_database.h"

namespace {

using namespace testsupport;

Bytes Compiled(const std::string& formula) {
  plat::DHANDLE code = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(formula.data(), uint32_t(formula.size()), &code, &length), 0);
  const auto* bytes = static_cast<const uint8_t*>(plat::MemLock(code));
  Bytes out(bytes, bytes + length);
  plat::MemUnlock(code);
  plat::MemFree(code);
  return out;
}

std::vector<double> NumbersOf(plat::NOTEHANDLE note, const char* name, uint16_t* type = nullptr) {
  plat::ItemRef item{};
  std::vector<double> numbers;
  if (plat::ItemFind(note, name, uint16_t(std::strlen(name)), &item)) return numbers;
  if (type) *type = item.type;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (item.type == plat::TYPE_NUMBER) {
    numbers.resize(1);
    std::memcpy(numbers.data(), value + 2, 8);
  } else if (item.type == plat::TYPE_NUMBER_RANGE) {
    uint16_t count;
    std::memcpy(&count, value + 2, 2);
    numbers.resize(count);
    std::memcpy(numbers.data(), value + 6, count * 8u);
  }
  plat::UnlockBlock(item.value);
  return numbers;
}

class ValueText : public LiveSessionFixture {
 protected:
  void SetUp() override {
    LiveSessionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("values.nsf");
    doc_ = db_->AddDocument({TextItem("Subject", "hello"), NumberItem("Count", 5)});
    note_ = std::make_unique<OpenNote>(db_->handle(), doc_);
  }
  void TearDown() override {
    note_.reset();
    db_.reset();
    LiveSessionFixture::TearDown();
  }
  plat::NOTEHANDLE note() const { return note_->handle(); }

  // The formula's text with the switches given, or "status N".
  std::string Evaluate(const std::string& formula, int list_separator = 0,
                       const char* result_item = nullptr, uint16_t* type = nullptr,
                       uint32_t size = 1000, uint16_t date_style = 0) {
    std::vector<char> text(size, 'q');
    text[0] = '\0';
    const plat::STATUS status = EvaluateFormulaToTextEx(
        S(), note(), formula.c_str(), uint16_t(formula.size()), 0, type, text.data(), size, 0,
        date_style, 0, 0, list_separator, result_item);
    if (status) return "status " + std::to_string(status);
    return text.data();
  }

  std::unique_ptr<TestDatabase> db_;
  plat::NOTEID doc_ = 0;
  std::unique_ptr<OpenNote> note_;
};

// ---- formulas

TEST_F(ValueText, EachResultTypeBecomesText) {
  struct Case {
    const char* formula;
    int list_separator;
    uint16_t type;
    const char* text;
  };
  const Case cases[] = {
      {"Subject + \"!\"", 0, plat::TYPE_TEXT, "hello!"},
      {"\"a\" : \"b\" : \"c\"", 0, plat::TYPE_TEXT_LIST, "a;b;c"},
      {"\"a\" : \"b\" : \"c\"", 1, plat::TYPE_TEXT_LIST, "a];[b];[c"},
      {"Count * 2.5", 0, plat::TYPE_NUMBER, "12.5"},
      {"1 : 2 : 3", 1, plat::TYPE_NUMBER_RANGE, "1,2,3"},
      {"[2026-03-01]", 0, plat::TYPE_TIME, "2026-03-01"},
      {"[2026-03-01] : [2026-03-02]", 0, plat::TYPE_TIME_RANGE, "2026-03-01;2026-03-02"},
      {"[2026-03-01] : [2026-03-02]", 1, plat::TYPE_TIME_RANGE, "2026-03-01;2026-03-02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    uint16_t type = 0;
    EXPECT_EQ(Evaluate(c.formula, c.list_separator, nullptr, &type), c.text);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(ValueText, TimesFollowTheDateStyle) {
  EXPECT_EQ(Evaluate("[2026-03-01 14:05:09+01:00]", 0, nullptr, nullptr, 100, 1),
            "20260301T140509+0100");
  EXPECT_EQ(Evaluate("[2026-03-01 14:05:09+01:00]", 0, nullptr, nullptr, 100, 7),
            "2026-03-01T13:05:09Z");
  // A style the ISO writer declines: the platform's own form.
  EXPECT_EQ(Evaluate("[2026-03-01 14:05:09+01:00]", 0, nullptr, nullptr, 100, 55),
            "2026-03-01 14:05:09 +01:00");
}

TEST_F(ValueText, AppendingWritesAfterTheText) {
  char text[100] = "x";
  ASSERT_EQ(EvaluateFormulaToText(S(), note(), "\"abc\"", 5, 0, nullptr, text, sizeof text, 1, 0, 0),
            0);
  EXPECT_STREQ(text, "xabc");
  ASSERT_EQ(EvaluateFormulaToText(S(), note(), "\"abc\"", 0, 0, nullptr, text, sizeof text, 0, 0, 0),
            0);
  EXPECT_STREQ(text, "abc");
}

TEST_F(ValueText, ResultItemsAreSetOnTheNote) {
  EXPECT_EQ(Evaluate("\"stored\"", 0, "TextOut"), "stored");
  char text[50];
  plat::ItemGetText(note(), "TextOut", text, sizeof text);
  EXPECT_STREQ(text, "stored");
  EXPECT_EQ(Evaluate("7", 0, "NumberOut"), "7");
  EXPECT_EQ(NumbersOf(note(), "NumberOut"), std::vector<double>{7});
  ASSERT_EQ(plat::ItemSetText(note(), "ListOut", "old", 3), 0);  // replaced by the list
  EXPECT_EQ(Evaluate("1 : 2 : 3", 0, "ListOut"), "1,2,3");
  uint16_t type = 0;
  EXPECT_EQ(NumbersOf(note(), "ListOut", &type), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(type, plat::TYPE_NUMBER_RANGE);
  EXPECT_EQ(Evaluate("\"no item\"", 0, ""), "no item");  // an empty name sets nothing
  EXPECT_FALSE(plat::ItemIsPresent(note(), "", 0));
}

// A text result longer than a text item holds is stored cut to the largest
// 16-bit length, not to its length taken modulo 65,536.
TEST_F(ValueText, ALongTextResultIsStoredCutNotWrapped) {
  ASSERT_EQ(plat::ItemReplace(note(), plat::ITEM_SUMMARY, "Long", 4, plat::TYPE_TEXT,
                              std::string(66000, 'a').data(), 66000),
            0);
  std::vector<char> text(70000);
  ASSERT_EQ(EvaluateFormulaToTextEx(S(), note(), "Long", 4, 0, nullptr, text.data(), uint32_t(text.size()), 0, 0,
                                    0, 0, 0, "Copy"),
            0);
  EXPECT_EQ(std::strlen(text.data()), 66000u);
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note(), "Copy", 4, &item), 0);
  EXPECT_EQ(item.length, 2u + 0xFFFF);
}

TEST_F(ValueText, ACompiledFormulaAndAStartedComputationServeToo) {
  const Bytes code = Compiled("Subject + \"?\"");
  char text[50] = "";
  ASSERT_EQ(EvaluateFormulaToText(S(), note(), reinterpret_cast<const char*>(code.data()),
                                  uint16_t(code.size()), 0, nullptr, text, sizeof text, 0, 0, 1),
            0);
  EXPECT_STREQ(text, "hello?");
  plat::FORMULAHANDLE computation = 0;
  ASSERT_EQ(plat::FormulaComputeStart(code.data(), uint32_t(code.size()), &computation), 0);
  for (int i = 0; i < 2; ++i) {  // the caller's computation is not ended
    ASSERT_EQ(EvaluateFormulaToText(S(), note(), nullptr, 0, computation, nullptr, text,
                                    sizeof text, 0, 0, 0),
              0);
    EXPECT_STREQ(text, "hello?");
  }
  EXPECT_EQ(plat::FormulaComputeEnd(computation), 0);
}

TEST_F(ValueText, BadArgumentsAndFailures) {
  char text[50] = "keep";
  EXPECT_EQ(EvaluateFormulaToText(S(), 0, "1", 1, 0, nullptr, text, sizeof text, 0, 0, 0), 1028);
  EXPECT_EQ(EvaluateFormulaToText(S(), note(), "1", 1, 0, nullptr, nullptr, 50, 0, 0, 0), 1028);
  EXPECT_EQ(EvaluateFormulaToText(S(), note(), "1", 1, 0, nullptr, text, 0, 0, 0, 0), 1028);
  EXPECT_EQ(EvaluateFormulaToText(S(), note(), nullptr, 0, 0, nullptr, text, sizeof text, 0, 0, 0),
            1028);
  EXPECT_EQ(EvaluateFormulaToText(S(), note(), "1 +", 3, 0, nullptr, text, sizeof text, 0, 0, 0),
            plat::ERR_FORMULA_COMPILE);
  EXPECT_STREQ(text, "keep");
  // An evaluation that fails is reported, and the buffer stays as it was.
  EXPECT_EQ(EvaluateFormulaToText(S(), note(), nullptr, 0, 987654, nullptr, text, sizeof text, 0,
                                  0, 0),
            plat::ERR_INVALID_HANDLE);
  EXPECT_STREQ(text, "keep");
}

// With an output character set, a text result is translated in a work area:
// when any allocation of the call fails, the call answers a status or the
// whole text, never an empty text as a success.
TEST_F(ValueText, AFailedAllocationNeverAnswersAnEmptyText) {
  plat::NlsInfo* utf8 = nullptr;
  ASSERT_EQ(plat::NlsLoad(plat::CS_UTF8, &utf8), 0);
  S()->Globals->export_converter = utf8;
  plat::CountAllocations();
  ASSERT_EQ(Evaluate("\"words\""), "words");
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  for (uint64_t n = 0; n < count; ++n) {
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail);
    const std::string answer = Evaluate("\"words\"");
    plat::DisarmAllocFailure();
    EXPECT_TRUE(answer == "words" || answer.rfind("status ", 0) == 0) << "allocation " << n << ": " << answer;
  }
  S()->Globals->export_converter = nullptr;
  plat::NlsUnload(utf8);
}

// A text that grows in the output character set and is cut to the buffer
// ends on a whole character: three two-byte box-drawing characters become
// nine bytes of UTF-8, and eight bytes of room keep two of them.
// The stored copy is cut before a character that the largest length would
// split, never inside it.
TEST_F(ValueText, ALongTextResultIsStoredCutOnAWholeCharacter) {
  std::string value(0xFFFE, 'a');
  value += "\x01\xC4\x01\xC4";  // a two-byte character across the largest length
  ASSERT_EQ(plat::ItemReplace(note(), plat::ITEM_SUMMARY, "Long", 4, plat::TYPE_TEXT, value.data(),
                              uint32_t(value.size())),
            0);
  std::vector<char> text(70000);
  ASSERT_EQ(EvaluateFormulaToTextEx(S(), note(), "Long", 4, 0, nullptr, text.data(), uint32_t(text.size()), 0, 0,
                                    0, 0, 0, "Copy"),
            0);
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note(), "Copy", 4, &item), 0);
  EXPECT_EQ(item.length, 2u + 0xFFFE);
}

TEST_F(ValueText, AConvertedTextCutToTheBufferEndsOnAWholeCharacter) {
  ASSERT_EQ(plat::ItemSetText(note(), "Boxes", "\x01\xC4\x01\xC4\x01\xC4", 6), 0);
  plat::NlsInfo* utf8 = nullptr;
  ASSERT_EQ(plat::NlsLoad(plat::CS_UTF8, &utf8), 0);
  S()->Globals->export_converter = utf8;
  EXPECT_EQ(Evaluate("Boxes", 0, nullptr, nullptr, 40), "\u2500\u2500\u2500");
  EXPECT_EQ(Evaluate("Boxes", 0, nullptr, nullptr, 8), "\u2500\u2500");
  char text[12] = "xxxx";  // appended: the same eight bytes of room
  ASSERT_EQ(EvaluateFormulaToText(S(), note(), "Boxes", 5, 0, nullptr, text, sizeof text, 1, 0, 0), 0);
  EXPECT_STREQ(text, "xxxx\u2500\u2500");
  S()->Globals->export_converter = nullptr;
  plat::NlsUnload(utf8);
}

// An item's text cut to a length keeps whole characters of the platform's
// set: a two-byte character that the limit would split is left out.
TEST_F(ValueText, AnItemTextCutToALengthEndsOnAWholeCharacter) {
  ASSERT_EQ(plat::ItemSetText(note(), "Boxes", "a\x01\xC4\x01\xC4", 5), 0);
  const struct { uint32_t limit; const char* text; } cases[] = {
      {5, "a\x01\xC4\x01\xC4"}, {4, "a\x01\xC4"}, {3, "a\x01\xC4"}, {2, "a"}, {1, "a"}, {0, ""}};
  for (const auto& one : cases) EXPECT_EQ(ItemTextWhole(note(), "Boxes", one.limit), one.text) << one.limit;
  EXPECT_EQ(ItemTextWhole(note(), "Missing", 10), "");
}

TEST_F(ValueText, ARawResultThatReachesTheSizeGivesNoText) {
  uint16_t type = 0;
  EXPECT_EQ(Evaluate("\"abcdef\"", 0, nullptr, &type, 6), "status 1033");
  std::vector<char> text(6, 'q');
  std::strcpy(text.data(), "abc");
  EXPECT_EQ(EvaluateFormulaToTextEx(S(), note(), "\"abc\"", 5, 0, nullptr, text.data(), 6, 1, 0, 0,
                                    0, 0, nullptr),
            1033);
  EXPECT_STREQ(text.data(), "abc");
  EXPECT_EQ(Evaluate("\"abcde\"", 0, nullptr, &type, 6), "abcde");
}

// Text forms longer than the raw value: writes stay inside the buffer (the
// buffers here are exactly as large as given).
TEST_F(ValueText, TextFormsStayInsideTheBuffer) {
  EXPECT_EQ(Evaluate("-1.25e-300", 0, nullptr, nullptr, 9), "");
  EXPECT_EQ(Evaluate("-1.25e-300", 0, nullptr, nullptr, 10), "");
  EXPECT_EQ(Evaluate("-1.25e-300", 0, nullptr, nullptr, 11), "-1.25e-300");
  EXPECT_EQ(Evaluate("[2026-03-01 14:05:09+01:00]", 0, nullptr, nullptr, 12), "");
  // A list ends before the first number that does not fit.
  EXPECT_EQ(Evaluate("1.5 : 222222 : 3", 0, nullptr, nullptr, 29), "1.5,222222,3");
  EXPECT_EQ(Evaluate("1.5 : 222222 : 3", 0, nullptr, nullptr, 28), "status 1033");
  EXPECT_EQ(Evaluate("1.23456e-300 : 2.23456e-300 : 3.23456e-300 : 4.23456e-300 : "
                     "5.23456e-300 : 6.23456e-300",
                     0, "Kept", nullptr, 60),
            "1.23456e-300,2.23456e-300,3.23456e-300,4.23456e-300");
  // Only the numbers written are stored.
  EXPECT_EQ(NumbersOf(note(), "Kept"),
            (std::vector<double>{1.23456e-300, 2.23456e-300, 3.23456e-300, 4.23456e-300}));
}

// ---- field display texts

struct FieldSpec {
  uint16_t flags = 0;
  uint16_t type = plat::TYPE_TEXT;
  uint16_t delimiter = 0x3000;
  std::string name = "Subject";
  Bytes formula;
  Bytes number_format = Bytes(4);  // digits, format, attributes, spare
  Bytes time_format = Bytes(4);    // date, time, zone, structure
};

Bytes FieldRecord(const FieldSpec& f) {
  ByteWriter body;
  body.U16(f.flags).U16(f.type).U16(f.delimiter).Raw(f.number_format).Raw(f.time_format).Zeros(4);
  body.U16(uint16_t(f.formula.size())).U16(0).U16(0).U16(0).U16(uint16_t(f.name.size()));
  body.U16(0).U16(0);
  body.Raw(f.formula).Text(f.name);
  return Record(0xFF8A, body.bytes());
}

class FieldText : public ValueText {
 protected:
  // The display text of the field, or "status N".
  std::string Show(const Bytes& record, int store = 0, const Bytes& extension = {}) {
    cdrecord_info* node = NewOwningRecordNode(record.data(), 0xFF8A, uint32_t(record.size()),
                                              uint32_t(record.size()));
    cdrecord_info* ext = extension.empty() ? nullptr
                                           : NewOwningRecordNode(extension.data(), 0xFFFE, uint32_t(extension.size()),
                                                                 uint32_t(extension.size()));
    std::string text = "left over";
    const plat::STATUS status = FormatItemValue(S(), 0, note(), node, ext, store, &text);
    DeleteRecordNode(node);
    if (ext) DeleteRecordNode(ext);
    if (status) {
      EXPECT_EQ(text, "") << "a refused record gives no text";
      return "status " + std::to_string(status);
    }
    EXPECT_EQ(text.size(), std::strlen(text.c_str()));
    return text;
  }
  std::string Show(const FieldSpec& spec, int store = 0) { return Show(FieldRecord(spec), store); }
  void Set(const ItemSpec& item) {
    ASSERT_EQ(plat::ItemReplace(note(), item.flags, item.name.c_str(), uint16_t(item.name.size()),
                                item.type, item.value.data(), uint32_t(item.value.size())),
              0);
  }
};

TEST_F(FieldText, StoredValuesBecomeText) {
  Set(TextListItem("Tags", {"a", "b", "c"}));
  Set(NumberItem("Price", 12.5));
  plat::TIMEDATE when{};
  ASSERT_EQ(plat::TimeFromText("2026-03-01 14:05:09 +01:00", 26, &when), 0);
  ASSERT_EQ(plat::ItemSetTime(note(), "When", &when), 0);
  // The formats of the field record apply, under the international
  // settings (United States forms here).
  struct Case {
    const char* name;
    uint16_t delimiter;
    Bytes number_format, time_format;
    const char* text;
  };
  const Bytes none(4);
  const Case cases[] = {
      {"Subject", 0x3000, none, none, "hello"},
      {"Tags", 0x1000, none, none, "a b c"},
      {"Tags", 0x2000, none, none, "a,b,c"},
      {"Tags", 0x3000, none, none, "a;b;c"},
      {"Tags", 0x0000, none, none, "a;b;c"},
      {"Tags", 0x4000, none, none, "abc"},
      {"Tags", 0x5000, none, none, "abc"},
      {"Price", 0x3000, none, none, "12.5"},
      {"Price", 0x3000, {2, 1, 0, 0}, none, "12.50"},
      {"Price", 0x3000, {1, 3, 0, 0}, none, "$12.5"},
      {"Price", 0x3000, {0, 1, 4, 0}, none, "1250%"},
      {"When", 0x3000, none, {4, 0, 2, 2}, "03/01/2026 02:05:09 PM +01:00"},
      {"When", 0x3000, none, {4, 1, 2, 1}, "02:05 PM +01:00"},
      {"When", 0x3000, none, {2, 0, 2, 0}, "03/01 +01:00"},
      {"Missing", 0x3000, none, none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.delimiter));
    FieldSpec spec;
    spec.name = c.name;
    spec.delimiter = c.delimiter;
    spec.number_format = c.number_format;
    spec.time_format = c.time_format;
    EXPECT_EQ(Show(spec), c.text);
  }
}

// An extended field record with date-time settings of its own: the
// date-time formatter writes the time.
TEST_F(FieldText, TheExtendedRecordsSettingsFormatTimes) {
  plat::TIMEDATE when{};
  ASSERT_EQ(plat::TimeFromText("2026-03-01 14:05:09 +01:00", 26, &when), 0);
  ASSERT_EQ(plat::ItemSetTime(note(), "When", &when), 0);
  const std::string texts = " , .";  // date separators " ", ", ", none, time "."
  Bytes ext(80);
  ext[0] = 0xFE, ext[1] = 0xFF, ext[2] = uint8_t(80 + texts.size());
  ext[47] = 1;                                  // own settings
  ext[56] = 0, ext[57] = 2, ext[58] = 4, ext[59] = 1;  // weekday, year, month, day formats
  ext[60] = 1, ext[61] = 2, ext[62] = 0, ext[63] = 1;  // text lengths
  ext[64] = 7, ext[65] = 0, ext[66] = 2, ext[67] = 2;  // date display, specials, time display, zone
  ext.insert(ext.end(), texts.begin(), texts.end());
  FieldSpec spec;
  spec.name = "When";
  spec.type = plat::TYPE_TIME;
  spec.time_format = {4, 0, 2, 0};
  EXPECT_EQ(Show(FieldRecord(spec), 0, ext), "March 1, 2026 02.05 PM +01:00");
  ext[52] = 1;  // no settings of its own: the field's time format
  EXPECT_EQ(Show(FieldRecord(spec), 0, ext), "03/01/2026 +01:00");
  // Texts that run past the record are empty: the settings' separators.
  ext[52] = 0;
  ext[6] = 200;
  EXPECT_EQ(Show(FieldRecord(spec), 0, ext), "March/1/2026 02:05 PM +01:00");
}

TEST_F(FieldText, NumberAndTimeListsUseTheFieldSeparator) {
  ByteWriter numbers;
  numbers.U16(2).U16(1);
  for (double d : {1.0, 2.5, 10.0, 20.0}) numbers.Raw(&d, sizeof d);
  Set({"Numbers", plat::TYPE_NUMBER_RANGE, 0, numbers.Take()});
  plat::TIMEDATE a{}, b{};
  ASSERT_EQ(plat::TimeFromText("2026-03-01", 10, &a), 0);
  ASSERT_EQ(plat::TimeFromText("2026-03-02", 10, &b), 0);
  ByteWriter times;
  times.U16(2).U16(0).Raw(&a, 8).Raw(&b, 8);
  Set({"Times", plat::TYPE_TIME_RANGE, 0, times.Take()});
  FieldSpec spec;
  spec.type = plat::TYPE_NUMBER;
  spec.name = "Numbers";
  spec.delimiter = 0x2000;
  EXPECT_EQ(Show(spec), "1,2.5,10-20");
  spec.delimiter = 0x4000;
  EXPECT_EQ(Show(spec), "12.510-20");
  spec.number_format = {1, 1, 0, 0};
  spec.delimiter = 0x2000;
  EXPECT_EQ(Show(spec), "1.0,2.5,10.0-20.0");
  spec.type = plat::TYPE_TIME;
  spec.name = "Times";
  spec.delimiter = 0x1000;
  EXPECT_EQ(Show(spec), "03/01/2026 03/02/2026");
}

TEST_F(FieldText, TheDefaultFormulaStandsInForAMissingValue) {
  struct Case {
    uint16_t flags;
    const char* item;  // the field's name: present "Subject" or missing "Fresh"
    const char* formula;
    const char* text;
  };
  const Case cases[] = {
      {0x0002, "Subject", "\"default\"", "hello"},
      {0x0002, "Fresh", "\"default\"", "default"},
      {0x0102, "Subject", "\"default\"", "hello"},
      {0x0000, "Fresh", "Subject + \"!\"", "hello!"},
      {0x0000, "Fresh", "\"a\" : \"b\"", "a;b"},
      {0x0000, "Subject", "\"\"", "hello"},  // an empty result gives way to the item
      {0x0000, "Fresh", "\"\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.formula);
    FieldSpec spec;
    spec.flags = c.flags;
    spec.name = c.item;
    spec.formula = Compiled(c.formula);
    EXPECT_EQ(Show(spec), c.text);
    EXPECT_EQ(std::string(c.item) == "Fresh", !plat::ItemIsPresent(note(), c.item, uint16_t(std::strlen(c.item))));
  }
}

TEST_F(FieldText, AStoredFormulaResultCarriesTheFieldsItemFlags) {
  FieldSpec spec;
  spec.flags = 0x0400 | 0x0004;  // protected, names
  spec.name = "Fresh";
  spec.formula = Compiled("\"x\" : \"y\"");
  EXPECT_EQ(Show(spec, 1), "x;y");
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note(), "Fresh", 5, &item), 0);
  EXPECT_EQ(item.type, plat::TYPE_TEXT_LIST);
  EXPECT_EQ(item.flags & 0x0FFF, plat::ITEM_SUMMARY | plat::ITEM_PROTECTED | plat::ITEM_NAMES);
  spec.flags = 0x0010 | 0x0001;  // readers, signed
  spec.name = "Other";
  EXPECT_EQ(Show(spec, 1), "x;y");
  ASSERT_EQ(plat::ItemFind(note(), "Other", 5, &item), 0);
  EXPECT_EQ(item.flags & 0x0FFF, plat::ITEM_SUMMARY | plat::ITEM_READERS | plat::ITEM_READWRITERS);
}

TEST_F(FieldText, MissingOrOverrunningRecordsAreRefused) {
  std::string text;
  EXPECT_EQ(FormatItemValue(S(), 0, note(), nullptr, nullptr, 0, &text), 257);
  EXPECT_EQ(FormatItemValue(nullptr, 0, note(), nullptr, nullptr, 0, &text), 257);
  Bytes record = FieldRecord({});
  record[30] = 200;  // the name runs past the record
  EXPECT_EQ(Show(record), "status 257");
  EXPECT_EQ(Show(Bytes(record.begin(), record.begin() + 20)), "status 257");
}

// The text is answered whole, with its length; a refused record leaves no
// text behind, whatever the caller's text held.
TEST_F(FieldText, TheAnsweredTextIsWholeAndARefusalEmptiesIt) {
  Set(testsupport::TextItem("Title", "shown here"));
  FieldSpec spec;
  spec.name = "Title";
  const Bytes record = FieldRecord(spec);
  cdrecord_info* node = NewOwningRecordNode(record.data(), 0xFF8A, uint32_t(record.size()), uint32_t(record.size()));
  std::string text;
  EXPECT_EQ(FormatItemValue(S(), 0, note(), node, nullptr, 0, &text), 0);
  DeleteRecordNode(node);
  EXPECT_EQ(text, "shown here");
  EXPECT_EQ(FormatItemValue(S(), 0, note(), nullptr, nullptr, 0, &text), 257);
  EXPECT_EQ(text, "");
}

// List entries are written one after another into the return area: the text
// ends before the first entry that does not fit (a number list's text is far
// longer than its value).
TEST_F(FieldText, LongListsStayInsideTheReturnArea) {
  const std::string big(30000, 'x');
  Set(TextListItem("Tags", {big, big, big}));  // too large to be taken: read as text
  FieldSpec spec;
  spec.name = "Tags";
  EXPECT_EQ(Show(spec).size(), kReturnAreaSize - 1);
  ByteWriter numbers;
  numbers.U16(8000).U16(0);
  for (int i = 0; i < 8000; ++i) {
    const double d = 1.0 / 3 + i;
    numbers.Raw(&d, sizeof d);
  }
  Set({"Numbers", plat::TYPE_NUMBER_RANGE, 0, numbers.Take()});
  spec.name = "Numbers";
  spec.type = plat::TYPE_NUMBER;
  const std::string text = Show(spec);
  EXPECT_LT(text.size(), kReturnAreaSize);
  EXPECT_GT(text.size(), kReturnAreaSize - 20);
  EXPECT_EQ(text.substr(0, 17), "0.333333333333333");
}

TEST_F(FieldText, FuzzedFieldRecordsNeverCrash) {
  std::mt19937 random(1111);
  const Bytes base = FieldRecord({0, plat::TYPE_TEXT, 0x3000, "Subject", Compiled("\"d\"")});
  for (int i = 0; i < 3000; ++i) {
    Bytes record = base;
    const int changes = 1 + int(random() % 4);
    for (int k = 0; k < changes; ++k) record[random() % record.size()] = uint8_t(random());
    record.resize(random() % (record.size() + 1));
    if (record.empty()) continue;
    Show(record);
  }
}

// ---- numbers appended to number lists

TEST_F(ValueText, AppendNumberBuildsANumberList) {
  struct Case {
    const char* name;
    double number;
    int duplicates;
    plat::STATUS status;
    std::vector<double> after;
  };
  ASSERT_EQ(plat::ItemSetText(note(), "Text", "words", 5), 0);
  const Case cases[] = {
      {"Fresh", 1, 0, 0, {1}},
      {"Fresh", 2, 0, 0, {1, 2}},
      {"Fresh", 2, 0, 0, {1, 2}},     // already there: unchanged
      {"Fresh", 2, 1, 0, {1, 2, 2}},  // duplicates allowed
      {"Count", 6, 0, 0, {5, 6}},     // one number becomes a list
      {"Text", 1, 0, 0, {1}},         // another type gives way to a new list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.number));
    EXPECT_EQ(AppendNumberToItem(S(), note(), c.name, c.number, c.duplicates), c.status);
    EXPECT_EQ(NumbersOf(note(), c.name), c.after);
  }
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note(), "Fresh", 5, &item), 0);
  EXPECT_EQ(item.flags & plat::ITEM_SUMMARY, plat::ITEM_SUMMARY);
  EXPECT_EQ(AppendNumberToItem(S(), 0, "Fresh", 1, 0), 5051);
  EXPECT_EQ(AppendNumberToItem(S(), note(), nullptr, 1, 0), 546);
}

// A list is taken as it stands: its ranges stay behind the single numbers,
// the new number joins the singles. A list cut short is damage and stays.
TEST_F(ValueText, AppendNumberKeepsTheListsRanges) {
  ByteWriter list;
  list.U16(1).U16(1);
  for (const double d : {1.0, 10.0, 20.0}) list.Raw(&d, sizeof d);
  const Bytes value = list.Take();
  ASSERT_EQ(plat::ItemReplace(note(), 0, "Ranged", 6, plat::TYPE_NUMBER_RANGE, value.data(),
                              uint32_t(value.size())),
            0);
  EXPECT_EQ(AppendNumberToItem(S(), note(), "Ranged", 2, 0), 0);
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note(), "Ranged", 6, &item), 0);
  const auto* stored = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  ByteWriter expected;
  expected.U16(plat::TYPE_NUMBER_RANGE).U16(2).U16(1);
  for (const double d : {1.0, 2.0, 10.0, 20.0}) expected.Raw(&d, sizeof d);
  EXPECT_EQ(Bytes(stored, stored + item.length), expected.Take());
  plat::UnlockBlock(item.value);

  const Bytes cut(value.begin(), value.end() - 4);
  ASSERT_EQ(plat::ItemReplace(note(), 0, "Cut", 3, plat::TYPE_NUMBER_RANGE, cut.data(), uint32_t(cut.size())), 0);
  EXPECT_EQ(AppendNumberToItem(S(), note(), "Cut", 2, 0), kStatusBadStructure);
  ASSERT_EQ(plat::ItemFind(note(), "Cut", 3, &item), 0);
  EXPECT_EQ(item.length, cut.size() + 2);
}

TEST_F(ValueText, AFullListRefusesAnotherNumber) {
  ByteWriter numbers;
  numbers.U16(kNumberListMax).U16(0);
  for (int i = 0; i < kNumberListMax; ++i) {
    const double d = i;
    numbers.Raw(&d, sizeof d);
  }
  const Bytes value = numbers.Take();
  ASSERT_EQ(plat::ItemReplace(note(), 0, "Full", 4, plat::TYPE_NUMBER_RANGE, value.data(),
                              uint32_t(value.size())),
            0);
  EXPECT_EQ(AppendNumberToItem(S(), note(), "Full", -1, 1), 1095);
  EXPECT_EQ(NumbersOf(note(), "Full").size(), size_t(kNumberListMax));
  // One below the limit takes it; a list this large is not a summary item.
  ASSERT_EQ(plat::ItemReplace(note(), 0, "Full", 4, plat::TYPE_NUMBER_RANGE, value.data(),
                              uint32_t(value.size() - 8)),
            0);
  uint8_t count[2] = {uint8_t((kNumberListMax - 1) & 0xFF), uint8_t((kNumberListMax - 1) >> 8)};
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note(), "Full", 4, &item), 0);
  auto* stored = static_cast<uint8_t*>(plat::LockBlock(item.value));
  std::memcpy(stored + 2, count, 2);
  plat::UnlockBlock(item.value);
  EXPECT_EQ(AppendNumberToItem(S(), note(), "Full", -1, 1), 0);
  const std::vector<double> after = NumbersOf(note(), "Full");
  ASSERT_EQ(after.size(), size_t(kNumberListMax));
  EXPECT_EQ(after.back(), -1);
  ASSERT_EQ(plat::ItemFind(note(), "Full", 4, &item), 0);
  EXPECT_EQ(item.flags & plat::ITEM_SUMMARY, 0);
}

// ---- "$FileData"

Bytes FileSegment(const std::string& data, uint16_t declared) {
  ByteWriter body;
  body.U16(declared).U16(uint16_t(data.size())).U32(0).U32(0).Text(data);
  return Record(96, body.bytes(), testsupport::HeaderForm::Long);
}

class FileData : public ValueText {
 protected:
  std::string Export(plat::STATUS expected) {
    const std::string path = (Folder() / "out.bin").string();
    EXPECT_EQ(ExportFileDataToFile(note(), path.c_str()), expected);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void AddFileData(const CdStream& records) {
    const Bytes value = records.Records();
    ASSERT_EQ(plat::ItemAppend(note(), 0, "$FileData", 9, plat::TYPE_COMPOSITE, value.data(),
                               uint32_t(value.size())),
              0);
  }
};

TEST_F(FileData, SegmentsOfEveryItemAreWrittenInOrder) {
  EXPECT_EQ(Export(0), "");  // no "$FileData": an empty file
  CdStream first{FileSegment("Hello, ", 7), TextRecord("skipped"), FileSegment("odd", 3)};
  AddFileData(first);
  AddFileData(CdStream{FileSegment("world", 5), FileSegment("!xx", 1)});
  EXPECT_EQ(Export(0), "Hello, oddworld!");
}

TEST_F(FileData, BadPathsAndItemsAreRefused) {
  EXPECT_EQ(ExportFileDataToFile(note(), nullptr), 257);
  EXPECT_EQ(ExportFileDataToFile(note(), ""), 257);
  EXPECT_EQ(ExportFileDataToFile(note(), (Folder() / "no" / "such" / "x.bin").c_str()), 257);
  AddFileData(CdStream{FileSegment("kept", 4)});
  ASSERT_EQ(plat::ItemAppend(note(), 0, "$FileData", 9, plat::TYPE_TEXT, "text", 4), 0);
  // A failure part way leaves no file under the name, and no part file; a
  // file that stood under the name is as it was.
  const std::filesystem::path folder = Folder() / "export";
  std::filesystem::create_directory(folder);
  const std::filesystem::path path = folder / "out.bin";
  EXPECT_EQ(ExportFileDataToFile(note(), path.c_str()), 257);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::ofstream(path, std::ios::binary) << "old";
  EXPECT_EQ(ExportFileDataToFile(note(), path.c_str()), 257);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// A write the file system refuses part way is a failure, not a short file.
TEST_F(FileData, AFailedWriteLeavesNoFile) {
  AddFileData(CdStream{FileSegment(std::string(200, 'x'), 200)});
  const std::filesystem::path folder = Folder() / "limited";
  std::filesystem::create_directory(folder);
  plat::STATUS status = 0;
  {
    testsupport::FileSizeLimit limit(16);
    status = ExportFileDataToFile(note(), (folder / "out.bin").c_str());
  }
  EXPECT_EQ(status, 257);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(Export(0), std::string(200, 'x'));
}

// Damaged records answer the damage and leave no file: the bytes of a
// record past the item's end, or past its own, would be a hole in the file.
TEST_F(FileData, DamagedRecordsAnswerTheDamage) {
  Bytes overstated = CdStream{FileSegment("abc", 3)}.Records();
  overstated[2] = 0x40;  // the record's length runs past its item
  Bytes cut_header = CdStream{FileSegment("abc", 3)}.Records();
  cut_header.resize(3);
  const struct {
    const char* what;
    Bytes first;
  } cases[] = {
      {"a record longer than its item", overstated},
      {"a segment declaring more than it holds", CdStream{FileSegment("abc", 9)}.Records()},
      {"a header cut off", cut_header},
  };
  const Bytes later = CdStream{FileSegment("later", 5)}.Records();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(plat::ItemReplace(note(), 0, "$FileData", 9, plat::TYPE_COMPOSITE, c.first.data(),
                                uint32_t(c.first.size())),
              0);
    ASSERT_EQ(plat::ItemAppend(note(), 0, "$FileData", 9, plat::TYPE_COMPOSITE, later.data(),
                               uint32_t(later.size())),
              0);
    const std::filesystem::path path = Folder() / "damaged.bin";
    EXPECT_EQ(ExportFileDataToFile(note(), path.c_str()), kStatusBadStructure);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(FileData, FuzzedRecordsNeverCrash) {
  std::mt19937 random(96);
  const Bytes base = CdStream{FileSegment("abcdef", 6), FileSegment("ghi", 3)}.Records();
  const std::string path = (Folder() / "out.bin").string();
  for (int i = 0; i < 2000; ++i) {
    Bytes value = base;
    for (int k = 0; k < 3; ++k) value[random() % value.size()] = uint8_t(random());
    value.resize(1 + random() % value.size());
    ASSERT_EQ(plat::ItemReplace(note(), 0, "$FileData", 9, plat::TYPE_COMPOSITE, value.data(),
                                uint32_t(value.size())),
              0);
    // Damage is answered; what is written is whole.
    const plat::STATUS status = ExportFileDataToFile(note(), path.c_str());
    ASSERT_TRUE(status == 0 || status == kStatusBadStructure) << status;
    if (status) continue;
    std::ifstream in(path, std::ios::binary);
    const std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_LE(out.size(), value.size());
  }
}

}  // namespace
