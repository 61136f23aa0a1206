// The real notes with their pictures and image maps: every composite value
// renders as well-formed XHTML (xmllint) and as HTML whose tags balance
// (html_check.py), with data URIs and in the server form; in DISK mode every
// file written holds the image bytes of one of the value's pictures; every
// image map gives one area per area record; and each picture's bytes,
// attached to a note, come back from the attachment's base64.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "render/render_parts.h"
#include "session/session.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::FixtureComposite;

// Works out from the stored bytes what pictures a value holds, renders the same value and compares
// the two. PicturesOf gives the expected side without using the renderer: image bytes, and counts
// of graphics, bitmaps and map areas. The harness gives the actual side, as text or as files in a
// temporary directory, and outside checkers judge whole documents, where no printed text means
// success. The tests that walk all the values also count what they met and require more than zero,
// so a set of notes without pictures cannot pass unnoticed.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  // Binary mode and the stream buffer iterators keep each byte, white space included. A file that
  // cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A high byte of 0xFF belongs to the signature; otherwise the low byte alone is the signature.
// Bytes F5 FF give 0xFFF5, while 7C 0A give 124. Two bytes must be readable at the offset.
uint16_t Kind(const Bytes& records, size_t offset) {
  const uint8_t low = records[offset], high = records[offset + 1];
  return high == 0xFF ? static_cast<uint16_t>(0xFF00 | low) : low;
}

struct Pictures {
  // Being a set, it holds equal pictures once, so its size is not the number of pictures.
  std::set<std::string> images;  // the image bytes of each picture with an image header
  size_t bitmaps = 0;
  size_t map_areas = 0;  // inside layers too
  size_t graphics = 0;
};

// The pictures of a stored value: image segments joined after their header.
Pictures PicturesOf(const Bytes& records) {
  Pictures p;
  std::string current;
  bool in_image = false;
  for (const auto& [offset, length] : testsupport::RecordSpans(records)) {
    const uint16_t kind = Kind(records, offset);
    // Segments count only while a header is open. The length test keeps the ten bytes in front of
    // the data inside the record.
    if (kind == 124 && in_image && length >= 10) {
      // The data size is stored low byte first: 00 28 is 0x2800, or 10,240. It leaves out the
      // padding byte that a segment of odd size carries.
      const uint16_t size = static_cast<uint16_t>(records[offset + 6] | records[offset + 7] << 8);
      if (size <= length - 10) current.append(reinterpret_cast<const char*>(&records[offset + 10]), size);
      continue;
    }
    // Any record that is not a segment of the open picture ends it. A header followed by segments
    // of 10,240 and 5 bytes gives one entry of 10,245; a header with no segments gives an empty
    // entry, which users of the set have to expect.
    if (in_image) p.images.insert(current);
    in_image = kind == 125;
    current.clear();
    if (kind == 149) ++p.bitmaps;
    if (kind == 0xFFF5) ++p.map_areas;
    if (kind == 153) ++p.graphics;
  }
  // No record follows to close a picture that ends the value, so it is stored here.
  if (in_image) p.images.insert(current);
  return p;
}

std::string Rendered(testsupport::RenderHarness& h, const std::string& flavour, const std::string& options,
                     const std::string& frame) {
  render_info* c = h.Prepare({flavour, "UseXMLEntities=Yes Translation=Yes Charset=UTF-8 " + options, false,
                              false, "", 1u << 22});
  // The frame goes into the main output ahead of the body, which needs the context Prepare
  // returns. It leaves html and head open; the checkers read the result as a whole document, so
  // the run has to supply the rest.
  AppendOutputString(c, kMainOutput, frame.c_str());
  return h.Run().output;
}

// The img tags of the text that carry no alt attribute, which XHTML and
// HTML 4 both require.
std::vector<std::string> ImgTagsWithoutAlt(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = text.find("<img"); at != std::string::npos; at = text.find("<img", at + 1)) {
    // The tag runs up to the next ">" without it. If there is none, the subtraction still leaves a
    // huge count and substr takes the rest of the text.
    const std::string tag = text.substr(at, text.find('>', at) - at);
    // The leading space keeps a longer attribute name ending in "alt" from counting. Tags are cut
    // to 200 characters because a data URI could fill the failure message.
    if (tag.find(" alt=") == std::string::npos) out.push_back(tag.substr(0, 200));
  }
  return out;
}

