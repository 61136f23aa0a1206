// Documents created from JSON, at 1,000 and 10,000 documents (documents/s),
// beside the platform creating the same notes directly in the same run
// (both write the store). The documents are the fixture documents' text
// items, repeated to the count; each round writes into a fresh database.
// The 10,000 / 1,000 ratio of each shows whether adding stays linear.
//
// Wide JSON, each at two sizes ten times apart beside each other: one
// document of many members created (AddDocsWithJSON) and then updated by
// its UNID (the session's UpdateWithJSON and the item's), and fields
// appended from an object of many members and from a list of many field
// names (AppendFieldsWithJSON). The members are real: the fixture notes'
// item names, each numbered by its round ("Subject_3"), with the texts of
// the fixture documents' text items and of the fixture bodies' text records
// as values. Growth from the small size to the large one
// shows whether the import stays linear; peak_KB is the resident memory the
// call added at its peak, heap_peak_KB the heap it held above its start at
// its peak (counted block by block), parsed_KB what the JSON takes parsed,
// and heap_per_parsed the one over the other.
#include <benchmark/benchmark.h>

#include <cjson/cJSON.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/heap_peak.h"
#include "bench/real_bodies.h"
#include "bench/require.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "session/notes_lookup.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/item_binding.h"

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

struct tree_deleter {
  void operator()(cJSON* tree) const { cJSON_Delete(tree); }
};
using json_tree = std::unique_ptr<cJSON, tree_deleter>;

std::string Printed(const cJSON* tree) {
  char* printed = cJSON_PrintUnformatted(tree);
  std::string json = printed ? printed : "";
  cJSON_free(printed);
  return json;
}

std::string JSONOf(int count) {
  json_tree array(cJSON_CreateArray());
  for (int i = 0; i < count; ++i) {
    cJSON* object = cJSON_CreateObject();
    for (const auto& [name, text] : Documents()[i % Documents().size()]) cJSON_AddStringToObject(object, name.c_str(), text.c_str());
    cJSON_AddItemToArray(array.get(), object);
  }
  return Printed(array.get());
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

// The fixture notes are there and hold a document with text items to import.
bool HaveDocuments(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return false;
  if (!Documents().empty()) return true;
  state.SkipWithError("the fixture notes hold no document with text items");
  return false;
}

void Rate(benchmark::State& state, uint64_t documents) {
  state.counters["documents/s"] = benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
}

void BM_AddDocsWithJSON_WritesStore(benchmark::State& state) {
  if (!HaveDocuments(state)) return;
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
  if (!HaveDocuments(state)) return;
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


// ---- wide JSON

// What the wide documents are made of: the names of the fixture notes'
// items (without "$"), and as texts the values of the fixture documents'
// text items and then the texts of the fixture bodies' text records (UTF-8,
// none empty).
struct real_members {
  std::vector<std::string> names;
  std::vector<std::string> texts;
};

void AddBodyTexts(const testsupport::Bytes& records, std::vector<std::string>* texts) {
  for (const auto& [at, length] : testsupport::RecordSpans(records)) {
    const uint8_t* record = records.data() + at;
    if (length <= kTextChars || !IsTextSignature(static_cast<uint16_t>(record[0] | record[1] << 8))) continue;
    std::string text = plat::LmbcsToUtf8(
        std::string_view(reinterpret_cast<const char*>(record) + kTextChars, length - kTextChars));
    if (!text.empty()) texts->push_back(std::move(text));
  }
}

const real_members& RealMembers() {
  static const real_members members = [] {
    real_members out;
    std::set<std::string> seen;
    for (const testsupport::FixtureNote& note : testsupport::FixtureNotes())
      for (const testsupport::ItemSpec& item : note.items)
        if (!item.name.empty() && item.name[0] != '$' && seen.insert(item.name).second) out.names.push_back(item.name);
    for (const text_document& document : Documents())
      for (const auto& [name, text] : document)
        if (!text.empty()) out.texts.push_back(text);
    for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes()))
      AddBodyTexts(composite.records, &out.texts);
    return out;
  }();
  return members;
}

