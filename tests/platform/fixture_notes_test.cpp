// Real notes written by real installations: stored and read back unchanged,
// and their design notes found by the look-ups the system makes.
#include <cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::StoreTest;

namespace {

namespace fs = std::filesystem;

// Loads exported notes, each a folder with a note.json and its value files, into new databases and
// checks them there. StoreFixture turns one folder into a stored note, with ClassOf, FlagsOf and
// ItemValue translating the JSON, and keeps the note's ID and item descriptions in a LoadedNote.
// LoadSource does this for a whole source and returns the results keyed by folder name, which the
// tests use as expected values. Both tests close the databases after loading and open them again
// before reading.
std::string FixturesDir() {
  const char* configured = std::getenv("TARNO_FIXTURES");
  return configured && *configured ? configured : TARNO_FIXTURES_DIR;
}

// Maps the class name in note.json to the note class. A name not in the table counts as a
// document, so a misspelt class raises no error here.
uint16_t ClassOf(const std::string& name) {
  static const std::map<std::string, uint16_t> classes = {
      {"document", NOTE_CLASS_DOCUMENT},      {"helpaboutdocument", NOTE_CLASS_INFO},
      {"form", NOTE_CLASS_FORM},              {"view", NOTE_CLASS_VIEW},
      {"helpusingdocument", NOTE_CLASS_HELP}, {"filter", NOTE_CLASS_FILTER},
      {"sharedfield", NOTE_CLASS_FIELD}};
  auto found = classes.find(name);
  if (found == classes.end()) return NOTE_CLASS_DOCUMENT;
  return found->second;
}

// Combines the bits of the named flags, so "sign" with "summary" gives ITEM_SIGN | ITEM_SUMMARY.
// Unknown names are passed over, and an item without flags gives 0 because cJSON_ArrayForEach
// accepts a null array.
uint16_t FlagsOf(const cJSON* flags) {
  static const std::map<std::string, uint16_t> bits = {
      {"sign", ITEM_SIGN},           {"seal", ITEM_SEAL},       {"summary", ITEM_SUMMARY},
      {"authors", ITEM_READWRITERS}, {"names", ITEM_NAMES},     {"placeholder", ITEM_PLACEHOLDER},
      {"protected", ITEM_PROTECTED}, {"readers", ITEM_READERS}};
  uint16_t result = 0;
  const cJSON* flag;
  cJSON_ArrayForEach(flag, flags) {
    auto found = bits.find(cJSON_GetStringValue(flag));
    if (found != bits.end()) result |= found->second;
  }
  return result;
}

// Lays out a text list value: a count word, one length word per text, then the texts back to back
// without terminators. Words have the low byte first, so "ab" and "c" become 02 00, 02 00, 01 00
// and the bytes of "abc".
std::string TextListValue(const cJSON* texts) {
  std::string counts, bodies;
  const cJSON* text;
  cJSON_ArrayForEach(text, texts) {
    std::string entry = cJSON_GetStringValue(text);
    counts += std::string{static_cast<char>(entry.size() & 0xFF), static_cast<char>(entry.size() >> 8)};
    bodies += entry;
  }
  uint16_t count = static_cast<uint16_t>(cJSON_GetArraySize(texts));
  return std::string{static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)} + counts + bodies;
}

// The value of one item of note.json (bytes after the type word).
std::string ItemValue(const fs::path& folder, const cJSON* item) {
  // The first key present decides the form, in the order file, text, texts, number.
  if (const cJSON* file = cJSON_GetObjectItem(item, "file"))
    return store_test::ReadFile((folder / cJSON_GetStringValue(file)).string());
  if (const cJSON* text = cJSON_GetObjectItem(item, "text")) return cJSON_GetStringValue(text);
  if (const cJSON* texts = cJSON_GetObjectItem(item, "texts")) return TextListValue(texts);
  // A number is stored as the bytes of the double in the machine's own byte order.
  double number = cJSON_GetNumberValue(cJSON_GetObjectItem(item, "number"));
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

// Keeps what the store must give back. The id stays 0 when note.json could not be parsed.
struct LoadedNote {
  NOTEID id = 0;
  std::vector<std::string> items;  // as appended, "name:type:flags:value"
};

// Stores one fixture note; returns its ID and what it holds.
LoadedNote StoreFixture(DBHANDLE db, const fs::path& folder) {
  LoadedNote loaded;
  std::string json = store_test::ReadFile((folder / "note.json").string());
  cJSON* root = cJSON_Parse(json.c_str());
  EXPECT_NE(root, nullptr) << folder;
  // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so the failure
  // is recorded above and the default LoadedNote goes back.
  if (root == nullptr) return loaded;
  NOTEHANDLE note = 0;
  EXPECT_EQ(NoteCreate(db, &note), NOERROR);
  uint16_t note_class = ClassOf(cJSON_GetStringValue(cJSON_GetObjectItem(root, "class")));
  EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &note_class), 0);
  const cJSON* item;
  cJSON_ArrayForEach(item, cJSON_GetObjectItem(root, "items")) {
    const char* name = cJSON_GetStringValue(cJSON_GetObjectItem(item, "name"));
    uint16_t type = static_cast<uint16_t>(cJSON_GetNumberValue(cJSON_GetObjectItem(item, "type")));
    EXPECT_EQ(store_test::Append(note, name, type, ItemValue(folder, item),
                                 FlagsOf(cJSON_GetObjectItem(item, "flags"))),
              NOERROR);
  }
  // name and the item pointers refer into this tree, so it is freed only after the last Append.
  cJSON_Delete(root);
  // Described from the open note before the update, so the later comparison shows anything that
  // storing and reading changed, item order included.
  loaded.items = store_test::DescribeItems(note);
  EXPECT_EQ(NoteUpdate(note, 0), NOERROR) << folder;
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &loaded.id), 0);
  NoteClose(note);
  return loaded;
}

