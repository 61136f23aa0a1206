// The record copier, record by record: paragraph IDs renumbered against the
// target's definitions, record windows, cell margins, face remaps, field
// names, links rebuilt with their entries, OLE objects and attached files
// carried between notes, and bad records refused without a crash.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>

#include "copy/copy.h"
#include "copy/field_block_reuse.h"
#include "copy/paragraph_id_map.h"
#include "platform/attach.h"
#include "richtext/construct/field_definition.h"
#include "platform/ole.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "richtext/records/writer.h"
#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/record_nodes.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::FontId;
using testsupport::ParagraphDefinition;
using testsupport::RecordNodeList;

uint16_t Sig(const Bytes& r) { return testsupport::NodeSignatureOf(r); }

// The left margin goes into the first-line margin too, so two calls that differ only in `id` give
// definitions that are equal except for their ID, which the equal-definition tests rely on.
Bytes Pab(uint16_t id, uint16_t left = 1440, uint16_t flags = 0x0100, uint16_t justification = 0) {
  ParagraphDefinition d;
  d.id = id;
  d.left_margin = left;
  d.first_line_left_margin = left;
  d.flags = flags;
  d.justification = justification;
  return testsupport::PabDefinitionRecord(d);
}

// A field record named `name` (no formulas, description or choices).
Bytes NamedField(const std::string& name, uint8_t face = 1) {
  // The body leaves out the 4-byte record header, so each index is written as the offset in the
  // whole record minus 4. The name length sits at 30 and the name starts at 36, the offsets at
  // which the tests read names back.
  Bytes body(36 - 4, 0);
  body[6 - 4] = 1;  // text
  body[18 - 4] = face;
  body[30 - 4] = uint8_t(name.size());
  body.insert(body.end(), name.begin(), name.end());
  return testsupport::Record(kSigField, body);
}

// Gives each test two notes: the target item of the base fixture, and a separate source note that
// stays open for the whole test. NewCopy prepares a context, CopyAll or CopyOneRecord feeds it
// records, and Output, Signatures and ParagraphIds read what reached the target item's output
// list.
class RecordCopier : public enginetest::EngineTest {
 protected:
  // The target must be set and loaded before a test calls NewCopy, which goes through
  // `item_->Backend` without checking it.
  RecordCopier() {
    // The target: one paragraph under a definition ID 1 with left margin 720.
    UseRecords(CdStream{Pab(1, 720), testsupport::PabReferenceRecord(1), testsupport::TextRecord("own")});
    StoredRecords();  // loads the target's records
    source_id_ = db_.AddDocument({testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("s")})});
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), source_id_, 0, &source_), "open source");
  }
  // Runs before the members of the base class are destroyed, so the source note is closed while
  // `db_` still exists.
  ~RecordCopier() override {
    if (source_) plat::NoteClose(source_);
  }

  // A copy of the action code writing into the target item's output.
  rtaction_info* NewCopy(uint16_t code, uint16_t offset = 0) {
    // A test may call this many times. Each call empties the output list and the paragraph-ID map,
    // so the results of one case never mix with those of the case before.
    auto c = std::make_unique<rtaction_info>();
    c->session = &session_;
    c->chunk = Chunk("Everything");
    c->action_code = code;
    c->pab_id_offset = offset;
    c->note_handle = source_;
    DefaultParagraphDefinition(c->found_pab);
    // The old output goes before the writer is set up, so the new writer starts on an empty list
    // and Output() shows this copy's records only.
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    EXPECT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
    // The map is not part of the context. Left uncleared, a pair such as 3 -> 11 from an earlier
    // case would still answer for source ID 3 in the next one.
    ClearParagraphIdMap();
    // `actions_` owns the context, so the pointer returned stays valid until the fixture ends or a
    // test clears the vector.
    actions_.push_back(std::move(c));
    return actions_.back().get();
  }
  // Every record of the list through the copier, as the copy engine hands
  // them over; the first status other than 0 and 546.
  [[nodiscard]] plat::STATUS CopyAll(rtaction_info* c, const RecordNodeList& source) {
    // `c->node` moves along with the record passed, so the context and the arguments always name
    // the same record.
    for (cdrecord_info* node = source.first(); node; node = node->next) {
      c->node = node;
      const plat::STATUS status = CopyOneRecord(node->data, node->record_type, node->record_length, c);
      // Not-found is no failure here: a record past the window gives it, and the walk simply goes
      // on to the next node. Any other status ends the copy at once.
      if (status && status != kStatusNotFound) return status;
    }
    return 0;
  }
  // The records come back as separate byte vectors, so a result can be kept and compared after a
  // later NewCopy has released the list.
  std::vector<Bytes> Output() const { return enginetest::RecordBytes(item_->Backend->OutputRecords); }
  std::vector<uint16_t> Signatures() const {
    std::vector<uint16_t> out;
    for (const Bytes& r : Output()) out.push_back(Sig(r));
    return out;
  }
  // IDs of the definitions and references written, in order ("d3", "r3").
  std::vector<std::string> ParagraphIds() const {
    // The ID is the word at offset 4 in a definition but at offset 2 in a reference. Definition 3
    // shifted by 8 and its reference therefore show up as "d11", "r11".
    std::vector<std::string> out;
    for (const Bytes& r : Output()) {
      if (Sig(r) == kSigPabDefinition) out.push_back("d" + std::to_string(ReadWord(r.data() + 4)));
      if (Sig(r) == kSigPabReference) out.push_back("r" + std::to_string(ReadWord(r.data() + 2)));
    }
    return out;
  }

  plat::NOTEID source_id_ = 0;
  plat::NOTEHANDLE source_ = 0;
  // Owns every context handed out by NewCopy.
  std::vector<std::unique_ptr<rtaction_info>> actions_;
};

