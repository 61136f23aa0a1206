/*
 * Finds the fixture folder, reads its notes once, and prepares their composite values and database
 * copies for tests. FixtureNotes drives the reading: it takes the directory, lists the note
 * folders in sorted order and reads each one. Composites and imported notes hold pointers to the
 * notes they came from, so the vector of notes must outlive them and must not be resized.
 */
#include "tests/support/fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "richtext/records/record_header.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// With an error code, a folder that cannot be opened counts as having no entries instead of
// throwing.
bool HasNotes(const fs::path& root) {
  std::error_code ec;
  for (const auto& source : fs::directory_iterator(root, ec)) {
    if (!source.is_directory()) continue;
    for (const auto& note : fs::directory_iterator(source.path(), ec)) {
      if (fs::exists(note.path() / "note.json")) return true;
    }
  }
  return false;
}

// "<source>/<nnnn>" of every note folder, sorted.
std::vector<std::string> NoteFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& source : fs::directory_iterator(root)) {
    if (!source.is_directory()) continue;
    for (const auto& note : fs::directory_iterator(source.path())) {
      if (fs::exists(note.path() / "note.json")) {
        folders.push_back(source.path().filename().string() + "/" +
                          note.path().filename().string());
      }
    }
  }
  // Directory iteration has no fixed order; sorting makes runs comparable.
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string FixturesDirectory() {
  const char* env = std::getenv("TARNO_FIXTURES");
  // An empty variable counts as unset. One that names a folder without notes gives "", with no
  // second try at the build's directory.
  std::string dir = env != nullptr && *env != '\0' ? env : TARNO_FIXTURES_DIR;
  return !dir.empty() && HasNotes(dir) ? dir : "";
}

const std::vector<FixtureNote>& FixtureNotes() {
  // The static is set up on the first call. If a note fails to read, the exception leaves it unset
  // and the next call starts over.
  static const std::vector<FixtureNote> notes = [] {
    std::vector<FixtureNote> out;
    const std::string root = FixturesDirectory();
    if (root.empty()) return out;
    for (const std::string& folder : NoteFolders(root)) out.push_back(ReadFixtureNote(root, folder));
    return out;
  }();
  return notes;
}

std::vector<FixtureComposite> FixtureComposites(const std::vector<FixtureNote>& notes) {
  std::vector<FixtureComposite> out;
  for (const FixtureNote& note : notes) {
    std::map<std::string, size_t> index_of_name;  // item names compare without case
    for (const ItemSpec& item : note.items) {
      if (item.type != plat::TYPE_COMPOSITE) continue;
      // The index offered is the place the new entry takes in the next line; for a name seen
      // before, the old index stays. An index also remains valid when the vector grows, which a
      // stored reference would not.
      auto [it, added] = index_of_name.try_emplace(LowerCase(item.name), out.size());
      if (added) out.push_back({&note, item.name, 0, {}});
      FixtureComposite& composite = out[it->second];
      composite.item_count++;
      PadToEven(composite.records);  // the next item's records start on an even offset
      composite.records.insert(composite.records.end(), item.value.begin(), item.value.end());
    }
  }
  return out;
}

std::vector<std::pair<size_t, uint32_t>> RecordSpans(const Bytes& records) {
  std::vector<std::pair<size_t, uint32_t>> spans;
  for (size_t at = 0; at + 2 <= records.size();) {
    uint32_t length = 0;
    uint16_t signature = 0;
    if (ReadRecordHeader(records.data() + at, uint32_t(records.size() - at), &length, &signature) ||
        length > records.size() - at)
      break;
    spans.emplace_back(at, length);
    // Records start on even offsets: one of 7 bytes at 0 puts the next at 8. If the last odd
    // record has no pad, the offset passes the end and the loop stops.
    at += length + (length & 1);
  }
  return spans;
}

Bytes WithZeroPads(const Bytes& records) {
  Bytes out;
  for (const auto& [at, length] : RecordSpans(records)) {
    // Only the record's own bytes are copied, so the old pad is dropped, and a last odd record
    // gains a pad even if it had none.
    out.insert(out.end(), records.begin() + long(at), records.begin() + long(at + length));
    if (length & 1) out.push_back(0);
  }
  return out;
}

std::vector<ImportedFixture> ImportFixtures(TestDatabase& db,
                                            const std::vector<FixtureNote>& notes) {
  std::vector<ImportedFixture> out;
  out.reserve(notes.size());
  for (const FixtureNote& note : notes) out.push_back({&note, db.AddNote(note.Spec())});
  return out;
}

// Notes are matched by address, so a copy of an imported note is not found.
const ImportedFixture* FindImported(const std::vector<ImportedFixture>& imported, const FixtureNote* note) {
  const auto found =
      std::find_if(imported.begin(), imported.end(), [&](const ImportedFixture& i) { return i.note == note; });
  return found == imported.end() ? nullptr : &*found;
}

}  // namespace testsupport
