// GetTargetProperties and SetTargetProperties, sent as the chunk's methods
// send them.
#include <cstring>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "richtext/engine/action_properties.h"
#include "richtext/model/action_context.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/occurrences.h"

using testsupport::Occurrences;

namespace enginetest {
namespace {

using namespace testsupport;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

// A record of a fixed head whose text length stands at 4 (alternative text,
// caption, target frame).
Bytes HeadAndText(uint16_t signature, size_t head, const std::string& text) {
  Bytes body(head - 4, 0);
  body[0] = uint8_t(text.size());
  body[1] = uint8_t(text.size() >> 8);
  body.insert(body.end(), text.begin(), text.end());
  return Record(signature, body);
}
Bytes AltText(const std::string& text) { return HeadAndText(0xFFCA, 12, text); }
Bytes Caption(const std::string& text) { return HeadAndText(0xFF76, 28, text); }

// A field record (0xFF8A) with no formulas and the name at 36.
Bytes NamedField(const std::string& name) {
  Bytes body(32, 0);
  body[26] = uint8_t(name.size());
  body.insert(body.end(), name.begin(), name.end());
  return Record(0xFF8A, body);
}

class TargetProperties : public EngineTest {
 protected:
  std::string Get(const char* definition, int32_t index, int32_t type) {
    EXPECT_EQ(RunNumbers(Chunk(definition), kActionGetTargetProperties, index, type), 0);
    return answer_.returned.text;
  }
  [[nodiscard]] plat::STATUS Set(const char* definition, int32_t type, const std::string& properties) {
    std::string text = properties;
    KavelRTChunk* chunk = Chunk(definition);
    chunk->AlterRichText(kActionSetTargetProperties, uint32_t(type), 0, 0, 0, text.data(), nullptr, nullptr, nullptr);
    return chunk->Status;
  }
  void UseGraphic(bool with_alt_text) {
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(GraphicRecord());
    if (with_alt_text) body.Add(AltText("old text"));
    body.Add(Caption("abc")).Add(ParagraphRecord()).Add(TextRecord("b"));
    UseRecords(body);
  }
};

TEST_F(TargetProperties, GraphicPropertiesByNameOrAll) {
  UseGraphic(true);
  const std::string alt = Get("Graphic 1", 0, 15);
  EXPECT_NE(alt.find("AltText="), std::string::npos) << alt;
  EXPECT_NE(alt.find("old text"), std::string::npos) << alt;
  EXPECT_EQ(alt.find("Caption="), std::string::npos) << alt;
  const std::string all = Get("Graphic 1", 17, 15);
  EXPECT_EQ(Occurrences(all, "AltText="), 1u) << all;
  EXPECT_EQ(Occurrences(all, "Caption="), 1u) << all;
}

TEST_F(TargetProperties, TablePropertiesDescribeTheFirstTableAsGetTablePropertiesDoes) {
  // The first table has no extension record; the second one's extension
  // must not add its colours to the description of the first.
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(TableCellRecord({})).Add(TextRecord("c1"));
  body.Add(TableEndRecord());
  PreTable pre;
  pre.flags = 0x1;
  pre.colour1 = 0x0000FF;
  pre.colour2 = 0x00FF00;
  body.Add(ParagraphRecord()).Add(PreTableRecord(pre)).Add(TableBeginRecord()).Add(TableCellRecord({}));
  body.Add(TextRecord("c2")).Add(TableEndRecord()).Add(ParagraphRecord()).Add(TextRecord("b"));
  UseRecords(body);
  ASSERT_EQ(RunNumbers(Chunk("Table *"), kActionGetTableProperties, 29, 0), 0);
  const std::string table = answer_.returned.text;
  const std::string target = Get("Table *", 29, 1);
  EXPECT_EQ(target, table);
  EXPECT_EQ(target.find("TableColor="), std::string::npos) << target;
}

TEST_F(TargetProperties, WrittenPropertiesAreMarkedOnlyInTheirOwnFlags) {
  // Every HTML attribute of a graphic is given, so each of their flags is set.
  HtmlAttributes attributes{"i", "c", "s", "t", "o", "n"};
  const Bytes record = HtmlAttributesRecord(attributes);
  const char* prefix = "mark";
  rtaction_info c{};
  c.session = &session_;
  c.number1 = 17;
  c.number2 = 15;
  c.checkmark_prefix = prefix;
  ActionAnswer answer;
  c.answer = &answer;
  ASSERT_EQ(PerformGetTargetProperties(record.data(), 0xFF7A, uint32_t(record.size()), &c), 0);
  EXPECT_NE(answer.returned.text.find("GraphicHTMLName="), std::string::npos) << answer.returned.text;
  // The rest of the operation's state is untouched.
  EXPECT_EQ(c.link_html_done, 0);
  EXPECT_EQ(c.bitmap_kept, 0);
  EXPECT_EQ(c.checkmark_prefix, prefix);
  EXPECT_EQ(c.attachment_name[0], '\0');
}

// A layer: its group, layer record, position (absolute) and size, a
// paragraph of text, and a text run after it.
void AddLayer(CdStream& body) {
  Bytes position(72 - 2, 0);
  position[0] = 1;  // absolute
  body.Add(BeginRecord(108)).Add(Record(108, Bytes(22, 0), testsupport::HeaderForm::Byte));
  body.Add(Record(107, position, testsupport::HeaderForm::Byte)).Add(Record(106, Bytes(24, 0), testsupport::HeaderForm::Byte));
  body.Add(ParagraphRecord()).Add(TextRecord("in")).Add(EndRecord(108)).Add(TextRecord("b"));
}

// Each layer that lacks HTML attributes gets them behind its layer record,
// where they are read back.
TEST_F(TargetProperties, EveryLayerGetsTheHtmlAttributesItLacks) {
  CdStream body = CdStream::TextParagraphs({"a"});
  AddLayer(body);
  AddLayer(body);
  UseRecords(body);
  ASSERT_EQ(Set("Layer 1-2", 29, "LayerHTMLID=x"), 0);
  const std::vector<Bytes> records = StoredRecords();
  size_t attributes = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    if (Sig(records[i]) != 0xFF7A) continue;
    ++attributes;
    EXPECT_EQ(Sig(records[i - 1]), 108);
  }
  EXPECT_EQ(attributes, 2u);
  for (const char* layer : {"Layer 1", "Layer 2"}) EXPECT_EQ(Get(layer, 2, 29), "LayerHTMLId='x' ") << layer;
}

TEST_F(TargetProperties, LayerPositionChangesAreStoredAndUnknownSchemesIgnored) {
  CdStream body = CdStream::TextParagraphs({"a"});
  AddLayer(body);
  struct Case {
    const char* properties;
    uint8_t scheme;
    uint8_t z;
  } cases[] = {
      {"Scheme=fixed ZIndex=7", 3, 7},
      {"Scheme=RELATIVE", 2, 0},
      {"Scheme=sideways ZIndex=2", 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.properties);
    UseRecords(body);
    ASSERT_EQ(Set("Layer 1", 29, k.properties), 0);
    for (const Bytes& r : StoredRecords())
      if (r[0] == 107 && r[1] == 72) {
        EXPECT_EQ(r[2], k.scheme);
        EXPECT_EQ(r[4], k.z);
      }
  }
}

TEST_F(TargetProperties, FieldGivesTheFirstFieldsName) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(NamedField("Subject")).Add(TextRecord("x")).Add(NamedField("Body2"));
  UseRecords(body);
  EXPECT_EQ(Get("Everything", 0, 19), "Fieldname=Subject");
}

