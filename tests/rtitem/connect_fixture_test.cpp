// The real notes: an item connected to each of their rich text items and
// committed and saved without a change stores the same record stream again.
#include <map>

#include "platform/database.h"
#include "richtext/records/loader.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/fixtures.h"

namespace itemtest {
namespace {

class FixtureConnect : public ItemTest {};

TEST_F(FixtureConnect, CommitWithoutChangeKeepsEveryRecordStream) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  std::map<const testsupport::FixtureNote*, plat::NOTEID> ids;
  for (const auto& imported : testsupport::ImportFixtures(db_, notes)) ids[imported.note] = imported.id;
  const auto composites = testsupport::FixtureComposites(notes);
  ASSERT_FALSE(composites.empty());
  for (const testsupport::FixtureComposite& composite : composites) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    const plat::NOTEID id = ids.at(composite.note);
    {
      KavelRTItem item(&session_);
      // A note whose "$Fonts" is not composite data answers the font
      // table's 257, connected all the same.
      const uint16_t status = item.Connect("", db_.path().c_str(), uint32_t(id),
                                           composite.item_name.c_str(), 0, nullptr);
      ASSERT_TRUE(status == 0 || status == kStatusBadInput) << status;
      ASSERT_EQ(item.IsConnected, 1);
      item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
      ASSERT_TRUE(RecordListIsComplete(item.Backend->records));
      item.CacheRecords = 1;
      ASSERT_EQ(item.Save(), 0);
    }
    RAZAviZiredod session;
    plat::DBHANDLE db = 0;
    plat::NOTEHANDLE reopened = 0;
    ASSERT_EQ(plat::DbOpen(db_.path().c_str(), &db), 0);
    ASSERT_EQ(plat::NoteOpen(db, id, 0, &reopened), 0);
    const Bytes stored = StoredRecords(reopened, composite.item_name);
    plat::NoteClose(reopened);
    plat::DbClose(db);
    EXPECT_EQ(stored, testsupport::WithZeroPads(composite.records));
  }
}

}  // namespace
}  // namespace itemtest
