// ConvertFromMIMEBackend of a mail message of real rich text (the fixture
// bodies repeated to 1 and 10 MB, exported as MIME part items of a note),
// beside ImportHTMLFromMemory of the renderer's HTML of
// the same records, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "html/import/import.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/model/action_context.h"

namespace {

// A note holding the records of a size as the export's MIME part items
// ("MimeBody"), made once per size; the conversion works on copies of it.
plat::NOTEHANDLE MessageNote(size_t megabytes) {
  static std::unique_ptr<bench::LoadedBody> loaded[11];
  std::unique_ptr<bench::LoadedBody>& body = loaded[megabytes];
  if (!body) {
    body = std::make_unique<bench::LoadedBody>(bench::StoredRealBody(megabytes));
    if (!body->ok()) return 0;
    body->item()->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
    if (body->item()->Status) return 0;
  }
  return body->ok() ? body->item()->Handle : 0;
}

void BM_ConvertFromMIMEBackend(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  const plat::NOTEHANDLE message = MessageNote(megabytes);
  if (!message) return state.SkipWithError("the body did not load or export");
  RAZAviZiredod session;
  uint16_t status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plat::NOTEHANDLE note = 0;
    if (plat::NoteDuplicate(message, &note)) return state.SkipWithError("no copy of the message note");
    state.ResumeTiming();
    {
      KavelRTItem item(&session);
      status = item.ConnectBackend(note, "MimeBody", 0);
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
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB of records as MIME part items, converted");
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
