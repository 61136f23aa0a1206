// CSV export of a collection, at 1,000 and 10,000 documents that hold the
// fixture notes' items (documents/s), beside fprintf writing the same
// values from memory in the same run, and JSON of the same documents with
// their real records (the fixture notes' rich text as "Body") rendered. The export needs a fixed amount of
// memory: the growth of the process's peak during a run is shown for both
// sizes (it should stay flat).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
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

namespace {

// One stored database and the texts of its items. Empty `values` is the sign that making it
// failed, and the benchmarks test for that before they run.
struct Fixture {
  std::string name;
  bool bodies = false;  // the notes' first composite item stored as "Body"

  // Rich text and MIME parts have no entry here, so a document with nothing else has an empty row.
  std::vector<std::vector<std::string>> values;  // the same values as text, per document
  bool made = false;
};

// The path is the same in every run, so files of an earlier run may still be there when Make
// starts.
std::filesystem::path Folder() { return std::filesystem::path(plat::TempDirectory()) / "tarno-bench-iter"; }

RAZAviZiredod& Session() {
  // Built at the first call, which in the benchmarks comes after Make has set the data directory.
  static RAZAviZiredod session;
  return session;
}

// Documents holding the items of the fixture notes (rich text left out),
// the notes taken in turn.
const Fixture& Make(int count, bool bodies = false) {
  // Keyed by count and kind, so benchmarks of the same documents share one database. Adding to a
  // std::map leaves its other elements in place, so references returned earlier stay valid.
  static std::map<std::pair<int, bool>, Fixture> made;
  Fixture& f = made[{count, bodies}];
  if (f.made) return f;
  // Set before the work starts: a failed attempt is not repeated, and later calls get the same
  // entry with its empty values.
  f.made = true;
  f.bodies = bodies;
  std::filesystem::create_directories(Folder());
  // The exports name the database by its bare file name, so the data directory must be this
  // folder. The reload has to follow the change of the variable to pick it up.
  setenv("NOTES_DATA_DIR", Folder().c_str(), 1);
  plat::EnvReload();
  f.name = "iter-" + std::to_string(count) + (bodies ? "-bodies" : "") + ".nsf";
  const std::string file = (Folder() / f.name).string();
  // The database goes together with its "-wal" and "-shm" companions, so that no old log lies
  // beside the new file.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  plat::DBHANDLE db = 0;
  if (plat::DbCreate(file.c_str(), "Iteration", &db) != 0) return f;
  const auto& notes = testsupport::FixtureNotes();
  if (plat::store::BeginBulkWrite(db) != 0) {
    plat::DbClose(db);
    return f;
  }
  // The empty test also guards the modulo below against a division by zero. With 3 notes,
  // documents 0 to 4 take notes 0, 1, 2, 0, 1.
  for (int i = 0; i < count && !notes.empty(); ++i) {
    const testsupport::FixtureNote& note = notes[i % notes.size()];
    plat::NOTEHANDLE handle = 0;
    if (plat::NoteCreate(db, &handle) != 0) break;
    std::vector<std::string> texts;
    std::string body;
    for (const testsupport::ItemSpec& item : note.items) {
      // `body` keeps the name of the first composite item, and further items of that name follow
      // it, since one rich text may span several. Composite items named "A", "A", "B" give two
      // items called "Body", and "B" is left out by the type test below.
      if (bodies && item.type == plat::TYPE_COMPOSITE && (body.empty() || body == item.name)) {
        body = item.name;
        (void)plat::ItemAppend(handle, item.flags, "Body", 4, item.type, item.value.data(),
                               static_cast<uint32_t>(item.value.size()));
        continue;
      }
      if (item.type == plat::TYPE_COMPOSITE || item.type == plat::TYPE_MIME_PART) continue;
      (void)plat::ItemAppend(handle, item.flags, item.name.c_str(), static_cast<uint16_t>(item.name.size()), item.type,
                             item.value.data(), static_cast<uint32_t>(item.value.size()));
      // ValueToText gets the value with its two-byte type in front, so a value of 10 bytes makes a
      // buffer of 12.
      std::vector<uint8_t> stored(2 + item.value.size());
      std::memcpy(stored.data(), &item.type, 2);
      std::memcpy(stored.data() + 2, item.value.data(), item.value.size());
      std::string text(65536, '\0');
      // Cuts the buffer to the length returned; the limit passed is one less than its size.
      text.resize(plat::ValueToText(stored.data(), static_cast<uint32_t>(stored.size()), text.data(), 65535, ";"));
      texts.push_back(text);
    }
    (void)plat::NoteUpdate(handle, 0);
    plat::NoteClose(handle);
    f.values.push_back(std::move(texts));
  }
  // The documents count as stored only once the bulk write has ended well, so a failure here
  // clears the rows and the benchmarks skip.
  if (plat::store::EndBulkWrite(db) != 0) f.values.clear();
  plat::DbClose(db);
  return f;
}

void BM_IterExportCSV_ReadsStore(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  if (f.values.empty()) return state.SkipWithError("the documents could not be stored");
  const std::string out = (Folder() / "export.csv").string();
  uint64_t documents = 0;
  // Read after Make, so that storing the documents is not counted. A process's peak does not fall:
  // a growth of 0 means the run needed no more than something before it did.
  const long before = bench::PeakResidentKilobytes();
  for (auto _ : state) {
    // A new collection each round, so EntriesProcessed covers one export, and the time includes
    // the selection by formula.
    KavelCollection collection(&Session());
    collection.AddByFormula("", f.name.c_str(), "SELECT @All", "");
    collection.ExportToCSV(out.c_str(), "*", "SystemFields=Yes RichTextFields=No", "");
    if (collection.Status) {
      state.SkipWithError("the export failed");
      break;
    }
    documents += collection.EntriesProcessed;
  }
  // kIsRate divides the total by the elapsed time, so three rounds of 1000 documents count as
  // 3000.
  state.counters["documents/s"] = benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
  state.counters["peak_growth_KB"] = static_cast<double>(bench::PeakResidentKilobytes() - before);
  bench::Label(state, bench::kReadsStore, std::to_string(state.range(0)) + " documents of fixture items");
}

// JSON of the documents with their real records: whole Body items rendered,
// or one row per table of the Body (RepeatBy=Chunk), each row its table.
void RunJSONWithBody(benchmark::State& state, const char* item_list, const char* options, const char* label) {
  if (!bench::HaveFixtures(state)) return;
  // `true` asks for the "-bodies" database, kept apart from the one the CSV export reads.
  const Fixture& f = Make(static_cast<int>(state.range(0)), true);
  if (f.values.empty()) return state.SkipWithError("the documents could not be stored");
  const std::string out = (Folder() / "export.json").string();
  uint64_t documents = 0;
  for (auto _ : state) {
    KavelCollection collection(&Session());
    collection.AddByFormula("", f.name.c_str(), "SELECT @All", "");
    collection.ExportToJSON(out.c_str(), item_list, options, 0, "");
    if (collection.Status) {
      state.SkipWithError("the export failed");
      break;
    }
    documents += collection.EntriesProcessed;
  }
  state.counters["documents/s"] = benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
  bench::Label(state, bench::kReadsStore, std::to_string(state.range(0)) + " documents, " + label);
}

void BM_IterExportJSONWithBody_ReadsStore(benchmark::State& state) {
  RunJSONWithBody(state, "Form,Body", "", "real records rendered");
}

void BM_IterExportJSONChunkRows_ReadsStore(benchmark::State& state) {
  RunJSONWithBody(state, "Form,Body", "RepeatBy=Chunk RepeatChunk=Table", "a row per table of the real records");
}

void BM_FprintfSameValues_InMemory(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  if (f.values.empty()) return state.SkipWithError("the documents could not be stored");
  const std::string out = (Folder() / "baseline.csv").string();
  uint64_t documents = 0;
  for (auto _ : state) {
    // "wb" empties the file each round, so it does not grow from round to round; opening and
    // closing it are in the time.
    FILE* file = std::fopen(out.c_str(), "wb");
    for (const auto& row : f.values) {
      // The comma goes before each value but the first: "a", "b", "c" become a,b,c and an empty
      // row only a line end. Values are written as they are, without quoting.
      for (size_t i = 0; i < row.size(); ++i) std::fprintf(file, i ? ",%s" : "%s", row[i].c_str());
      std::fprintf(file, "\r\n");
      ++documents;
    }
    std::fclose(file);
  }
  state.counters["documents/s"] = benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " documents, baseline");
}

}  // namespace

// The smaller size comes first: after a run of 10000, the peak would already be raised and could
// hide the growth of the 1000.
BENCHMARK(BM_IterExportCSV_ReadsStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Iterations(1) fixes a single round, so the figure is one measurement and not a mean, and carries
// any first-use cost.
BENCHMARK(BM_IterExportJSONWithBody_ReadsStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IterExportJSONChunkRows_ReadsStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FprintfSameValues_InMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
