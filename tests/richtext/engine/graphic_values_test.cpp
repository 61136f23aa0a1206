// Graphic values through the chunk's gateway: sizes and units, pixels,
// format, position and content ID, storage, data length, extension,
// alternate text and image data into a package.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "richtext/engine/action.h"
#include "tests/richtext/engine/values2_util.h"
#include "tests/support/temp_dir.h"
#include "zip/zip.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Surrounds the records under test with text and paragraph records, so an edit that damages a
// neighbour shows up when a test compares the whole stored list. The first record passed in lands
// at index 3, after the definition, the reference and the text "before".
CdStream Around(std::initializer_list<Bytes> records) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("before")};
  for (const Bytes& r : records) body.Add(r);
  return body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("after"));
}

class GraphicValues : public ValuesTest {
 protected:
  // Asks the platform for the attachment directly instead of going through the chunk, so the
  // answer does not depend on the code under test. Status 0 means found; every other status, a
  // failed lookup included, reads as absent.
  bool NoteHolds(const char* attachment) {
    plat::AttachmentInfo info{};
    return plat::AttachmentFind(note_, attachment, &info) == 0;
  }
};

TEST_F(GraphicValues, SizesReadInInchesOrPixelsAndFallBackToTheImage) {
  // The graphic's own size differs from the image's 300 by 200, so the answers show which one was
  // used. At 1440 units to the inch 4320 is 3.000 inches and 2880 is 2.000; at 96 pixels to the
  // inch they are 288 and 192. The ratio is width over height, 4320 / 2880 = 1.5000.
  UseRecords(Around({Graphic(4320, 2880, true), ImageHeader(1, 300, 200, 4, 1), ImageSegment("GIF8")}));
  const struct {
    uint16_t code;
    const char* answer;
  } cases[] = {
      {kActionGraphicHeightRead, "2.000"}, {kActionGraphicHeightPixels, "192"},
      {kActionGraphicWidthRead, "3.000"},  {kActionGraphicWidthPixels, "288"},
      {kActionGraphicUnit, "inches"},      {kActionGraphicUnitAbbrev, "in"},
      {kActionGraphicRatio, "1.5000"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    ASSERT_EQ(Ask("Graphic 1", k.code), 0);
    EXPECT_EQ(Scratch3(), k.answer);
  }
  // Without a destination size the image header answers, in pixels.
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 300, 200, 4, 1), ImageSegment("GIF8")}));
  // The same read action now answers a bare "200" with no decimals, so a caller has to ask for the
  // unit as well before it can interpret the number.
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicHeightRead), 0);
  EXPECT_EQ(Scratch3(), "200");
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicUnit), 0);
  EXPECT_EQ(Scratch3(), "pixels");
}

TEST_F(GraphicValues, SettingASizeSetsOrClearsTheResizeWord) {
  UseRecords(Around({Graphic(1440, 1440, true), ImageHeader(1, 30, 20, 4, 1), ImageSegment("GIF8")}));
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicWidthSet, 2346, 2880), 0);
  Bytes graphic = OfSignature(StoredRecords(), 153).at(0);
  // Byte 6 holds the displayed width and byte 22 the resize word. A width other than zero must
  // switch the resize word on, and the zero set further down must switch it off again, so the two
  // never disagree here.
  EXPECT_EQ(WordAt(graphic, 6), 2880);
  EXPECT_EQ(WordAt(graphic, 22), 1);
  EXPECT_EQ(graphic[24], 2);
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicWidthSet, 2346, 0), 0);
  graphic = OfSignature(StoredRecords(), 153).at(0);
  EXPECT_EQ(WordAt(graphic, 6), 0);
  EXPECT_EQ(WordAt(graphic, 22), 0);
  // The pixel flag is checked by reading it back through its own action rather than by its bit in
  // the record, so the setter and the reader are tested as a pair.
  ASSERT_EQ(Ask("Graphic 1", kActionImageInPixelsSet, 2607, 1), 0);
  ASSERT_EQ(Ask("Graphic 1", kActionImageInPixelsRead), 0);
  EXPECT_EQ(Scratch1(), "TRUE");
}

