// Fields, buttons and document links written by their builders into an
// item's output, on a note held in memory (nothing is stored).
//
// Fields: N fields of one name (each one searches further through the
// numbered names the ones before it took) beside N fields of distinct
// names. Buttons and document links: N of each, beside the baseline of
// re-emitting the records they wrote unchanged through the record writer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_stream.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

using testsupport::Bytes;

// A note in memory with a small body, an item bound to it, a chunk, and a
// writer into the item's output.
class Workbench {
 public:
  Workbench() : dir_("construct_bench"), db_("bench.nsf") {}
  // The body of the destructor runs before the members are destroyed, so the note is closed while
  // db_ still stands.
  ~Workbench() { Close(); }

  // Closing first lets a benchmark call this in every iteration: each opening gets a new note, and
  // the handle of the one before is not lost.
  void Open() {
    Close();
    bench::Require(plat::NoteCreate(db_.handle(), &note_));
    const Bytes body = testsupport::CdStream::TextParagraphs({"body"}).ItemValue();
    // The first two bytes of an item value are its type word, which goes in as an argument of its
    // own; the value proper starts behind it and is two bytes shorter.
    bench::Require(plat::ItemAppend(note_, 0, "Body", 4, ReadWord(body.data()), body.data() + 2, uint32_t(body.size() - 2)));
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, "Body");
    chunk_ = new KavelRTChunk(&session_, item_.get());
    chunk_->DefineChunk(nullptr, "Everything");
    // The context is cleared so that nothing of the previous opening's writer or chunk carries
    // over; the builders reach session, chunk and writer through it alone.
    context_ = rtaction_info{};
    context_.session = &session_;
    context_.chunk = chunk_;
    bench::Require(InitRecordWriter(&context_.writer, &session_, item_.get()));
  }
  // item_ tells whether the bench is open, so a second call does nothing. The order matters: the
  // output list is reached through the item, the chunk was made with a pointer to it, and the item
  // is bound to the note, so the note goes last.
  void Close() {
    if (!item_) return;
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    delete chunk_;
    chunk_ = nullptr;
    item_.reset();
    plat::NoteClose(note_);
    note_ = 0;
  }
  // Starts the output afresh (the note keeps its items).
  void RestartOutput() {
    // The writer is set up again after the release, since the old one was made for the list that
    // has just gone.
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    bench::Require(InitRecordWriter(&context_.writer, &session_, item_.get()));
  }
  // The bytes are copied out of the list, so the result stays valid after RestartOutput releases
  // the records.
  std::vector<Bytes> Output() const {
    std::vector<Bytes> out;
    for (const cdrecord_info* n = item_->Backend->OutputRecords->first_record; n; n = n->next)
      out.emplace_back(n->data, n->data + n->record_length);
    return out;
  }
  void Reemit(const std::vector<Bytes>& records) {
    for (const Bytes& r : records) bench::Require(AppendCDRecord(r.data(), node_signature(r), uint32_t(r.size()), &context_.writer));
  }
  // A second byte of 0xFF belongs to the signature, any other does not: AD FF gives 0xFFAD, while
  // 85 0A gives 0x85. The record must hold at least two bytes.
  static uint16_t node_signature(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }

  RAZAviZiredod session_;
  KavelRTChunk* chunk_ = nullptr;
  rtaction_info context_{};
  std::string code_;  // the code of the buttons

 private:
  // Declared before db_, so the directory is made first and is removed only after the database
  // object is gone.
  testsupport::TempDataDir dir_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
};

