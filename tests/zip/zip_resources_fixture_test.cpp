// The image and file resources of the real notes written as package
// entries: each entry holds the data of its resource's segment records, as
// an independent script reads them from the fixtures.
#include <string>

#include "platform/design.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_database.h"
#include "tests/zip/zip_test_support.h"

namespace ziptest {
namespace {

using testsupport::FixtureNote;

// The item's type is not looked at, so an item of any type under this exact, case-sensitive name
// counts.
bool Has(const FixtureNote& note, const std::string& name) {
  for (const testsupport::ItemSpec& item : note.items)
    if (item.name == name) return true;
  return false;
}

// An item of another type is passed over even if its name matches. The empty string stands for
// both a missing and an empty text.
std::string Text(const FixtureNote& note, const std::string& name) {
  for (const testsupport::ItemSpec& item : note.items)
    if (item.name == name && item.type == plat::TYPE_TEXT) return std::string(item.value.begin(), item.value.end());
  return "";
}

// The first name of "$TITLE", a text or a list's first entry.
std::string Title(const FixtureNote& note) {
  for (const testsupport::ItemSpec& item : note.items) {
    if (item.name != "$TITLE") continue;
    if (item.type == plat::TYPE_TEXT) return std::string(item.value.begin(), item.value.end());
    // The size check makes sure both length bytes exist before they are read. The length is stored
    // low byte first, so bytes 0x05 0x01 give 5 + 256 = 261, and the text is taken from byte 4 on.
    if (item.type == plat::TYPE_TEXT_LIST && item.value.size() >= 4) {
      const size_t length = item.value[2] | (item.value[3] << 8);
      return std::string(item.value.begin() + 4, item.value.begin() + 4 + long(length));
    }
  }
  return "";
}

class ZipResourcesFixture : public ZipTest {};

TEST_F(ZipResourcesFixture, EntriesHoldTheSegmentData) {
  TARNO_REQUIRE_FIXTURES();
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  int written = 0;
  int database = 0;
  for (const FixtureNote& note : testsupport::FixtureNotes()) {
    const bool image = Has(note, "$ImageData");
    // A "$FileData" item alone is not enough: the note's flags must match the pattern too. An
    // image needs no such check, and a note with "$ImageData" is handled as an image whatever else
    // it holds.
    const bool file = Has(note, "$FileData") && plat::DesignFlagsMatch(Text(note, "$Flags").c_str(), "(+g=-/*");
    if (!image && !file) continue;
    SCOPED_TRACE(note.folder);
    // A database of its own: several resources share a name.
    testsupport::TestDatabase db("resource" + std::to_string(++database) + ".nsf");
    db.AddNote(note.Spec());
    // The entry is named after the fixture's folder and item. The title serves just to find the
    // resource in the database.
    const std::string entry = note.folder + (image ? "/$ImageData" : "/$FileData");
    // Both functions have the same signature, so one pointer and one call serve both kinds.
    const auto add = image ? &zipstorage::AddImageResourceToZip : &zipstorage::AddFileResourceToZip;
    EXPECT_EQ(add(&session_, &storage, entry.c_str(), "", db.path().c_str(), Title(note).c_str()), 0);
    ++written;
  }
  // Without this the test could pass with no resource added, as the script would have nothing to
  // compare.
  EXPECT_GT(written, 0);
  // Closing has to come before the copy to disk, because a ZIP's directory is written last, when
  // the writer closes.
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  const std::string path = Path("resources.zip");
  ASSERT_EQ(storage.WriteZipBufferToFile(path.c_str()), 0);
  const CommandResult check = RunCommand("python3 " + Quoted(std::string(TARNO_SOURCE_DIR) + "/tests/zip/resource_entries.py") +
                                         " " + Quoted(path) + " " + Quoted(testsupport::FixturesDirectory()));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // The exit code alone would not show how many entries the script looked at, so its reported
  // count is compared as well.
  EXPECT_NE(check.output.find(std::to_string(written) + " entries checked"), std::string::npos) << check.output;
}

TEST_F(ZipResourcesFixture, MissingOrEmptyResources) {
  testsupport::TestDatabase db("resources.nsf");
  db.AddDesignNote(testsupport::DesignKind::ImageResource, "blank.gif");
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  EXPECT_EQ(zipstorage::AddImageResourceToZip(&session_, &storage, "a.gif", "", db.path().c_str(), "none.gif"), 1028);
  // Connected, but its (blank) item holds no picture.
  EXPECT_EQ(zipstorage::AddImageResourceToZip(&session_, &storage, "b.gif", "", db.path().c_str(), "blank.gif"), 1028);
  EXPECT_EQ(zipstorage::AddFileResourceToZip(&session_, &storage, "c.css", "", db.path().c_str(), "none.css"), 1028);
  // A null storage gives the same status as a resource that is not found.
  EXPECT_EQ(zipstorage::AddFileResourceToZip(&session_, nullptr, "c.css", "", db.path().c_str(), "none.css"), 1028);
  // The failed calls must not leave a name in the list, or it would show entries that the ZIP does
  // not hold.
  EXPECT_EQ(storage.entries, nullptr);
  storage.CloseZipWriter();
}

}  // namespace
}  // namespace ziptest