bool HaveRealMembers(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return false;
  if (!RealMembers().names.empty() && !RealMembers().texts.empty()) return true;
  state.SkipWithError("the fixture notes hold no item names or texts");
  return false;
}

// Room an item name leaves for "_<round>" within the longest item name.
constexpr size_t kNameRoom = 48;

// The name of the i-th member: a fixture item's name made one of its own by
// the round of the names it falls in.
std::string RealMemberName(size_t i) {
  const std::vector<std::string>& names = RealMembers().names;
  return names[i % names.size()].substr(0, kNameRoom) + '_' + std::to_string(i / names.size());
}

// One object of `members` members whose texts are taken in turn from
// `first_text` on (an update from the next text gives each member another
// value), after "@unid" when one is given.
std::string WideObject(int members, size_t first_text, const std::string& unid = "") {
  const std::vector<std::string>& texts = RealMembers().texts;
  json_tree object(cJSON_CreateObject());
  if (!unid.empty()) cJSON_AddStringToObject(object.get(), "@unid", unid.c_str());
  for (size_t i = 0; i < size_t(members); ++i)
    cJSON_AddStringToObject(object.get(), RealMemberName(i).c_str(), texts[(first_text + i) % texts.size()].c_str());
  return Printed(object.get());
}

// ["Subject_0","Body_0",...]: `names` names of WideObject's members.
std::string NameList(int names) {
  json_tree list(cJSON_CreateArray());
  for (size_t i = 0; i < size_t(names); ++i) cJSON_AddItemToArray(list.get(), cJSON_CreateString(RealMemberName(i).c_str()));
  return Printed(list.get());
}

// The bytes a parse of the text holds, counted through cJSON's allocation hooks.
size_t g_parsed_bytes = 0;
void* CountingMalloc(size_t size) {
  void* block = malloc(size);
  if (block) g_parsed_bytes += malloc_usable_size(block);
  return block;
}
size_t ParsedBytes(const std::string& json) {
  cJSON_Hooks hooks{CountingMalloc, free};
  cJSON_InitHooks(&hooks);
  g_parsed_bytes = 0;
  cJSON_Delete(cJSON_Parse(json.c_str()));
  cJSON_InitHooks(nullptr);
  return g_parsed_bytes;
}

long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + strlen(key));
  return 0;
}

// Peak resident memory measured from here: the peak is reset to what is
// resident now, after the heap gave back what it could.
class peak_meter {
 public:
  peak_meter() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    base_ = StatusKilobytes("VmRSS:");
  }
  long GrowthKilobytes() const { return StatusKilobytes("VmHWM:") - base_; }

 private:
  long base_;
};

// The peaks of the last round: resident kilobytes and heap bytes.
struct peaks {
  long resident_kb = 0;
  size_t heap_bytes = 0;
};

// Both meters run from their construction; Take reads them, the heap first
// (reading the resident figure allocates).
class peak_meters {
 public:
  peaks Take() const {
    peaks p;
    p.heap_bytes = heap_.PeakBytes();
    p.resident_kb = resident_.GrowthKilobytes();
    return p;
  }

 private:
  peak_meter resident_;
  bench::heap_meter heap_;
};

void MemoryCounters(benchmark::State& state, const std::string& json, const peaks& peak) {
  const double parsed = static_cast<double>(ParsedBytes(json));
  state.counters["input_KB"] = static_cast<double>(json.size()) / 1024.0;
  state.counters["parsed_KB"] = parsed / 1024.0;
  state.counters["peak_KB"] = static_cast<double>(peak.resident_kb);
  state.counters["heap_peak_KB"] = static_cast<double>(peak.heap_bytes) / 1024.0;
  state.counters["heap_per_parsed"] = parsed > 0 ? static_cast<double>(peak.heap_bytes) / parsed : 0.0;
}

