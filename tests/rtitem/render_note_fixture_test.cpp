// The real forms: each renders a document built for it through
// RenderNoteBackend, the document's rich text items in its fields.
#include <set>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "platform/status.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace itemtest {
namespace {

uint16_t WordOf(const Bytes& b, size_t at) { return at + 1 < b.size() ? uint16_t(b[at] | (b[at + 1] << 8)) : 0; }

// The names of the rich text fields of a form body's records.
std::vector<std::string> RichTextFields(const Bytes& records) {
  std::vector<std::string> names;
  for (const testsupport::StoredRecord& r : testsupport::SplitRecords(records)) {
    if (r.signature != 0xFF8A || WordOf(r.bytes, 6) != 1) continue;
    const size_t at = 36 + WordOf(r.bytes, 22) + WordOf(r.bytes, 24) + WordOf(r.bytes, 28);
    const size_t length = WordOf(r.bytes, 30);
    if (length && at + length <= r.bytes.size()) names.emplace_back(r.bytes.begin() + long(at), r.bytes.begin() + long(at + length));
  }
  return names;
}

std::string TextOf(plat::NOTEHANDLE note, const std::string& name) {
  std::string text;
  for (const testsupport::StoredRecord& r : testsupport::SplitRecords(testsupport::StoredRecords(note, name)))
    text += r.Text();
  return text;
}

class RenderNoteFixtures : public ItemTest {};

TEST_F(RenderNoteFixtures, EveryFormRendersADocumentBuiltForIt) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  const std::vector<testsupport::ImportedFixture> imported = testsupport::ImportFixtures(db_, notes);
  int rendered = 0;
  for (const auto& f : imported) {
    if (f.note->note_class != plat::NOTE_CLASS_FORM) continue;
    plat::NOTEHANDLE form = OpenStored(f.id);
    char flags[32] = {};
    plat::ItemGetText(form, "$Flags", flags, sizeof flags);
    if (std::string(flags).find_first_not_of("CDPw?") != std::string::npos) continue;  // not a form
    const Bytes body = testsupport::StoredRecords(form, "$Body");
    if (body.empty()) continue;
    SCOPED_TRACE(f.note->folder);
    std::vector<ItemSpec> items;
    std::set<std::string> fields;
    for (const std::string& name : RichTextFields(body)) {
      if (!fields.insert(name).second) continue;
      items.push_back(testsupport::CompositeItem(name, CdStream::TextParagraphs({"value of " + name})));
    }
    plat::NOTEHANDLE doc = OpenNewNote(items);
    plat::NOTEHANDLE target = OpenNewNote({testsupport::TextItem("Form", "Out")});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(target, "Rendered", 1), 0);
    // The stand-in runs only formulas it compiled itself: a form whose
    // fields carry formulas compiled elsewhere renders its rich text fields
    // and answers the formula failure for the rest.
    const uint16_t status = item.RenderNoteBackend(doc, form, "");
    EXPECT_TRUE(status == 0 || status == plat::ERR_FORMULA_FOREIGN) << status;
    EXPECT_TRUE(item.IsConnected);
    const std::string text = TextOf(target, "Rendered");
    size_t filled = 0;
    for (const std::string& name : fields) filled += text.find("value of " + name) != std::string::npos;
    if (!fields.empty()) {
      EXPECT_GT(filled, 0u);
    }
    ++rendered;
  }
  EXPECT_GT(rendered, 0);
}

}  // namespace
}  // namespace itemtest
