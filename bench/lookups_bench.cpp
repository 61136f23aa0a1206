// Copying a design note under a free name, which looks up one candidate name
// after another, against one design-note look-up as the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/require.h"
#include "RAZAviZiredod.h"
#include "platform/design.h"
#include "platform/note.h"
#include "session/design_copy.h"
#include "session/notes_lookup.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "bench/real_bodies.h"

namespace {

constexpr int kTakenNames = 50;
constexpr int kOtherForms = 50;

// A database holding "Form", "Form1" ... "Form49" and fifty other forms.
class CopyFixture {
 public:
  CopyFixture() : dir_("lookups-bench"), db_(std::make_unique<testsupport::TestDatabase>("b.nsf")) {
    for (int i = 0; i < kTakenNames; ++i)
      db_->AddDesignNote(testsupport::DesignKind::Form, i ? "Form" + std::to_string(i) : "Form");
    for (int i = 0; i < kOtherForms; ++i)
      db_->AddDesignNote(testsupport::DesignKind::Form, "Other " + std::to_string(i));
  }
  plat::DBHANDLE db() const { return db_->handle(); }
  RAZAviZiredod* session() { return &session_; }

 private:
  testsupport::TempDataDir dir_;
  std::unique_ptr<testsupport::TestDatabase> db_;
  RAZAviZiredod session_;
};

CopyFixture& Fixture() {
  static CopyFixture fixture;
  return fixture;
}

void BM_DesignLookupOnce(benchmark::State& state) {
  CopyFixture& f = Fixture();
  for (auto _ : state) {
    plat::NOTEID id = 0;
    benchmark::DoNotOptimize(plat::DesignLookup(f.db(), plat::NOTE_CLASS_FORM, nullptr, "Form49",
                                                6, &id));
  }
  bench::Label(state, bench::kReadsStore);
}
BENCHMARK(BM_DesignLookupOnce);

// The copy name's candidates up to the first free one: "Other X" is free at
// once, "Form" only at its fifty-first candidate.
void BM_CopyDesignNoteUnderFreeName(benchmark::State& state) {
  CopyFixture& f = Fixture();
  const char* copy_name = state.range(0) ? "Form" : "Other X";
  for (auto _ : state) {
    plat::NOTEHANDLE copy = 0;
    bench::Require(FindNoteOrDesignElement(f.session(), f.db(), 0, "Other 0", nullptr, copy_name, &copy, 0, 0,
                            nullptr));
    plat::NoteClose(copy);
  }
  bench::Label(state, bench::kReadsStore, state.range(0) ? "50 names taken" : "first name free");
}
BENCHMARK(BM_CopyDesignNoteUnderFreeName)->Arg(0)->Arg(1);

}  // namespace
