// The EPUB 3 book of a collection at 1,000 and 10,000 documents whose
// "Body" holds the fixture notes' real records (documents/s), beside the
// same page bytes written straight through the ZIP storage in the same run:
// what the book costs over the package alone is rendering, reading the
// store and the package documents.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/store_testing.h"
#include "tests/support/fixtures.h"
#include "zip/zip.h"

namespace {

// Times the export of a generated collection to an EPUB against packing the same page bytes
// straight into a ZIP. Database builds the store for a size and hands out its path, WriteBook runs
// one export over it, and Pages runs another export and reads its pages back into memory for the
// baseline. Database and Pages cache by count, and both benchmarks call them before their loops,
// so setup stays out of the timing. Database has to run first, because it creates the folder that
// the other steps write into.
std::filesystem::path Folder() { return std::filesystem::path(plat::TempDirectory()) / "tarno-bench-epub"; }

RAZAviZiredod& Session() {
  static RAZAviZiredod session;
  return session;
}

// A database of `count` documents, each a subject and the first composite
// item of a fixture note (taken in turn) as "Body"; its name, empty when it
// could not be made.
const std::string& Database(int count) {
  // The entry is inserted before any work, so a failed build leaves an empty name that later calls
  // return without trying again. Adding other sizes does not move map entries, so the returned
  // reference stays valid.
  static std::map<int, std::string> made;
  if (made.count(count)) return made[count];
  std::string& name = made[count];
  std::filesystem::create_directories(Folder());
  // The last argument makes setenv replace a value already in the process environment. It must
  // come before EnvReload.
  setenv("NOTES_DATA_DIR", Folder().c_str(), 1);
  plat::EnvReload();
  const std::string file = (Folder() / ("epub-" + std::to_string(count) + ".nsf")).string();
  // The suffixes are those of SQLite's write-ahead log and shared-memory files, which must not
  // outlive the database they belong to. Removing a file that does not exist is no error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  plat::DBHANDLE db = 0;
  if (plat::DbCreate(file.c_str(), "Book", &db) != 0) return name;
  std::vector<const testsupport::ItemSpec*> bodies;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes())
    for (const testsupport::ItemSpec& item : note.items)
      if (item.type == plat::TYPE_COMPOSITE) {
        // The break ends the item loop only, so a note gives at most one body and the search goes
        // on with the next note.
        bodies.push_back(&item);
        break;
      }
  bool ok = !bodies.empty() && plat::store::BeginBulkWrite(db) == 0;
  for (int i = 0; ok && i < count; ++i) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteCreate(db, &note) != 0) {
      ok = false;
      break;
    }
    const std::string subject = "Document " + std::to_string(i);
    // With 7 bodies, document 9 gets body 2.
    const testsupport::ItemSpec& body = *bodies[i % bodies.size()];
    // The chain stops at the first failure, so a note is stored only when both items were
    // appended. The 7 and 4 are the lengths of the item names.
    ok = plat::ItemAppend(note, plat::ITEM_SUMMARY, "Subject", 7, plat::TYPE_TEXT, subject.data(),
                          uint32_t(subject.size())) == 0 &&
         plat::ItemAppend(note, body.flags, "Body", 4, body.type, body.value.data(), uint32_t(body.value.size())) == 0 &&
         plat::NoteUpdate(note, 0) == 0;
    plat::NoteClose(note);
  }
  // EndBulkWrite stands left of the && so that it is called even when a document failed; the other
  // way round it would be skipped.
  ok = plat::store::EndBulkWrite(db) == 0 && ok;
  plat::DbClose(db);
  if (ok) name = file;
  return name;
}

// One book of the collection; false when the export failed.
bool WriteBook(int count, const std::string& path, uint32_t* documents) {
  KavelCollection collection(&Session());
  collection.AddByFormula("", Database(count).c_str(), "SELECT @All", "");
  const std::string options = "RenderWithForm=No Title=Subject";
  collection.ExportToEPub(path.c_str(), "", options.c_str(), 0, nullptr, nullptr, nullptr);
  *documents = collection.Count;
  // The status is looked at once, after the export; the document count has been handed out by
  // then, even on failure.
  return collection.Status == 0;
}

