// Real rich text for the benchmarks: the records of the fixture notes'
// composite values, one after another, over and over until a body holds the
// size asked for; and a stand-in database holding such bodies as documents.
// A benchmark that needs them and finds no fixture notes says so and stops:
// it never falls back to records made up here.
#pragma once
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "tests/support/cd_stream.h"

class RAZAviZiredod;
class KavelRTItem;
class KavelRTChunk;

namespace bench {

// What a benchmark touches, named in its label.
inline constexpr const char* kInMemory = "works in memory";
inline constexpr const char* kReadsStore = "reads the store";
inline constexpr const char* kWritesStore = "writes the store";

// Labels the benchmark with what it touches and a detail ("10 MB, 16,499 targets").
void Label(benchmark::State& state, const char* touches, const std::string& detail = "");

// True when the fixture notes are there; otherwise the benchmark is stopped
// with a message that names the folder looked in and TARNO_FIXTURES.
bool HaveFixtures(benchmark::State& state);

// About `megabytes` MB of real records, built once per size; empty without fixtures.
const testsupport::CdStream& RealBody(size_t megabytes);

// A document in the benchmarks' stand-in database whose "Body" holds
// RealBody(megabytes), stored as the library writes it back.
struct StoredBody {
  std::string database;  // path to pass to KavelRTItem::Connect
  plat::DBHANDLE db = 0;
  plat::NOTEID id = 0;
  size_t bytes = 0;      // bytes of records
};
const StoredBody& StoredRealBody(size_t megabytes);

// Every fixture body (each composite value named "Body" or "$Body") stored
// as the "Body" of a document of its own, in a database of the given file
// name in the benchmarks' data directory, made once per name. Empty without
// fixtures.
struct StoredBodies {
  std::string database;  // path to pass to KavelRTItem::Connect
  std::vector<plat::NOTEID> ids;
  size_t bytes = 0;      // bytes of records, all bodies together
};
const StoredBodies& StoredFixtureBodies(const std::string& file_name);

// Renders the "Body" of each note in turn as `tarno render` renders one
// document: a session of its own, an item connected to the body, the chunk
// "Everything" generated as HTML into `file` (rewound first), the session
// ended (which closes the connections it left open). The bodies that did not
// connect or render. Not inlined, so that a profile can single it out.
[[gnu::noinline]] int ConnectAndRender(const std::string& database, const std::vector<plat::NOTEID>& ids,
                                       std::FILE* file);
// The least a host does with each body, as one run of its own: a session,
// an item connected to the body, its records loaded and committed into the
// open note, the session ended. The bodies that failed.
[[gnu::noinline]] int ConnectLoadAndCommit(const std::string& database, const std::vector<plat::NOTEID>& ids);

// A session of its own with an item connected to a stored body (the store
// is read here), its records loaded and kept: edits stay in memory. The
// item has the nesting tolerance of Save(1) on.
class LoadedBody {
 public:
  // In a session of its own, or in `session` (which must outlive it).
  explicit LoadedBody(const StoredBody& body, RAZAviZiredod* session = nullptr);
  ~LoadedBody();
  LoadedBody(const LoadedBody&) = delete;
  LoadedBody& operator=(const LoadedBody&) = delete;

  RAZAviZiredod* session() const { return session_; }
  KavelRTItem* item() const { return item_.get(); }
  // False when the item did not connect or its records did not load whole.
  bool ok() const;
  // A chunk of the item (deleted with the session, or by the caller).
  KavelRTChunk* Chunk(const char* definition);
  // Drops the loaded (or edited) records and loads the stored ones again.
  void Reload();

 private:
  std::unique_ptr<RAZAviZiredod> own_session_;
  RAZAviZiredod* session_;
  std::unique_ptr<KavelRTItem> item_;
};

// GenerateHTML of the chunk, of kind `kind` with `options`, into a temporary
// file: the bytes written (0 when no file could be made). The returned text,
// if any, is freed.
long GenerateHTMLToTemporaryFile(LoadedBody& loaded, KavelRTChunk* chunk, const char* kind,
                                 const std::string& options = "");

// The renderer's HTML of RealBody(megabytes), made once per size.
const std::string& RenderedHTML(size_t megabytes);

// Loads `count` lists of a stored body into the session and frees them all
// again, as a session that worked on other items before.
void LoadAndFreeLists(RAZAviZiredod* session, const StoredBody& body, int count);

// The most memory the process has held so far, in kilobytes.
long PeakResidentKilobytes();

// The page faults the process took so far that read nothing from disk: each
// is a first touch of memory the system had not given the process yet.
long MinorPageFaults();
// Reports `faults` (taken in the timed part of every iteration) as the
// counter "faults", per iteration.
void CountPageFaults(benchmark::State& state, long faults);

}  // namespace bench