// A fresh database holding one wide document; its UNID as text.
std::string WideDocument(const std::string& name, int members) {
  FreshDatabase(name);
  const std::string json = WideObject(members, 0);
  bench::Require(Session().AddDocsWithJSON("", name.c_str(), "IN", json.c_str(), "") == 1 ? 0 : 1);
  const std::string first = RealMemberName(0);
  plat::DBHANDLE db = 0;
  bench::Require(plat::DbOpen(name.c_str(), &db));
  std::string unid;
  for (plat::NOTEID id = 1; id < 100 && unid.empty(); ++id) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteOpen(db, id, 0, &note) != plat::NOERROR) continue;
    if (plat::ItemIsPresent(note, first.c_str(), static_cast<uint16_t>(first.size()))) {
      char text[kUNIDTextSize];
      FormatNoteUNID(note, text);
      unid = text;
    }
    plat::NoteClose(note);
  }
  plat::DbClose(db);
  return unid;
}

void BM_AddDocsWithJSON_OneWideDocument(benchmark::State& state) {
  if (!HaveRealMembers(state)) return;
  const int members = static_cast<int>(state.range(0));
  const std::string json = WideObject(members, 1);
  bench::Label(state, bench::kWritesStore, std::to_string(members) + " members in one object");
  peaks peak;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = FreshDatabase("wide-add.nsf");
    peak_meters meter;
    state.ResumeTiming();
    bench::Require(Session().AddDocsWithJSON("", name.c_str(), "IN", json.c_str(), "") == 1 ? 0 : 1);
    peak = meter.Take();
  }
  MemoryCounters(state, json, peak);
}

void BM_UpdateWithJSON_OneWideDocument(benchmark::State& state) {
  if (!HaveRealMembers(state)) return;
  const int members = static_cast<int>(state.range(0));
  bench::Label(state, bench::kWritesStore, std::to_string(members) + " members changed by UNID");
  std::string json;
  peaks peak;
  for (auto _ : state) {
    state.PauseTiming();
    json = WideObject(members, 1, WideDocument("wide-update.nsf", members));
    peak_meters meter;
    state.ResumeTiming();
    bench::Require(Session().UpdateWithJSON("", "wide-update.nsf", "IN", json.c_str(), ""));
    peak = meter.Take();
  }
  MemoryCounters(state, json, peak);
}

void BM_ItemUpdateWithJSON_OneWideDocument(benchmark::State& state) {
  if (!HaveRealMembers(state)) return;
  const int members = static_cast<int>(state.range(0));
  bench::Label(state, bench::kWritesStore, std::to_string(members) + " members changed on the item's note");
  const std::string json = WideObject(members, 1);
  const std::string first = RealMemberName(0);
  peaks peak;
  for (auto _ : state) {
    state.PauseTiming();
    WideDocument("wide-item.nsf", members);
    auto item = std::make_unique<KavelRTItem>(&Session());
    plat::DBHANDLE db = 0;
    bench::Require(plat::DbOpen("wide-item.nsf", &db));
    plat::NOTEHANDLE note = 0;
    for (plat::NOTEID id = 1; id < 100 && !note; ++id)
      if (plat::NoteOpen(db, id, 0, &note) == plat::NOERROR &&
          !plat::ItemIsPresent(note, first.c_str(), static_cast<uint16_t>(first.size()))) {
        plat::NoteClose(note);
        note = 0;
      }
    testsupport::BindItem(*item, note, "Body");
    {
      peak_meters meter;
      state.ResumeTiming();
      bench::Require(item->UpdateWithJSON("IN", json.c_str(), ""));
      state.PauseTiming();
      peak = meter.Take();
    }
    item.reset();
    plat::NoteClose(note);
    plat::DbClose(db);
    state.ResumeTiming();
  }
  MemoryCounters(state, json, peak);
}

