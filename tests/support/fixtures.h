// The real notes under the fixture folder: `<source>/<nnnn>/note.json` plus
// `<k>.bin` raw item values. Tests read them, import them into a stand-in
// database and walk their composite values.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/types.h"
#include "tests/support/test_database.h"

namespace testsupport {

// The fixture folder: $TARNO_FIXTURES, else the build's TARNO_FIXTURES_DIR;
// "" when that folder has no notes.
std::string FixturesDirectory();

// Skips the running test when there are no fixtures.
#define TARNO_REQUIRE_FIXTURES()                                                 \
  do {                                                                           \
    if (::testsupport::FixturesDirectory().empty())                              \
      GTEST_SKIP() << "no fixture notes (set TARNO_FIXTURES to their folder)";   \
  } while (0)

struct FixtureNote {
  std::string folder;      // e.g. "OpenNTF+XPagesToolkit/0007"
  std::string source;      // repository@commit
  std::string path;        // file within that repository
  std::string class_name;  // "form", "view", "document", ...
  uint16_t note_class = 0;
  std::vector<ItemSpec> items;  // in the note's order, values without type words

  NoteSpec Spec() const { return {note_class, items}; }
};

// Note class of a fixture class name; throws for an unknown one.
uint16_t FixtureNoteClass(const std::string& class_name);
// Item flag bits of the fixture's flag names; throws for an unknown one.
uint16_t FixtureItemFlags(const std::vector<std::string>& names);

// Reads one note folder (throws std::runtime_error on a bad one).
FixtureNote ReadFixtureNote(const std::string& root, const std::string& folder);
// Every note under the fixture folder, ordered by folder name; read once and
// kept for the process. Empty when there are no fixtures.
const std::vector<FixtureNote>& FixtureNotes();

// One composite value of a fixture note: every item of one name, their
// records concatenated in item order (type words left out; a value of odd
// length gets its pad byte before the next one).
struct FixtureComposite {
  const FixtureNote* note = nullptr;
  std::string item_name;
  size_t item_count = 0;
  Bytes records;
};
std::vector<FixtureComposite> FixtureComposites(const std::vector<FixtureNote>& notes);

// Offset and length of each record of a stored stream, in order, up to
// where the headers stop making sense.
std::vector<std::pair<size_t, uint32_t>> RecordSpans(const Bytes& records);

// The stream as the write-back stores it: every record of odd length is
// followed by a zero pad byte, whatever byte stood there before (the
// fixtures hold other bytes there). Stops where the headers stop making
// sense.
Bytes WithZeroPads(const Bytes& records);

// A fixture note imported into a database.
struct ImportedFixture {
  const FixtureNote* note = nullptr;
  plat::NOTEID id = 0;
};
std::vector<ImportedFixture> ImportFixtures(TestDatabase& db, const std::vector<FixtureNote>& notes);
// The imported copy of a fixture note, or null.
const ImportedFixture* FindImported(const std::vector<ImportedFixture>& imported, const FixtureNote* note);

}  // namespace testsupport
