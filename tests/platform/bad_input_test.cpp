// Damaged database files and garbage values give statuses, never crashes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "platform/attach.h"
#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::StoreTest;

namespace {

// Serves the tests that need files: one helper builds a well-formed database to cut and damage,
// the other drives an open handle through reads and writes, whose statuses it ignores.
class BadInput : public StoreTest {
 protected:
  // A database with a few notes, items and an attachment, closed.
  std::string MakeGoodDatabase(const char* path) {
    DBHANDLE db = 0;
    EXPECT_EQ(DbCreate(path, "Good", &db), NOERROR);
    // Each round stores 3000 body bytes and 2000 attachment bytes, so the forty notes carry
    // 200,000 bytes of content for the damage to land in.
    for (int i = 0; i < 40; ++i) {
      NOTEHANDLE note = 0;
      EXPECT_EQ(NoteCreate(db, &note), 0);
      // Every fourth note is a form: i = 0, 4 and so on up to 36, ten in all. Note 4 is therefore
      // the form titled "Form4" that ExerciseDatabase looks up.
      uint16_t note_class = i % 4 == 0 ? NOTE_CLASS_FORM : NOTE_CLASS_DOCUMENT;
      EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &note_class), 0);
      std::string title = "Form" + std::to_string(i);
      EXPECT_EQ(ItemSetText(note, "$TITLE", title.data(), static_cast<uint16_t>(title.size())), 0);
      EXPECT_EQ(ItemCreateTextList(note, "List", "a", 1), 0);
      EXPECT_EQ(ItemAppendTextListEntry(note, "List", "bb", 2), 0);
      EXPECT_EQ(ItemSetNumber(note, "Number", i), 0);
      std::string body(3000, static_cast<char>('a' + i % 26));
      EXPECT_EQ(store_test::Append(note, "Body", TYPE_COMPOSITE, body), 0);
      EXPECT_EQ(AttachBytes(note, body.data(), 2000, "file.txt", 0), 0);
      EXPECT_EQ(NoteUpdate(note, 0), 0);
      NoteClose(note);
    }
    // Closed before the path is returned, so callers read the file after this handle has let go of
    // it.
    DbClose(db);
    return data_dir_ + "/" + path;
  }

  // Exercises every reading operation on a database; all must return. The
  // database may be damaged: any status is an answer, only a crash is not.
  void ExerciseDatabase(DBHANDLE db) {
    DbInfo info;
    (void)DbGetInfo(db, &info);
    NOTEID found;
    (void)DesignLookup(db, NOTE_CLASS_FORM, "-U", "Form4", 5, &found);
    (void)DbGetSpecialNoteID(db, 0x8004, &found);
    // The scan callback is a lambda without captures, as a plain function pointer requires, so the
    // vector reaches it through the context pointer.
    std::vector<NOTEID> ids;
    (void)DbScanNotes(db, NOTE_CLASS_ALL, [](void* ctx, NOTEID id, uint16_t) -> STATUS {
      static_cast<std::vector<NOTEID>*>(ctx)->push_back(id);
      return NOERROR;
    }, &ids);
    // These IDs are tried even if the scan failed or found nothing. An ID the scan also found is
    // simply opened twice.
    for (NOTEID id : {NOTEID{4}, NOTEID{8}, NOTEID{400}}) ids.push_back(id);
    for (NOTEID id : ids) {
      NOTEHANDLE note = 0;
      // An ID that does not open is skipped, because the steps below need a valid note handle.
      if (NoteOpen(db, id, 0, &note) != NOERROR) continue;
      char text[64];
      ItemConvertToText(note, "List", text, sizeof text, ",");
      store_test::DescribeItems(note);
      (void)AttachmentList(note, [](void* ctx, const AttachmentInfo& info) -> STATUS {
        // every attachment is tried, whatever the one before answered
        (void)AttachmentExtract(static_cast<NOTEHANDLE>(reinterpret_cast<uintptr_t>(ctx)), info.item,
                                [](void*, const void*, uint32_t) -> STATUS { return NOERROR; }, nullptr);
        return NOERROR;
      }, reinterpret_cast<void*>(static_cast<uintptr_t>(note)));
      (void)ItemSetText(note, "Changed", "x", 1);
      (void)NoteUpdate(note, 0);
      // The note is closed whatever the update answered, so a failed write does not leave the
      // handle open for the later DbClose.
      NoteClose(note);
    }
    NOTEHANDLE fresh = 0;
    // A new note sends the write path into the damaged file too; it is closed only if it was
    // created.
    if (NoteCreate(db, &fresh) == NOERROR) {
      (void)NoteUpdate(fresh, 0);
      NoteClose(fresh);
    }
  }
};

}  // namespace