class FixtureNotes : public StoreTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the base class sets up nothing and the test body does not
    // run.
    if (!fs::is_directory(FixturesDir())) GTEST_SKIP() << "no fixtures at " << FixturesDir();
    StoreTest::SetUp();
  }

  // Stores every note of one source, in folder order, into a database named after it.
  std::map<std::string, LoadedNote> LoadSource(const std::string& source) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(fs::path(FixturesDir()) / source))
      if (fs::exists(entry.path() / "note.json")) folders.push_back(entry.path());
    // directory_iterator promises no order; sorting stores the notes in the same order on every
    // run.
    std::sort(folders.begin(), folders.end());
    std::map<std::string, LoadedNote> notes;
    DBHANDLE db = CreateDb(("fixtures/" + source + ".nsf").c_str(), source.c_str());
    for (const fs::path& folder : folders) notes[folder.filename().string()] = StoreFixture(db, folder);
    return notes;
  }
};

}  // namespace

TEST_F(FixtureNotes, EveryNoteReadsBackExactlyAsStored) {
  size_t checked = 0, stored = 0;
  for (const auto& source : fs::directory_iterator(FixturesDir())) {
    if (!source.is_directory()) continue;
    std::string name = source.path().filename().string();
    std::map<std::string, LoadedNote> notes = LoadSource(name);
    stored += notes.size();
    // LoadSource leaves its database open. Closing it first makes the reads below go through a
    // fresh open.
    CloseDbs();
    DBHANDLE db = OpenDb(("fixtures/" + name + ".nsf").c_str());
    for (const auto& [folder, loaded] : notes) {
      NOTEHANDLE note = 0;
      ASSERT_EQ(NoteOpen(db, loaded.id, 0, &note), NOERROR) << name << "/" << folder;
      EXPECT_EQ(store_test::DescribeItems(note), loaded.items) << name << "/" << folder;
      NoteClose(note);
      ++checked;
    }
    CloseDbs();
  }
  // Without this, a fixtures folder with no notes in it would pass.
  EXPECT_GT(checked, 0u);
  EXPECT_EQ(checked, stored) << "every stored note was read back";
}

