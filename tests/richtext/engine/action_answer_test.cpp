// An operation run straight through the driver answers in its ActionAnswer
// and takes the text handed to it from there: the session's working texts
// are the chunk gateway's to fill and to read, never the engine's.
#include <cstring>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/richtext/engine/values2_util.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr uint16_t kHideFormula = 0xFFBB;

class ActionAnswers : public EngineTest {
 protected:
  // Marks the session's working texts; an operation must leave them so.
  void MarkWorkingTexts() {
    std::memset(session_.ReturnArea, 'R', 40);
    session_.ReturnArea[40] = '\0';
    session_.ReturnLength = 40;
    std::strcpy(session_.ScratchText1, "first mark");
    std::strcpy(session_.ScratchText2, "second mark");
    std::strcpy(session_.ScratchText3, "third mark");
  }
  void ExpectWorkingTextsMarked() const {
    EXPECT_EQ(std::string(session_.ReturnArea), std::string(40, 'R'));
    EXPECT_EQ(session_.ReturnLength, 40);
    EXPECT_STREQ(session_.ScratchText1, "first mark");
    EXPECT_STREQ(session_.ScratchText2, "second mark");
    EXPECT_STREQ(session_.ScratchText3, "third mark");
  }
  size_t HideFormulaRecords() {
    size_t n = 0;
    for (const Bytes& r : StoredRecords()) n += r[0] == (kHideFormula & 0xFF) && r[1] == 0xFF;
    return n;
  }
};

TEST_F(ActionAnswers, ValueActionsAnswerInTheirAnswerOnly) {
  UseRecords(CdStream::TextParagraphs({"alpha", "beta"}));
  char separator[] = " / ";
  const struct {
    const char* name;
    uint16_t code;
    int32_t number2;
    char* text1;
    AnswerText ActionAnswer::*slot;
    const char* value;
  } cases[] = {
      {"first run", kActionTextRead, 0, nullptr, &ActionAnswer::returned, "alpha"},
      {"all runs", kActionTextRead, 1, separator, &ActionAnswer::returned, "alpha / beta"},
      {"direction", kActionTextDirection, 0, nullptr, &ActionAnswer::third, "ltr"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    KavelRTChunk* chunk = Chunk("Everything");
    MarkWorkingTexts();
    ASSERT_EQ(RunNumbers(chunk, k.code, 0, k.number2, k.text1), 0);
    ExpectWorkingTextsMarked();
    const AnswerText& answer = answer_.*k.slot;
    EXPECT_TRUE(answer.set);
    EXPECT_EQ(answer.text, k.value);
    for (const AnswerText* other : {&answer_.returned, &answer_.first, &answer_.second, &answer_.third}) {
      if (other != &answer) {
        EXPECT_FALSE(other->set);
      }
    }
  }
}

// The digest is read up to its end: it leaves the caller's length as it is.
TEST_F(ActionAnswers, TheTextDigestAnswersWithoutALength) {
  UseRecords(CdStream::TextParagraphs({"alpha"}));
  KavelRTChunk* chunk = Chunk("Everything");
  MarkWorkingTexts();
  ASSERT_EQ(Run(chunk, kActionTextMD5), 0);
  ExpectWorkingTextsMarked();
  EXPECT_TRUE(answer_.returned.set);
  EXPECT_FALSE(answer_.returned.with_length);
  EXPECT_EQ(answer_.returned.text.size(), 32u);
}

// A compiled formula left in the session's return area is no formula of the
// operation: only the handed text is.
TEST_F(ActionAnswers, TheHandedTextIsTheOperationsInput) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  const std::string formula = CompiledFormula("@True");
  std::memcpy(session_.ReturnArea, formula.data(), formula.size());
  session_.ReturnLength = uint16_t(formula.size());
  ASSERT_EQ(Run(Chunk("Text 2"), kActionParagraphHideFormula), 0);
  EXPECT_EQ(HideFormulaRecords(), 0u) << "nothing handed";
  session_.ReturnLength = 0;
  handed_ = formula;
  ASSERT_EQ(Run(Chunk("Text 2"), kActionParagraphHideFormula), 0);
  EXPECT_EQ(HideFormulaRecords(), 1u);
}

}  // namespace
}  // namespace enginetest