// The target holds definition 1 with left margin 720 and the copy's offset is 8. Source definition
// 3 with margin 2000 has no equal there and becomes 3 + 8 = 11; with margin 720 it equals the
// target's and becomes 1. In both cases the reference has to follow its definition.
TEST_F(RecordCopier, ParagraphIdsFollowEqualDefinitionsOrTheOffset) {
  struct Case {
    const char* what;
    std::vector<Bytes> source;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a definition without an equal: 3 + 8, its reference follows",
       {Pab(3, 2000), testsupport::PabReferenceRecord(3), testsupport::TextRecord("a")},
       {"d11", "r11"}},
      {"a definition equal to the target's takes its ID",
       {Pab(3, 720), testsupport::PabReferenceRecord(3), testsupport::TextRecord("a")},
       {"d1", "r1"}},
      {"a reference whose definition lies before the window brings a copy of it",
       {testsupport::TextRecord("x"), Pab(3, 2000), testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(3),
        testsupport::TextRecord("a")},
       {"d11", "r11"}},
  };
  // The same whether the copier walks the target's records or is given
  // their definitions gathered for the copy.
  for (const bool gathered : {false, true})
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SCOPED_TRACE(gathered ? "definitions gathered" : "records walked");
    rtaction_info* c = NewCopy(kActionAppendRTItem, 8);
    // The gathered definitions are looked up by the target's record list, so the scope and the
    // check below must use this same pointer.
    const rtbody_info* target = c->chunk->Item->Backend->records;
    // Left empty for the walking round. When filled, it ends with the loop pass, so the
    // definitions gathered for one case do not serve the next.
    std::optional<TargetDefinitionsScope> scope;
    if (gathered) scope.emplace(target);
    EXPECT_EQ(TargetDefinitionsScope::Of(target) != nullptr, gathered && target);
    RecordNodeList source(k.source);
    // The window is switched on by the word "window" in the case's description; rewording that
    // text would silently copy all five records. Counting from 1, the definition is record 2 and
    // stays outside 3 to 5, while its reference, record 4, is inside and has to bring the
    // definition along.
    if (std::string(k.what).find("window") != std::string::npos) {
      c->window_first = 3;  // from the paragraph record on
      c->window_last = 5;
    }
    ASSERT_EQ(CopyAll(c, source), 0);
    EXPECT_EQ(ParagraphIds(), k.expected);
    // The map must agree with the records written: source ID 3 leads to 1 when the equal
    // definition was taken, otherwise to 3 + 8 = 11.
    EXPECT_EQ(MappedParagraphId(3), k.expected[0] == "d1" ? 1 : 11);
  }
}

