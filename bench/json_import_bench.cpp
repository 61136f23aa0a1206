// Documents created from JSON, at 1,000 and 10,000 documents (documents/s),
// beside the platform creating the same notes directly in the same run
// (both write the store). The documents are the fixture documents' text
// items, repeated to the count; each round writes into a fresh database.
// The 10,000 / 1,000 ratio of each shows whether adding stays linear.
#include <benchmark/benchmark.h>

#include <cjson/cJSON.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "tests/support/fixtures.h"

namespace {

using text_document = std::vector<std::pair<std::string, std::string>>;

// The text items of every fixture document (names without "$").
const std::vector<text_document>& Documents() {
  static const std::vector<text_document> documents = [] {
    std::vector<text_document> out;
    for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
      if (note.note_class != plat::NOTE_CLASS_DOCUMENT) continue;
      text_document d;
      for (const testsupport::ItemSpec& item : note.items)
        if (item.type == plat::TYPE_TEXT && !item.name.empty() && item.name[0] != '$')
          d.emplace_back(item.name, std::string(item.value.begin(), item.value.end()));
      if (!d.empty()) out.push_back(std::move(d));
    }
    return out;
  }();
  return documents;
}

std::string JSONOf(int count) {
  std::unique_ptr<cJSON, void (*)(cJSON*)> array(cJSON_CreateArray(), cJSON_Delete);
  for (int i = 0; i < count; ++i) {
    cJSON* object = cJSON_CreateObject();
    for (const auto& [name, text] : Documents()[i % Documents().size()]) cJSON_AddStringToObject(object, name.c_str(), text.c_str());
    cJSON_AddItemToArray(array.get(), object);
  }
  char* printed = cJSON_PrintUnformatted(array.get());
  std::string json = printed ? printed : "";
  cJSON_free(printed);
  return json;
}

RAZAviZiredod& Session() {
  static RAZAviZiredod session;
  return session;
}

// A fresh database of that name in the bench folder; its file name.
std::string FreshDatabase(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(plat::TempDirectory()) / "tarno-bench-json";
  std::filesystem::create_directories(dir);
  setenv("NOTES_DATA_DIR", dir.c_str(), 1);
  const std::string file = (dir / name).string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  plat::DBHANDLE db = 0;
  if (plat::DbCreate(file.c_str(), "JSON", &db) == plat::NOERROR) plat::DbClose(db);
  return name;
}

void Rate(benchmark::State& state, uint64_t documents) {
  state.counters["documents/s"] = benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
}

void BM_AddDocsWithJSON_WritesStore(benchmark::State& state) {
  if (!bench::HaveFixtures(state) || Documents().empty()) return;
  const int count = static_cast<int>(state.range(0));
  const std::string json = JSONOf(count);
  bench::Label(state, bench::kWritesStore, std::to_string(json.size() / 1024) + " KB of JSON");
  uint64_t documents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = FreshDatabase("json-" + std::to_string(count) + ".nsf");
    state.ResumeTiming();
    documents += Session().AddDocsWithJSON("", name.c_str(), "IN", json.c_str(), "");
  }
  Rate(state, documents);
}

void BM_PlatformCreateNotes_WritesStore(benchmark::State& state) {
  if (!bench::HaveFixtures(state) || Documents().empty()) return;
  const int count = static_cast<int>(state.range(0));
  bench::Label(state, bench::kWritesStore, "the same text items, set directly");
  uint64_t documents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = FreshDatabase("direct-" + std::to_string(count) + ".nsf");
    plat::DBHANDLE db = 0;
    if (plat::DbOpen(name.c_str(), &db) != plat::NOERROR) {
      state.SkipWithError("open failed");
      break;
    }
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      plat::NOTEHANDLE note = 0;
      if (plat::NoteCreate(db, &note) != plat::NOERROR) continue;
      for (const auto& [item, text] : Documents()[i % Documents().size()])
        (void)plat::ItemSetText(note, item.c_str(), text.data(), static_cast<uint16_t>(text.size()));
      if (plat::NoteUpdate(note, 0) == plat::NOERROR) ++documents;
      plat::NoteClose(note);
    }
    state.PauseTiming();
    plat::DbClose(db);
    state.ResumeTiming();
  }
  Rate(state, documents);
}

}  // namespace

BENCHMARK(BM_AddDocsWithJSON_WritesStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformCreateNotes_WritesStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
