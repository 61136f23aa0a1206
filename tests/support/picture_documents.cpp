#include "tests/support/picture_documents.h"

#include <iterator>

#include <gtest/gtest.h>

#include "copy/copy.h"
#include "format/record_signatures.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/timedate.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/record_nodes.h"

namespace testsupport {
namespace {

// A GIF of 1 x 1 pixels, whole: its header and colours, a comment of
// kCommentBlocks blocks (so that its base64 text is longer than a page
// takes in its text), and its picture.
constexpr unsigned char kGifHead[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
constexpr unsigned char kGifPicture[] = {'!', 0xF9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
constexpr int kCommentBlocks = 12;
constexpr uint8_t kCommentBlockSize = 250;

// A reference to an image resource by name, as a cell's background has it.
Bytes ImageResourceReference(const std::string& name) {
  ByteWriter w;
  w.U32(0).U16(3).U16(19).U16(uint16_t(name.size())).U16(0).U16(0).Zeros(8);
  w.Zeros(8).Text(name);
  return Record(kSigResourceFF78, w.Take());
}

// A graphic of 1 x 1 pixels, of the version that stores pictures by type.
Bytes PictureGraphic() {
  ByteWriter w;
  w.U16(1).U16(1).Zeros(12).U16(0).U8(2).U8(0).Zeros(2);
  return Record(kSigGraphic, w.Take(), HeaderForm::Long);
}

// The image header of the GIF: type 1, 1 x 1 pixels, its size, one segment.
Bytes GifImageHeader(uint32_t size) {
  ByteWriter w;
  w.U16(1).U16(1).U16(1).U32(size).U32(1).Zeros(8);
  return Record(kSigImageHeader, w.Take(), HeaderForm::Long);
}

CdStream PictureRecords() {
  const Bytes gif = StoredPictureGif();
  CdStream picture;
  picture.Add(PictureGraphic()).Add(GifImageHeader(uint32_t(gif.size()))).Add(ImageSegmentRecord(gif));
  return picture;
}

CdStream TableWithBackground() {
  TableCell cell;
  cell.border_widths = 0x1111;
  CdStream table;
  table.Add(BeginRecord(kSigPreTable)).Add(PreTableRecord(PreTable{})).Add(EndRecord(kSigPreTable));
  table.Add(TableBeginRecord()).Add(TableCellRecord(cell)).Add(ImageResourceReference(kBackgroundResourceName));
  table.Add(PabReferenceRecord(1)).Add(TextRecord("In the cell")).Add(TableEndRecord());
  return table;
}

std::string StoredPictureBase64() {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const Bytes gif = StoredPictureGif();
  std::string text;
  for (size_t at = 0; at < gif.size(); at += 3) {
    const uint32_t n = uint32_t(gif[at]) << 16 | (at + 1 < gif.size() ? uint32_t(gif[at + 1]) << 8 : 0) |
                       (at + 2 < gif.size() ? gif[at + 2] : 0);
    text += kDigits[n >> 18 & 63];
    text += kDigits[n >> 12 & 63];
    text += at + 1 < gif.size() ? kDigits[n >> 6 & 63] : '=';
    text += at + 2 < gif.size() ? kDigits[n & 63] : '=';
  }
  return text;
}

// The text without line breaks (those that fold long lines and those of
// base64 text, as they stand or escaped in JSON) and with JSON's "\/" as
// "/".
std::string Unfolded(std::string text) {
  for (const char* fold : {"\r\n ", "\n ", "\r\n", "\n", "\\r\\n", "\\n", "\\/"}) {
    const std::string f = fold;
    for (size_t at = text.find(f); at != std::string::npos; at = text.find(f, at))
      text.replace(at, f.size(), f == "\\/" ? "/" : "");
  }
  return text;
}

}  // namespace

Bytes StoredPictureGif() {
  Bytes gif(std::begin(kGifHead), std::end(kGifHead));
  gif.push_back('!');
  gif.push_back(0xFE);
  for (int block = 0; block < kCommentBlocks; ++block) {
    gif.push_back(kCommentBlockSize);
    for (int i = 0; i < kCommentBlockSize; ++i) gif.push_back(uint8_t('a' + (block + i) % 26));
  }
  gif.push_back(0);
  gif.insert(gif.end(), std::begin(kGifPicture), std::end(kGifPicture));
  return gif;
}

bool CarriesStoredPicture(const std::string& text) {
  return Unfolded(text).find(StoredPictureBase64()) != std::string::npos;
}

CdStream BodyWithPictures() {
  CdStream body = CdStream::TextParagraphs({"Before the pictures"});
  body.Add(PictureRecords()).Add(ParagraphRecord()).Add(TableWithBackground());
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("After the pictures"));
  return body;
}

void AddBackgroundResource(plat::DBHANDLE db) {
  const Bytes gif = StoredPictureGif();
  RecordNodeList picture({PictureGraphic(), GifImageHeader(uint32_t(gif.size())), ImageSegmentRecord(gif)});
  ASSERT_EQ(CreateImageResourceNote(kBackgroundResourceName, picture.first(), db, 0), 0);
}

plat::NOTEID AddAppointmentWithPictures(TestDatabase& db, const std::string& subject) {
  const plat::NOTEID id = db.AddDocument(
      {TextItem("Form", "Appointment"), TextItem("Subject", subject), CompositeItem("Body", BodyWithPictures())});
  OpenNote note(db.handle(), id);
  plat::TimeFields f;
  f.year = 2026, f.month = 3, f.day = 1, f.hour = 14, f.minute = 5;
  plat::TIMEDATE start{};
  EXPECT_EQ(plat::TimeFromFields(&f, &start), 0);
  EXPECT_EQ(plat::ItemSetTime(note.handle(), "StartDateTime", &start), 0);
  EXPECT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  return id;
}

}  // namespace testsupport
