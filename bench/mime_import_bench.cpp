// ConvertFromMIMEBackend of a mail message of real rich text (the fixture
// bodies repeated to 1 and 10 MB, exported as a message and read back into
// MIME part items), beside ImportHTMLFromMemory of the renderer's HTML of
// the same records, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "export/export.h"
#include "html/import/import.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"

namespace {

// The message file of a size, exported once.
const std::string& MessageFile(size_t megabytes) {
  static std::string paths[11];
  std::string& path = paths[megabytes];
  if (!path.empty()) return path;
  bench::LoadedBody loaded(bench::StoredRealBody(megabytes));
  if (!loaded.ok()) return path;
  loaded.Chunk("Everything");
  const std::string file = std::string(P_tmpdir) + "/tarno_mime_import_bench_" + std::to_string(megabytes) + ".mbox";
  (void)loaded.item()->ExportToMIME(file.c_str(), nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  // The mail reader starts after an envelope line, which the export does not write.
  std::ifstream in(file, std::ios::binary);
  const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::ofstream(file, std::ios::binary) << "From bench@example.com\n" << message;
  path = file;
  return path;
}

void BM_ConvertFromMIMEBackend(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  const std::string& file = MessageFile(megabytes);
  if (file.empty()) return state.SkipWithError("the body did not load");
  RAZAviZiredod session;
  uint16_t status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::NOTEHANDLE note = 0;
    if (plat::NoteCreate(body.db, &note)) return state.SkipWithError("no note");
    if (ImportMimeFileToNote(&session, 0, note, file.c_str())) {
      plat::NoteClose(note);
      return state.SkipWithError("the message did not read back");
    }
    state.ResumeTiming();
    {
      KavelRTItem item(&session);
      status = item.ConnectBackend(note, "Body", 0);
      benchmark::DoNotOptimize(item.IsConnected);
      state.PauseTiming();
      if (!item.IsConnected) status = status ? status : 1;
    }
    plat::NoteClose(note);
    state.ResumeTiming();
  }
  state.counters["status"] = status;
  if (status) return state.SkipWithError("the message did not convert into rich text");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB of records as a message, converted");
}
BENCHMARK(BM_ConvertFromMIMEBackend)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the import of the renderer's HTML of the same records.
void BM_ConvertFromMIMEBaselineImportHTML(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  const std::string& html = bench::RenderedHTML(megabytes);
  RAZAviZiredod session;
  size_t records = 0;
  for (auto _ : state) {
    rtaction_info action{};
    action.session = &session;
    action.writer.alternate_sink = &records;
    action.writer.alternate_append = [](const void*, uint16_t, uint32_t, void* sink) -> plat::STATUS {
      ++*static_cast<size_t*>(sink);
      return 0;
    };
    benchmark::DoNotOptimize(ImportHTMLFromMemory(html.data(), uint32_t(html.size()), "", &action, nullptr, 0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB of records as HTML, baseline import");
}
BENCHMARK(BM_ConvertFromMIMEBaselineImportHTML)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
