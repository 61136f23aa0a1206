/*
 * Builds large rich text bodies by repeating the records of the fixture notes, stores them in a
 * temporary database, and gives benchmarks ways to load, render and commit them. Data runs from
 * fixture composites through BuildBody into a cached stream, then into a document that is
 * rewritten once by the library before anything connects to it. Function-local statics hold the
 * streams, stored bodies and rendered pages, so the first call for a size or name pays for the
 * building and later calls only look it up. Such a first call belongs outside the timed loop.
 */
#include "bench/real_bodies.h"

#include <sys/resource.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "bench/require.h"
#include "session/session.h"
#include "tests/support/fixtures.h"
#include "tests/support/item_binding.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace bench {
namespace {

using testsupport::Bytes;
using testsupport::CdStream;

// The records of one stored stream, each added as its own record.
void AddRecords(const Bytes& records, CdStream& out) {
  for (const auto& [at, length] : testsupport::RecordSpans(records))
    out.Add(Bytes(records.begin() + long(at), records.begin() + long(at + length)));
}

// The size is tested after each whole composite, so the body overshoots by less than the last one
// added. For 1 megabyte, wanted is 1 << 20 = 1,048,576 bytes: at 1,000,000 bytes, a composite of
// 100,000 more is still added in full and ends the build at 1,100,000.
CdStream BuildBody(size_t megabytes) {
  CdStream out;
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  if (composites.empty()) return out;
  const size_t wanted = megabytes << 20;
  while (out.Records().size() < wanted) {
    for (const auto& composite : composites) {
      AddRecords(composite.records, out);
      if (out.Records().size() >= wanted) break;
    }
  }
  return out;
}

// One data directory and database for every stored body of the run, and
// the databases of fixture bodies by file name.
struct BodyStore {
  // Members are destroyed in reverse order, so the databases close before the directory that holds
  // their files goes away. Keep dir first.
  testsupport::TempDataDir dir{"tarno_bench"};
  testsupport::TestDatabase db{dir.File("bodies.nsf")};
  std::map<size_t, std::unique_ptr<StoredBody>> bodies;
  std::map<std::string, std::pair<std::unique_ptr<testsupport::TestDatabase>, StoredBodies>> fixture_bodies;
};

// Item names compare without case.
bool IsBody(std::string item_name) {
  // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
  for (char& ch : item_name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return item_name == "body" || item_name == "$body";
}

BodyStore& Store() {
  static BodyStore store;
  return store;
}

// Rewrites the stored body once through the library, so that its items
// are split as the write-back splits them.
void StoreAsWrittenBack(const StoredBody& body) {
  // The session is declared before the item, so the item is destroyed while its session still
  // exists.
  RAZAviZiredod session;
  KavelRTItem item(&session);
  bench::Require(item.Connect("", body.database.c_str(), uint32_t(body.id), "Body", 0, nullptr));
  item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
  item.CacheRecords = 1;
  bench::Require(item.Save());
}

}  // namespace

void Label(benchmark::State& state, const char* touches, const std::string& detail) {
  state.SetLabel(detail.empty() ? std::string(touches) : std::string(touches) + ", " + detail);
}

// SkipWithError does not leave the calling benchmark, so the caller must return when this is
// false.
bool HaveFixtures(benchmark::State& state) {
  if (!testsupport::FixturesDirectory().empty()) return true;
  state.SkipWithError("no fixture notes in " TARNO_FIXTURES_DIR
                      " (set TARNO_FIXTURES to their folder): this benchmark runs on real records only");
  return false;
}

// Map nodes stay put when others are added, so a returned reference remains valid after other
// sizes are built.
const CdStream& RealBody(size_t megabytes) {
  static std::map<size_t, CdStream> bodies;
  auto found = bodies.find(megabytes);
  if (found == bodies.end()) found = bodies.emplace(megabytes, BuildBody(megabytes)).first;
  return found->second;
}

const StoredBody& StoredRealBody(size_t megabytes) {
  BodyStore& store = Store();
  auto found = store.bodies.find(megabytes);
  if (found != store.bodies.end()) return *found->second;
  auto body = std::make_unique<StoredBody>();
  const CdStream& records = RealBody(megabytes);
  body->database = store.db.path();
  body->db = store.db.handle();
  // Counts the record bytes handed to the store, before the write-back below splits them into
  // items anew.
  body->bytes = records.Records().size();
  body->id = store.db.AddNote(
      {plat::NOTE_CLASS_DOCUMENT, testsupport::CompositeItems("Body", records, kMaxStoredItem - 2)});
  StoreAsWrittenBack(*body);
  return *store.bodies.emplace(megabytes, std::move(body)).first->second;
}

const StoredBodies& StoredFixtureBodies(const std::string& file_name) {
  auto& stored = Store().fixture_bodies;
  auto found = stored.find(file_name);
  if (found != stored.end()) return found->second.second;
  // The name must differ from "bodies.nsf", which the shared database in the same directory
  // already uses.
  auto db = std::make_unique<testsupport::TestDatabase>(Store().dir.File(file_name));
  StoredBodies bodies;
  bodies.database = db->path();
  for (const auto& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (!IsBody(composite.item_name)) continue;
    CdStream records;
    AddRecords(composite.records, records);
    bodies.bytes += records.Records().size();
    bodies.ids.push_back(db->AddNote(
        {plat::NOTE_CLASS_DOCUMENT, testsupport::CompositeItems("Body", records, kMaxStoredItem - 2)}));
  }
  // The open database moves into the map beside its ids, so it lives as long as the ids that refer
  // to it.
  return stored.emplace(file_name, std::make_pair(std::move(db), std::move(bodies))).first->second.second;
}

int ConnectAndRender(const std::string& database, const std::vector<plat::NOTEID>& ids, std::FILE* file) {
  int failed = 0;
  for (const plat::NOTEID id : ids) {
    // Rewinding does not truncate: after a shorter body, the file still ends with the tail of a
    // longer earlier one.
    std::rewind(file);
    RAZAviZiredod session;
    KavelRTItem item(&session);
    KavelRTChunk* chunk = item.Connect("", database.c_str(), id, "Body", 0, "") == 0 && item.IsConnected
                              ? item.DefineChunk("Everything")
                              : nullptr;
    char* text = chunk ? chunk->GenerateHTML(nullptr, "HTML", "", 0, nullptr, file, nullptr, nullptr, nullptr)
                       : nullptr;
    if (text) session.KavelDeallocPtr(text);
    // Adds one at most per body: a failed connection leaves chunk null, and the test stops before
    // reading its status.
    failed += !chunk || chunk->Status != 0;
  }
  return failed;
}

int ConnectLoadAndCommit(const std::string& database, const std::vector<plat::NOTEID>& ids) {
  int failed = 0;
  for (const plat::NOTEID id : ids) {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.Connect("", database.c_str(), id, "Body", 0, "") != 0 || !item.IsConnected || !item.Backend) {
      ++failed;
      continue;
    }
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    failed += item.Commit() != 0;
  }
  return failed;
}

