// Look-ups by ID in the run's tables of paragraph definitions and style
// names: ordered by ID they answer as the walks from the table's end do,
// with IDs translated by the run's remaps, for lists in and out of record
// order, and a table ordered before the remaps or tables changed is not used.
#include "render/tables_by_id.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "format/record_layout.h"
#include "render/attribute_helpers.h"
#include "render/paragraph_defs.h"

namespace {

constexpr uint32_t kStyleNameId = 6;

struct Record {
  cdrecord_info node{};
  uint8_t bytes[8] = {};
};

struct Tables {
  std::vector<std::unique_ptr<Record>> records;
  std::vector<cdrecord_info*> definitions{nullptr};
  std::unique_ptr<render_info> context = std::make_unique<render_info>();
  uint16_t from[2] = {2, 7};
  uint16_t to[2] = {1, 1};

  cdrecord_info* Add(uint32_t number, uint32_t id_at, uint16_t id) {
    records.push_back(std::make_unique<Record>());
    Record& r = *records.back();
    r.node.record_number = number;
    r.node.record_length = sizeof r.bytes;
    r.node.data = r.bytes;
    r.bytes[id_at] = uint8_t(id);
    return &r.node;
  }
  // Definitions and style names as {record number, id}; a style name of
  // number 0 leaves its slot empty.
  Tables(const std::vector<std::pair<uint32_t, uint16_t>>& defs,
         const std::vector<std::pair<uint32_t, uint16_t>>& names) {
    for (const auto& [number, id] : defs) definitions.push_back(Add(number, kPabId, id));
    context->ParagraphDefs = definitions.data();
    context->ParagraphDefCount = uint16_t(defs.size());
    NoteParagraphDefOrder(context.get());
    context->StyleNameRecords[context->StyleNameCount++] = nullptr;
    for (const auto& [number, id] : names)
      context->StyleNameRecords[context->StyleNameCount++] = number ? Add(number, kStyleNameId, id) : nullptr;
    context->RemapFromIds = from;
    context->RemapToIds = to;
  }
};

uint16_t Id(const render_info* c, const cdrecord_info* r, uint32_t at) { return TranslatePABID(c, r->data[at]); }

uint16_t WalkedDefinition(const render_info* c, uint16_t id, uint32_t number) {
  for (uint16_t i = c->ParagraphDefCount; i >= 1; --i)
    if (c->ParagraphDefs[i]->record_number <= number && Id(c, c->ParagraphDefs[i], kPabId) == id) return i;
  return 0;
}

uint16_t WalkedStyleName(const render_info* c, uint16_t id, uint32_t number) {
  for (uint16_t i = c->StyleNameCount; i >= 1; --i) {
    const cdrecord_info* r = c->StyleNameRecords[i];
    if (r && r->record_number < number && Id(c, r, kStyleNameId) == id) return i;
  }
  return 0;
}

void ExpectSameAsWalks(Tables& t, const char* when) {
  render_info* c = t.context.get();
  for (uint32_t number = 0; number <= 40; ++number) {
    for (uint16_t id = 0; id <= 8; ++id) {
      ASSERT_EQ(DefinitionSlotNaming(c, id, number), WalkedDefinition(c, id, number))
          << when << ": definition " << id << " at " << number;
      ASSERT_EQ(StyleNameSlotBefore(c, id, number), WalkedStyleName(c, id, number))
          << when << ": style name " << id << " at " << number;
    }
  }
}

void RunThrough(Tables& t) {
  render_info* c = t.context.get();
  ExpectSameAsWalks(t, "not ordered");
  OrderRecordTablesById(c);
  ExpectSameAsWalks(t, "ordered");
  c->RemapCount = 2;  // IDs 2 and 7 now stand for 1
  ExpectSameAsWalks(t, "remapped after ordering");
  OrderRecordTablesById(c);
  ExpectSameAsWalks(t, "ordered with the remaps");
  t.definitions[2]->data[kPabId] = 3;
  c->StyleNameRecords[1]->data[kStyleNameId] = 3;
  ++c->RecordTablesTaken;  // the run took its tables again
  ExpectSameAsWalks(t, "tables taken again");
}

TEST(TablesById, DefinitionsInRecordOrder) {
  Tables t({{2, 1}, {5, 2}, {5, 7}, {9, 1}, {14, 3}, {14, 2}, {20, 7}, {31, 1}},
           {{3, 1}, {0, 0}, {8, 2}, {15, 7}, {15, 1}, {33, 3}});
  ASSERT_EQ(t.context->ParagraphDefsOrdered, 1);
  RunThrough(t);
}

TEST(TablesById, DefinitionsOutOfRecordOrder) {
  Tables t({{2, 1}, {9, 2}, {5, 1}, {0, 7}, {14, 2}, {3, 3}, {30, 1}},
           {{20, 1}, {3, 2}, {0, 0}, {9, 1}});
  ASSERT_EQ(t.context->ParagraphDefsOrdered, 0);
  RunThrough(t);
}

}  // namespace