// The bytes of the values the note holds under the name (type words included).
size_t StoredBytes(plat::NOTEHANDLE note, const char* name) {
  const auto length = static_cast<uint16_t>(strlen(name));
  size_t bytes = 0;
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(note, name, length, &ref); s == plat::NOERROR;
       s = plat::ItemFindNext(note, ref.item, name, length, &ref))
    bytes += ref.length;
  return bytes;
}

// A note in memory whose body holds one paragraph; fields are appended at
// its "Everything" chunk (nothing is stored). stored_KB is what the body's
// items hold after the call: the result itself, a floor under the peak.
void AppendFields(benchmark::State& state, const char* body_name, const std::string& json, const char* properties) {
  plat::DBHANDLE db = 0;
  bench::Require(plat::DbOpen(FreshDatabase("json-fields.nsf").c_str(), &db));
  const testsupport::Bytes body = testsupport::CdStream::TextParagraphs({"body"}).ItemValue();
  peaks peak;
  size_t stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::NOTEHANDLE note = 0;
    bench::Require(plat::NoteCreate(db, &note));
    bench::Require(plat::ItemAppend(note, 0, body_name, static_cast<uint16_t>(strlen(body_name)),
                                    static_cast<uint16_t>(body[0] | body[1] << 8), body.data() + 2,
                                    static_cast<uint32_t>(body.size() - 2)));
    {
      KavelRTItem item(&Session());
      bench::Require(item.ConnectBackend(note, body_name, 0));
      KavelRTChunk* chunk = new KavelRTChunk(&Session(), &item);
      if (chunk->DefineChunk(nullptr, "Everything") != chunk) bench::Require(1);
      peak_meters meter;
      state.ResumeTiming();
      char* result = chunk ? chunk->AppendFieldsWithJSON(json.c_str(), properties, nullptr, nullptr) : nullptr;
      bench::Require(chunk && !result ? chunk->Status : 1);
      state.PauseTiming();
      peak = meter.Take();
      if (result) Session().KavelDeallocPtr(result);
      delete chunk;
    }
    stored = StoredBytes(note, body_name);
    plat::NoteClose(note);
    state.ResumeTiming();
  }
  plat::DbClose(db);
  MemoryCounters(state, json, peak);
  state.counters["stored_KB"] = static_cast<double>(stored) / 1024.0;
}

void BM_AppendFieldsWithJSON_ValueMembers(benchmark::State& state) {
  if (!HaveRealMembers(state)) return;
  const int members = static_cast<int>(state.range(0));
  bench::Label(state, bench::kInMemory, std::to_string(members) + " members as labelled values");
  AppendFields(state, "Body", WideObject(members, 0), "");
}

void BM_AppendFieldsWithJSON_FieldNames(benchmark::State& state) {
  if (!HaveRealMembers(state)) return;
  const int names = static_cast<int>(state.range(0));
  bench::Label(state, bench::kInMemory, std::to_string(names) + " field names as real fields");
  AppendFields(state, "$Body", NameList(names), "");
}

// The same labelled values with every append walking the item from its
// first record (the appends keep no position): what the run costs without
// going on from where the last append ended.
void BM_AppendFieldsWithJSON_ValueMembers_EachWalksAll(benchmark::State& state) {
  if (!HaveRealMembers(state)) return;
  const int members = static_cast<int>(state.range(0));
  bench::Label(state, bench::kInMemory, std::to_string(members) + " members, every append walking the whole item");
  SetAppendPositionsKept(&Session(), false);
  AppendFields(state, "Body", WideObject(members, 0), "");
  SetAppendPositionsKept(&Session(), true);
}

}  // namespace

BENCHMARK(BM_AddDocsWithJSON_OneWideDocument)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateWithJSON_OneWideDocument)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemUpdateWithJSON_OneWideDocument)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendFieldsWithJSON_ValueMembers)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendFieldsWithJSON_FieldNames)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendFieldsWithJSON_ValueMembers_EachWalksAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDocsWithJSON_WritesStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformCreateNotes_WritesStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
