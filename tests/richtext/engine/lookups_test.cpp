/*
 * Checks the lookups that turn a file name into a MIME type, a chunk type and property name into
 * an index, and a property name into its table row. Fixed cases pin individual answers, including
 * what comes back for empty, null and unknown names. Sweeps then walk whole tables, checking their
 * size, order and terminating null row before looking up each name again in changed case. Adding,
 * removing or moving a row therefore means updating the counts and indexes written here.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/mime_types.h"
#include "richtext/engine/property_tables.h"
#include "richtext/engine/target_property_names.h"

namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for a negative char other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text after the last dot decides, so "archive.tar.gz" is looked up as "gz" and the dot in
// "dir.x" plays no part. A name without a dot is itself the extension. Unknown, empty and null
// names all get application/octet-stream.
TEST(MimeTypeFromExtension, NamesAndExtensions) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"report.PDF", "application/pdf"},
      {"pdf", "application/pdf"},
      {"archive.tar.gz", "application/x-gzip"},
      {"pdf.", "application/octet-stream"},  // ends in ".": looked up whole
      {"c:\\dir.x\\page.htm", "text/html"},
      {"page.HTML", "text/html"},
      {"x.mhtml", "message/rfc822"},
      {"a.cdf", "application/x-cdf"},  // the first of the two rows
      {"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"a.jfif", "image/pipeg"},
      {"A.Z", "application/x-compress"},
      {"zip", "application/zip"},
      {"x.zzz", "application/octet-stream"},
      {"x.aaa", "application/octet-stream"},
      {"x.", "application/octet-stream"},
      {"", "application/octet-stream"},
      {nullptr, "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(none)");
    EXPECT_STREQ(MimeTypeFromExtension(c.name), c.type);
  }
}

TEST(MimeTypeFromExtension, EveryRowIsFoundInAnyCase) {
  const auto table = MimeTypeTable();
  // The 223 entries include the terminating null row, which the loop leaves out because a
  // std::string cannot be built from null.
  ASSERT_EQ(table.size(), 223u);
  EXPECT_EQ(table.back().extension, nullptr);
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    const std::string extension = table[i].extension;
    SCOPED_TRACE(extension);
    if (i > 0) {
      // Equality is allowed since "cdf" has two rows. Only the left side is lowered, so the stored
      // extensions are expected in lower case.
      EXPECT_LE(Lower(table[i - 1].extension), extension);
    }
    // A lookup by name can return just one of the duplicate rows, so both "cdf" rows expect the
    // same type.
    const char* expected = extension == "cdf" ? "application/x-cdf" : table[i].mime_type;
    EXPECT_STREQ(MimeTypeFromExtension(("file." + Upper(extension)).c_str()), expected);
    EXPECT_STREQ(MimeTypeFromExtension(extension.c_str()), expected);
  }
}

// A name that isn't found gives the number of slots for its type, such as 29 for a table, one past
// the last valid index. Types without a list give 0, which for a table is the valid index of
// "TableWidth", so 0 has to be read together with the type.
TEST(TargetPropertyNames, IndexesAndNames) {
  const struct {
    int type;
    const char* name;
    uint16_t index;
  } cases[] = {
      {CHUNK_TABLE, "tablewidth", 0},
      {CHUNK_TABLE, "TabFont", 28},
      {CHUNK_TABLE, "Nope", 29},
      {CHUNK_TABLE, "", 29},
      {CHUNK_TABLE, nullptr, 29},
      {CHUNK_SECTION, "SectionHTMLName", 16},
      {CHUNK_SECTION, "BorderColor", 0},
      {CHUNK_LAYER, "", 17},
      {CHUNK_LAYER, "HEIGHT", 16},
      {CHUNK_GRAPHIC, "Caption", 1},
      {CHUNK_GRAPHIC, "Width", 17},
      {CHUNK_HR, "No3DShadow", 7},
      {CHUNK_IMAGEMAP, "Anything", 1},
      {CHUNK_GRAPHICHOTSPOT, "Anything", 8},
      {CHUNK_PRESECTIONPARAGRAPH, "TableWidth", 0},
      {CHUNK_PRETABLEPARAGRAPH, "x", 0},
      {CHUNK_PRERTFIELDPARAGRAPH, "x", 0},
      {CHUNK_RTFIELD, "x", 0},
      {99, "x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << (c.name ? c.name : "(none)"));
    EXPECT_EQ(FindPropertyValueIndex(c.type, c.name), c.index);
  }
  EXPECT_STREQ(GetPropertyValueName(CHUNK_TABLE, 0), "TableWidth");
  EXPECT_STREQ(GetPropertyValueName(CHUNK_GRAPHIC, 7), "GraphicHTMLName");
  // Some slots count towards the size but have no name: a graphic has 17 slots, yet 8 and 16
  // return null.
  EXPECT_EQ(GetPropertyValueName(CHUNK_GRAPHIC, 8), nullptr);
  EXPECT_EQ(GetPropertyValueName(CHUNK_GRAPHIC, 16), nullptr);
  EXPECT_EQ(GetPropertyValueName(CHUNK_LAYER, 17), nullptr);
  EXPECT_EQ(GetPropertyValueName(CHUNK_IMAGEMAP, 0), nullptr);
  EXPECT_EQ(GetPropertyValueName(CHUNK_TEXT, 0), nullptr);
}

TEST(TargetPropertyNames, NameAndIndexAgreeForEveryListedName) {
  const int types[] = {CHUNK_TABLE, CHUNK_SECTION, CHUNK_GRAPHIC, CHUNK_HR, CHUNK_LAYER};
  const uint16_t counts[] = {29, 17, 17, 12, 17};
  for (size_t t = 0; t < std::size(types); ++t) {
    // The empty name matches nothing, so the result is the slot count itself and ties the counts
    // above to the real lists.
    EXPECT_EQ(FindPropertyValueIndex(types[t], ""), counts[t]);
    for (uint16_t i = 0; i < counts[t]; ++i) {
      const char* name = GetPropertyValueName(types[t], i);
      if (name) {
        EXPECT_EQ(FindPropertyValueIndex(types[t], Upper(name).c_str()), i) << name;
      }
    }
  }
}

template <class Row, class Find>
void ExpectEveryRowFound(std::span<const Row> table, size_t rows, Find find) {
  // The extra entry is the null terminator. A failed ASSERT leaves only this helper, and the
  // calling test carries on.
  ASSERT_EQ(table.size(), rows + 1);
  EXPECT_EQ(table.back().name, nullptr);
  for (size_t i = 0; i < rows; ++i) {
    const std::string name = table[i].name;
    SCOPED_TRACE(name);
    if (i > 0) {
      // Strict order after lowering both sides also rules out names that differ only in case.
      EXPECT_LT(Lower(table[i - 1].name), Lower(name));
    }
    // Addresses are compared, so the finder must return a pointer into the very table the span
    // views, not a copy of the row.
    EXPECT_EQ(find(name.c_str()), &table[i]);
    EXPECT_EQ(find(Upper(name).c_str()), &table[i]);
    EXPECT_EQ(find(Lower(name).c_str()), &table[i]);
    // A longer name that merely starts with a row's name must not match.
    EXPECT_EQ(find((name + "x").c_str()), nullptr);
  }
  EXPECT_EQ(find(""), nullptr);
  EXPECT_EQ(find("zzz"), nullptr);
  EXPECT_EQ(find(nullptr), nullptr);
}

TEST(PropertyTables, EveryChunkPropertyIsFoundByItsName) {
  ExpectEveryRowFound(ChunkPropertyTable(), 98, FindChunkProperty);
  const property_info* font = FindChunkProperty("fontcolor");
  // ASSERT rather than EXPECT, because the pointer is dereferenced next.
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->kind, 3);
  EXPECT_EQ(font->id, 2318);
  EXPECT_EQ(font->get_action, 13);
  EXPECT_EQ(font->set_action, 2363);
  EXPECT_EQ(font->enabled, 1u);
  const property_info* exists = FindChunkProperty("Exists");
  ASSERT_NE(exists, nullptr);
  EXPECT_EQ(exists->read_only, 1u);
}

TEST(PropertyTables, EveryItemPropertyIsFoundByItsName) {
  ExpectEveryRowFound(ItemPropertyTable(), 30, FindItemProperty);
  const itemproperty_info* field = FindItemProperty("FIELDNAME");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->id, 1804);
  EXPECT_EQ(field->read_only, 1u);
  const itemproperty_info* autosave = FindItemProperty("AutoSave");
  ASSERT_NE(autosave, nullptr);
  EXPECT_EQ(autosave->id, 1802);
  EXPECT_EQ(autosave->type_code, 3);
  EXPECT_EQ(autosave->yes_no, 1u);
}

}  // namespace
