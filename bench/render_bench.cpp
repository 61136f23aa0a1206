// The renderer spine, in memory: the generation-option procedure on a string
// of 40 keys beside splitting the same string alone (the least any reader of
// it does), and the plain-text loop over record lists of 10 KB and 40 KB
// beside a bare walk of the same lists. The records are loaded from a
// stand-in database before timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "render/render_parts.h"
#include "session/session.h"
#include "tests/support/render_harness.h"

namespace {

const char kFortyKeys[] =
    "Generation=Fragment MaxLineLength=76 AddNewlines=CRLF OutputToEvent=No CharsetNum=171 "
    "BasePathname=/srv/site ImageHandling=DISK AttachmentHandling=DISK MD5AsName=Yes "
    "DataImages=Yes UseJavaScript=Pseudo CSS3=rgba,radius FormulaTrue=edit,mail "
    "SuppressFonts=size ForceFontSize=Yes StandardFontTags=Yes Font6=36 PreserveTabs=4 "
    "RaiseLinkEvent=All RaiseNamesEvent=All ImageURLDirectory=C:\\site\\img\\ "
    "AttachmentURLDirectory=/files/ DefaultURLDirectory=http://host/db.nsf/ "
    "LinkURLDirectory=http://host/ IncludeCSSLink=a.css IncludeCSSLink2=b.css "
    "IncludeJavaScript=a.js Onload='start()' Extension=.htm Capsule=1 RelativePtSize=P "
    "RespectHiddenFormulas=Yes PreviewMode=Yes UseXMLEntities=Yes SparseTable=Width "
    "AutoTag=All UsePTags=Yes WrapMailFields=No TextButtons=Yes IconPtSize=10";

RAZAviZiredod& Session() {
  static RAZAviZiredod* session = new RAZAviZiredod();
  return *session;
}

void BM_PreprocessXMLProperties(benchmark::State& state) {
  RAZAviZiredod& session = Session();
  for (auto _ : state) {
    render_info* context = AllocateRenderContext(&session);
    session.PreprocessXMLProperties(context, 0, 0, "HTML", kFortyKeys, sizeof kFortyKeys - 1, 0,
                                    nullptr);
    benchmark::DoNotOptimize(context->OptionFlagsA);
    ReleaseRenderContext(context);
  }
  state.SetLabel("in memory");
}
BENCHMARK(BM_PreprocessXMLProperties);

void BM_SplitOptionsAlone(benchmark::State& state) {
  const char* names[kMaxOptionPairs];
  uint16_t lengths[kMaxOptionPairs];
  for (auto _ : state) {
    benchmark::DoNotOptimize(SplitOptions(kFortyKeys, names, lengths, kMaxOptionPairs));
  }
  state.SetLabel("in memory, baseline");
}
BENCHMARK(BM_SplitOptionsAlone);

// A body of paragraphs of about 80 characters until it holds `bytes` of records.
testsupport::CdStream Body(size_t bytes) {
  std::vector<std::string> paragraphs;
  size_t size = 0;
  for (int i = 0; size < bytes; ++i) {
    paragraphs.push_back("Paragraph " + std::to_string(i) +
                         " of the report, with\ta tab and enough words to make a line.");
    size += paragraphs.back().size() + 8 + 4 + 2;
  }
  return testsupport::CdStream::TextParagraphs(paragraphs);
}

struct LoadedBody {
  explicit LoadedBody(size_t bytes) {
    harness.SetRecords(Body(bytes));
    harness.Prepare({"Plain Text", "", false, false, "", 1u << 20});
    records = harness.Records();
  }
  testsupport::RenderHarness harness;
  std::vector<cdrecord_info*> records;
};

// Each run loads its body and closes it again at its end: a body kept for
// the whole process would close its note after the platform's own state
// was gone at exit.
void BM_PlainTextLoop(benchmark::State& state) {
  LoadedBody body(static_cast<size_t>(state.range(0)) * 1024);
  render_info* c = body.harness.context();
  for (auto _ : state) {
    c->MainBuffer[0] = '\0';
    c->MainCursor = c->MainBuffer;
    c->CurrentRecord = body.records.front();
    c->LastRecord = body.records.back();
    benchmark::DoNotOptimize(ProcessXMLStream(c, 0, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(body.records.size()));
  state.SetLabel("in memory, records/s");
}
BENCHMARK(BM_PlainTextLoop)->Arg(10)->Arg(40);

void BM_BareWalk(benchmark::State& state) {
  const LoadedBody body(static_cast<size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    uint64_t bytes = 0;
    for (const cdrecord_info* r = body.records.front(); r; r = r->next) bytes += r->record_length;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(body.records.size()));
  state.SetLabel("in memory, baseline, records/s");
}
BENCHMARK(BM_BareWalk)->Arg(10)->Arg(40);

}  // namespace
