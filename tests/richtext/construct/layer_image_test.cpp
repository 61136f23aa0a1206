// Layers, pictures of image resources, pictures stored elsewhere and cell
// backgrounds: their records from the arguments and options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/richtext/construct/element_fixture.h"
#include "richtext/model/action_context.h"

namespace elementtest {
namespace {

// These tests hand option texts to the layer and picture builders and compare the order, sizes and
// fields of the records that come out. Layers and Pictures wrap the builder calls so that a test
// gives only the arguments it cares about and gets records and status back. One test sends actions
// instead and compares the stored item before and after. Refusals are checked through the status
// and through what was already written when the builder stopped.
constexpr uint16_t kBegin = 221, kEnd = 222;
constexpr uint16_t kLayer = 108, kPosition = 107, kBox = 106, kBackground = 99, kBackgroundColour = 114;
constexpr uint16_t kGraphic = 153, kImageHeader = 125, kResource = 0xFFF6, kStorageLink = 0xFFC4;
constexpr uint16_t kBitmapHeader = 149, kFloat = 224, kBorder = 0xFFFC, kCaption = 0xFF76, kAttributes = 0xFF7A;
constexpr uint16_t kText = 0xFF85;

// A CSS length of a record, unpacked.
struct Length {
  // Plain copies of the fields, so that a test can compare them without touching the record's
  // packed layout.
  uint16_t flags;
  double length;
  uint8_t unit;
};
Length LengthAt(const Bytes& r, size_t at) {
  // The lengths lie at offsets such as 2 and 14, where a double is not aligned, so the bytes are
  // copied out instead of read through a pointer. There is no bounds check: the caller must know
  // that the record reaches past the length.
  CSSLength value{};
  std::memcpy(&value, r.data() + at, sizeof value);
  return {value.flags, value.length, value.unit};
}

class Layers : public ElementTest {
 protected:
  // The code in handed_ goes to the builder as the layer's hide formula, so it has to be set
  // before this call and cleared when a later call should do without it.
  std::vector<Bytes> Layer(const char* options, const char* position, plat::STATUS* status, uint16_t z = 0) {
    return Direct([&](rtaction_info* c) { return CreateLayer(z, c, options, position, handed_); }, status);
  }
  // The layer's background group, or its absence, for the options.
  std::vector<Bytes> BackgroundOf(const char* options) {
    plat::STATUS status = 1;
    const std::vector<Bytes> records = Layer(options, nullptr, &status);
    EXPECT_EQ(status, 0);
    std::vector<Bytes> group;
    bool in = false;
    for (const Bytes& r : records) {
      // The flag is set before the record is added and cleared after it, so the group keeps both
      // its BEGIN and its END. A layer without a background gives an empty list.
      if (Names(r, kBegin, kBackground)) in = true;
      if (in) group.push_back(r);
      if (Names(r, kEnd, kBackground)) in = false;
    }
    return group;
  }
};

// The layer's definition takes the ID after the item's largest; when that
// is the last ID there is, the layer is refused rather than numbered 0.
TEST_F(Layers, NoLayerWhenNoParagraphIdIsLeft) {
  testsupport::ParagraphDefinition last;
  // One more than 0xFFFF wraps to 0 in a 16-bit ID.
  last.id = 0xFFFF;
  UseBody({"Body text"}, CdStream()
                             .Add(testsupport::ParagraphRecord())
                             .Add(testsupport::PabDefinitionRecord(last))
                             .Add(testsupport::PabReferenceRecord(0xFFFF)));
  plat::STATUS status = 0;
  const std::vector<Bytes> records = Layer(nullptr, nullptr, &status);
  EXPECT_NE(status, 0);
  // Records from before the refusal may be there; only a definition with the wrapped number is
  // ruled out.
  for (const Bytes& r : records) {
    if (Sig(r) == kSigPabDefinition) {
      EXPECT_NE(Word(r, 4), 0) << "a definition numbered 0";
    }
  }
}

TEST_F(Layers, WithoutOptionsOrPosition) {
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Layer(nullptr, nullptr, &status, 5);
  ASSERT_EQ(status, 0);
  // The order matters to what follows: the definition comes before the reference that names it,
  // and the reference before the text it applies to.
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{kBegin, kLayer, kPosition, kBox, 129, kSigPabDefinition,
                                                         kSigPabReference, kText, kEnd}));
  EXPECT_TRUE(Names(records.front(), kBegin, kLayer));
  EXPECT_TRUE(Names(records.back(), kEnd, kLayer));
  EXPECT_EQ(records[1].size(), 18u);
  const Bytes& place = records[2];
  ASSERT_EQ(place.size(), 72u);
  EXPECT_EQ(place[2], 1);  // absolute
  // The number passed as the first argument of CreateLayer is stored here.
  EXPECT_EQ(Dword(place, 4), 5u);
  // The four offsets are 12 bytes apart, from 8 to 44, with top first and right last. Without a
  // position they are plain zeros, not marked as automatic.
  for (size_t i = 0; i < 4; ++i) {
    const Length offset = LengthAt(place, 8 + 12 * i);
    EXPECT_EQ(offset.flags, 0);
    EXPECT_EQ(offset.length, 0.0);
  }
  const Bytes& box = records[3];
  ASSERT_EQ(box.size(), 90u);
  // Width is at offset 2 and height at 14; both default to 100 pixels.
  for (size_t at : {2u, 14u}) {
    EXPECT_EQ(LengthAt(box, at).length, 100.0);
    EXPECT_EQ(LengthAt(box, at).unit, kCSSUnitPixels);
  }
  // A definition numbered above the item's, and the reference to it.
  const uint16_t id = Word(records[5], 4);
  EXPECT_GT(id, 0);
  EXPECT_EQ(Word(records[6], 2), id);
  EXPECT_EQ(records[7].size(), 8u);  // empty text
}