// Members are initialised in declaration order: session_ reads own_session_, and item_ is built on
// session_. Reordering them in the class would use a pointer not yet set.
LoadedBody::LoadedBody(const StoredBody& body, RAZAviZiredod* session)
    : own_session_(session ? nullptr : std::make_unique<RAZAviZiredod>()),
      session_(session ? session : own_session_.get()),
      item_(std::make_unique<KavelRTItem>(session_)) {
  bench::Require(item_->Connect("", body.database.c_str(), uint32_t(body.id), "Body", 0, nullptr));
  item_->CacheRecords = 1;
  // The fixtures' values are joined end to end, so the structure checks of
  // the record writer would refuse edits where one value's table or group
  // meets the next value; edits run as with Save's nesting tolerance.
  if (item_->Backend) item_->Backend->structure_check_override = 1;
  Reload();
}

// The item goes first, while its session is alive. A borrowed session is left alone, since
// own_session_ is then null.
LoadedBody::~LoadedBody() {
  item_.reset();
  own_session_.reset();
}

bool LoadedBody::ok() const {
  const rtbody_info* list = item_->Backend ? item_->Backend->records : nullptr;
  return item_->IsConnected && list && !list->load_status && RecordListIsComplete(list);
}

KavelRTChunk* LoadedBody::Chunk(const char* definition) { return item_->DefineChunk(definition); }

// The constructor uses this for its first load too. Output records are released along with the
// loaded ones, so nothing of an earlier edit carries over into the next iteration.
void LoadedBody::Reload() {
  if (!item_->Backend) return;
  ReleaseRecordList(session_, item_->Backend->records);
  ReleaseRecordList(session_, item_->Backend->OutputRecords);
  item_->Backend->records = LoadRichTextRecords(item_.get(), nullptr, 0, 0, nullptr);
}

void LoadAndFreeLists(RAZAviZiredod* session, const StoredBody& body, int count) {
  testsupport::OpenNote note(body.db, body.id);
  KavelRTItem item(session);
  testsupport::BindItem(item, note.handle(), "Body");
  std::vector<rtbody_info*> lists;
  // All lists are loaded before the first is freed, so `count` of them are held at once and no
  // load can reuse the memory of an earlier one.
  for (int i = 0; i < count; ++i) lists.push_back(LoadRichTextRecords(&item, nullptr, 0, 0, nullptr));
  for (rtbody_info*& list : lists) ReleaseRecordList(session, list);
}

const std::string& RenderedHTML(size_t megabytes) {
  static std::map<size_t, std::string> pages;
  std::string& page = pages[megabytes];
  // An empty page means not rendered yet, so a body that renders to nothing is rendered again on
  // each call.
  if (!page.empty()) return page;
  testsupport::RenderHarness harness;
  harness.SetRecords(RealBody(megabytes));
  page = harness.Render({"HTML", "", false, false, "", 1u << 27}).output;
  return page;
}

long GenerateHTMLToTemporaryFile(LoadedBody& loaded, KavelRTChunk* chunk, const char* kind,
                                 const std::string& options) {
  std::FILE* file = std::tmpfile();
  char* text = chunk->GenerateHTML(nullptr, kind, options.c_str(), uint16_t(options.size()), nullptr, file, nullptr,
                                   nullptr, nullptr);
  if (text) loaded.session()->KavelDeallocPtr(text);
  if (!file) return 0;
  // A new temporary file starts at position 0, so the position after rendering is the number of
  // bytes written.
  const long output = std::ftell(file);
  std::fclose(file);
  return output;
}

// This is a high-water mark that never falls: a small benchmark run after a large one still
// reports the large one's peak.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

// A running total for the process; take the difference of two readings to measure one stretch of
// code.
long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The counter divides by the iterations: 3,000 faults over 10 iterations are shown as 300.
void CountPageFaults(benchmark::State& state, long faults) {
  state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

}  // namespace bench