// Fields appended one call each, or all within one copy's name scope.
void Fields(benchmark::State& state, bool one_name, bool one_copy = false) {
  Workbench bench;
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bench.Open();
    bench::Require(AllocateFieldBlocks(bench.chunk_));
    FieldArguments field{};
    field.name = "Total";
    field.type = "Number";
    field.kind = "Editable";
    field.description = "";
    field.properties = "NumberFormat=Fixed NumberDigits=2";
    // The definition is built once, outside the timing; the N appends below differ in nothing but
    // the name.
    bench::Require(BuildFieldDefinition(nullptr, field, bench.chunk_));
    state.ResumeTiming();
    // The scope is made and finished within the timing, so what one copy saves per field is
    // weighed against the cost of the scope itself.
    auto scope = one_copy ? std::make_unique<FieldNameScope>(bench.chunk_->Item->Handle) : nullptr;
    for (int i = 0; i < count; ++i) {
      // Distinct names run Field0x, Field1x and so on; the closing x keeps them from ending in a
      // digit.
      const std::string name = one_name ? "Total" : "Field" + std::to_string(i) + "x";
      // A failure marks the run but does not leave the loop, so the blocks are still freed and the
      // note closed below.
      if (AppendFieldRecords(name.c_str(), "", 1, "Add", &bench.context_)) state.SkipWithError("field failed");
    }
    if (scope && scope->Finish()) state.SkipWithError("the field names were not written");
    state.PauseTiming();
    // The blocks hang on the chunk, which Close deletes, so they are freed first.
    FreeFieldBlocks(bench.chunk_);
    bench.Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_FieldsOfOneName(benchmark::State& state) { Fields(state, true); }
void BM_FieldsOfDistinctNames(benchmark::State& state) { Fields(state, false); }
BENCHMARK(BM_FieldsOfOneName)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Name(
    "memory: fields of one name appended to one note");
BENCHMARK(BM_FieldsOfDistinctNames)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Name(
    "memory: fields of distinct names appended to one note");
void BM_FieldsOfOneNameInOneCopy(benchmark::State& state) { Fields(state, true, true); }
void BM_FieldsOfDistinctNamesInOneCopy(benchmark::State& state) { Fields(state, false, true); }
BENCHMARK(BM_FieldsOfOneNameInOneCopy)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Name(
    "memory: fields of one name written by one copy");
BENCHMARK(BM_FieldsOfDistinctNamesInOneCopy)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Name(
    "memory: fields of distinct names written by one copy");

// The code is copied by its length, not as a C string, because compiled code may hold zero bytes.
// The copy is taken while the handle is locked, and the handle is unlocked before it is freed.
std::string CompiledFormula(const char* text) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  bench::Require(plat::FormulaCompile(text, uint32_t(std::strlen(text)), &handle, &length));
  std::string code(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return code;
}

// Needs code_ filled beforehand. 17 is the length of the label, so the two change together.
[[nodiscard]] plat::STATUS OneButton(Workbench& bench) {
  return CreateButton(3, 0x10, "Save the document", 17, "ButtonWidth=1.5 ButtonFit=Min TextFont='Bold 9pt'", 0,
                      bench.code_, &bench.context_);
}

// The kind of link is not an argument: it is set on the chunk, which the context points to, before
// each build.
[[nodiscard]] plat::STATUS OneLink(Workbench& bench) {
  bench.chunk_->LinkKind = 3;
  return CreateNotesLink("See the order", 0, &bench.context_, 0, 0);
}

// N elements built, or their records re-emitted as they were.
void Elements(benchmark::State& state, plat::STATUS (*build)(Workbench&), bool reemit) {
  Workbench bench;
  bench.Open();
  const std::string code = CompiledFormula("@Command([FileSave])");
  bench.code_ = code;
  const char* slots[6] = {"0123456789ABCDEF", "00000001000000020000000300000004",
                          "A0000001B0000002C0000003D0000004", "Order 1042", "CN=Server/O=Org", ""};
  // The chunk only borrows these pointers to literals, hence the cast.
  for (int i = 0; i < 6; ++i) bench.chunk_->EventRetString[i] = const_cast<char*>(slots[i]);
  build(bench);
  // One element built before the timing serves as the sample for the baseline.
  const std::vector<Bytes> records = bench.Output();
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts from an empty output, so the list never grows beyond one round, and
    // the sample is dropped too.
    bench.RestartOutput();
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      if (reemit) bench.Reemit(records);
      else if (build(bench)) state.SkipWithError("builder failed");
    }
  }
  // The slots are emptied before the bench deletes the chunk, so it holds no pointer to memory it
  // does not own.
  for (char*& slot : bench.chunk_->EventRetString) slot = nullptr;
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_CreateButton(benchmark::State& state) { Elements(state, OneButton, false); }
// OneButton is passed here as well, to make the sample that is re-emitted.
void BM_ButtonRecordsReemitted(benchmark::State& state) { Elements(state, OneButton, true); }
void BM_CreateNotesLink(benchmark::State& state) { Elements(state, OneLink, false); }
void BM_LinkRecordsReemitted(benchmark::State& state) { Elements(state, OneLink, true); }
BENCHMARK(BM_CreateButton)->Arg(100)->Arg(1000)->Name("memory: CreateButton (formula button)");
BENCHMARK(BM_ButtonRecordsReemitted)->Arg(100)->Arg(1000)->Name("memory: baseline, a button's records re-emitted");
BENCHMARK(BM_CreateNotesLink)->Arg(100)->Arg(1000)->Name("memory: CreateNotesLink (document link with text)");
BENCHMARK(BM_LinkRecordsReemitted)->Arg(100)->Arg(1000)->Name("memory: baseline, a link's records re-emitted");

}  // namespace