// Definitions 1 and 2 of this target are equal, so the choice between them shows. Definition 4
// differs from a plain one with margin 900 only by the flag bit 0x0800, which keeps it from being
// taken even by a source definition with the same margins and flags.
TEST_F(RecordCopier, EqualDefinitionIsTheFirstOfItsKindNeverOneHiddenByAFormula) {
  UseRecords(CdStream{Pab(1, 720), testsupport::PabReferenceRecord(1), testsupport::TextRecord("a"),
                      Pab(2, 720), testsupport::PabReferenceRecord(2), testsupport::TextRecord("b"),
                      Pab(4, 900, 0x0900), testsupport::PabReferenceRecord(4), testsupport::TextRecord("c")});
  // Loads the records just set; the fixture's constructor had loaded the single-paragraph target.
  StoredRecords();
  struct Case {
    const char* what;
    Bytes definition;
    const char* expected;
  };
  // With the offset 8, a source ID 3 that finds no equal becomes 11. ID 9 would become 17, so "d1"
  // for it shows that the ID takes no part in the comparison.
  const Case cases[] = {
      {"two equal definitions: the first in the list", Pab(3, 720), "d1"},
      {"equal but for the ID", Pab(9, 720), "d1"},
      {"equal to one hidden by a formula: shifted", Pab(3, 900, 0x0900), "d11"},
      {"no equal: shifted", Pab(3, 900), "d11"},
  };
  for (const bool gathered : {false, true})
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SCOPED_TRACE(gathered ? "definitions gathered" : "records walked");
    rtaction_info* c = NewCopy(kActionAppendRTItem, 8);
    std::optional<TargetDefinitionsScope> scope;
    if (gathered) scope.emplace(c->chunk->Item->Backend->records);
    // The reference is built from the ID inside the definition (3 or 9), so the two always belong
    // together whatever the case holds.
    const uint16_t id = ReadWord(k.definition.data() + 4);
    RecordNodeList source({k.definition, testsupport::PabReferenceRecord(id), testsupport::TextRecord("x")});
    ASSERT_EQ(CopyAll(c, source), 0);
    const std::vector<std::string> ids = ParagraphIds();
    // Stops the test before `ids[0]` is read from an empty list.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], k.expected);
  }
}

// Covers a reference that has no definition anywhere in the source. The offset is 8, so an ID of
// 13 in the output would mean that the reference had been shifted although there was no definition
// to shift with it.
TEST_F(RecordCopier, ReferenceFirstBringsTheDefaultDefinitionUnderItsId) {
  rtaction_info* c = NewCopy(kActionAppendRTItem, 8);
  RecordNodeList source({testsupport::PabReferenceRecord(5), testsupport::TextRecord("a")});
  ASSERT_EQ(CopyAll(c, source), 0);
  // No definition of 5 in the source: the reference keeps 5, and the
  // action's default definition comes first under that ID.
  EXPECT_EQ(ParagraphIds(), (std::vector<std::string>{"d5", "r5"}));
}

TEST_F(RecordCopier, ManyDefinitionsWithoutEqualAllGetShiftedIds) {
  // Past a hundred definitions each still gets its own shifted ID, so none
  // can coincide with one of the target's.
  rtaction_info* c = NewCopy(kActionAppendRTItem, 500);
  // The margins run from 3001 to 3150, so no definition equals another or the target's 720, and
  // every one of the 150 needs a shifted ID.
  std::vector<Bytes> records;
  for (uint16_t id = 1; id <= 150; ++id) {
    records.push_back(Pab(id, uint16_t(3000 + id)));
    records.push_back(testsupport::PabReferenceRecord(id));
    records.push_back(testsupport::TextRecord("t"));
  }
  RecordNodeList source(records);
  ASSERT_EQ(CopyAll(c, source), 0);
  const std::vector<std::string> ids = ParagraphIds();
  // Each round of the loop gives one definition and one reference, 300 in all. The last pair is at
  // 298 and 299, and its ID is 150 + 500 = 650.
  ASSERT_EQ(ids.size(), 300u);
  EXPECT_EQ(ids[298], "d650");
  EXPECT_EQ(ids[299], "r650");
}

// The window counts records from 1 and includes both ends: 5 to 9 lets through t5 to t9. The loop
// calls CopyOneRecord itself because CopyAll would hide the not-found statuses this test looks at.
TEST_F(RecordCopier, RecordWindowCopiesExactlyItsRecords) {
  rtaction_info* c = NewCopy(kActionAppendRTChunk);
  std::vector<Bytes> records;
  for (int i = 1; i <= 12; ++i) records.push_back(testsupport::TextRecord("t" + std::to_string(i)));
  RecordNodeList source(records);
  c->window_first = 5;
  c->window_last = 9;
  std::vector<plat::STATUS> statuses;
  for (cdrecord_info* node = source.first(); node; node = node->next) {
    c->node = node;
    statuses.push_back(CopyOneRecord(node->data, node->record_type, node->record_length, c));
  }
  std::vector<std::string> texts;
  // A text record's characters start at offset 8, after the 4-byte header and the 4-byte font ID.
  for (const Bytes& r : Output()) texts.emplace_back(r.begin() + 8, r.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"t5", "t6", "t7", "t8", "t9"}));
  // Index 3 is t4, one before the window: it is skipped with status 0, since records to copy are
  // still to come. Index 9 is t10, the first one past the window.
  EXPECT_EQ(statuses[3], 0);
  EXPECT_EQ(statuses[9], kStatusNotFound);  // past the window
}

