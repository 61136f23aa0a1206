// Compiled formulas written by real installations (the hide-when formulas
// of rich text in the fixture notes) are foreign here: decompiling, starting
// and searching with them gives ERR_FORMULA_FOREIGN, never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/composite.h"
#include "tests/platform/fixture_notes.h"
#include "tests/platform/formula_test_util.h"

namespace {

constexpr uint16_t kHideWhenRecord = 0xFFBB;  // the formula runs from byte 14 to the record's end

[[nodiscard]] plat::STATUS CollectHideWhen(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  if (signature == kHideWhenRecord && length > 14)
    static_cast<std::vector<std::string>*>(ctx)->emplace_back(record + 14, length - 14);
  return 0;
}

TEST(FormulaFixtures, FormulasCompiledElsewhereAreForeign) {
  if (plat_test::FixturesDir().empty()) GTEST_SKIP() << "no fixture notes";
  std::vector<std::string> formulas;
  for (const auto& item : plat_test::FixtureItems([](const std::string&, int type) { return type == plat::TYPE_COMPOSITE; }))
    EXPECT_EQ(plat::CompositeEnumerate(item.value.data(), static_cast<uint32_t>(item.value.size()), CollectHideWhen,
                             &formulas), 0);
  ASSERT_FALSE(formulas.empty()) << "the fixtures hold hide-when formulas";
  for (const auto& f : formulas) {
    std::string text;
    EXPECT_EQ(formula_test::Decompile(f, &text), plat::ERR_FORMULA_FOREIGN);
    plat::FORMULAHANDLE h = 0;
    EXPECT_EQ(plat::FormulaComputeStart(f.data(), static_cast<uint32_t>(f.size()), &h),
              plat::ERR_FORMULA_FOREIGN);
    EXPECT_EQ(h, 0u);
  }
}

}  // namespace