TEST_F(BadInput, FilesThatAreNoDatabaseOfOursAreRefused) {
  std::string good = store_test::ReadFile(MakeGoodDatabase("good.nsf"));
  // More than two blocks of 4096 bytes must exist: the cuts below then give real prefixes, and
  // size() - 4096 cannot wrap around.
  ASSERT_GT(good.size(), 8192u);
  sqlite3* conn = nullptr;
  // This file is a sound SQLite database with one unrelated table, so a readable SQLite format
  // alone must not be enough to open it.
  ASSERT_EQ(sqlite3_open((data_dir_ + "/foreign.nsf").c_str(), &conn), SQLITE_OK);
  sqlite3_exec(conn, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
  sqlite3_close(conn);
  // The magic-only case gives its length of 16 explicitly to keep the zero byte that ends the
  // SQLite signature; with the filler it is 5016 bytes long.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text.nsf", "This is a text file, not a database.\n"},
      {"empty.nsf", ""},
      {"header-only.nsf", good.substr(0, 100)},
      {"half.nsf", good.substr(0, good.size() / 2)},
      {"one-page-short.nsf", good.substr(0, good.size() - 4096)},
      {"magic-only.nsf", std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f')},
  };
  for (const Case& c : cases) store_test::WriteFile(data_dir_ + "/" + c.name, c.bytes);
  for (const char* name : {"text.nsf", "empty.nsf", "header-only.nsf", "half.nsf",
                           "one-page-short.nsf", "magic-only.nsf", "foreign.nsf"}) {
    // Starting from 7 makes the zero check below meaningful: a refused open has to clear the
    // handle, not just leave it alone.
    DBHANDLE db = 7;
    EXPECT_EQ(DbOpen(name, &db), ERR_CORRUPT_DATABASE) << name;
    EXPECT_EQ(db, 0u);
  }
  // The refused files are left as they were.
  EXPECT_EQ(store_test::ReadFile(data_dir_ + "/text.nsf"), cases[0].bytes);
  EXPECT_EQ(store_test::ReadFile(data_dir_ + "/half.nsf"), cases[3].bytes);
}

// Seeded: damaged copies of a good database; whatever opens is used fully.
TEST_F(BadInput, FuzzedDatabaseFilesNeverCrash) {
  std::string good = store_test::ReadFile(MakeGoodDatabase("good.nsf"));
  // The generator gives the same sequence on each run, so a failing round can be repeated as long
  // as the good file keeps its size and content.
  std::mt19937 random(20260412);
  int opened = 0;
  for (int round = 0; round < 60; ++round) {
    std::string bytes = good;
    // Between 1 and 40 bytes are overwritten; positions may repeat, and a new byte may happen to
    // equal the old one.
    int damage = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < damage; ++i) {
      size_t at = random() % bytes.size();
      // Every third round aims at offsets 100 to 4099, just behind SQLite's 100-byte file header,
      // where damage is likelier to matter than in note bodies.
      if (round % 3 == 0) at = 100 + random() % 4000;  // the schema page and first tables
      bytes[at] = static_cast<char>(random());
    }
    // Nine of the sixty rounds (0, 7, up to 56) also lose their tail, possibly down to an empty
    // file.
    if (round % 7 == 0) bytes.resize(random() % bytes.size());
    std::string name = "fuzz" + std::to_string(round) + ".nsf";
    store_test::WriteFile(data_dir_ + "/" + name, bytes);
    DBHANDLE db = 0;
    STATUS status = DbOpen(name.c_str(), &db);
    if (status != NOERROR) {
      EXPECT_TRUE(status == ERR_CORRUPT_DATABASE || status == ERR_IO) << status;
      continue;
    }
    ++opened;
    ExerciseDatabase(db);
    // Closing must succeed even after reads and writes on damaged content have failed.
    EXPECT_EQ(DbClose(db), NOERROR);
  }
  // Without this floor the test could pass with each file refused and ExerciseDatabase never run;
  // at least six must open.
  EXPECT_GT(opened, 5);
}