TEST_F(RecordCopier, DefinitionInACellTakesTheCellEdgePlusInset) {
  struct Case {
    uint16_t flags;
    uint16_t expected_left;
  };
  // Cell left edge 2000, inset 100: 2100, and 480 more for lists.
  for (const Case& k : {Case{0x0100, 2100}, Case{0x0100 | kPabFlagBullet, 2580}, Case{kPabFlagNumbered, 2580}}) {
    rtaction_info* c = NewCopy(kActionAppendRTItem);
    cdwriter_info& w = c->writer;
    // The writer keeps its cell state per table level, so level 1 goes with index 1 in all the
    // arrays below.
    w.table_level = 1;
    w.in_table[1] = 1;
    w.cell_pab_pending[1] = 1;
    w.cell_row[1] = 0;
    w.cell_left[1] = 2000;
    w.cell_inset[1] = 100;
    w.cell_right[1] = 5000;
    // The writer's own margin rule is the cell's business; the copier sets
    // the margins before the record reaches it.
    w.cell_margin_mode = 1;
    // The source margins are 0, so the values expected below can only come from the cell and not
    // from the record itself.
    const Bytes pab = Pab(1, 0, k.flags);
    ASSERT_EQ(CopyOneRecord(pab.data(), kSigPabDefinition, uint32_t(pab.size()), c), 0);
    const std::vector<Bytes> out = Output();
    ASSERT_FALSE(out.empty());
    // Only the last record is read, so whatever the writer puts ahead of the definition does not
    // matter.
    const Bytes& written = out.back();
    EXPECT_EQ(ReadWord(written.data() + kPabLeftMargin), k.expected_left);
    EXPECT_EQ(ReadWord(written.data() + kPabFirstLineMargin), k.expected_left);
    // The inset is taken off the right edge: 5000 - 100 = 4900. The extra 480 of a list moves the
    // left side only.
    EXPECT_EQ(ReadWord(written.data() + kPabRightMargin), 4900);
  }
}

// Whether faces are remapped depends on the action: an item append remaps, a sort keeps face 6,
// and a row append remaps only when `number3` is set.
TEST_F(RecordCopier, FacesRemappedInForeignCopiesOnly) {
  struct Case {
    uint16_t code;
    int32_t use_defaults;
    uint8_t mapped;  // what the table maps face 6 to
    uint8_t expected;
  };
  // Every ID a merge gives is applied, the highest (254) as well.
  for (const Case& k : {Case{kActionAppendRTItem, 0, 9, 9}, Case{kActionSort, 0, 9, 6},
                        Case{kActionAppendRow, 0, 9, 6}, Case{kActionAppendRow, 1, 9, 9},
                        Case{kActionAppendRTItem, 0, 254, 254}}) {
    SCOPED_TRACE(k.code);
    rtaction_info* c = NewCopy(k.code);
    c->number3 = k.use_defaults;
    // A row copy with the cell texts writes the cell's first text only (its
    // text replaced); the copy engine arms that at the start of the row.
    if (k.code == kActionAppendRow && !k.use_defaults)
      c->row_first_paragraph = c->row_first_reference = c->row_first_text = 1;
    SessionGlobals* g = session_.Globals;
    g->font_remap_active = 2;
    // Row 0 of the table holds the face to look for and row 1 the face to put in its place. Face 6
    // is entered twice: the first entry gives 255 and must be passed over, so the second one
    // decides.
    g->font_remap[0][0] = 6;
    g->font_remap[1][0] = 255;  // kept: the next entry of face 6 decides
    g->font_remap[0][1] = 6;
    g->font_remap[1][1] = k.mapped;
    FontId font;
    font.face = 6;
    const Bytes text = testsupport::TextRecord("f", font);
    ASSERT_EQ(CopyOneRecord(text.data(), kSigText, uint32_t(text.size()), c), 0);
    std::vector<Bytes> out = Output();
    ASSERT_FALSE(out.empty());
    // Other records may surround the text, so the search runs backwards to the last text record.
    // It ends with `i` one past that record, and an `i` of 0 means that no text was written.
    size_t i = out.size();
    while (i > 0 && Sig(out[i - 1]) != kSigText) --i;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(out[i - 1][4], k.expected);
    EXPECT_EQ(text[4], 6);  // the source record is not changed
    // The session outlives the case, so the remap is switched off before the next context is set
    // up.
    g->font_remap_active = 0;
  }
}

// The three copies run in order and depend on each other. The first finds "City" free and takes
// it, the second has to choose another name, and the third keeps "City" because `number4` is 1.
// The name stays taken even though NewCopy empties the output list between the copies.
TEST_F(RecordCopier, FieldKeepsItsNameRawAndGetsAFreeOneAsCopy) {
  std::vector<std::string> names;
  for (int32_t raw : {0, 0, 1}) {
    rtaction_info* c = NewCopy(kActionAppendSubformBody);
    c->number4 = raw;
    RecordNodeList source({testsupport::BeginRecord(kSigField), NamedField("City"),
                           testsupport::EndRecord(kSigField)});
    ASSERT_EQ(CopyAll(c, source), 0);
    for (const Bytes& r : Output()) {
      if (Sig(r) != kSigField) continue;
      // The name is not terminated; its length is the word at offset 30 and its characters start
      // at 36.
      const uint16_t length = ReadWord(r.data() + 30);
      names.emplace_back(reinterpret_cast<const char*>(r.data()) + 36, length);
    }
  }
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "City");
  EXPECT_NE(names[1], "City");  // "Copy": the name is taken now
  EXPECT_EQ(names[2], "City");  // "Raw" keeps it
}