TEST_F(Layers, PositionTextAndOptions) {
  plat::STATUS status = 1;
  // The third and fourth parts of the position text are the width and height, and "auto" sets a
  // flag instead of a length.
  std::vector<Bytes> records = Layer(nullptr, "auto;auto;250px;150px", &status);
  ASSERT_EQ(status, 0);
  const Bytes* place = First(records, kPosition);
  const Bytes* box = First(records, kBox);
  ASSERT_TRUE(place && box);
  EXPECT_EQ(LengthAt(*place, 8).flags, kCSSAuto);
  EXPECT_EQ(LengthAt(*place, 20).flags, kCSSAuto);
  EXPECT_EQ(LengthAt(*box, 2).length, 250.0);
  EXPECT_EQ(LengthAt(*box, 14).length, 150.0);

  // Empty parts in the position text leave the sides open, so the values from the options are
  // used.
  records = Layer("Scheme=relative top=2in right=3px height=50% Text=Hello", ";;;;", &status);
  ASSERT_EQ(status, 0);
  place = First(records, kPosition);
  box = First(records, kBox);
  ASSERT_TRUE(place && box);
  EXPECT_EQ((*place)[2], 2);
  // Two inches at 1,440 twips each are 2,880.
  EXPECT_EQ(LengthAt(*place, 8).length, 2880.0);  // inches are kept as twips
  EXPECT_EQ(LengthAt(*place, 8).unit, kCSSUnitTwips);
  EXPECT_EQ(LengthAt(*place, 44).unit, kCSSUnitPixels);
  EXPECT_EQ(LengthAt(*box, 14).unit, kCSSUnitPercent);
  const Bytes* text = First(records, kText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(*text, 8, 5), "Hello");
}

