// The item's calls that cut a text to a limit, run over Notes text of
// several scripts: the text they keep ends between two characters. A call
// of the item that cuts adds its row here.
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "session/notes_lookup.h"
#include "session/value_text.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/script_samples.h"

namespace itemtest {
namespace {

using testsupport::CutBetweenCharacters;
using testsupport::ScriptSamples;
using testsupport::TextItem;

class WholeCharacterCuts : public ItemTest {
 protected:
  // An item connected to a new note of the database that holds these items.
  KavelRTItem& Connected(std::vector<ItemSpec> items) {
    items.push_back(testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"})));
    items_.push_back(std::make_unique<KavelRTItem>(&session_));
    EXPECT_EQ(items_.back()->ConnectBackend(OpenNewNote(items), "Body", 0), 0);
    return *items_.back();
  }
  std::vector<std::unique_ptr<KavelRTItem>> items_;
};

// A cut of a call: the Notes text it is given and a limit in bytes (a
// limit the call does not take is its own); answers the text kept.
struct CutRow {
  const char* call;
  std::function<std::string(const std::string& text, size_t limit)> cut;
};

TEST_F(WholeCharacterCuts, EveryCallOfTheItemCutsBetweenCharacters) {
  db_.AddDesignNote(testsupport::DesignKind::Form, "Main");
  const std::vector<CutRow> rows = {
      {"GetPropertyText",
       [this](const std::string& text, size_t limit) {
         KavelRTItem& item = Connected({});
         EXPECT_EQ(item.SetPropertyText("URLFont", text.c_str(), uint16_t(text.size())), 1);
         std::vector<char> out(limit + 1, 'x');
         item.GetPropertyText("URLFont", out.data(), uint16_t(out.size()));
         return std::string(out.data());
       }},
      {"GetFormName",
       [this](const std::string& text, size_t) {
         KavelRTItem& item = Connected({TextItem("Form", text)});
         char out[kFormNameSize + 8];
         EXPECT_EQ(item.GetFormName(out, nullptr), 0);
         return std::string(out);
       }},
      {"ConnectForm with a copy name",
       [this](const std::string& text, size_t) {
         KavelRTItem copy(&session_);
         EXPECT_EQ(copy.ConnectForm("", db_.path().c_str(), "Main", text.c_str()), 0);
         return ItemTextWhole(copy.Handle, "$TITLE", 0xFFFF);
       }},
      {"ItemTextWhole",
       [this](const std::string& text, size_t limit) {
         KavelRTItem& item = Connected({TextItem("Subject", text)});
         return ItemTextWhole(item.Handle, "Subject", uint32_t(limit));
       }},
  };
  for (const CutRow& row : rows) {
    for (const auto& sample : ScriptSamples()) {
      const std::string text =
          sample.notes.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, sample.notes, 120));
      for (size_t limit : {0u, 1u, 2u, 5u, 17u, 40u, 63u, 64u, 100u}) {
        const std::string kept = row.cut(text, limit);
        ASSERT_TRUE(CutBetweenCharacters(text, kept)) << row.call << ", " << sample.script << ", limit " << limit;
      }
    }
  }
}

}  // namespace
}  // namespace itemtest