TEST_F(RecordCopier, FieldControlRecordWrittenOnce) {
  rtaction_info* c = NewCopy(kActionAppendFormBody);
  RecordNodeList source({testsupport::BeginRecord(kSigFieldFFF7), testsupport::PlainRecord(kSigFieldFFF7, 32),
                         testsupport::PlainRecord(kSigFieldFFB0, 16), NamedField("Colour"),
                         testsupport::EndRecord(kSigFieldFFF7), testsupport::PlainRecord(kSigHtmlAttributes, 16)});
  ASSERT_EQ(CopyAll(c, source), 0);
  const std::vector<uint16_t> signatures = Signatures();
  // One control record goes in beside one field. A count of 2 would mean that it was written both
  // on its own and again with the field.
  EXPECT_EQ(std::count(signatures.begin(), signatures.end(), kSigFieldFFF7), 1);
  EXPECT_EQ(std::count(signatures.begin(), signatures.end(), kSigField), 1);
  // The attributes record after the group's end belongs to what follows: kept.
  EXPECT_EQ(signatures.back(), kSigHtmlAttributes);
}

// The names of the fields written, each with "+" when an HTML attributes
// record follows its field record before the field's END or the next field.
std::vector<std::string> FieldsWithAttributes(const std::vector<Bytes>& output) {
  std::vector<std::string> out;
  for (size_t i = 0; i < output.size(); ++i) {
    if (Sig(output[i]) != kSigField) continue;
    std::string name(reinterpret_cast<const char*>(output[i].data()) + 36, ReadWord(output[i].data() + 30));
    // The search starts behind the field and stops at the first END, field or attributes record.
    // For A, END, attributes it stops at END and gives "A"; for A, B, attributes it gives "A" and
    // "B+".
    size_t j = i + 1;
    while (j < output.size() && Sig(output[j]) != kSigEnd && Sig(output[j]) != kSigField &&
           Sig(output[j]) != kSigHtmlAttributes)
      ++j;
    // Running off the end of the output counts as having no attributes.
    if (j < output.size() && Sig(output[j]) == kSigHtmlAttributes) name += "+";
    out.push_back(name);
  }
  return out;
}