TEST_F(Layers, BackgroundGroup) {
  const struct {
    const char* options;
    // An unknown word such as "centred" gives 4, the same as no repeat at all, while "centered"
    // gives 6. An empty image name or a colour alone makes no group.
    uint8_t repeat;  // 0: no group
  } cases[] = {
      {"BackgroundImage=sky.gif BackgroundRepeat=vertical", 2},
      {"BackgroundImage=sky.gif BackgroundRepeat=centered", 6},
      {"BackgroundImage=sky.gif BackgroundRepeat=centred", 4},
      {"BackgroundImage=sky.gif BackgroundRepeat=once", 1},
      {"background-image=sky.gif", 4},
      {"BackgroundImage=", 0},
      {"BackgroundColor=red", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::vector<Bytes> group = BackgroundOf(c.options);
    if (!c.repeat) {
      EXPECT_TRUE(group.empty());
      continue;
    }
    // The link to the image resource is written before the background record, inside the same
    // group.
    ASSERT_EQ(Signatures(group), (std::vector<uint16_t>{kBegin, kResource, kBackground, kEnd}));
    EXPECT_EQ(group[2].size(), 44u);
    EXPECT_EQ(group[2][2], c.repeat);
    EXPECT_EQ(Text(group[1], 34, 7), "sky.gif");
  }
  plat::STATUS status = 1;
  // The colour does not need the group: it has a record of its own in the layer.
  const std::vector<Bytes> records = Layer("BackgroundColor=red", nullptr, &status);
  EXPECT_EQ(Count(records, kBackgroundColour), 1u);
}

TEST_F(Layers, BackgroundReplicaOfSixteenDigitsOnly) {
  // Fifteen digits are one short, so the replica stays zero in both halves and the image is still
  // linked.
  std::vector<Bytes> group = BackgroundOf("BackgroundImage=a.gif BackgroundReplica=0123456789ABCDE");
  ASSERT_EQ(group.size(), 4u);
  EXPECT_EQ(Dword(group[1], 26), 0u);
  EXPECT_EQ(Dword(group[1], 30), 0u);
  group = BackgroundOf("BackgroundImage=a.gif BackgroundReplica=0123456789ABCDEF BackgroundFilePath=x.nsf");
  ASSERT_EQ(group.size(), 4u);
  EXPECT_EQ(Dword(group[1], 4), 0x0Cu);
  EXPECT_EQ(Word(group[1], 16), 5);
  // The five characters of the file path lie before the replica and move it from offset 26 to 31.
  // The low half is stored first, so the last eight digits come before the first eight.
  EXPECT_EQ(Dword(group[1], 31), 0x89ABCDEFu);
  EXPECT_EQ(Dword(group[1], 35), 0x01234567u);
}

TEST_F(Layers, HiddenByACompiledFormula) {
  LendFormula("@IsNewDoc");
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Layer(nullptr, nullptr, &status);
  ASSERT_EQ(status, 0);
  const Bytes* pab = First(records, kSigPabDefinition);
  ASSERT_NE(pab, nullptr);
  // A formula has two effects that belong together: this flag in the paragraph definition and one
  // record with the formula itself.
  EXPECT_EQ(Word(*pab, 62) & 0x0800, 0x0800);  // the definition's flags
  EXPECT_EQ(Count(records, kSigHideFormula), 1u);
}

// A record that fails in the middle of the layer ends it with that status,
// not with the status of the records after it.
TEST_F(Layers, AFailedRecordInTheMiddleIsReported) {
  LendFormula("@IsNewDoc");
  handed_.resize(4090);  // past the work area with the record's head
  plat::STATUS status = 0;
  std::vector<Bytes> records = Layer(nullptr, nullptr, &status);
  EXPECT_EQ(status, kStatusBadInput);
  // The builder stops at the failed record, so not even the layer's END is written.
  EXPECT_EQ(Count(records, kEnd), 0u);
  // The long formula has to go first, otherwise the second call could be refused because of it and
  // not because of the image name.
  handed_.clear();
  // The link's 34 fixed bytes and 4,070 characters make 4,104, just past 4,096.
  const std::string image = "BackgroundImage=" + std::string(4070, 'i');
  records = Layer(image.c_str(), nullptr, &status);
  EXPECT_EQ(status, kStatusBadInput);
  // The background is written before the paragraph definition, so a failure there must leave no
  // definition behind.
  EXPECT_EQ(Count(records, kSigPabDefinition), 0u);
  for (const Bytes& r : records) EXPECT_LE(r.size(), 4096u);
}

// The first text run keeps the whole "Text=" value, however long, and HTML
// attributes past a fixed record's room are kept whole.
TEST_F(Layers, LongTextAndLongAttributesAreKept) {
  const std::string text(5000, 't');
  const std::string with_text = "Text='" + text + "'";
  plat::STATUS status = 1;
  std::vector<Bytes> records = Layer(with_text.c_str(), nullptr, &status);
  ASSERT_EQ(status, 0);
  const Bytes* run = nullptr;
  for (const Bytes& r : records)
    if (Sig(r) == kText) run = &r;
  ASSERT_NE(run, nullptr);
  // Eight bytes of head and 5,000 characters, so this record may pass the 4,096 bytes that limit
  // others.
  EXPECT_EQ(run->size(), 8 + text.size());
  EXPECT_TRUE(Text(*run, 8, run->size() - 8) == text);
  const std::string other(4000, 'o'), style(1000, 's');
  const std::string attributes = "LayerHTMLID=a LayerHTMLOther='" + other + "' LayerHTMLStyle='" + style + "'";
  records = Layer(attributes.c_str(), nullptr, &status);
  ASSERT_EQ(status, 0);
  // Both long values have to be found in the same record; a record holding only one of them does
  // not count.
  bool kept = false;
  for (const Bytes& r : records)
    if (Sig(r) == kSigHtmlAttributes) {
      const std::string stored(r.begin(), r.end());
      kept = stored.find(other) != std::string::npos && stored.find(style) != std::string::npos;
    }
  EXPECT_TRUE(kept);
}

// Through the actions: a layer and a picture are appended to the item; a
// refused one leaves the stored item as it was.
TEST_F(Layers, AppendActionsStoreOrLeaveTheItem) {
  const std::vector<Bytes> before = StoredRecords();
  ASSERT_EQ(Send("Everything", kActionAppendLayer, 3, 0, 0, 0, "Text=Hi", "1px;2px;30px;40px"), 0);
  std::vector<Bytes> added = Added();
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(Count(added, kLayer), 1u);
  // Taken after the first append, so the refused layer is compared with an item that already holds
  // one and must leave it exactly so.
  const std::vector<Bytes> with_layer = StoredRecords();
  const std::string huge = "BackgroundImage=" + std::string(4070, 'i');
  // This name fails in the middle of the layer, after its first records were built, and none of
  // those may reach the item.
  EXPECT_EQ(Send("Everything", kActionAppendLayer, 3, 0, 0, 0, huge.c_str(), nullptr), kStatusBadInput);
  EXPECT_EQ(StoredRecords(), with_layer);
  ASSERT_EQ(Send("Everything", kActionAppendResource, 3, 19, 0, 0, "logo.gif", "AltText=Logo"), 0);
  EXPECT_EQ(Count(Added(), kGraphic), 1u);
  EXPECT_NE(StoredRecords(), before);
}

class Pictures : public ElementTest {
 protected:
  std::vector<Bytes> Resource(const char* name, const char* options, plat::STATUS* status, const char* align = nullptr,
                              const char* border = nullptr) {
    return Direct(
        [&](rtaction_info* c) {
          // The fifth argument chooses the use of the image: 0 makes a picture, 1 a cell
          // background. Alignment and border are separate arguments near the end, apart from the
          // options text.
          return ImportImage(3, 19, name, options, 0, c, 0, 0, nullptr, align, nullptr, nullptr, border);
        },
        status);
  }
  // For pictures that are not image resources of a database. The kind decides the storage number
  // in the link: 2 is stored as 4, and 1 as 1.
  std::vector<Bytes> Stored(uint16_t kind, const char* name, const char* options, plat::STATUS* status) {
    return Direct([&](rtaction_info* c) { return ApplyImageOptions(kind, name, options, c); }, status);
  }
};

TEST_F(Pictures, ResourceWithoutOptions) {
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Resource("logo.gif", nullptr, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Signatures(records), (std::vector<uint16_t>{kBegin, kGraphic, kImageHeader, kResource, kEnd}));
  EXPECT_TRUE(Names(records[0], kBegin, kGraphic));
  // This byte is 0x01 for a picture without alignment; the test with "right" expects 0x03.
  EXPECT_EQ(records[1][25], 0x01);
  EXPECT_EQ(Word(records[2], 6), 1);  // GIF
  // Width and height are 100 when the options give none.
  EXPECT_EQ((std::vector<uint16_t>{Word(records[2], 8), Word(records[2], 10)}), (std::vector<uint16_t>{100, 100}));
  const Bytes& link = records[3];
  // The link holds the first two arguments at 8 and 10, the name's length at 12, the two replica
  // halves at 26 and 30, and the name from 34.
  EXPECT_EQ(Word(link, 8), 3);
  EXPECT_EQ(Word(link, 10), 19);
  EXPECT_EQ(Word(link, 2), 34 + 8);
  EXPECT_EQ(Word(link, 12), 8);
  EXPECT_EQ(Dword(link, 26) | Dword(link, 30), 0u);
  EXPECT_EQ(Text(link, 34, 8), "logo.gif");
  EXPECT_TRUE(Names(records[4], kEnd, kGraphic));
  // Only image resources (class 19) are pictures.
  const std::vector<Bytes> none =
      Direct([](rtaction_info* c) { return ImportImage(3, 8, "logo.gif", nullptr, 0, c); }, &status);
  // Another class is not an error: the call succeeds and writes nothing.
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(Pictures, NamesOptionsAndAlignment) {
  plat::STATUS status = 1;
  // The name ends at the question mark, which leaves the eight characters of "logo.gif".
  std::vector<Bytes> records = Resource("logo.gif?OpenImageResource", "ReplicaID=0123456789ABCDEF", &status);
  ASSERT_EQ(status, 0);
  const Bytes* link = First(records, kResource);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(Word(*link, 12), 8);
  EXPECT_EQ(Text(*link, 34, 8), "logo.gif");
  // The low half comes first: the last eight digits of the replica ID are at 26, the first eight
  // at 30.
  EXPECT_EQ(Dword(*link, 26), 0x89ABCDEFu);
  EXPECT_EQ(Dword(*link, 30), 0x01234567u);

  // The quote around the class is never closed, so that value is dropped and its length is 0,
  // while the id before it is kept.
  records = Resource("a.gif", "ImageHTMLID='pic' ImageHTMLClass='open", &status);
  ASSERT_EQ(status, 0);
  const Bytes* attributes = First(records, kAttributes);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(Word(*attributes, 4), 3);
  EXPECT_EQ(Word(*attributes, 6), 0);

  // Alignment to the right changes two places: the flags of the graphic and a float record that is
  // otherwise missing.
  records = Resource("a.gif", nullptr, &status, "right");
  ASSERT_EQ(status, 0);
  EXPECT_EQ((*First(records, kGraphic))[25], 0x03);
  const Bytes* placement = First(records, kFloat);
  ASSERT_NE(placement, nullptr);
  EXPECT_EQ(Word(*placement, 2), 2);

  // A negative height is stored as 0, not as the default 100 that a missing one gets.
  records = Resource("a.jpg", "ImageType=JPEG ImageWidth=64 ImageHeight=-3 AltText=Logo", &status);
  ASSERT_EQ(status, 0);
  const Bytes* header = First(records, kImageHeader);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ((std::vector<uint16_t>{Word(*header, 6), Word(*header, 8), Word(*header, 10)}),
            (std::vector<uint16_t>{2, 64, 0}));
  const Bytes* alt = First(records, kSigAltText);
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(Text(*alt, alt->size() - 4, 4), "Logo");
}

TEST_F(Pictures, BorderComesFromTheWidthOrAnyCaseInResourcesAndExactCaseInStoredPictures) {
  plat::STATUS status = 1;
  // Resources take the lower-case option, and they also take a width given only as the border
  // argument, as in the next call.
  std::vector<Bytes> records = Resource("a.gif", "border=2", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Count(records, kBorder), 1u);
  records = Resource("a.gif", nullptr, &status, nullptr, "3");
  ASSERT_EQ(status, 0);
  const Bytes* border = First(records, kBorder);
  ASSERT_NE(border, nullptr);
  // The same lower-case option gives a stored picture no border; "BorderStyle" in its exact case
  // does, whatever the case of its value.
  records = Stored(2, "http://x.org/a.gif", "border=2", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Count(records, kBorder), 0u);
  records = Stored(2, "http://x.org/a.gif", "BorderStyle=SOLID", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Count(records, kBorder), 1u);
}

TEST_F(Pictures, StoredElsewhere) {
  const struct {
    uint16_t kind;
    const char* options;
    // The load number is 1 for deferred, 2 for immediate and 0 when the option is missing.
    uint16_t storage, load;
  } cases[] = {
      {2, "LoadType=deferred", 4, 1},
      {2, "LoadType=Immediate", 4, 2},
      {1, nullptr, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(none)");
    plat::STATUS status = 1;
    const std::vector<Bytes> records = Stored(c.kind, "pic.png", c.options, &status);
    ASSERT_EQ(status, 0);
    // Unlike a resource, a stored picture is preceded by a text record, and a storage link and
    // bitmap header take the place of the image header and resource link.
    ASSERT_EQ(Signatures(records),
              (std::vector<uint16_t>{kText, kBegin, kGraphic, kStorageLink, kBitmapHeader, kEnd}));
    const Bytes& link = records[3];
    EXPECT_EQ(Word(link, 4), c.storage);
    EXPECT_EQ(Word(link, 6), c.load);
    // The name's length is at offset 10 and the name starts at 24.
    EXPECT_EQ(Word(link, 10), 7);
    EXPECT_EQ(Text(link, 24, 7), "pic.png");
    EXPECT_EQ((std::vector<uint16_t>{Word(records[4], 22), Word(records[4], 24)}),
              (std::vector<uint16_t>{100, 100}));
  }
}

// A caption's font without a colour of its own takes none from an earlier
// operation.
TEST_F(Pictures, CaptionFontStartsWithoutColour) {
  // A colour left in the session; if the caption font picked it up, bytes 13 to 15 would not all
  // be 0.
  session_.Globals->pending_colour = 0x00FF00FF;
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Resource("a.gif", "Caption=Hello CaptionFont=Bold", &status);
  ASSERT_EQ(status, 0);
  const Bytes* caption = First(records, kCaption);
  ASSERT_NE(caption, nullptr);
  // The caption's length is at offset 4 and its text starts at 28.
  EXPECT_EQ(Word(*caption, 4), 5);
  EXPECT_EQ(Text(*caption, 28, 5), "Hello");
  EXPECT_EQ((std::vector<uint8_t>{(*caption)[13], (*caption)[14], (*caption)[15]}),
            (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(Pictures, CellBackground) {
  plat::STATUS status = 1;
  // The 1 asks for a cell background, so there is no graphic group: one record links the image and
  // one holds the repeat, where CENTER is 6 as in a layer's background.
  const std::vector<Bytes> records = Direct(
      [](rtaction_info* c) { return ImportImage(3, 19, "tile.gif", "Repeat=CENTER", 1, c); }, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Signatures(records), (std::vector<uint16_t>{0xFF5A, 0xFFEE}));
  EXPECT_EQ(Text(records[0], 34, 8), "tile.gif");
  EXPECT_EQ(records[1][4], 6);
}

// Texts past the work area are refused and leave no record beyond it.
TEST_F(Pictures, TextsPastTheWorkAreaAreRefused) {
  const std::string huge(5000, 'n');
  // The option strings are named variables because the cases keep only pointers to their text.
  const std::string caption = "Caption=" + huge;
  const std::string alt = "AltText=" + huge;
  const struct {
    const char* name;
    const char* options;
  } cases[] = {{huge.c_str(), nullptr}, {"a.gif", caption.c_str()}, {"a.gif", alt.c_str()}};
  // Name, caption and alternative text are each too long in turn, and both builders must refuse
  // every one.
  for (const auto& c : cases) {
    plat::STATUS status = 0;
    const std::vector<Bytes> records = Resource(c.name, c.options, &status);
    EXPECT_EQ(status, kStatusBadInput);
    for (const Bytes& r : records) EXPECT_LE(r.size(), 4096u);
    Stored(2, c.name, c.options, &status);
    EXPECT_EQ(status, kStatusBadInput);
  }
}

}  // namespace
}  // namespace elementtest
