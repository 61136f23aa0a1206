// The renderer's HTML of the real notes converted back: for each composite
// item made only of text and paragraphs, the text runs that come back carry
// the item's text and fonts, run by run. HTML folds white space and the
// renderer marks an empty paragraph with a no-break space, so texts are
// compared with white space folded and runs of no text left out; a face of
// the item's own font table is compared only when it is a standard face,
// and of the attributes bold and italic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "tests/support/fixtures.h"
#include "tests/support/folded_text.h"
#include "tests/support/html_trees.h"
#include "tests/support/render_harness.h"
#include "richtext/model/action_context.h"

namespace {

struct TextRun {
  std::string text;
  uint32_t font = 0;
};

std::ostream& operator<<(std::ostream& out, const TextRun& run) {
  return out << std::hex << run.font << std::dec << ":\"" << run.text << "\"";
}

constexpr uint8_t kStandardFaces = 5;
constexpr uint8_t kBoldItalic = 0x03;

std::string Folded(const std::string& text) { return testsupport::FoldedText(text); }

// The item's font and the one that came back: size, colour, bold and
// italic, and the face when the item's is a standard one.
bool SameFont(uint32_t item, uint32_t back) {
  const uint32_t mask = 0xFFFF0000u | (uint32_t(kBoldItalic) << 8) | ((item & 0xFF) < kStandardFaces ? 0xFFu : 0u);
  return (item & mask) == (back & mask);
}

void AddRun(std::vector<TextRun>& runs, const std::string& text, uint32_t font) {
  const std::string folded = Folded(text);
  if (!folded.empty()) runs.push_back({folded, font});
}

uint16_t WordAt(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t DwordAt(const uint8_t* p) { return uint32_t(WordAt(p)) | (uint32_t(WordAt(p + 2)) << 16); }

// The item's text runs, or nothing when it holds a record other than text
// and paragraphs (or empty runs only).
bool TextAndParagraphRuns(const testsupport::Bytes& records, std::vector<TextRun>& runs) {
  for (const auto& [at, length] : testsupport::RecordSpans(records)) {
    const uint8_t* r = records.data() + at;
    const uint16_t signature = r[1] == 0xFF ? WordAt(r) : r[0];
    if (signature == kSigText && length >= 8) {
      AddRun(runs, std::string(reinterpret_cast<const char*>(r + 8), length - 8), DwordAt(r + 4));
    } else if (signature != kSigParagraph && signature != kSigPabReference && signature != kSigPabDefinition) {
      return false;
    }
  }
  return !runs.empty();
}

plat::STATUS CollectRun(const void* record, uint16_t, uint32_t length, void* sink) {
  const auto* r = static_cast<const uint8_t*>(record);
  if (length < 8) return 0;  // no text record (a short one-byte-header record)
  const uint32_t said = WordAt(r + 2);
  if (WordAt(r) == kSigText && said > 8 && said <= length)
    AddRun(*static_cast<std::vector<TextRun>*>(sink), std::string(reinterpret_cast<const char*>(r + 8), said - 8),
           DwordAt(r + 4));
  return 0;
}

TEST(HtmlConvertReal, TextRunsOfRenderedItemsComeBack) {
  TARNO_REQUIRE_FIXTURES();
  size_t checked = 0;
  testsupport::RenderHarness harness;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    std::vector<TextRun> expected;
    if (!TextAndParagraphRuns(value.records, expected)) continue;
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    const testsupport::RenderResult rendered = harness.Render({"HTML", "", false, false, "", 1u << 20});
    if (rendered.status != 0) continue;
    auto parsed = testsupport::ParseHtmlText(rendered.output);
    ASSERT_EQ(parsed->status, 0);
    RAZAviZiredod session;
    auto action = std::make_unique<rtaction_info>();
    std::vector<TextRun> runs;
    action->session = &session;
    action->writer.alternate_sink = &runs;
    action->writer.alternate_append = CollectRun;
    html_import_context* import = CreateImportContext(&session);
    ASSERT_NE(import, nullptr);
    import->root = parsed->root;
    import->lexer = parsed->lexer;
    parsed->root = nullptr;
    parsed->lexer = nullptr;
    (void)ConvertHTMLToRichText("indent", action.get(), import);  // the paragraph converters are still to come
    ReleaseImportContext(action.get(), import, true);
    ASSERT_EQ(runs.size(), expected.size()) << rendered.output;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, expected[i].text) << i;
      EXPECT_TRUE(SameFont(expected[i].font, runs[i].font)) << i << ": " << expected[i] << " came back as " << runs[i];
    }
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "no item of text and paragraphs only among the notes";
}

}  // namespace