TEST(PictureFixtures, EveryValueRendersWellFormed) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir dir("picture-fixtures");
  const std::string checker = std::string(TARNO_SOURCE_DIR) + "/tests/render/html_check.py";
  std::string xhtml_files, html_files;
  size_t values = 0, with_pictures = 0;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    const Pictures pictures = PicturesOf(body.records);
    testsupport::RenderHarness h;
    h.SetComposite(body);
    for (const char* options : {"", "DataImages=Yes"}) {
      // The running number and a letter keep the names apart: the first value gives v0s without
      // options and v0d with data images, each with both extensions.
      const std::string stem = dir.File("v" + std::to_string(values) + (*options ? "d" : "s"));
      const std::string xhtml = Rendered(h, "XHTML", options, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>");
      std::ofstream(stem + ".xhtml", std::ios::binary) << xhtml;
      EXPECT_EQ(ImgTagsWithoutAlt(xhtml), std::vector<std::string>{}) << options;
      std::ofstream(stem + ".html", std::ios::binary) << Rendered(h, "HTML", options, "<html><head><title>t</title>");
      // Paths are collected so that each checker starts once for all the files and not once per
      // file.
      xhtml_files += " \"" + stem + ".xhtml\"";
      html_files += " \"" + stem + ".html\"";
    }
    if (pictures.graphics) ++with_pictures;
    ++values;
  }
  // Stops here when nothing was rendered, as the commands below would then have no files to check.
  ASSERT_GT(values, 0u);
  EXPECT_GT(with_pictures, 0u);
  EXPECT_EQ(RunCommand("xmllint --noout --nonet" + xhtml_files + " 2>&1"), "");
  EXPECT_EQ(RunCommand("python3 \"" + checker + "\" balance" + html_files), "");
}

TEST(PictureFixtures, DiskModeFilesHoldTheImageBytes) {
  TARNO_REQUIRE_FIXTURES();
  size_t files = 0;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const Pictures pictures = PicturesOf(body.records);
    // Bitmaps are counted but their bytes are not kept in the set, so a file written for one could
    // not be matched; values that hold any are left out.
    if (pictures.images.empty() || pictures.bitmaps) continue;
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    // A fresh directory for each value, so that files of an earlier value are not compared with
    // this one's pictures.
    testsupport::TempDataDir dir("picture-files");
    testsupport::RenderHarness h;
    h.SetComposite(body);
    const testsupport::RenderResult r =
        h.Render({"HTML", "ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'", false, false, "", 1u << 22});
    EXPECT_TRUE(r.status == 0 || r.status == 546) << r.status;
    if (!std::filesystem::exists(dir.path() + "/img")) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/img")) {
      // Files are matched by their whole content, whatever name the renderer gave them.
      EXPECT_TRUE(pictures.images.count(ReadFile(entry.path().string()))) << entry.path();
      ++files;
    }
  }
  EXPECT_GT(files, 0u);
}

// DataImages=Max embeds every picture stored in the real notes, bitmaps
// among them: none is left as a file beside the page. (Image resources they
// name lie in databases the test does not have.)
TEST(PictureFixtures, DataImagesMaxWritesNoPictureFile) {
  TARNO_REQUIRE_FIXTURES();
  size_t embedded = 0;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const Pictures pictures = PicturesOf(body.records);
    if (!pictures.graphics) continue;
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    testsupport::TempDataDir dir("picture-embedded");
    testsupport::RenderHarness h;
    h.SetComposite(body);
    // DISK mode stays on beside DataImages=Max, so a picture that was not embedded would show up
    // as a file in the directory.
    const testsupport::RenderResult r = h.Render(
        {"HTML", "DataImages=Max ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'", false, false, "", 1u << 22});
    EXPECT_TRUE(r.status == 0 || r.status == 546) << r.status;
    if (std::filesystem::exists(dir.path() + "/img"))
      for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/img")) ADD_FAILURE() << entry.path();
    // Each img tag has to carry its data in the src or point to an image resource; anything else
    // is reported.
    for (size_t at = r.output.find("<img"); at != std::string::npos; at = r.output.find("<img", at + 1)) {
      const std::string tag = r.output.substr(at, r.output.find('>', at) - at);
      if (tag.find(" src=\"data:") != std::string::npos) ++embedded;
      else if (tag.find("?OpenImageResource\"") == std::string::npos) ADD_FAILURE() << tag.substr(0, 300);  // a resource of another database
    }
  }
  EXPECT_GT(embedded, 0u);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PictureFixtures, EveryImageMapGivesOneAreaPerAreaRecord) {
  TARNO_REQUIRE_FIXTURES();
  size_t areas = 0;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const Pictures pictures = PicturesOf(body.records);
    if (!pictures.map_areas) continue;
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    testsupport::RenderHarness h;
    h.SetComposite(body);
    for (const char* flavour : {"HTML", "XHTML"}) {
      const testsupport::RenderResult r = h.Render({flavour, "", false, false, "", 1u << 22});
      EXPECT_TRUE(r.status == 0 || r.status == 546) << r.status;
      // Areas inside layers are part of the expected number, and both flavours must give the same
      // count.
      EXPECT_EQ(Count(r.output, "<area "), pictures.map_areas) << flavour;
    }
    areas += pictures.map_areas;
  }
  EXPECT_GT(areas, 0u);
}