TEST_F(GraphicValues, FormatAndExtensionFollowTheImage) {
  // The first number of each image header selects the format: 1 answers GIF, 2 JPEG and 3 PNG. A
  // resource record after the header changes the format text but leaves the extension alone, and a
  // lone bitmap header without data is enough to be named a bitmap.
  const struct {
    const char* name;
    std::vector<Bytes> image;
    const char* format;
    const char* extension;
  } cases[] = {
      {"gif", {ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8")}, "GIF", "gif"},
      {"jpeg", {ImageHeader(2, 3, 2, 4, 1), ImageSegment("JFIF")}, "JPEG", "jpg"},
      {"png", {ImageHeader(3, 3, 2, 4, 0), PlainRecord(82, 12)}, "PNG", "png"},
      {"jpeg resource by formula", {ImageHeader(2, 3, 2, 0, 0), ImageResource("pic.jpg", true)},
       "JPEG Image Resource (formula)", "jpg"},
      {"gif resource", {ImageHeader(1, 3, 2, 0, 0), ImageResource("pic.gif", false)}, "GIF Image Resource", "gif"},
      {"bitmap", {PlainRecord(149, 24)}, "Notes Bitmap", "bmp"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Around takes an initializer list, which cannot be made from a vector filled at run time, so
    // the body is put together here by hand.
    CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("before"), Graphic(0, 0, false)};
    for (const Bytes& r : k.image) body.Add(r);
    UseRecords(body.Add(ParagraphRecord()).Add(TextRecord("after")));
    ASSERT_EQ(Ask("Graphic 1", kActionGraphicFormat), 0);
    EXPECT_EQ(Scratch1(), k.format);
    ASSERT_EQ(Ask("Graphic 1", kActionGraphicExtension), 0);
    EXPECT_EQ(Scratch1(), k.extension);
  }
}

TEST_F(GraphicValues, StorageLengthAndResourceNames) {
  // The header states 7 bytes in 2 segments, which matches "GIF8" (4) plus "abc" (3).
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 7, 2), ImageSegment("GIF8"), ImageSegment("abc")}));
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicStorageRead), 0);
  EXPECT_EQ(Scratch1(), "Inline");
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicLength), 0);
  // The length is a number, so it comes back in the session's TargetFirstRecord and not in one of
  // the scratch texts.
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 7u);
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 0, 0), ImageResource("logo.gif", false)}));
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicStorageRead), 0);
  EXPECT_EQ(Scratch1(), "Image Resource");
  // A picture that refers to a resource has no image data of its own, so the offset and the
  // content ID both answer with the resource's name.
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicOffset), 0);
  EXPECT_EQ(Scratch1(), "logo.gif");
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicContentId), 0);
  EXPECT_EQ(Scratch1(), "logo.gif");
}

TEST_F(GraphicValues, AlternateTextOfALaterGraphicIsNotTaken) {
  // The begin and end records mark where each graphic's records stop. "Everything" covers both
  // graphics but answers for the first, which has no alternate text; a search that ran past its
  // end record would wrongly return "second".
  UseRecords(Around({BeginRecord(153), Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8"),
                     EndRecord(153), BeginRecord(153), Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1),
                     ImageSegment("GIF8"), AltText("second"), EndRecord(153)}));
  ASSERT_EQ(Ask("Everything", kActionGraphicAltText), 0);
  EXPECT_EQ(Scratch3(), "");
  ASSERT_EQ(Ask("Graphic 2", kActionGraphicAltText), 0);
  EXPECT_EQ(Scratch3(), "second");
}

// The 255 bytes an alternate text is read to end between two characters.
TEST_F(GraphicValues, ALongAlternateTextIsCutBetweenWholeCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The test depends on this size: 254 + 3 = 257 bytes, so a plain cut at 255 would keep one byte
  // of the wide character. The whole character has to go, which leaves 254.
  ASSERT_EQ(wide.size(), 3u);
  UseRecords(Around({BeginRecord(153), Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8"),
                     AltText(std::string(254, 'a') + wide), EndRecord(153)}));
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicAltText), 0);
  EXPECT_EQ(Scratch3(), std::string(254, 'a'));
}

TEST_F(GraphicValues, ContentIdsOfTwoGraphicsDiffer) {
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8"), TextRecord("mid"),
                     Graphic(0, 0, false), ImageHeader(2, 3, 2, 4, 1), ImageSegment("JFIF")}));
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicContentId), 0);
  const std::string first = Scratch1();
  ASSERT_EQ(Ask("Graphic 2", kActionGraphicContentId), 0);
  const std::string second = Scratch1();
  EXPECT_NE(first, second);
  // The two prefixes differ, which keeps the IDs apart even if the rest of the text were the same.
  EXPECT_EQ(first.substr(0, 3), "_1_");
  EXPECT_EQ(second.substr(0, 3), "_2_");
  // For an inline picture this action gives a position instead of a resource name. The second
  // graphic stands behind other records, so its position cannot be the very start.
  ASSERT_EQ(Ask("Graphic 2", kActionGraphicOffset), 0);
  EXPECT_NE(Scratch1(), "0.0");
}

