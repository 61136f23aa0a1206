// Scripts on every real body: the table count a script reads is the number
// of outermost tables a walk of the stored records finds, and text appended by a script into the first cell of the first
// table reads back from that cell through the script.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/record_signatures.h"

#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace {

class JSONScriptsOnFixtures : public enginetest::EngineTest {
 protected:
  // The run's responses, parsed (the caller deletes them).
  cJSON* Run(const char* script) {
    char* result = item_->JSONScript(script, 0, nullptr);
    EXPECT_NE(result, nullptr) << script;
    cJSON* parsed = result ? cJSON_Parse(result) : nullptr;
    EXPECT_NE(parsed, nullptr) << (result ? result : "");
    if (result) session_.KavelDeallocPtr(result);
    return parsed;
  }
};

// Outermost tables: their begin records (nested tables begin with a record
// of their own signature).
long OutermostTables(const std::vector<testsupport::StoredRecord>& records) {
  long tables = 0;
  for (const testsupport::StoredRecord& record : records)
    if (record.signature == kSigTableBegin) ++tables;
  return tables;
}

const cJSON* ResultOf(const cJSON* responses, int index) {
  return cJSON_GetObjectItem(cJSON_GetArrayItem(responses, index), "result");
}

TEST_F(JSONScriptsOnFixtures, TheScriptCountsTablesAndWritesIntoANamedCell) {
  TARNO_REQUIRE_FIXTURES();
  int bodies = 0, tables = 0;
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    const std::vector<testsupport::StoredRecord> records = testsupport::SplitRecords(composite.records);
    UseRecords(testsupport::StreamOf(records), composite.item_name);
    ++bodies;
    const long count = OutermostTables(records);
    cJSON* counted = Run(R"([{"method":"GetCount","params":["Table"],"id":1}])");
    ASSERT_NE(counted, nullptr);
    ASSERT_TRUE(cJSON_IsNumber(ResultOf(counted, 0)));
    EXPECT_EQ(long(ResultOf(counted, 0)->valuedouble), count);
    cJSON_Delete(counted);
    if (count < 1) continue;
    ++tables;
    cJSON* written = Run(R"([{"method":"ZoomIn","params":["Table 1; Row 1; Column 1"],"id":1},)"
                         R"({"method":"AppendText","params":["ScriptCell"],"id":2},)"
                         R"({"method":"GetUnformattedText","params":[""],"id":3}])");
    ASSERT_NE(written, nullptr);
    const cJSON* text = ResultOf(written, 2);
    ASSERT_TRUE(cJSON_IsString(text)) << cJSON_PrintUnformatted(written);
    EXPECT_NE(std::string(text->valuestring).find("ScriptCell"), std::string::npos) << text->valuestring;
    cJSON_Delete(written);
  }
  if (!bodies) GTEST_SKIP() << "no fixture bodies";
  EXPECT_GT(tables, 0);
}

}  // namespace