// Formula lengths that run past the record leave no name to read.
TEST_F(TargetProperties, FieldWhoseFormulaLengthsPassTheRecordGivesAnEmptyName) {
  Bytes body(32, 0);
  body[18] = 100;  // default-value formula length at 22
  CdStream stream = CdStream::TextParagraphs({"a"});
  stream.Add(Record(0xFF8A, body));
  UseRecords(stream);
  EXPECT_EQ(Get("Everything", 0, 19), "Fieldname=");
}

// A border or rule record shorter than its layout is left as it stands:
// the property text has nothing of it to change.
TEST_F(TargetProperties, ShortBorderAndRuleRecordsAreLeftAsTheyStand) {
  struct Case {
    const char* definition;
    int32_t type;
    uint16_t signature;
    const char* properties;
  } cases[] = {
      {"Everything", 21, 0xFFFC, "BorderStyle=Solid BorderThickness=3 BorderColor=red PaddingBottom=4"},
      {"Everything", 27, 0xFFC9, "Color=red GradientColor=blue FitToWindow=No No3DShadow=Yes"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.properties);
    const Bytes short_record = PlainRecord(k.signature, 2);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(short_record).Add(TextRecord("x"));
    UseRecords(body);
    ASSERT_EQ(Set(k.definition, k.type, k.properties), 0);
    size_t kept = 0;
    for (const Bytes& r : StoredRecords()) kept += r == short_record;
    EXPECT_EQ(kept, 1u);
  }
}