// A field takes the HTML attributes of its own group only: never those of
// the field after it, nor a record after its group's end.
TEST_F(RecordCopier, FieldTakesOnlyTheAttributesOfItsOwnGroup) {
  using testsupport::BeginRecord;
  using testsupport::EndRecord;
  const Bytes attributes = testsupport::PlainRecord(kSigHtmlAttributes, 24);
  const Bytes control = testsupport::PlainRecord(kSigFieldFFF7, 32);
  struct Case {
    const char* what;
    std::vector<Bytes> records;
    std::vector<std::string> fields;
  };
  // The cases move the attributes record away from field A step by step: into its own group, into
  // the next field's group, behind a second field without any group, and past A's own END.
  const Case cases[] = {
      {"own attributes in the group",
       {BeginRecord(kSigField), NamedField("A"), attributes, EndRecord(kSigField)},
       {"A+"}},
      {"next field's group holds them",
       {BeginRecord(kSigField), NamedField("A"), EndRecord(kSigField), BeginRecord(kSigField), NamedField("B"),
        attributes, EndRecord(kSigField)},
       {"A", "B+"}},
      {"next control group holds them",
       {BeginRecord(kSigField), NamedField("A"), EndRecord(kSigField), BeginRecord(kSigFieldFFF7), control,
        NamedField("B"), attributes, EndRecord(kSigFieldFFF7)},
       {"A", "B+"}},
      {"fields without groups",
       {NamedField("A"), NamedField("B"), attributes},
       {"A", "B+"}},
      {"record after the group's end",
       {BeginRecord(kSigField), NamedField("A"), EndRecord(kSigField), attributes},
       {"A"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    rtaction_info* c = NewCopy(kActionAppendRTItem);
    c->number4 = 1;  // names kept as they are
    RecordNodeList source(test.records);
    ASSERT_EQ(CopyAll(c, source), 0);
    EXPECT_EQ(FieldsWithAttributes(Output()), test.fields);
  }
}

// Blocks kept from one field to the next within a copy write the same
// records as blocks freed after every field: nothing of a field with an
// extension, a control and a long name reaches the plainer one after it.
TEST_F(RecordCopier, FieldBlocksKeptBetweenFieldsWriteWhatFreshBlocksWrite) {
  // The fields go from larger to smaller: first one with a control, a 40-byte extension and a
  // 37-character name, then one with neither and a one-letter name. Bytes left over in a kept
  // block would therefore show in a later field.
  const std::vector<Bytes> records = {
      testsupport::BeginRecord(kSigFieldFFF7), testsupport::PlainRecord(kSigFieldFFF7, 32),
      testsupport::PlainRecord(kSigFieldFFB0, 40), NamedField("AFieldNamedAtGreaterLengthThanTheNext"),
      testsupport::EndRecord(kSigFieldFFF7), testsupport::TextRecord("s"),
      testsupport::BeginRecord(kSigField), NamedField("B"), testsupport::PlainRecord(kSigHtmlAttributes, 24),
      testsupport::EndRecord(kSigField), testsupport::TextRecord("t"),
      testsupport::BeginRecord(kSigField), testsupport::PlainRecord(kSigFieldFFB0, 16), NamedField("C"),
      testsupport::EndRecord(kSigField)};
  std::vector<Bytes> outputs[2];
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "blocks kept" : "blocks freed");
    rtaction_info* c = NewCopy(kActionAppendRTItem);
    c->number4 = 1;  // names kept as they are: both runs write the same names
    RecordNodeList source(records);
    {
      // The inner block ends the scope before the check below it, which expects the blocks to be
      // gone.
      std::optional<FieldBlocksScope> scope;
      if (kept) scope.emplace(c->chunk);
      ASSERT_EQ(CopyAll(c, source), 0);
      // With the scope the field block is still there after the last field; without it the block
      // was freed with the field.
      EXPECT_EQ(FieldBlockOf(c->chunk, kFieldBlockField) != nullptr, kept);
    }
    EXPECT_EQ(FieldBlockOf(c->chunk, kFieldBlockField), nullptr) << "freed when the copy ends";
    outputs[kept] = Output();
    const std::vector<uint16_t> signatures = Signatures();
    // Comparing the two runs alone would miss an error they share, so each is also counted against
    // the source: three fields, two extensions, one control and one attributes record.
    EXPECT_EQ(std::count(signatures.begin(), signatures.end(), kSigField), 3);
    EXPECT_EQ(std::count(signatures.begin(), signatures.end(), kSigFieldFFB0), 2);
    EXPECT_EQ(std::count(signatures.begin(), signatures.end(), kSigFieldFFF7), 1);
    EXPECT_EQ(std::count(signatures.begin(), signatures.end(), kSigHtmlAttributes), 1);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

// Both source records refer to link number 1, which counts from 0 and so means the second entry,
// LinkBytes(2). The table is read from "$Links" for an item append and from "$FormLinks" for a
// form body.
TEST_F(RecordCopier, NumberedLinksCarryTheirEntries) {
  struct Case {
    uint16_t code;
    const char* table;
  };
  for (const Case& k : {Case{kActionAppendRTItem, "$Links"}, Case{kActionAppendFormBody, "$FormLinks"}}) {
    SCOPED_TRACE(k.table);
    testsupport::ItemSpec links = testsupport::LinkTableItem({testsupport::LinkBytes(1), testsupport::LinkBytes(2)});
    links.name = k.table;
    // This note is given only the table under test, so an entry found in the output cannot have
    // come from the other table's name.
    const plat::NOTEID id = db_.AddDocument({links});
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open");
    rtaction_info* c = NewCopy(k.code);
    // Replaces the fixture's source note, because the link numbers are resolved in the note the
    // context names.
    c->note_handle = note;
    RecordNodeList source({testsupport::IndexedLinkRecord(1, "comment"),
                           testsupport::ResourceRecord(0, 2, 0, "", "", {1, 0}, "main")});
    ASSERT_EQ(CopyAll(c, source), 0);
    const std::vector<Bytes> out = Output();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Sig(out[0]), kSigDocLinkInline);
    const Bytes entry = testsupport::LinkBytes(2);
    // The 40-byte entry takes the place of the number: it fills offsets 4 to 43, and the comment
    // follows at 44.
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), out[0].begin() + 4));
    EXPECT_EQ(std::string(out[0].begin() + 44, out[0].begin() + 51), "comment");
    EXPECT_EQ(Sig(out[1]), kSigResource);
    EXPECT_TRUE(ReadDword(out[1].data() + 4) & 0x2);
    // In the resource record the entry fills offsets 26 to 65 and "main" follows at 66, so the
    // length word must have grown to 66 + 4 = 70.
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), out[1].begin() + 26));
    EXPECT_EQ(std::string(out[1].begin() + 66, out[1].begin() + 70), "main");
    EXPECT_EQ(ReadWord(out[1].data() + 2), 66 + 4);
    plat::NoteClose(note);
  }
}

