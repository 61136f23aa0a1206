// The renderer's HTML of the real notes converted back: for each composite
// item with tables or sections (no tabbed, caption or click tables and no
// fields, whose markup the renderer writes in its own form), the tables come
// back in the same order with the same rows and columns, the same cell spans
// and cell texts, the links with their targets and the sections with their
// titles; and every picture stored in an item, rendered as a data URI,
// comes back with the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/fixtures.h"
#include "tests/support/html_trees.h"
#include "tests/support/render_harness.h"
#include "richtext/model/action_context.h"

namespace {

uint16_t WordAt(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Each table, nested ones included, as "rows x columns" and the spans of
// its cells ("r,c:rs,cs") in record order.
struct TableShapes {
  std::vector<std::string> tables;
  std::vector<std::string> open;
  std::vector<int> rows, columns;
  bool special = false;

  void Record(const uint8_t* r, uint16_t signature, uint32_t length) {
    if (signature == kSigPreTable && length > table_extension::kDisplay && r[table_extension::kDisplay])
      special = true;
    if (signature == kSigField) special = true;  // choice fields are rendered as tables of their options
    if (signature == kSigTableBegin || signature == kSigNestedTableBegin) {
      open.emplace_back();
      rows.push_back(0);
      columns.push_back(0);
    } else if ((signature == kSigTableCell || signature == kSigNestedTableCell) && !open.empty() &&
               length >= table_cell::kLength) {
      rows.back() = std::max(rows.back(), r[table_cell::kRow] + 1);
      columns.back() = std::max(columns.back(), r[table_cell::kColumn] + 1);
      if (r[table_cell::kRowSpan] > 1 || r[table_cell::kColumnSpan] > 1)
        open.back() += " " + std::to_string(r[table_cell::kRow]) + "," + std::to_string(r[table_cell::kColumn]) +
                       ":" + std::to_string(r[table_cell::kRowSpan]) + "," + std::to_string(r[table_cell::kColumnSpan]);
    } else if ((signature == kSigTableEnd || signature == kSigNestedTableEnd) && !open.empty()) {
      tables.push_back(std::to_string(rows.back()) + "x" + std::to_string(columns.back()) + open.back());
      open.pop_back();
      rows.pop_back();
      columns.pop_back();
    }
  }
};

// The text of each table cell, nested tables' cells on their own, in the
// order the cells begin; white space runs (the non-breaking space of the
// platform's character set, 0xFF, that the renderer writes for empty lines
// among them) count as one blank, none at the ends. A button's label is in
// its button record, which the import makes no text of: a cell with a
// button is not compared.
struct CellTexts {
  std::vector<std::string> cells;
  std::vector<size_t> open;  // per open table, its current cell
  std::vector<size_t> buttons;

  void Record(const uint8_t* r, uint16_t signature, uint32_t length) {
    if (signature == kSigTableBegin || signature == kSigNestedTableBegin) {
      open.push_back(SIZE_MAX);
    } else if ((signature == kSigTableCell || signature == kSigNestedTableCell) && !open.empty()) {
      open.back() = cells.size();
      cells.emplace_back();
    } else if ((signature == kSigTableEnd || signature == kSigNestedTableEnd) && !open.empty()) {
      open.pop_back();
    } else if (signature == kSigButton && !open.empty() && open.back() != SIZE_MAX) {
      buttons.push_back(open.back());
    } else if (IsTextSignature(signature) && length > 8 && !open.empty() && open.back() != SIZE_MAX) {
      Add(cells[open.back()], reinterpret_cast<const char*>(r) + 8, length - 8);
    }
  }
  static void Add(std::string& cell, const char* text, size_t length) {
    for (size_t i = 0; i < length && text[i]; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xFF;
      if (blank) {
        if (!cell.empty() && cell.back() != ' ') cell += ' ';
      } else {
        cell += char(c);
      }
    }
  }
  // The cells, those with a button of `skip` left out.
  std::vector<std::string> Trimmed(const std::vector<size_t>& skip) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < cells.size(); ++i) {
      std::string cell = cells[i];
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      out.push_back(std::find(skip.begin(), skip.end(), i) == skip.end() ? cell : "(button)");
    }
    return out;
  }
};