// The records a graphic of its own group lacks go inside that group, where
// the graphic's target finds them again.
TEST_F(TargetProperties, PropertiesOfAGroupedGraphicAreAddedBeforeItsGroupEnds) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(BeginRecord(153)).Add(GraphicRecord()).Add(EndRecord(153)).Add(ParagraphRecord()).Add(TextRecord("c"));
  UseRecords(body);
  ASSERT_EQ(Set("Graphic 1", 15, "AltText=words Caption=under"), 0);
  std::vector<uint16_t> group;
  bool inside = false;
  for (const Bytes& r : StoredRecords()) {
    if (Sig(r) == 221 && Word(r, 4) == 153) inside = true;
    if (inside) group.push_back(Sig(r));
    if (Sig(r) == 222 && Word(r, 4) == 153) inside = false;
  }
  EXPECT_EQ(group, (std::vector<uint16_t>{221, 153, 0xFFCA, 0xFF76, 222}));
  const std::string all = Get("Graphic 1", 17, 15);
  EXPECT_NE(all.find("AltText='words'"), std::string::npos) << all;
  EXPECT_NE(all.find("Caption='under'"), std::string::npos) << all;
}

// Each graphic gets the records it lacks, whatever the graphic before it
// held, and every group opened around a graphic is closed again.
TEST_F(TargetProperties, EveryGraphicGetsWhatItLacksInAGroupOfItsOwn) {
  for (const char* definition : {"Graphic 1-2", "Paragraph 2"}) {
    SCOPED_TRACE(definition);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(ParagraphRecord()).Add(GraphicRecord()).Add(AltText("old")).Add(TextRecord("b"));
    body.Add(GraphicRecord()).Add(ParagraphRecord()).Add(TextRecord("c"));
    UseRecords(body);
    ASSERT_EQ(Set(definition, 15, "AltText=new"), 0);
    int depth = 0;
    std::vector<std::string> alts;
    for (const Bytes& r : StoredRecords()) {
      if (Sig(r) == 221 && Word(r, 4) == 153) {
        EXPECT_EQ(++depth, 1);
      }
      if (Sig(r) == 222 && Word(r, 4) == 153) {
        EXPECT_EQ(--depth, 0);
      }
      if (Sig(r) == 0xFFCA) {
        EXPECT_EQ(depth, 1);
        alts.emplace_back(r.begin() + 12, r.begin() + 12 + Word(r, 4));
      }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(alts, (std::vector<std::string>{"new", "new"}));
  }
}

// The value is stored whole, also past the 4,095 bytes of a scratch text.
TEST_F(TargetProperties, AltTextReplacesTheOneThereOrIsAddedInsideTheGraphicsGroup) {
  for (const std::string& text : {std::string("new words"), std::string(6000, 'w')})
  for (bool existing : {true, false}) {
    SCOPED_TRACE(std::string(existing ? "replaced " : "added ") + std::to_string(text.size()));
    UseGraphic(existing);
    ASSERT_EQ(Set("Graphic 1", 15, "AltText='" + text + "'"), 0);
    const std::vector<Bytes> records = StoredRecords();
    std::vector<Bytes> alts;
    size_t begin = 0, graphic = 0, alt = 0, end = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const uint16_t s = Sig(records[i]);
      if (s == 221 && Word(records[i], 4) == 153) begin = i;
      if (s == 153) graphic = i;
      if (s == 0xFFCA) alts.push_back(records[i]), alt = i;
      if (s == 222 && Word(records[i], 4) == 153) end = i;
    }
    ASSERT_EQ(alts.size(), 1u);
    EXPECT_EQ(std::string(alts[0].begin() + 12, alts[0].begin() + 12 + Word(alts[0], 4)), text);
    EXPECT_LT(begin, graphic);
    EXPECT_LT(graphic, alt);
    EXPECT_LT(alt, end);
  }
}