class CarriedBetweenNotes : public RecordCopier {
 protected:
  // Every call writes the same path, so a file must be used before the next call replaces it. The
  // stream is a temporary and closes at the end of its statement, so the bytes are on disk when
  // the path is returned.
  std::string StorageFile(const std::string& bytes) {
    const std::string path = data_dir().File("storage.bin");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// The object is created in the source note only, so its storage and description can reach `note_`
// only through the copy of its record.
TEST_F(CarriedBetweenNotes, OleObjectKeepsStorageDescriptionClassAndFormat) {
  plat::OleObjectInfo info;
  info.description = "Drawing";
  for (int i = 0; i < 16; ++i) info.class_id[i] = uint8_t(i + 1);
  info.format = 3;
  info.flags = 0x5;
  const std::string content(3000, 'o');
  ASSERT_EQ(plat::OleObjectCreateFromFile(source_, StorageFile(content).c_str(), "EXT1", &info, "Body"), 0);
  rtaction_info* c = NewCopy(kActionAppendRTItem);
  const Bytes ole = testsupport::OleObjectRecord("EXT1");
  ASSERT_EQ(CopyOneRecord(ole.data(), kSigOleObject, uint32_t(ole.size()), c), 0);
  char* copied = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ReadAttachmentToMemory(note_, "EXT1", &copied, &size, 0), 0);
  EXPECT_EQ(std::string(copied, size), content);
  std::free(copied);
  const Bytes stored = testsupport::StoredRecords(note_, plat::kOleInfoItem);
  // The fixed part takes 36 bytes, with the class ID at 12, the format at 30 and the flags at 32.
  // The 4 characters of "EXT1" and the 7 of "Drawing" follow, so shorter data would make the reads
  // below run past the end.
  ASSERT_GE(stored.size(), 36u + 4 + 7);
  EXPECT_EQ(std::string(stored.begin() + 36 + 4, stored.begin() + 36 + 4 + 7), "Drawing");
  EXPECT_TRUE(std::equal(info.class_id, info.class_id + 16, stored.begin() + 12));
  EXPECT_EQ(ReadWord(stored.data() + 30), 3);
  EXPECT_EQ(ReadDword(stored.data() + 32), 0x5u);
}

TEST_F(CarriedBetweenNotes, OleObjectWhoseStorageIsMissingFailsTheCopy) {
  plat::OleObjectInfo info;
  info.description = "Drawing";
  ASSERT_EQ(plat::OleObjectCreateFromFile(source_, StorageFile("ole").c_str(), "EXT1", &info, "Body"), 0);
  plat::AttachmentInfo storage;
  ASSERT_EQ(plat::AttachmentFind(source_, "EXT1", &storage), 0);
  ASSERT_EQ(plat::AttachmentDelete(source_, storage.item), 0);  // described, but its storage is gone
  // Builds an OLE record with the name length at offset 12 and the name after the 18 fixed bytes.
  // The record length is written last so that it includes the padding byte of an odd name; "EXT1"
  // needs none and gives 18 + 4 = 22.
  const auto ole = [](const char* name) {
    Bytes record(18, 0);
    WriteWord(record.data(), kSigOleObject);
    WriteWord(record.data() + 12, uint16_t(std::strlen(name)));
    record.insert(record.end(), name, name + std::strlen(name));
    if (record.size() & 1) record.push_back(0);
    WriteWord(record.data() + 2, uint16_t(record.size()));
    return record;
  };
  rtaction_info* c = NewCopy(kActionAppendRTItem);
  const Bytes described = ole("EXT1");
  EXPECT_NE(CopyOneRecord(described.data(), kSigOleObject, uint32_t(described.size()), c), 0);
  plat::AttachmentInfo carried;
  // The failed copy must not leave an attachment of that name in the target.
  EXPECT_NE(plat::AttachmentFind(note_, "EXT1", &carried), 0);
  // An object the source knows nothing of has nothing to carry.
  const Bytes unknown = ole("EXT2");
  // This is the counterpart of the failure above: with no description in the source, the record is
  // copied with status 0.
  EXPECT_EQ(CopyOneRecord(unknown.data(), kSigOleObject, uint32_t(unknown.size()), c), 0);
}

TEST_F(CarriedBetweenNotes, FileHotspotBringsItsAttachmentOrNothing) {
  // The stored name has a capital R while the hotspot says "report.pdf", so the match has to
  // ignore case.
  ASSERT_EQ(plat::AttachBytes(source_, "PDF!", 4, "Report.pdf", 0), 0);
  struct Case {
    const char* hotspot_name;
    bool attached;
  };
  for (const Case& k : {Case{"report.pdf", true}, Case{"missing.pdf", false}}) {
    SCOPED_TRACE(k.hotspot_name);
    rtaction_info* c = NewCopy(kActionAppendRTItem);
    // The added null character becomes part of the string, so the hotspot's data carries its
    // terminator.
    std::string data = std::string(k.hotspot_name) + '\0';
    RecordNodeList source({testsupport::HotspotWithData(4, 0, data), testsupport::TextRecord("icon"),
                           testsupport::HotspotEndRecord()});
    ASSERT_EQ(CopyAll(c, source), 0);
    // The hotspot, its text and its end are written whether or not the file was found; a missing
    // file does not fail the copy.
    EXPECT_EQ(Output().size(), 3u);
    char* copied = nullptr;
    uint32_t size = 0;
    const plat::STATUS status = ReadAttachmentToMemory(note_, k.hotspot_name, &copied, &size, 0);
    EXPECT_EQ(status == 0, k.attached);
    if (k.attached) {
      EXPECT_EQ(std::string(copied, size), "PDF!");
    }
    std::free(copied);
  }
}

// The note the file would be carried into holds it already: within one
// note, or after the same copy from another note. A second attachment of
// the name is not added.
TEST_F(CarriedBetweenNotes, AFileTheTargetHoldsAlreadyIsNotAttachedAgain) {
  ASSERT_EQ(plat::AttachBytes(source_, "PDF!", 4, "report.pdf", 0), 0);
  ASSERT_EQ(plat::AttachBytes(note_, "mine", 4, "own.pdf", 0), 0);
  struct Case {
    const char* what;
    const char* name;
    plat::NOTEHANDLE from;
    int copies;
    const char* content;
  };
  // In the first case source and target are the same note, so the file is there from the start. In
  // the second the first round attaches it and the second round must notice that.
  for (const Case& k : {Case{"within one note", "own.pdf", note_, 2, "mine"},
                        Case{"copied twice from another note", "report.pdf", source_, 2, "PDF!"}}) {
    SCOPED_TRACE(k.what);
    for (int round = 0; round < k.copies; ++round) {
      rtaction_info* c = NewCopy(kActionAppendRTItem);
      c->note_handle = k.from;
      RecordNodeList source({testsupport::HotspotWithData(4, 0, std::string(k.name) + '\0'),
                             testsupport::TextRecord("icon"), testsupport::HotspotEndRecord()});
      ASSERT_EQ(CopyAll(c, source), 0);
      EXPECT_EQ(Output().size(), 3u);
    }
    int held = 0;
    // A note without attachments answers not-found; the count says it.
    (void)ScanAttachments(note_, [&](const AttachmentEntry& entry) {
      held += AttachmentNameMatches(entry.name, k.name, std::strlen(k.name));
      return false;
    });
    // A second attachment under the same name would make this 2. The content read below shows that
    // the one held is still the right file.
    EXPECT_EQ(held, 1);
    char* copied = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ReadAttachmentToMemory(note_, k.name, &copied, &size, 0), 0);
    EXPECT_EQ(std::string(copied, size), k.content);
    std::free(copied);
  }
}