// The titles of the collapsible sections, in order.
struct SectionTitles {
  std::vector<std::string> titles;
  void Record(const uint8_t* r, uint16_t signature, uint32_t length) {
    constexpr uint32_t kTitleAt = 14;
    if (signature != kSigSectionTitle || length <= kTitleAt) return;
    const char* title = reinterpret_cast<const char*>(r) + kTitleAt;
    titles.emplace_back(title, strnlen(title, length - kTitleAt));
  }
};

// The targets of the URL hotspots, in order (those that would run script
// are no links after an import).
struct LinkTargets {
  std::vector<std::string> urls;
  void Record(const uint8_t* r, uint16_t signature, uint32_t length) {
    if ((signature != kSigHotspotBegin && signature != kSigHotspotBeginV4) || length < 12) return;
    const uint32_t flags = uint32_t(r[6] | (r[7] << 8) | (r[8] << 16) | (uint32_t(r[9]) << 24));
    if (!(flags & 0x1000)) return;  // no URL link
    const uint32_t size = std::min<uint32_t>(WordAt(r + 10), length - 12);
    const std::string url(reinterpret_cast<const char*>(r) + 12, strnlen(reinterpret_cast<const char*>(r) + 12, size));
    if (url.rfind("javascript:", 0) == 0) return;
    urls.push_back(url);
  }
};

// The bytes of each stored picture (the data of the segments after an
// image header and the PNG extension that may follow it), in order;
// pictures kept elsewhere (a URL, an attachment) have none.
struct PictureBytes {
  std::vector<std::string> pictures;
  bool after_header = false;
  bool open = false;
  void Record(const uint8_t* r, uint16_t signature, uint32_t length) {
    if (signature == kSigImageHeader) {
      after_header = true;
      open = false;
    } else if (signature == kSigImageSegment && (after_header || open) && length >= image_segment::kHead) {
      if (after_header) pictures.emplace_back();
      after_header = false;
      open = true;
      const uint32_t size = std::min<uint32_t>(WordAt(r + image_segment::kDataSize), length - image_segment::kHead);
      pictures.back().append(reinterpret_cast<const char*>(r) + image_segment::kHead, size);
    } else if (signature != kSigImageExtension) {
      after_header = open = false;
    }
  }
};

// The records an import makes of a parsed rendering, with an unbound item
// and its chunk (the link builders write through them).
struct ImportedRecord {
  uint16_t signature;
  std::vector<uint8_t> bytes;
};

std::vector<ImportedRecord> ImportRendered(testsupport::ParsedHtml& parsed) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  EXPECT_TRUE(CreateItemBackend(&item));
  KavelRTChunk chunk(&session, &item);
  auto action = std::make_unique<rtaction_info>();
  action->chunk = &chunk;
  action->writer.item = &item;
  action->writer.session = &session;
  // What the operation's set-up gives every writer (the section builder
  // writes with them).
  action->paragraph_record[0] = uint8_t(kSigParagraph);
  action->paragraph_record[1] = 2;
  action->writer.current_pab_ref[0] = uint8_t(kSigPabReference);
  action->writer.current_pab_ref[1] = 4;
  action->session = &session;
  std::vector<ImportedRecord> out;
  html_import_context* import = CreateImportContext(&session);
  if (!import) {
    ADD_FAILURE() << "no import context";
    return out;
  }
  DivertRecordWriter(action.get(), import);
  import->root = parsed.root;
  import->lexer = parsed.lexer;
  parsed.root = nullptr;
  parsed.lexer = nullptr;
  ConvertHTMLNode(action.get(), import, import->root, 1);
  cdrecord_info* node = import->list_tail;
  while (node && node->prev) node = node->prev;
  for (; node; node = node->next)
    out.push_back({node->record_type, std::vector<uint8_t>(node->data, node->data + node->record_length)});
  ReleaseImportContext(action.get(), import, true);
  return out;
}