TEST_F(GraphicValues, ImageSegmentsMakeOneEntryOfThePackage) {
  // The header's 12 bytes in 3 segments equal the three texts of 4 bytes each. They must come out
  // joined in record order as one entry, "GIF8" + "9a-x" + "tail".
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 12, 3), ImageSegment("GIF8"), ImageSegment("9a-x"),
                     ImageSegment("tail")}));
  const std::string path = data_dir().File("book.zip");
  zipstorage package(&session_);
  ASSERT_EQ(package.OpenZipForWriting(1, path.c_str()), 0);
  // The last text argument really carries the address of the package object, so the package has to
  // be open and stay alive until the call returns.
  ASSERT_EQ(Ask("Graphic 1", kActionAddImageToZip, 0, 0, "images/pic.gif", reinterpret_cast<const char*>(&package)),
            0);
  // A ZIP file's directory is written at its end, so the writer must be closed before unzip can
  // read the archive. The checks below need unzip on the path; without it they fail.
  ASSERT_EQ(package.CloseZipWriter(), 0);
  EXPECT_EQ(std::system(("unzip -tqq '" + path + "' >/dev/null 2>&1").c_str()), 0);
  const std::string extracted = data_dir().File("out.gif");
  ASSERT_EQ(std::system(("unzip -p '" + path + "' images/pic.gif > '" + extracted + "'").c_str()), 0);
  std::ifstream in(extracted, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "GIF89a-xtail");
}

// "storage" moves the image into an attachment named by a storage link;
// "inline" brings the records back and removes the attachment.
TEST_F(GraphicValues, StorageMovesTheImageIntoAnAttachmentAndBack) {
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8")}));
  const std::vector<Bytes> before = StoredRecords();
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "storage", 2630), 0);
  EXPECT_NE(StoredRecords(), before);
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicStorageRead), 0);
  EXPECT_EQ(Scratch1(), "Storage Link Attachment");
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "inline", 2630), 0);
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicStorageRead), 0);
  EXPECT_EQ(Scratch1(), "Inline");
  // Other texts change nothing.
  const std::vector<Bytes> now = StoredRecords();
  // An unknown storage text is not an error: the status is still 0, and the comparison of all
  // records shows that nothing was rewritten.
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "elsewhere", 2630), 0);
  EXPECT_EQ(StoredRecords(), now);
}

// A picture with a bitmap header: stored, it keeps one header (after the
// storage link); brought back inline it is the picture it was.
TEST_F(GraphicValues, StoringABitmapKeepsOneHeaderAndInlineGivesThePictureBack) {
  ByteWriter bitmap;
  // The sixth word after the zeros is the segment count, at byte 32 of the finished record. It is
  // 1, to agree with the single 150 record that follows.
  bitmap.Zeros(16).U16(2).U16(2).U16(8).U16(1).U16(8).U16(1).U16(0).U16(0);
  UseRecords(Around({Graphic(0, 0, false), Record(149, bitmap.bytes(), HeaderForm::Long),
                     Record(150, Bytes(12, 0x11), HeaderForm::Long), Record(151, Bytes(6, 0x22), HeaderForm::Long)}));
  const std::vector<Bytes> before = StoredRecords();
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "storage", 2630), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(OfSignature(stored, 149).size(), 1u);
  EXPECT_EQ(OfSignature(stored, 150).size(), 0u) << "the bitmap's data is in the attachment";
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicStorageRead), 0);
  EXPECT_EQ(Scratch1(), "Storage Link Attachment");
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "inline", 2630), 0);
  // This compares every record byte for byte, so the header, the segment and the 151 record must
  // all return in their old order.
  EXPECT_EQ(StoredRecords(), before);
}

