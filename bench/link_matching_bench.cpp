// Link matching over real rich text (the fixture bodies repeated to 1 and
// 10 MB), its records loaded and kept in memory, against a lookup view of
// 1,000 and 16,000 keys (words of the bodies' own text first, then words
// that occur nowhere): with a look-up built for each call and with one kept
// from the call before. The baseline in the same run is engine_bench's count
// of the text runs of the same records (BM_GetCountText, BM_LocateEveryTextRun).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "format/record_signatures.h"
#include "session/text_nocase.h"
#include "tests/support/view_notes.h"

namespace {

constexpr size_t kTextStart = 8;

// Words of ASCII letters, 3 to 80 long, of the records' text runs, each once.
std::vector<std::string> BodyWords(const testsupport::CdStream& body) {
  std::vector<std::string> words;
  std::set<std::string> seen;
  const testsupport::Bytes& bytes = body.Records();
  for (size_t i = 0; i < body.RecordCount(); ++i) {
    const size_t at = body.OffsetOf(i);
    if (at + kTextStart > bytes.size() || bytes[at] != uint8_t(kSigText) || bytes[at + 1] != 0xFF) continue;
    const size_t end = std::min(bytes.size(), at + size_t(bytes[at + 2] | bytes[at + 3] << 8));
    std::string word;
    for (size_t p = at + kTextStart; p <= end; ++p) {
      const char ch = p < end ? char(bytes[p]) : ' ';
      if (IsAsciiLetter(ch)) {
        word += ch;
        continue;
      }
      std::string lower = word;
      for (char& c : lower) c = AsciiLower(c);
      if (word.size() >= 3 && word.size() <= 80 && seen.insert(lower).second) words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// A word of letters no text holds.
std::string MadeUpWord(size_t n) {
  std::string word = "qzx";
  for (; n; n /= 26) word += char('a' + n % 26);
  return word;
}

// The view "Keys<count>" of the bodies' database: that many keys, stored once.
std::string KeysView(size_t count) {
  static std::map<size_t, std::string> views;
  auto found = views.find(count);
  if (found != views.end()) return found->second;
  const bench::StoredBody& store = bench::StoredRealBody(1);
  const std::string view = "Keys" + std::to_string(count);
  const std::string form = "Key" + std::to_string(count);
  test_views::AddView(store.db, {view, "SELECT Form = \"" + form + "\"", false, {test_views::ColumnSpec("Key", "", true)}});
  std::vector<std::string> keys = BodyWords(bench::RealBody(1));
  if (keys.size() > count) keys.resize(count);
  for (size_t n = 1; keys.size() < count; ++n) keys.push_back(MadeUpWord(n));
  for (const std::string& key : keys) test_views::AddTextDocument(store.db, {{"Form", form}, {"Key", key}});
  return views[count] = view;
}

std::string Detail(const benchmark::State& state, const char* lookup) {
  return std::to_string(state.range(0)) + " MB, " + std::to_string(state.range(1)) + " keys, " + lookup;
}

[[nodiscard]] uint16_t Match(bench::LoadedBody& loaded, const bench::StoredBody& body, const std::string& view) {
  return loaded.item()->LinkMatching("", body.database.c_str(), view.c_str(), "Key", nullptr, "MinLength=3");
}

// Link matching over the whole body; `kept`: the look-up comes from a call
// made before (outside the timing), else each call builds its own.
void Matching(benchmark::State& state, bool kept) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  const std::string view = KeysView(size_t(state.range(1)));
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTItem* item = loaded.item();
  if (!item->Everything) item->Everything = item->DefineChunk("Everything");
  item->CacheLinkMatching = kept ? 1 : 0;
  bench::LoadedBody small(bench::StoredRealBody(1), loaded.session());
  KavelRTItem* warm = small.item();
  if (!warm->Everything) warm->Everything = warm->DefineChunk("Everything");
  warm->CacheLinkMatching = 1;
  for (auto _ : state) {
    state.PauseTiming();
    loaded.Reload();
    if (kept) {
      small.Reload();
      (void)Match(small, body, view);  // builds the look-up the session keeps
    }
    state.ResumeTiming();
    if (const uint16_t status = Match(loaded, body, view)) {
      state.SkipWithError(("LinkMatching failed with status " + std::to_string(status)).c_str());
      break;
    }
  }
  bench::Label(state, bench::kInMemory, Detail(state, kept ? "look-up kept" : "look-up built"));
}

void BM_LinkMatchingNewLookup(benchmark::State& state) { Matching(state, false); }
BENCHMARK(BM_LinkMatchingNewLookup)
    ->Args({1, 1000})->Args({10, 1000})->Args({1, 16000})->Args({10, 16000})->Unit(benchmark::kMillisecond);

void BM_LinkMatchingKeptLookup(benchmark::State& state) { Matching(state, true); }
BENCHMARK(BM_LinkMatchingKeptLookup)
    ->Args({1, 1000})->Args({10, 1000})->Args({1, 16000})->Args({10, 16000})->Unit(benchmark::kMillisecond);

}  // namespace