TEST_F(RecordCopier, BadRecordsAreRefusedOrWrittenNeverACrash) {
  // The fixed seed gives the same 400 records on every run, so a crash can be repeated.
  std::mt19937 random(38);
  const uint16_t signatures[] = {kSigPabDefinition, kSigPabReference, kSigDocLinkIndexed, kSigResource,
                                 kSigOleObject,     kSigHotspotBeginV4, kSigField,        kSigFieldFFB0,
                                 kSigStyleName,     kSigPabFormulaPair, kSigHideFormula,  kSigText};
  for (int round = 0; round < 400; ++round) {
    // Odd rounds append an item and even rounds a form body, while the ID offset goes through 0, 1
    // and 2.
    rtaction_info* c = NewCopy(round % 2 ? kActionAppendRTItem : kActionAppendFormBody, uint16_t(round % 3));
    const uint16_t signature = signatures[random() % std::size(signatures)];
    // Sizes run from 4 to 63 bytes; the 4 leave room for the signature and length words, which are
    // written over the random bytes afterwards. The header is thus correct and only the contents
    // are random.
    Bytes record(4 + random() % 60);
    for (uint8_t& b : record) b = uint8_t(random());
    WriteWord(record.data(), signature);
    WriteWord(record.data() + 2, uint16_t(record.size()));
    RecordNodeList source({record});
    c->node = source.first();
    // Random records may be refused; the copier must only never crash.
    (void)CopyOneRecord(record.data(), signature, uint32_t(record.size()), c);
    // Frees the round's context while its source list still exists; `c` must not be used after
    // this.
    actions_.clear();
  }
}

}  // namespace