// Tries names with patterns that must match and patterns that must not, since class, pattern and
// name decide together. "Footer" is found as 0018 with the subform pattern but not with the form
// pattern, and "employeeMyClosedTickets" is note 0009 in the form class and 0016 in the view
// class.
TEST_F(FixtureNotes, DesignNotesAreFoundByTheirKindsLookUps) {
  const std::string jnx = "HCL-TECH-SOFTWARE+domino-jnx", tickets = "OpenNTF+TroubleTickets",
                    scrum = "OpenNTF+myWebGate-Scrum";
  const char* form = "-FQMUGXWy#i:|@0nK;g~%z^";
  const char* subform = "(+U-40n*";
  const char* page = "(+-*W";
  const char* file = "+g-K[];`,";
  const char* view = "-G40n^";
  struct Case {
    std::string source;
    const char* name;
    uint16_t note_class;
    const char* pattern;
    const char* folder;  // the fixture expected, or "" for none
  } cases[] = {
      {jnx, "Footer", NOTE_CLASS_FORM, subform, "0018"},
      {jnx, "Footer", NOTE_CLASS_FORM, "+U", "0018"},
      {jnx, "Footer", NOTE_CLASS_FORM, form, ""},
      {jnx, "ImportedNav", NOTE_CLASS_FORM, page, "0014"},
      {jnx, "ImportedNav", NOTE_CLASS_FORM, form, ""},
      {jnx, "ImportedNav", NOTE_CLASS_FORM, subform, ""},
      {jnx, "messages.xsp", NOTE_CLASS_FORM, "*g;", "0006"},
      {jnx, "messages.xsp", NOTE_CLASS_FORM, "*gK", ""},
      {jnx, "messages.xsp", NOTE_CLASS_FORM, file, ""},
      {jnx, "Home.xsp", NOTE_CLASS_FORM, "*gK", "0023"},
      {jnx, "Home.xsp", NOTE_CLASS_FORM, "*g;", ""},
      {jnx, "test.css", NOTE_CLASS_FORM, "+=", "0017"},
      {jnx, "test.css", NOTE_CLASS_FORM, "(+g=-/*", "0017"},
      {jnx, "test.css", NOTE_CLASS_FORM, file, ""},
      {jnx, "largels.txt", NOTE_CLASS_FORM, file, "0009"},
      {jnx, "largels.txt", NOTE_CLASS_FORM, "(+g=-/*", "0009"},
      {jnx, "largels.txt", NOTE_CLASS_FORM, "+i", ""},
      {jnx, "Untitled 2.gif", NOTE_CLASS_FORM, "+i", "0011"},
      {jnx, "Untitled 2.gif", NOTE_CLASS_FORM, form, ""},
      {jnx, "test.theme", NOTE_CLASS_FORM, "*~Cg", "0020"},
      {jnx, "test.theme", NOTE_CLASS_FORM, file, ""},
      {jnx, "All", NOTE_CLASS_VIEW, view, "0027"},
      {jnx, "test alias for view 2", NOTE_CLASS_VIEW, view, "0032"},
      {jnx, "js lib", NOTE_CLASS_FILTER, "+h", "0057"},
      {jnx, "js lib", NOTE_CLASS_FILTER, "+.", ""},
      {jnx, "js lib", NOTE_CLASS_FILTER, "(+s-jh.*", ""},
      {jnx, "ssjs large lib", NOTE_CLASS_FILTER, "+.", "0058"},
      {jnx, "testfield2", NOTE_CLASS_FIELD, "*", "0007"},
      {jnx, "Test LS Form", NOTE_CLASS_FORM, form, "0002"},
      {jnx, "Test LS Form", NOTE_CLASS_FORM, "-U-W", "0002"},
      {tickets, "main", NOTE_CLASS_FORM, "(+-*#", "0008"},
      {tickets, "main", NOTE_CLASS_FORM, form, ""},
      {tickets, "employeeMyClosedTickets", NOTE_CLASS_FORM, page, "0009"},
      {tickets, "employeeMyClosedTickets", NOTE_CLASS_VIEW, view, "0016"},
      {tickets, "employeeMyClosedTickets", NOTE_CLASS_FORM, form, ""},
      {tickets, "ticket", NOTE_CLASS_FORM, form, "0007"},
      {scrum, "$All", NOTE_CLASS_VIEW, view, "0013"},
      {scrum, "Admin\\All Documents", NOTE_CLASS_VIEW, view, "0013"},
      {scrum, "pgWebStart", NOTE_CLASS_FORM, "+W", "0011"},
  };
  // Named notes: the test needs each of them.
  for (const Case& c : cases) {
    // Checked for all rows before anything is loaded: one missing fixture skips the whole test,
    // and LoadSource would throw on a source folder that does not exist. Rows that expect no note
    // need no fixture.
    if (*c.folder && !fs::exists(fs::path(FixturesDir()) / c.source / c.folder / "note.json"))
      GTEST_SKIP() << "fixture note missing: " << c.source << "/" << c.folder;
  }
  std::map<std::string, std::map<std::string, LoadedNote>> sources;
  for (const std::string& source : {jnx, tickets, scrum}) sources[source] = LoadSource(source);
  std::map<std::string, DBHANDLE> dbs;
  CloseDbs();
  for (const std::string& source : {jnx, tickets, scrum})
    dbs[source] = OpenDb(("fixtures/" + source + ".nsf").c_str());
  for (const Case& c : cases) {
    NOTEID id = 0;
    STATUS status = DesignLookup(dbs[c.source], c.note_class, c.pattern, c.name,
                                 static_cast<uint16_t>(std::strlen(c.name)), &id);
    if (*c.folder == '\0') {
      EXPECT_EQ(status, ERR_NOTE_NOT_FOUND) << c.name << " with " << c.pattern;
    } else {
      EXPECT_EQ(status, NOERROR) << c.name << " with " << c.pattern;
      // The note is told by the ID StoreFixture recorded, so finding a different note of the same
      // name fails too.
      EXPECT_EQ(id, sources[c.source][c.folder].id) << c.name << " with " << c.pattern;
    }
  }
}