TEST(TableImportReal, TableShapesOfRenderedItemsComeBack) {
  TARNO_REQUIRE_FIXTURES();
  size_t checked = 0;
  testsupport::RenderHarness harness;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    TableShapes expected;
    LinkTargets expected_links;
    CellTexts expected_cells;
    SectionTitles expected_sections;
    for (const auto& [at, length] : testsupport::RecordSpans(value.records)) {
      const uint8_t* r = value.records.data() + at;
      expected.Record(r, r[1] == 0xFF ? WordAt(r) : r[0], length);
      expected_links.Record(r, r[1] == 0xFF ? WordAt(r) : r[0], length);
      expected_cells.Record(r, r[1] == 0xFF ? WordAt(r) : r[0], length);
      expected_sections.Record(r, r[1] == 0xFF ? WordAt(r) : r[0], length);
    }
    if ((expected.tables.empty() && expected_sections.titles.empty()) || expected.special) continue;
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    const testsupport::RenderResult rendered = harness.Render({"HTML", "", false, false, "", 1u << 22});
    if (rendered.status != 0) continue;
    auto parsed = testsupport::ParseHtmlText(rendered.output);
    if (parsed->status != 0) continue;  // nested deeper than an import takes
    TableShapes shapes;
    LinkTargets links;
    CellTexts cells;
    SectionTitles sections;
    for (const ImportedRecord& r : ImportRendered(*parsed)) {
      shapes.Record(r.bytes.data(), r.signature, uint32_t(r.bytes.size()));
      links.Record(r.bytes.data(), r.signature, uint32_t(r.bytes.size()));
      cells.Record(r.bytes.data(), r.signature, uint32_t(r.bytes.size()));
      sections.Record(r.bytes.data(), r.signature, uint32_t(r.bytes.size()));
    }
    EXPECT_EQ(shapes.tables, expected.tables);
    EXPECT_EQ(links.urls, expected_links.urls);
    EXPECT_EQ(sections.titles, expected_sections.titles);
    EXPECT_EQ(cells.Trimmed(expected_cells.buttons), expected_cells.Trimmed(expected_cells.buttons));
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "no item with plain tables among the notes";
}

// Every stored picture of an item rendered as a data URI comes back with
// the same bytes.
TEST(TableImportReal, PictureBytesOfRenderedItemsComeBack) {
  TARNO_REQUIRE_FIXTURES();
  size_t checked = 0;
  testsupport::RenderHarness harness;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    PictureBytes expected;
    for (const auto& [at, length] : testsupport::RecordSpans(value.records)) {
      const uint8_t* r = value.records.data() + at;
      expected.Record(r, r[1] == 0xFF ? WordAt(r) : r[0], length);
    }
    if (expected.pictures.empty()) continue;
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    const testsupport::RenderResult rendered = harness.Render({"HTML", "DataImages=Max", false, false, "", 1u << 22});
    ASSERT_EQ(rendered.status, 0);
    auto parsed = testsupport::ParseHtmlText(rendered.output);
    ASSERT_EQ(parsed->status, 0);
    PictureBytes back;
    for (const ImportedRecord& r : ImportRendered(*parsed))
      back.Record(r.bytes.data(), r.signature, uint32_t(r.bytes.size()));
    ASSERT_EQ(back.pictures.size(), expected.pictures.size());
    for (size_t i = 0; i < expected.pictures.size(); ++i)
      EXPECT_TRUE(back.pictures[i] == expected.pictures[i]) << "picture " << i << ": " << back.pictures[i].size()
                                                            << " bytes back of " << expected.pictures[i].size();
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "no item with stored pictures among the notes";
}

}  // namespace