// A style past the 4,095 bytes of a scratch text is stored whole, in the
// graphic's HTML attributes and in those it gets when it has none.
TEST_F(TargetProperties, ALongStyleIsStoredWhole) {
  const std::string style(5000, 's');
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "rebuilt" : "added");
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(GraphicRecord());
    if (existing) body.Add(PlainRecord(0xFF7A, 24));
    body.Add(ParagraphRecord()).Add(TextRecord("b"));
    UseRecords(body);
    ASSERT_EQ(Set("Graphic 1", 15, "GraphicHTMLStyle='" + style + "'"), 0);
    std::vector<Bytes> attributes;
    for (const Bytes& r : StoredRecords())
      if (Sig(r) == 0xFF7A) attributes.push_back(r);
    ASSERT_EQ(attributes.size(), 1u);
    ASSERT_EQ(Word(attributes[0], 8), style.size());
    EXPECT_EQ(std::string(attributes[0].begin() + 26, attributes[0].begin() + 26 + 5000), style);
  }
}

TEST_F(TargetProperties, CaptionOfTheSameLengthChangesInPlace) {
  UseGraphic(true);
  ASSERT_EQ(Set("Graphic 1", 15, "Caption=xyz"), 0);
  for (const Bytes& r : StoredRecords()) {
    if (Sig(r) != 0xFF76) continue;
    EXPECT_EQ(Word(r, 2), 31);
    EXPECT_EQ(std::string(r.begin() + 28, r.begin() + 31), "xyz");
  }
}

// A graphic without a caption gets one at the end of the target. Its head
// (position, font, colour) comes from the caption options alone, whatever
// record happens to close the target: here a text run whose characters
// would otherwise land in the caption's font.
TEST_F(TargetProperties, AddedCaptionTakesItsFontFromTheOptionsOnly) {
  struct Case {
    const char* properties;
    uint8_t position;
    uint8_t size;
    uint8_t attributes;
  };
  const Case cases[] = {
      {"Caption=Hello", 0, 10, 0},
      {"Caption=Hello CaptionPosition=Center", 1, 10, 0},
      {"Caption=Hello CaptionPosition=Bottom", 0, 10, 0},
      {"Caption=Hello CaptionPosition=Center CaptionFont='Bold 14pt'", 1, 14, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.properties);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(GraphicRecord()).Add(TextRecord("zzzzzzzzzzzzzzzzzzzzzzzzzzzz")).Add(ParagraphRecord());
    UseRecords(body);
    ASSERT_EQ(Set("Graphic 1", 15, k.properties), 0);
    std::vector<Bytes> captions;
    for (const Bytes& r : StoredRecords())
      if (Sig(r) == 0xFF76) captions.push_back(r);
    ASSERT_EQ(captions.size(), 1u);
    const Bytes& caption = captions[0];
    ASSERT_EQ(Word(caption, 2), 28 + 5);
    EXPECT_EQ(std::string(caption.begin() + 28, caption.begin() + 33), "Hello");
    EXPECT_EQ(caption[6], k.position);
    EXPECT_EQ(caption[8], k.attributes);
    EXPECT_EQ(caption[10], k.size);
    for (size_t at = 4; at < 28; ++at) EXPECT_NE(caption[at], 'z') << "byte " << at;
  }
}

TEST_F(TargetProperties, TargetOnALinkWithoutAFrameInsertsOneAfterTheHotspotBegin) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(HotspotWithData(11, 0x1000, std::string("http://example.com") + '\0'))
      .Add(TextRecord("link"))
      .Add(HotspotEndRecord());
  UseRecords(body);
  ASSERT_EQ(Set("URLLink 1", 31, "Target=_blank"), 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 0xFFAD, 0xFFF2, 0xFF85, 174}));
  const Bytes& frame = records.at(4);
  EXPECT_EQ(Word(frame, 4), 6);
  EXPECT_EQ(std::string(frame.begin() + 12, frame.begin() + 18), "_blank");
}

TEST_F(TargetProperties, HtmlAttributesAreRebuiltWhateverTheirSize) {
  // Six values of 4,000 characters do not fit a 4,096-byte scratch text.
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(HotspotWithData(11, 0x1000, std::string("http://example.com") + '\0'))
      .Add(TextRecord("link"))
      .Add(HotspotEndRecord());
  UseRecords(body);
  const std::string value(4000, 'v');
  std::string properties;
  for (const char* key : {"ID=", "Class=", "Style=", "Title=", "Other=", "Name="})
    properties += std::string(key) + value + " ";
  ASSERT_EQ(Set("URLLink 1", 31, properties), 0);
  size_t html = 0;
  for (const Bytes& r : StoredRecords())
    if (Sig(r) == 0xFF7A) {
      ++html;
      EXPECT_EQ(Word(r, 2), 26 + 6 * 4000);
    }
  EXPECT_EQ(html, 1u);
}

}  // namespace
}  // namespace enginetest
