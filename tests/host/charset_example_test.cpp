// The README's example of text in the platform's character set: UTF-8 text
// translated to LMBCS through the installed platform's conversion before it
// is appended, and translated back when it is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/composite.h"
#include "platform/database.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

namespace ts = testsupport;

class CharsetExampleTest : public ts::DataDirTest {
 protected:
  void SetUp() override {
    ts::TestDatabase db("text.nsf");
    id_ = db.AddDocument({ts::CompositeItem(
        "Body", ts::CdStream{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1), ts::TextRecord("Start ")})});
  }

  // Appends the text as it stands, saves, and returns the stored text of
  // the body translated to UTF-8.
  std::string AppendAndReadBack(const char* text, uint16_t length) {
    RAZAviZiredod session;
    {
      auto item = std::make_unique<KavelRTItem>(&session);
      EXPECT_EQ(item->Connect("", "text.nsf", id_, "Body", 0, ""), 0);
      KavelRTChunk* everything = item->DefineChunk("Everything");
      EXPECT_NE(everything, nullptr);
      if (!everything) return "";
      EXPECT_EQ(everything->AppendText(text, length, ""), 0);
      EXPECT_EQ(item->Save(), 0);
    }
    plat::DBHANDLE db = 0;
    EXPECT_EQ(plat::DbOpen("text.nsf", &db), 0);
    std::string lmbcs;
    {
      ts::OpenNote note(db, id_);
      const ts::Bytes records = ts::StoredRecords(note.handle(), "Body");
      EXPECT_EQ(plat::CompositePlainText(records.data(), static_cast<uint32_t>(records.size()), &lmbcs), 0);
    }
    plat::DbClose(db);
    return plat::LmbcsToUtf8(lmbcs);
  }

  plat::NOTEID id_ = 0;
};

TEST_F(CharsetExampleTest, Utf8TextTranslatedToLmbcsReadsBackAsItWas) {
  const char* utf8 = "Gr\xC3\xBC\xC3\x9F" "e";  // "Grüße"
  const std::string lmbcs = plat::Utf8ToLmbcs(utf8);
  EXPECT_EQ(AppendAndReadBack(lmbcs.c_str(), static_cast<uint16_t>(lmbcs.size())), std::string("Start ") + utf8);

  // Rendered HTML writes the characters as character references.
  RAZAviZiredod session;
  auto item = std::make_unique<KavelRTItem>(&session);
  ASSERT_EQ(item->Connect("", "text.nsf", id_, "Body", 0, ""), 0);
  KavelRTChunk* everything = item->DefineChunk("Everything");
  ASSERT_NE(everything, nullptr);
  char* html = everything->GenerateHTML(nullptr, "HTML", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(html, nullptr);
  EXPECT_NE(std::string(html).find("Gr&uuml;&szlig;e"), std::string::npos) << html;
  session.KavelDeallocPtr(html);
}

TEST_F(CharsetExampleTest, Utf8TextPassedAsItStandsReadsBackAsOtherCharacters) {
  const char* utf8 = "Gr\xC3\xBC\xC3\x9F" "e";
  EXPECT_NE(AppendAndReadBack(utf8, 7), std::string("Start ") + utf8);
}

}  // namespace