// Bringing one picture inline takes its attachment away only when nothing
// names it any more: not while a copy of the picture in the item still does.
TEST_F(GraphicValues, InlineKeepsTheAttachmentWhileACopyOfThePictureNamesIt) {
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8")}));
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "storage", 2630), 0);
  // The copy takes the storage link along with the other records, so two 0xFFC4 records now name
  // the same attachment. Removing it with the first picture would leave the second with no image
  // data to bring back.
  ASSERT_EQ(Chunk("Everything")->AppendRTChunk(Chunk("Graphic 1"), 0), 0);
  ASSERT_EQ(OfSignature(StoredRecords(), 0xFFC4).size(), 2u);
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "inline", 2630), 0);
  EXPECT_TRUE(NoteHolds("Graphic"));
  ASSERT_EQ(Set("Graphic 2", kActionGraphicStorageSet, "inline", 2630), 0);
  for (const char* graphic : {"Graphic 1", "Graphic 2"}) {
    ASSERT_EQ(Ask(graphic, kActionGraphicStorageRead), 0);
    EXPECT_EQ(Scratch1(), "Inline") << graphic;
  }
  EXPECT_FALSE(NoteHolds("Graphic"));
}

// A storage edit that fails leaves the item and the note's attachments as they
// were: the attachments of the pictures it brought back inline before the
// failure stay, and those it made for pictures it stored go again.
TEST_F(GraphicValues, AFailedStorageEditKeepsTheAttachmentsAsTheyWere) {
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8"), TextRecord("mid"),
                     Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF9")}));
  ASSERT_EQ(Set("Graphic *", kActionGraphicStorageSet, "storage", 2630), 0);
  plat::AttachmentInfo second{};
  ASSERT_EQ(plat::AttachmentFind(note_, "Graphic0", &second), 0);
  // Deleting the second picture's attachment behind the chunk's back lets the first picture come
  // inline and makes the second fail. That puts the failure in the middle of the edit, where the
  // first attachment must not be gone yet.
  ASSERT_EQ(plat::AttachmentDelete(note_, second.item), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Set("Graphic *", kActionGraphicStorageSet, "inline", 2630), kStatusBadArgument);
  EXPECT_EQ(StoredRecords(), stored);
  EXPECT_TRUE(NoteHolds("Graphic"));

  CdStream body = Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8")});
  for (int i = 0; i < 150; ++i) body.Add(TextRecord("t"));  // the walk is polled again at record 101
  UseRecords(body);
  const std::vector<Bytes> inline_form = StoredRecords();
  // The hook is a plain function pointer, so the lambda cannot capture a local; a static can be
  // used without capture. It is set to zero separately because a static keeps its value when the
  // test is repeated in one process.
  static int polls;
  polls = 0;
  // The first poll lets the walk begin and the second stops it. The picture is at records 4 to 6,
  // well before the stop, so an attachment made for it has to be taken back.
  SetInterruptionHook([]() -> uint16_t { return ++polls >= 2 ? 1 : 0; });
  const uint16_t status = Set("Graphic 1", kActionGraphicStorageSet, "storage", 2630);
  // The hook outlives this call, so it is removed before any check runs; otherwise it would go on
  // interrupting later edits.
  SetInterruptionHook(nullptr);
  EXPECT_EQ(status, kStatusBadInput);
  EXPECT_EQ(StoredRecords(), inline_form);
  EXPECT_FALSE(NoteHolds("Graphic"));
}

// Another rich text item of the note naming the attachment keeps it when
// the picture comes back inline; named by nothing else, it goes.
TEST_F(GraphicValues, InlineKeepsAnAttachmentAnotherItemNames) {
  const Bytes gif[] = {Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8")};
  UseRecords(Around({gif[0], gif[1], gif[2]}));
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "storage", 2630), 0);
  ASSERT_TRUE(NoteHolds("Graphic"));
  CdStream copy;
  for (const Bytes& r : StoredRecords()) copy.Add(r);
  // The copied item holds the same storage link record as the body, so the attachment is still
  // named from outside the item being edited.
  ASSERT_EQ(plat::ItemAppendValue(note_, 0, "Copy", 4, copy.ItemValue()), 0);
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "inline", 2630), 0);
  ASSERT_EQ(Ask("Graphic 1", kActionGraphicStorageRead), 0);
  EXPECT_EQ(Scratch1(), "Inline");
  EXPECT_TRUE(NoteHolds("Graphic")) << "the item Copy still names it";

  UseRecords(Around({gif[0], gif[1], gif[2]}));
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "storage", 2630), 0);
  ASSERT_TRUE(NoteHolds("Graphic"));
  ASSERT_EQ(Set("Graphic 1", kActionGraphicStorageSet, "inline", 2630), 0);
  EXPECT_FALSE(NoteHolds("Graphic"));
}

}  // namespace
}  // namespace enginetest