std::string Unbroken(std::string text) {
  std::string out;
  for (char ch : text)
    if (ch != '\r' && ch != '\n') out += ch;
  return out;
}

std::string Decoded(const std::string& text) {
  // Four characters decode to at most three bytes, and the extra four cover rounding: 8 characters
  // get room for 10 bytes. The string is then cut to the count the decoder returns.
  std::string bytes(text.size() * 3 / 4 + 4, '\0');
  bytes.resize(DecodeBase64(text.data(), reinterpret_cast<unsigned char*>(bytes.data()), uint32_t(text.size())));
  return bytes;
}

TEST(PictureFixtures, EachAttachmentsBase64DecodesToItsBytes) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir dir("picture-attachments");
  RAZAviZiredod session;
  testsupport::TestDatabase db("attachments.nsf");
  const plat::NOTEID id = db.AddNote({});
  testsupport::OpenNote note(db.handle(), id);
  size_t attached = 0;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    // Binding the loop to a data member keeps the whole temporary Pictures alive until the loop
    // ends.
    for (const std::string& bytes : PicturesOf(body.records).images) {
      if (bytes.empty()) continue;
      // The counter makes each name unique on the one note that collects all attachments, so a
      // lookup by name finds the picture just attached.
      const std::string name = "picture" + std::to_string(attached++) + ".bin";
      SCOPED_TRACE(body.note->folder + " " + body.item_name + " " + name);
      ASSERT_EQ(plat::AttachBytes(note.handle(), bytes.data(), uint32_t(bytes.size()), name.c_str(), 0), 0);
      for (uint16_t mode : {0, 1}) {
        // Base64 needs four characters for three bytes, plus line breaks: 3,000 bytes take 4,000
        // characters and get 6,256. The space on top covers very small pictures.
        std::string text(bytes.size() * 2 + 256, '\0');
        const uint32_t n =
            WriteAttachmentBase64(&session, note.handle(), text.data(), name.c_str(), nullptr, nullptr, mode);
        text.resize(n);
        EXPECT_EQ(Decoded(Unbroken(text)), bytes) << mode;
      }
      const std::string cache = "P" + std::to_string(attached);
      // The second way out: the text goes into the session's store under the cache name and is
      // fetched from there, and it must decode to the same bytes.
      const uint32_t streamed = StreamAttachmentBase64(&session, note.handle(), cache.c_str(), name.c_str(), nullptr, 1);
      std::string back(streamed + 1, '\0');
      back.resize(session.CopyFromCachedStuff(uint32_t(back.size()), cache.c_str(), back.data()));
      EXPECT_EQ(Decoded(Unbroken(back)), bytes);
    }
  }
  EXPECT_GT(attached, 0u);
}

// HCL-TECH-SOFTWARE+domino-jnx/0041 $Body: four of its pictures are headers
// that promise no bytes, with no segment after them, and an image resource
// whose name formula gives no name on the test's note; only pictures that
// name something get an element, and none names an empty picture.
TEST(PictureFixtures, PicturesWithoutDataGetNoElement) {
  TARNO_REQUIRE_FIXTURES();
  const FixtureComposite* body = nullptr;
  // Held in a variable because body points into it; a temporary would leave that pointer dangling
  // after the loop.
  const std::vector<FixtureComposite> all = testsupport::FixtureComposites(testsupport::FixtureNotes());
  for (const FixtureComposite& value : all)
    if (value.note->folder == "HCL-TECH-SOFTWARE+domino-jnx/0041" && value.item_name == "$Body") body = &value;
  if (!body) GTEST_SKIP() << "note HCL-TECH-SOFTWARE+domino-jnx/0041 is absent";
  const size_t graphics = PicturesOf(body->records).graphics;
  // Also guards the subtraction below, which would wrap around with fewer than four graphics.
  ASSERT_GE(graphics, 4u);
  testsupport::RenderHarness h;
  h.SetComposite(*body);
  for (const char* options : {"", "DataImages=Max"}) {
    const std::string html = Rendered(h, "HTML", options, "<html><head><title>t</title>");
    EXPECT_EQ(Count(html, "<img"), graphics - 4) << options;
    // This is how a data URI with nothing after its comma would look, with the closing quote right
    // behind it.
    EXPECT_EQ(html.find("base64,\""), std::string::npos) << options;
  }
}

}  // namespace
