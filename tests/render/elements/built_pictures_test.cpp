// Pictures written by the picture builder (AppendGraphicFromMemory) and
// rendered: sizes, data URIs against "DataImages=", and the file names of
// the DISK mode.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "copy/copy.h"
#include "session/session.h"
#include "richtext/model/chunk_context.h"
#include "tests/render/elements/built_records.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/temp_dir.h"
#include "richtext/model/action_context.h"

namespace builttest {
namespace {

using testsupport::RenderHarness;
using testsupport::TextRecord;

// Hexadecimal digits only; lower-case letters only where allowed.
bool IsHexDigits(const std::string& text, bool lower_allowed) {
  for (const char ch : text) {
    const bool digit = ch >= '0' && ch <= '9';
    const bool upper = ch >= 'A' && ch <= 'F';
    const bool lower = lower_allowed && ch >= 'a' && ch <= 'f';
    if (!digit && !upper && !lower) return false;
  }
  // Empty text is refused, so an identifier that was never written cannot pass as valid digits.
  return !text.empty();
}

// "GIF89a", the screen size, then filler up to `size` bytes.
Bytes Gif(uint16_t width, uint16_t height, size_t size) {
  // The size must be at least 10, since the signature and the two dimensions are written without a
  // bounds check.
  Bytes b(size, 0x5A);
  std::memcpy(b.data(), "GIF89a", 6);
  // GIF stores its dimensions with the low byte first: a width of 300 becomes 2C 01.
  b[6] = uint8_t(width);
  b[7] = uint8_t(width >> 8);
  b[8] = uint8_t(height);
  b[9] = uint8_t(height >> 8);
  return b;
}

// Start of image, a start of frame, then filler up to `size` bytes.
Bytes Jpeg(uint16_t width, uint16_t height, size_t size) {
  // The size must be at least 11 to hold the head. JPEG stores the height before the width, each
  // with the high byte first, so 40 by 30 ends the head with 00 1E 00 28.
  Bytes b(size, 0x11);
  const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8,
                          uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)};
  std::memcpy(b.data(), head, sizeof head);
  return b;
}

