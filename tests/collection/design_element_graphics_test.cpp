// Image resources created through the session and filled from a picture
// file, then written back to a file. Creation leaves the item unsaved: the
// tests save it before reading the resource from the database.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/environment.h"
#include "tests/session/session_fixture.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::TestDatabase;

// A 1x1 GIF.
const std::vector<uint8_t> kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                   0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00,
                                   0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                   0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// A JPEG of 2x3 pixels as far as its markers go: SOI, APP0, SOF0, EOI.
const std::vector<uint8_t> kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01,
                                    0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B,
                                    0x08, 0x00, 0x03, 0x00, 0x02, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};

// A 1x1 24-bit BMP.
const std::vector<uint8_t> kBmp = {0x42, 0x4D, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00,
                                   0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
                                   0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                                   0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00};

// Fixture whose tests each start with a database images.nsf in the live session's folder. Write
// and Read move raw bytes between the tests and picture files, and Graphics inspects an item still
// in memory, so a test can check both the unsaved item and the file written from the database
// afterwards.
class ImageResources : public LiveSessionFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first. The database object then lives only for its own block and is
    // gone before the test body runs, which reaches images.nsf by name through the session.
    LiveSessionFixture::SetUp();
    { TestDatabase db("images.nsf"); }
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete on
  // disk before its path is handed to the session. A failed write is not reported here.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (Folder() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // A file that cannot be opened gives an empty vector, which then fails the comparison with the
  // expected picture.
  std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Counts the graphics in a chunk defined on the item, without saving. The answer -1 means that
  // no chunk came back, which keeps that failure apart from a count of 0. The chunk is deleted
  // here, while the item stays with the caller.
  int Graphics(KavelRTItem* item) {
    KavelRTChunk* everything = item->DefineChunk("Everything");
    const int count = everything ? static_cast<int>(everything->GetCount("Graphic")) : -1;
    delete everything;
    return count;
  }
};

TEST_F(ImageResources, PicturesComeBackByteIdentical) {
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
  } cases[] = {{"pic.gif", &kGif}, {"pic.jpg", &kJpeg}};
  for (const Case& c : cases) {
    const std::string source = Write(std::string("src-") + c.name, *c.bytes);
    // A fresh std::string for each case, because data() on it gives a writable char*, which the
    // literal behind c.name cannot.
    std::string name = c.name;
    KavelRTItem* item = S()->CreateImageResource("", "images.nsf", name.data(), source.c_str());
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(Graphics(item), 1) << c.name;
    EXPECT_EQ(item->Save(), 0) << c.name;
    delete item;
    const std::string out = (Folder() / (std::string("out-") + c.name)).string();
    // An assertion rather than an expectation, since the comparison below means nothing if no file
    // was written.
    ASSERT_EQ(WriteImageResourceToFile(S(), "", "images.nsf", c.name, out.c_str()), 0) << c.name;
    EXPECT_EQ(Read(out), *c.bytes) << c.name;
  }
}

TEST_F(ImageResources, ExistingResourceGetsItsGraphicReplaced) {
  const std::string gif = Write("a.gif", kGif);
  const std::string jpeg = Write("b.jpg", kJpeg);
  std::string name = "swap.gif";
  delete S()->CreateImageResource("", "images.nsf", name.data(), gif.c_str());
  // The source is given here as "SourceFile=" and a path, where the call before passes the bare
  // path.
  KavelRTItem* item = S()->CreateImageResource("", "images.nsf", name.data(), ("SourceFile=" + jpeg).c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Graphics(item), 1);  // the old graphic went, the new one came
  EXPECT_EQ(item->Save(), 0);
  delete item;
  const std::string out = (Folder() / "swap.out").string();
  ASSERT_EQ(WriteImageResourceToFile(S(), "", "images.nsf", "swap.gif", out.c_str()), 0);
  // The resource is still called swap.gif but gives back the JPEG bytes: the stored picture
  // follows the source file, not the extension in the resource's name.
  EXPECT_EQ(Read(out), kJpeg);
}

// A bitmap is read through the import filter that the settings name for
// ".bmp", as on any installation.
TEST_F(ImageResources, BitmapSourceIsConverted) {
  // Set before the resource is created, because the import below depends on it.
  ASSERT_EQ(plat::EnvSetString("EDITIMP1", "Windows Bitmap,x,IBMP,ImportBmp,.BMP"), 0);
  const std::string bmp = Write("pic.bmp", kBmp);
  std::string name = "converted.gif";
  KavelRTItem* item = S()->CreateImageResource("", "images.nsf", name.data(), ("SourceFile=" + bmp).c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Save(), 0);
  delete item;
  const std::string out = (Folder() / "converted.out").string();
  ASSERT_EQ(WriteImageResourceToFile(S(), "", "images.nsf", "converted.gif", out.c_str()), 0);
  const std::vector<uint8_t> back = Read(out);
  // The checks below read up to index 9, so a shorter file must end the test here rather than be
  // indexed past its end.
  ASSERT_GE(back.size(), 10u);
  EXPECT_EQ(std::string(back.begin(), back.begin() + 3), "GIF");
  // GIF stores its screen size as little-endian 16-bit numbers, the width at bytes 6 and 7 and the
  // height at 8 and 9. The shift binds tighter than the OR, so bytes 01 00 give 1 | (0 << 8) = 1.
  EXPECT_EQ(back[6] | back[7] << 8, 1) << "screen width of the 1x1 bitmap";
  EXPECT_EQ(back[8] | back[9] << 8, 1) << "screen height of the 1x1 bitmap";
}

}  // namespace
