/*
 * Appends an HTML text to the "Body" of a newly added document through a session, item and chunk
 * that live for one call, and hands back the append's status.
 */
#include "bench/html_import_target.h"

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace bench {
namespace {

// In a folder of its own, removed at the end of the run.
struct TargetNotes {
  testsupport::TempDataDir dir{"tarno_append_html_bench"};
  // Must stay below `dir`: its path comes from `dir`, and since members are destroyed in reverse
  // order, the database goes before its folder does.
  testsupport::TestDatabase db{dir.File("targets.nsf")};
  plat::NOTEID Fresh() {
    return db.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"x"}))});
  }
};

TargetNotes& Targets() {
  static TargetNotes targets;
  return targets;
}

}  // namespace

uint16_t AppendHtmlToFreshNote(benchmark::State& state, const std::string& html) {
  state.PauseTiming();
  const plat::NOTEID id = Targets().Fresh();
  state.ResumeTiming();
  // Session, connect and their clean-up at return all fall inside the timing.
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.Connect("", Targets().db.path().c_str(), id, "Body", 0, "") != 0) {
    state.SkipWithError("the note does not connect");
    return UINT16_MAX;
  }
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  return chunk->AppendHTML("INLINE", html.c_str(), "");
}

}  // namespace bench