void BM_EpubBook_ReadsStore(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  if (Database(count).empty()) return state.SkipWithError("the documents could not be stored");
  const std::string path = (Folder() / "book.epub").string();
  uint64_t documents = 0;
  for (auto _ : state) {
    uint32_t n = 0;
    if (!WriteBook(count, path, &n)) return state.SkipWithError("the export failed");
    documents += n;
  }
  state.counters["documents/s"] = benchmark::Counter(double(documents), benchmark::Counter::kIsRate);
  // Read after the loop, so this is the size of the last book written, in units of a million
  // bytes.
  state.counters["book_MB"] = double(std::filesystem::file_size(path)) / 1e6;
  bench::Label(state, bench::kReadsStore, std::to_string(count) + " documents of real records, a page each");
}

// The pages of a book of that size, as the writer made them.
const std::vector<std::pair<std::string, std::string>>& Pages(int count) {
  // Unlike Database, this tests for an empty list and not for the key, so a failed read is tried
  // again on the next call.
  static std::map<int, std::vector<std::pair<std::string, std::string>>> made;
  auto& pages = made[count];
  if (!pages.empty()) return pages;
  const std::string path = (Folder() / ("pages-" + std::to_string(count) + ".epub")).string();
  uint32_t n = 0;
  if (!WriteBook(count, path, &n)) return pages;
  zipstorage zip(&Session());
  if (zip.LoadDiskFile(path.c_str()) != 0 || zip.OpenZipForReading() != 0) return pages;
  for (zipentry* e = zip.ReadZipDirectory(); e; e = e->next) {
    const std::string name = e->name ? e->name : "";
    // Searching from position 0 only makes rfind a prefix test. The prefix has 11 characters, so a
    // page name must be exactly 49 long; other entries of the package are passed over.
    if (name.rfind("EPUB/xhtml/", 0) != 0 || name.size() != 11 + 32 + 6) continue;
    if (zip.LoadZipEntry(e, 0) < 0) continue;
    pages.emplace_back(name, std::string(reinterpret_cast<const char*>(e->data), e->length));
    // The bytes were copied into the string just before, so the entry's own data can go.
    e->FreeData();
  }
  (void)zip.CloseZipReader();
  return pages;
}

void BM_ZipOfTheSamePages_InMemory(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  if (Database(count).empty()) return state.SkipWithError("the documents could not be stored");
  const auto& pages = Pages(count);
  if (pages.empty()) return state.SkipWithError("the book's pages could not be read");
  const std::string path = (Folder() / "pages.zip").string();
  uint64_t documents = 0;
  for (auto _ : state) {
    zipstorage zip(&Session());
    if (zip.OpenZipForWriting(0, path.c_str()) != 0) return state.SkipWithError("the package could not be made");
    (void)zip.AddDataToZip("mimetype", "application/epub+zip", 20, 1, 1, 1);
    // The EPUB container format wants mimetype as the first entry, so the pages follow it.
    for (const auto& [name, bytes] : pages)
      (void)zip.AddDataToZip(name.c_str(), bytes.data(), uint32_t(bytes.size()), 1, 1, 0);
    if (zip.CloseZipWriter() != 0) return state.SkipWithError("the package could not be closed");
    // Counts pages, reported under the same counter name as the exported documents.
    documents += pages.size();
  }
  state.counters["documents/s"] = benchmark::Counter(double(documents), benchmark::Counter::kIsRate);
  bench::Label(state, bench::kInMemory, std::to_string(pages.size()) + " pages, baseline");
}

}  // namespace

// Iterations(1) fixes this at one export per size, while the baseline below leaves the number of
// rounds to the library.
BENCHMARK(BM_EpubBook_ReadsStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZipOfTheSamePages_InMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
