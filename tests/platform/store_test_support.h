// A fresh data directory per test, and small helpers for store tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace store_test {

// The folder for this test's files: $TARNO_TEST_TMP, else TMPDIR, else /tmp.
inline std::string TestFolder() {
  const char* base = std::getenv("TARNO_TEST_TMP");
  if (base == nullptr || *base == '\0') base = std::getenv("TMPDIR");
  if (base == nullptr || *base == '\0') base = "/tmp";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::string(base) + "/store-" + std::to_string(getpid()) + "-" + name;
}

// Points NOTES_DATA_DIR at an empty folder of its own and removes it after.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TestFolder();
    std::filesystem::remove_all(root_);
    data_dir_ = root_ + "/data";
    std::filesystem::create_directories(data_dir_);
    setenv("NOTES_DATA_DIR", data_dir_.c_str(), 1);
  }
  void TearDown() override {
    CloseDbs();
    unsetenv("NOTES_DATA_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Creates a database and keeps it open; closed at the end of the test.
  plat::DBHANDLE CreateDb(const char* path = "test.nsf", const char* title = "Test") {
    plat::DBHANDLE db = 0;
    EXPECT_EQ(plat::DbCreate(path, title, &db), plat::NOERROR);
    open_dbs_.push_back(db);
    return db;
  }
  plat::DBHANDLE OpenDb(const char* path = "test.nsf") {
    plat::DBHANDLE db = 0;
    EXPECT_EQ(plat::DbOpen(path, &db), plat::NOERROR);
    open_dbs_.push_back(db);
    return db;
  }
  void CloseDbs() {
    for (plat::DBHANDLE db : open_dbs_) plat::DbClose(db);
    open_dbs_.clear();
  }
  ~StoreTest() override { CloseDbs(); }

  std::string root_;
  std::string data_dir_;
  std::vector<plat::DBHANDLE> open_dbs_;
};

// A database and one new, unsaved note in it, closed after the test.
class StoreNoteTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
    ASSERT_EQ(plat::NoteCreate(db_, &note_), plat::NOERROR);
  }
  void TearDown() override {
    plat::NoteClose(note_);
    StoreTest::TearDown();
  }
  plat::DBHANDLE db_ = 0;
  plat::NOTEHANDLE note_ = 0;
};

// The number of notes in a database.
inline int CountNotes(plat::DBHANDLE db) {
  int count = 0;
  EXPECT_EQ(plat::DbScanNotes(db, plat::NOTE_CLASS_ALL, [](void* c, plat::NOTEID, uint16_t) -> plat::STATUS {
    ++*static_cast<int*>(c);
    return plat::NOERROR;
  }, &count), 0);
  return count;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends an item with a zero-terminated name.
[[nodiscard]] inline plat::STATUS Append(plat::NOTEHANDLE note, const char* name, uint16_t type,
                           const std::string& value, uint16_t flags = 0,
                           plat::BLOCKID* block = nullptr) {
  return plat::ItemAppend(note, flags, name, static_cast<uint16_t>(std::strlen(name)), type,
                          value.data(), static_cast<uint32_t>(value.size()), block);
}

// The value of an item (after its type word).
inline std::string ValueOf(const plat::ItemRef& ref) {
  const char* p = static_cast<const char*>(plat::LockBlock(ref.value));
  std::string value = p ? std::string(p + 2, ref.length - 2) : std::string();
  plat::UnlockBlock(ref.value);
  return value;
}

// Every item of a note as "name:type:flags:value" lines, in order; a note
// whose items cannot be read (a damaged or closed one) gives the lines read
// before the failure.
inline std::vector<std::string> DescribeItems(plat::NOTEHANDLE note) {
  std::vector<std::string> lines;
  (void)plat::ItemScan(
      note,
      [](void* ctx, const char* name, uint16_t name_len, const plat::ItemRef& ref) -> plat::STATUS {
        auto* out = static_cast<std::vector<std::string>*>(ctx);
        out->push_back(std::string(name, name_len) + ":" + std::to_string(ref.type) + ":" +
                       std::to_string(ref.flags) + ":" + ValueOf(ref));
        return plat::NOERROR;
      },
      &lines);
  return lines;
}

// Stores a new note of the class with text items name=value; returns its ID.
inline plat::NOTEID StoreNote(plat::DBHANDLE db, uint16_t note_class,
                              const std::vector<std::pair<std::string, std::string>>& texts) {
  plat::NOTEHANDLE note = 0;
  EXPECT_EQ(plat::NoteCreate(db, &note), plat::NOERROR);
  EXPECT_EQ(plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class), plat::NOERROR);
  for (const auto& [name, value] : texts)
    EXPECT_EQ(plat::ItemSetText(note, name.c_str(), value.data(), static_cast<uint16_t>(value.size())),
              plat::NOERROR);
  EXPECT_EQ(plat::NoteUpdate(note, 0), plat::NOERROR);
  plat::NOTEID id = 0;
  EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_ID, &id), 0);
  plat::NoteClose(note);
  return id;
}

}  // namespace store_test