TEST(BadValues, FuzzedValuesConvertToTextWithinTheBuffer) {
  std::mt19937 random(7);
  const uint16_t types[] = {TYPE_TEXT,  TYPE_TEXT_LIST, TYPE_NUMBER, TYPE_NUMBER_RANGE,
                            TYPE_TIME,  TYPE_TIME_RANGE, TYPE_OBJECT, TYPE_COMPOSITE};
  for (int round = 0; round < 5000; ++round) {
    std::string value(2 + random() % 64, '\0');
    for (char& c : value) c = static_cast<char>(random());
    if (round % 4 != 0) value[2] = static_cast<char>(random() % 6);  // small counts
    if (value.size() > 3) value[3] = 0;
    uint16_t type = types[round % 8];
    // The type goes into the first two bytes, low byte first, so the converter takes the intended
    // branch although the rest is random.
    value[0] = static_cast<char>(type);
    value[1] = static_cast<char>(type >> 8);
    // Sizes run from 1 to 80. At size 1 only the terminator fits, so the returned length has to be
    // 0.
    uint32_t size = 1 + random() % 80;
    // Eight marker bytes follow the size the converter is told about; the first of them shows
    // whether it wrote one byte too far.
    std::vector<char> buf(size + 8, '\x55');
    uint32_t n = ValueToText(value.data(), static_cast<uint32_t>(value.size()), buf.data(), size, ";");
    // The length leaves out the terminator, so it must stay below size. A failure stops here,
    // before n is used as an index.
    ASSERT_LT(n, size);
    ASSERT_EQ(buf[n], '\0');
    ASSERT_EQ(buf[size], '\x55') << "wrote past the buffer";
  }
}

// Random patterns have no known right answer, so the test compares related calls: it changes a
// pattern in a way whose effect is known and checks the result against the first one.
TEST(BadValues, FuzzedPatternsKeepTheirRules) {
  std::mt19937 random(11);
  const char alphabet[] = "+-*(UWgiKn;=#.hsy~C04";
  auto text = [&](size_t max) {
    std::string out;
    // Lengths run from 0 to max - 1, and the subtraction keeps the array's terminating zero from
    // being picked.
    for (size_t i = random() % max; i > 0; --i) out += alphabet[random() % (sizeof alphabet - 1)];
    return out;
  };
  for (int round = 0; round < 5000; ++round) {
    std::string flags = text(8), pattern = text(10);
    if (!flags.empty() && flags[0] == '(') flags.erase(0, 1);
    bool match = DesignFlagsMatch(flags.c_str(), pattern.c_str());
    // An opening "(" changes nothing.
    if (pattern.empty() || pattern[0] != '(') {
      EXPECT_EQ(DesignFlagsMatch(flags.c_str(), ("(" + pattern).c_str()), match) << pattern;
    }
    // A further "-" clause naming a present flag always fails the match.
    std::string letters = flags;
    // The signs are taken out because they would start new clauses once the letters are put in a
    // pattern: "U+g" leaves "Ug".
    letters.erase(std::remove_if(letters.begin(), letters.end(),
                                 [](char c) { return c == '+' || c == '-' || c == '*'; }),
                  letters.end());
    if (!letters.empty()) {
      // For flags "gU" and pattern "+U", picking "g" gives "+U-g", which must fail whatever "+U"
      // alone answered.
      std::string excluding = pattern + "-" + letters.substr(random() % letters.size(), 1);
      EXPECT_FALSE(DesignFlagsMatch(flags.c_str(), excluding.c_str())) << flags << " / " << excluding;
      // All the letters come from the flags, so requiring them adds a condition already met and
      // the first answer must stand.
      std::string requiring = pattern + "*" + letters;
      EXPECT_EQ(DesignFlagsMatch(flags.c_str(), requiring.c_str()), match) << flags << " / " << requiring;
    }
  }
}

TEST_F(BadInput, FuzzedFileObjectsGiveStatuses) {
  DBHANDLE db = CreateDb();
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db, &note), NOERROR);
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    std::string value(random() % 60, '\0');
    // About two bytes in three are zero, so numbers spanning several bytes often stay small and
    // get past simple range checks.
    for (char& c : value) c = static_cast<char>(random() % 3 == 0 ? random() : 0);
    BLOCKID item;
    ASSERT_EQ(store_test::Append(note, "$FILE", TYPE_OBJECT, value, 0, &item), NOERROR);
    AttachmentInfo info;
    STATUS status = AttachmentInfoOf(note, item, &info);
    EXPECT_TRUE(status == NOERROR || status == ERR_CORRUPT_VALUE || status == ERR_ATTACHMENT) << status;
    // The information may be readable by chance, but extracting must fail, so NOERROR is not
    // accepted here as it is above.
    status = AttachmentExtract(note, item, [](void*, const void*, uint32_t) -> STATUS { return NOERROR; },
                               nullptr);
    EXPECT_TRUE(status == ERR_CORRUPT_VALUE || status == ERR_ATTACHMENT) << status;
    // Removing the item keeps the note from growing over the 2000 rounds and leaves the next value
    // as the only "$FILE" item.
    EXPECT_EQ(ItemDeleteByBlock(note, item), 0);
  }
  NoteClose(note);
}
