// Compound text made by the platform loads as rich text and passes the
// record writer's checks: text with line breaks, paragraphs, and a note
// rendered through a form with text and rich text fields.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/compound_text.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/records/writer.h"
#include "tests/platform/form_records.h"
#include "tests/richtext/records/record_store_test.h"

namespace {

class CompoundTextLoad : public recordstore::RecordStoreTest {};

// Follows one text through both sides: the platform builds it on a note, its items are copied out
// and loaded as rich text, and each loaded record is then handed to the record writer.
TEST_F(CompoundTextLoad, RenderedCompoundTextLoadsAndPassesTheWritersChecks) {
  const plat::DBHANDLE db = db_.handle();
  form_test::FieldSpec name{"Name"};
  form_test::FieldSpec details{"Details"};
  details.data_type = 0x0001;
  const std::string body = form_test::PabDefinition(1) + form_test::Paragraph(1) +
                           form_test::TextRecord("Name: ") + form_test::FieldRecord(name) +
                           form_test::Paragraph(1) + form_test::FieldRecord(details);
  form_test::AddForm(db, "Card", body);
  plat::NOTEHANDLE doc = 0;
  ASSERT_EQ(plat::NoteCreate(db, &doc), plat::NOERROR);
  ASSERT_EQ(plat::ItemSetText(doc, "Form", "Card", 4), 0);
  ASSERT_EQ(plat::ItemSetText(doc, "Name", "Ann", 3), 0);
  const std::string rich = form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord("hello");
  ASSERT_EQ(plat::ItemAppend(doc, 0, "Details", 7, plat::TYPE_COMPOSITE, rich.data(), static_cast<uint32_t>(rich.size())),
            0);
  plat::HCOMPOUNDTEXT text = 0;
  ASSERT_EQ(plat::CompoundTextCreate(doc, "Body", &text), plat::NOERROR);
  // 13 counts both line break bytes: 5 + 2 + 6.
  ASSERT_EQ(plat::CompoundTextAddText(text, "first\r\nsecond", 13, 0), plat::NOERROR);
  ASSERT_EQ(plat::CompoundTextAddParagraph(text), plat::NOERROR);
  ASSERT_EQ(plat::CompoundTextAddRenderedNote(text, doc, 0, 0), plat::NOERROR);
  ASSERT_EQ(plat::CompoundTextClose(text), plat::NOERROR);
  std::vector<testsupport::ItemSpec> items;
  plat::ItemRef ref{};
  // One rich text can be spread over several items of the same name, so they are collected in the
  // order found.
  for (plat::STATUS s = plat::ItemFind(doc, "Body", 4, &ref); s == plat::NOERROR;
       s = plat::ItemFindNext(doc, ref.item, "Body", 4, &ref)) {
    const auto* p = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    // The value begins with a two-byte type word, which ref.length counts: skip it at the front,
    // but still end at p + length. The bytes are copied while the block is locked, so items stays
    // valid after the unlock and after NoteClose.
    items.push_back({"Body", plat::TYPE_COMPOSITE, 0, testsupport::Bytes(p + 2, p + ref.length)});
    plat::UnlockBlock(ref.value);
  }
  plat::NoteClose(doc);
  ASSERT_FALSE(items.empty());
  UseNote(items);
  recordstore::ListPtr list = Load();
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->load_incomplete);
  auto writer = std::make_unique<cdwriter_info>();
  ASSERT_EQ(InitRecordWriter(writer.get(), &session_, item_.get()), 0);
  std::string all_text;
  size_t records = 0;
  for (const cdrecord_info* n : Nodes(list.get())) {
    ++records;
    // The text of these records starts 8 bytes in, and record_length includes those 8.
    if (n->record_type == 0xFF85) all_text.append(reinterpret_cast<const char*>(n->data) + 8, n->record_length - 8);
    ASSERT_EQ(AppendCDRecord(n->data, n->record_type, n->record_length, writer.get()), 0)
        << "record " << records << " of signature " << n->record_type;
  }
  // Breaks and paragraphs add no characters here: "first" and "second" come from the added text,
  // "Name: " from the form's label, "Ann" and "hello" from the note's two fields.
  EXPECT_EQ(all_text, "firstsecondName: Annhello");
}

}  // namespace