// The picture group the builder writes for the bytes.
std::vector<Bytes> BuiltPicture(RenderHarness& h, const Bytes& bytes, int32_t type, uint16_t width = 0,
                                uint16_t height = 0) {
  plat::STATUS status = 0;
  std::vector<Bytes> records = BuiltRecords(
      h,
      [&](rtaction_info* c) {
        // A width and height of 0 are the defaults here; a test that passes its own values can
        // tell them apart from those in the image bytes.
        return AppendGraphicFromMemory(bytes.data(), uint32_t(bytes.size()), type, &c->writer, width, height,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, 0);
      },
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(records.empty());
  return records;
}

// Renders the records with a text record of 12 bytes before them (so the
// first picture's graphic record ends at offset 0x2A of the stored item,
// after the value's type word) and one after.
std::string Rendered(RenderHarness& h, const std::vector<std::vector<Bytes>>& pictures, const std::string& options) {
  std::vector<std::vector<Bytes>> parts{{TextRecord("tttt")}};
  for (const std::vector<Bytes>& p : pictures) parts.push_back(p);
  parts.push_back({TextRecord("after")});
  h.SetRecords(StreamOf(parts));
  const testsupport::RenderResult r = h.Render({"HTML", options});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

// Returns the value of the nth src attribute, counted from 0, exactly as it stands in the markup,
// so an ampersand still reads &amp;. With too few attributes the result is empty and the caller's
// comparison fails.
std::string Source(const std::string& out, size_t nth = 0) {
  size_t at = out.find("src=\"");
  for (size_t i = 0; i < nth && at != std::string::npos; ++i) at = out.find("src=\"", at + 1);
  if (at == std::string::npos) return {};
  return out.substr(at + 5, out.find('"', at + 5) - at - 5);
}

// A file that cannot be opened reads as an empty string, so the comparison with the picture's
// bytes reports it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(BuiltPictures, AResizedGraphicInTwipsGetsPixelsAndInches) {
  RenderHarness h;
  std::vector<Bytes> picture = BuiltPicture(h, Gif(30, 20, 200), 1);
  // The builder keeps the image's own size; the resize is the editor's.
  Bytes& graphic = picture.front();
  // The edits below go to fixed offsets in the first record of the group, so its signature is
  // checked before anything is overwritten.
  ASSERT_EQ(graphic[0], 153);
  // Both sizes are stored low byte first: 2880 is 40 0B and 1440 is A0 05. With 1440 twips and 96
  // pixels to the inch they come out as 2.0in or 192 pixels wide and 1.0in or 96 pixels high.
  graphic[6] = uint8_t(2880 & 0xFF), graphic[7] = uint8_t(2880 >> 8);
  graphic[8] = uint8_t(1440 & 0xFF), graphic[9] = uint8_t(1440 >> 8);
  graphic[22] = 1;
  graphic[25] = 0;
  const std::string out = Rendered(h, {picture}, "");
  EXPECT_NE(out.find(" height=\"96\" width=\"192\""), std::string::npos) << out;
  EXPECT_NE(out.find("height:1.0in;width:2.0in;"), std::string::npos) << out;
}

TEST(BuiltPictures, AGraphicNotResizedTakesTheImageSizeWithoutStyle) {
  RenderHarness h;
  // The 192 by 96 given to the builder differs from the 30 by 20 in the GIF header, so the output
  // shows which pair reaches the tag.
  const std::string out = Rendered(h, {BuiltPicture(h, Gif(30, 20, 200), 1, 192, 96)}, "");
  EXPECT_NE(out.find(" height=\"96\" width=\"192\""), std::string::npos) << out;
  // Neither unit may appear, since a size in the style is written for a resized graphic only.
  EXPECT_EQ(out.find("in;"), std::string::npos) << out;
  EXPECT_EQ(out.find("px;"), std::string::npos) << out;
}

TEST(BuiltPictures, DataImagesTakesAFiveThousandByteGifButNotANineThousandByteOne) {
  RenderHarness h;
  const std::string small = Rendered(h, {BuiltPicture(h, Gif(10, 10, 5000), 1)}, "DataImages=Yes");
  // R0lGODlh is the base64 form of the six bytes "GIF89a"; six bytes fill eight characters
  // exactly, so the filler after them has no influence. Calling rfind with position 0 tests for a
  // prefix.
  EXPECT_EQ(Source(small).rfind("data:image/gif;base64,R0lGODlh", 0), 0u) << small.substr(0, 300);
  const std::string large = Rendered(h, {BuiltPicture(h, Gif(10, 10, 9000), 1)}, "DataImages=Yes");
  EXPECT_EQ(large.find("data:image"), std::string::npos);
  // Past the limit the source becomes a link that names the item and the offset 0x2a of the
  // graphic record.
  EXPECT_NE(Source(large).find("/Body/0.2a?OpenElement&amp;FieldElemFormat=gif"), std::string::npos) << large;
}

TEST(BuiltPictures, DiskModeNamesTheFileByItemAndLocation) {
  testsupport::TempDataDir dir("built-pictures");
  RenderHarness h;
  const Bytes jpeg = Jpeg(40, 30, 3000);
  const std::string out =
      Rendered(h, {BuiltPicture(h, jpeg, 2)}, "ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'");
  // Without ImageURLDirectory the source is the bare file name, although the file itself lies in
  // the img folder.
  EXPECT_EQ(Source(out), "Body_0_2a.jpg") << out;
  EXPECT_EQ(ReadFile(dir.path() + "/img/Body_0_2a.jpg"), std::string(jpeg.begin(), jpeg.end()));
}

TEST(BuiltPictures, TheDocumentsUniqueIdCanNameTheFolder) {
  testsupport::TempDataDir dir("built-pictures");
  RenderHarness h;
  const std::vector<Bytes> picture = BuiltPicture(h, Jpeg(40, 30, 500), 2);
  const std::string base = "ImageHandling='DISK' ImageUNIDAsFolder=Yes ImageDirectory='" + dir.path() + "/img'";
  const std::string with_url = Source(Rendered(h, {picture}, base + " ImageURLDirectory='img'"));
  // The length is 4 for "img/", 32 for the identifier and 14 for "/Body_0_2a.jpg". It is asserted,
  // because the substr below needs that many characters.
  ASSERT_EQ(with_url.size(), 4 + 32 + 14) << with_url;
  const std::string unid = with_url.substr(4, 32);
  EXPECT_EQ(with_url, "img/" + unid + "/Body_0_2a.jpg");
  EXPECT_TRUE(IsHexDigits(unid, false)) << with_url;
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/img/" + unid + "/Body_0_2a.jpg"));
  const std::string without = Source(Rendered(h, {picture}, base));
  // With no URL directory the identifier's folder is still part of the path, which then starts
  // from the current folder.
  EXPECT_EQ(without.rfind("./", 0), 0u) << without;
}

TEST(BuiltPictures, DigestNamesGiveOneFileForTwoEqualPictures) {
  testsupport::TempDataDir dir("built-pictures");
  RenderHarness h;
  const std::vector<Bytes> picture = BuiltPicture(h, Gif(10, 10, 700), 1);
  // The two pictures stand at different offsets, so names formed from the location would differ.
  // Only a name formed from the bytes can be the same for both.
  const std::string out = Rendered(h, {picture, {testsupport::ParagraphRecord()}, picture},
                                   "ImageHandling='DISK' ImageMD5AsName=Yes NoImageOverwrite=Yes ImageDirectory='" +
                                       dir.path() + "/img'");
  const std::string first = Source(out), second = Source(out, 1);
  // The length is tested first, so that substr(32) is not reached with a shorter string, where it
  // would throw. 32 digits and ".gif" make 36.
  EXPECT_TRUE(first.size() == 36 && first.substr(32) == ".gif" && IsHexDigits(first.substr(0, 32), true)) << out;
  EXPECT_EQ(first, second);
  size_t files = 0;
  // The entries are counted because equal sources alone would not show that nothing else was
  // written to the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/img")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

// The event handlers are plain function pointers and cannot capture anything, so a test passes its
// path in, and gets the kind back, through these globals.
std::string g_answer_path;
std::string g_asked_kind;
uint16_t AnswerPath(void* chunk, char* kind, char*, char*) {
  g_asked_kind = kind;
  // The path is returned as string 1 of the event; no other string is set, which leaves the URL
  // unanswered.
  static_cast<KavelRTChunk*>(chunk)->SetEventRetString(1, g_answer_path.c_str(),
                                                        static_cast<uint16_t>(g_answer_path.size()));
  return 0;
}

TEST(BuiltPictures, TheHostsAnswerToQueryExportNamesGetsItsFoldersMade) {
  testsupport::TempDataDir dir("built-pictures");
  RenderHarness h;
  const Bytes jpeg = Jpeg(40, 30, 600);
  h.SetRecords(StreamOf({{TextRecord("tttt")}, BuiltPicture(h, jpeg, 2), {TextRecord("after")}}));
  // Prepare and Run are called separately here, so that the chunk with its handler can be attached
  // to the context before any picture is rendered.
  render_info* c = h.Prepare(
      {"HTML", "ImageHandling='DISK' RaiseNamesEvent=Images ImageDirectory='" + dir.path() + "/img'"});
  ASSERT_NE(c, nullptr);
  // The context keeps a plain pointer to this local chunk, so the chunk has to stay alive until
  // Run has returned.
  KavelRTChunk chunk(&h.session(), &h.item());
  ASSERT_NE(chunk.Context, nullptr);
  chunk.Context->QueryExportNames = AnswerPath;
  c->RenderedChunk = &chunk;
  g_answer_path = dir.path() + "/by/host/picture.jpg";
  const testsupport::RenderResult r = h.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(g_asked_kind, "Image,jpg");
  // The test does not create the folders by and host; reading the bytes back shows that rendering
  // did.
  EXPECT_EQ(ReadFile(g_answer_path), std::string(jpeg.begin(), jpeg.end()));
  EXPECT_EQ(Source(r.output), "Body_0_2a.jpg") << r.output;  // no URL answer: the URL stays
}

// An answer names only the file it was given for: a later picture that the
// host leaves alone keeps the name formed for it and does not overwrite
// the file the answer named.
int g_asked = 0;
uint16_t AnswerTheFirstOnly(void* chunk, char*, char*, char*) {
  // The second call also returns 0 but sets no string, so a path left over from the first call
  // would show up as an overwritten file.
  if (++g_asked == 1)
    static_cast<KavelRTChunk*>(chunk)->SetEventRetString(1, g_answer_path.c_str(),
                                                          static_cast<uint16_t>(g_answer_path.size()));
  return 0;
}

TEST(BuiltPictures, AnAnswerToQueryExportNamesNamesOnlyItsOwnPicture) {
  testsupport::TempDataDir dir("built-pictures");
  RenderHarness h;
  const Bytes first = Jpeg(40, 30, 600);
  const Bytes second = Jpeg(20, 10, 900);
  const std::vector<Bytes> first_picture = BuiltPicture(h, first, 2);
  const std::vector<Bytes> second_picture = BuiltPicture(h, second, 2);
  h.SetRecords(StreamOf({{TextRecord("tttt")}, first_picture, {testsupport::ParagraphRecord()}, second_picture,
                         {TextRecord("after")}}));
  render_info* c = h.Prepare(
      {"HTML", "ImageHandling='DISK' RaiseNamesEvent=Images ImageDirectory='" + dir.path() + "/img'"});
  ASSERT_NE(c, nullptr);
  KavelRTChunk chunk(&h.session(), &h.item());
  ASSERT_NE(chunk.Context, nullptr);
  chunk.Context->QueryExportNames = AnswerTheFirstOnly;
  c->RenderedChunk = &chunk;
  // The counter is global and would otherwise carry over when the test is repeated in one process.
  g_asked = 0;
  g_answer_path = dir.path() + "/by/host/picture.jpg";
  const testsupport::RenderResult r = h.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(g_asked, 2);
  // The pictures differ in size, 600 and 900 bytes, so this also fails if the second one was
  // written over the first.
  EXPECT_EQ(ReadFile(g_answer_path), std::string(first.begin(), first.end()));
  const std::string name = Source(r.output, 1);
  // Only the start of the name is fixed, as the second picture's offset is not worked out here.
  // The full name is then used to find the file.
  EXPECT_EQ(name.rfind("Body_0_", 0), 0u) << r.output;
  EXPECT_EQ(ReadFile(dir.path() + "/img/" + name), std::string(second.begin(), second.end()));
}

std::vector<std::string>* g_blocks = nullptr;
uint16_t CollectBlock(void*, char* text, uint16_t length) {
  // The block is copied by its length, so no terminating zero is relied on.
  g_blocks->emplace_back(text, length);
  return 0;
}

TEST(BuiltPictures, ALargeDataURIReachesTheOutputInSeveralHandOvers) {
  RenderHarness h;
  const Bytes gif = Gif(10, 10, 30000);
  h.SetRecords(StreamOf({BuiltPicture(h, gif, 1), {TextRecord("after")}}));
  render_info* c = h.Prepare({"HTML", "DataImages=Maximum OutputToEvent=Yes OutputAllToEvent=Yes"});
  ASSERT_GT(c->BlockSize, 0u);
  // Base64 turns 30000 bytes into 40000 characters, so with a block smaller than 30000 the URI
  // cannot fit into one block.
  ASSERT_LT(c->BlockSize, 30000u);
  KavelRTChunk chunk(&h.session(), &h.item());
  chunk.SetActOnText(CollectBlock);
  c->RenderedChunk = &chunk;
  std::vector<std::string> blocks;
  g_blocks = &blocks;
  const testsupport::RenderResult r = h.Run();
  // The vector is local to the test, so the global pointer is cleared before it can dangle.
  g_blocks = nullptr;
  EXPECT_EQ(r.status, 0);
  std::string whole;
  for (const std::string& b : blocks) whole += b;
  // Text that was not handed to the event is still in the result, so it is joined on after the
  // blocks.
  whole += r.output;
  EXPECT_GE(blocks.size(), 3u);
  // Base64 needs four characters for three bytes, here 40000, so twice the input leaves room. The
  // length returned by the encoder then cuts the buffer to fit.
  std::string expected(gif.size() * 2, '\0');
  expected.resize(EncodeBase64(nullptr, expected.data(), gif.data(), uint32_t(gif.size()), nullptr, 0, 0));
  // The URI is searched for as one piece, so a byte lost, doubled or inserted between two blocks
  // makes the test fail.
  EXPECT_NE(whole.find("src=\"data:image/gif;base64," + expected + "\""), std::string::npos) << whole.size();
  EXPECT_NE(whole.find("after"), std::string::npos);
}

}  // namespace
}  // namespace builttest
