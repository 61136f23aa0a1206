// Pictures: the img element of a graphic record's group, its size, source,
// alternate text and the image modes that write data URIs, server URLs and
// files; image maps.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/database.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "render/elements/elements.h"
#include "render/option_flags.h"
#include "session/image_resource.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/record_nodes.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace picturetest {
namespace {

using testsupport::CdStream;
using testsupport::RenderHarness;
using testsupport::TextRecord;

// The tests lay out a graphic record and the records that belong to it, render them and look for
// the img or map element in the markup. GifGroup builds the usual group and RenderPicture renders
// a group with the text "after" behind it, which tells a picture left out from a body that broke
// off. Tests that need a special state call Prepare, change the context or the loaded records, and
// then call Run or the element's own function. Where pictures go to disk or become image
// resources, the tests also look at the files or notes that were written.
std::string RenderPicture(const std::vector<Bytes>& group, const std::string& options = "",
                          const std::string& flavour = "HTML") {
  RenderHarness h;
  CdStream records;
  for (const Bytes& r : group) records.Add(r);
  records.Add(TextRecord("after"));
  h.SetRecords(records);
  testsupport::RenderResult r = h.Render({flavour, options});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

// The size is the byte count of the GIF, while its header says 10 by 20. Extra records, such as
// alternate text or HTML attributes, come behind the image data and still belong to the same
// picture.
std::vector<Bytes> GifGroup(size_t size, std::vector<Bytes> extra = {}, Bytes graphic = Graphic()) {
  std::vector<Bytes> group{graphic};
  for (Bytes& r : Picture(1, GifBytes(size), 10, 20)) group.push_back(r);
  for (Bytes& r : extra) group.push_back(r);
  return group;
}

TEST(Graphic, ResizedTwipsBecomePixelsAndInches) {
  // 2880 twips are 2 inches or 192 pixels at 96 to the inch, and 1440 twips are 1 inch or 96
  // pixels.
  const std::string out = RenderPicture(GifGroup(100, {}, Graphic(2880, 1440, true)));
  EXPECT_NE(out.find(" height=\"96\" width=\"192\""), std::string::npos) << out;
  EXPECT_NE(out.find("height:1.0in;width:2.0in;"), std::string::npos) << out;
  // The last argument marks the same numbers as pixels, so 2880 and 1440 must come out unconverted
  // in both the attributes and the style.
  const std::string pixels = RenderPicture(GifGroup(100, {}, Graphic(2880, 1440, true, true)));
  EXPECT_NE(pixels.find(" height=\"1440\" width=\"2880\""), std::string::npos) << pixels;
  EXPECT_NE(pixels.find("height:1440px;width:2880px;"), std::string::npos) << pixels;
}

TEST(Graphic, NoSizeAnywhereGetsAHundredPixels) {
  std::vector<Bytes> group{Graphic()};
  // Unlike GifGroup, this call passes no width and height for the image header, so neither record
  // gives a size to fall back on.
  for (Bytes& r : Picture(1, GifBytes(100))) group.push_back(r);
  const std::string css = RenderPicture(group);
  EXPECT_NE(css.find("height:100px;width:100px;"), std::string::npos) << css;
  // StandardFontTags=Yes moves the size from the style into the height and width attributes, and
  // the default of 100 must reach both forms.
  const std::string tags = RenderPicture(group, "StandardFontTags=Yes");
  EXPECT_NE(tags.find(" height=\"100\" width=\"100\""), std::string::npos) << tags;
}

TEST(Graphic, SourceFromTheHtmlAttributesIsNotRepeated) {
  testsupport::HtmlAttributes a;
  a.extra = "src=\"pic.gif\" data-x=\"1\"";
  const std::string out = RenderPicture(GifGroup(100, {testsupport::HtmlAttributesRecord(a)}));
  EXPECT_NE(out.find(" src=\"pic.gif\""), std::string::npos) << out;
  // The second search starts one character behind the first match, so it finds nothing as long as
  // the source is written once. The stored GIF must not add a source of its own.
  EXPECT_EQ(out.find("src=", out.find("src=") + 1), std::string::npos) << out;
}

// Long texts of the HTML attributes reach the picture whole: a style text
// past a side buffer, and a source address past an option value.
TEST(Graphic, LongStyleAndSourceTextsAreWrittenWhole) {
  // Each piece carries the length reached so far, so no two pieces are alike and a dropped or
  // doubled one would break the match. Nothing in the text needs escaping, which lets it be
  // compared as it stands.
  std::string style;
  while (style.size() < 5000) style += "margin-left:" + std::to_string(style.size()) + "px;";
  const std::string source = "http://pictures.example/" + std::string(5000, 'p') + ".gif";
  for (const char* flavour : {"HTML", "XHTML"}) {
    SCOPED_TRACE(flavour);
    testsupport::HtmlAttributes a;
    a.style = style;
    a.extra = "src=\"" + source + "\"";
    const std::string out = RenderPicture(GifGroup(100, {testsupport::HtmlAttributesRecord(a)}), "", flavour);
    // Failures print the size of the output, because the texts themselves run to thousands of
    // characters.
    EXPECT_NE(out.find(style), std::string::npos) << out.size();
    EXPECT_NE(out.find(" src=\"" + source + "\""), std::string::npos) << out.size();
  }
}

TEST(Graphic, BlankAlternateTextIsEmpty) {
  // An alternate text equal to the value of BlankAltString= is written as an empty one. The second
  // picture's text is no such marker and is kept, with its quotes escaped.
  const std::string out = RenderPicture(GifGroup(100, {AltText("none")}), "BlankAltString=none");
  EXPECT_NE(out.find(" alt=\"\""), std::string::npos) << out;
  const std::string kept = RenderPicture(GifGroup(100, {AltText("a \"cat\"")}));
  EXPECT_NE(kept.find(" alt=\"a &quot;cat&quot;\""), std::string::npos) << kept;
}

// An img needs its alt attribute: a picture without alternate text gets an
// empty one, and one that has it, from its record or its extra attributes,
// gets no second one.
TEST(Graphic, EveryImgHasOneAltAttribute) {
  testsupport::HtmlAttributes given, given_empty;
  given.extra = "alt=\"from extras\"";
  given_empty.extra = "alt=\"\"";
  // The two "made up" cases have no stored text: WAICompliant=Yes invents one, and its wording
  // differs between a picture written as a data URI and one that is not.
  const struct {
    const char* name;
    std::vector<Bytes> extra;
    const char* flavour;
    const char* options;
    const char* alt;
  } cases[] = {
      {"none, HTML", {}, "HTML", "", " alt=\"\""},
      {"none, XHTML", {}, "XHTML", "", " alt=\"\""},
      {"record", {AltText("cat")}, "XHTML", "", " alt=\"cat\""},
      {"extras", {testsupport::HtmlAttributesRecord(given)}, "XHTML", "", " alt=\"from extras\""},
      {"empty extras", {testsupport::HtmlAttributesRecord(given_empty)}, "HTML", "", " alt=\"\""},
      {"made up", {}, "XHTML", "WAICompliant=Yes", " alt=\"Inline GIF"},
      {"made up, data URI", {}, "XHTML", "WAICompliant=Yes DataImages=Yes", " alt=\"Inline gif data image\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = RenderPicture(GifGroup(100, c.extra), c.options, c.flavour);
    const size_t start = out.find("<img");
    ASSERT_NE(start, std::string::npos) << out;
    // The tag is cut out up to its closing bracket, so that the count of alt attributes covers
    // this img and nothing else on the page.
    const std::string img = out.substr(start, out.find('>', start) - start);
    const size_t at = img.find(" alt=");
    ASSERT_NE(at, std::string::npos) << img;
    EXPECT_EQ(img.find(" alt=", at + 1), std::string::npos) << img;
    // This compares the beginning only, which lets "Inline GIF" stand for a made-up text whose
    // rest is left open. The other cases include the closing quote and so fix the whole value.
    EXPECT_EQ(img.compare(at, std::strlen(c.alt), c.alt), 0) << img;
  }
}

// RenderPicture also checks the status, so leaving a picture out must count as a success.
TEST(Graphic, SuppressedPicturesLeaveNoTraceAndTheTextFollows) {
  const std::string out = RenderPicture(GifGroup(100), "SuppressImages=Yes");
  EXPECT_EQ(out.find("<img"), std::string::npos) << out;
  EXPECT_NE(out.find("after"), std::string::npos) << out;
}

TEST(Graphic, DataImagesTakesSmallPicturesOnly) {
  // The limit of DataImages=Yes lies between the two sizes used here: 5000 bytes are embedded and
  // 9000 are not. The larger picture falls back to its server address, in which the ampersand is
  // escaped.
  const std::string small = RenderPicture(GifGroup(5000), "DataImages=Yes");
  EXPECT_NE(small.find("src=\"data:image/gif;base64,R0lGODlh"), std::string::npos) << small.substr(0, 300);
  const std::string large = RenderPicture(GifGroup(9000), "DataImages=Yes");
  EXPECT_EQ(large.find("data:image"), std::string::npos);
  EXPECT_NE(large.find("?OpenElement&amp;FieldElemFormat=gif\""), std::string::npos) << large;
}

// A stored bitmap has no image bytes of its own: with DataImages=Max it goes
// into the page as the GIF it converts to, not as a file beside the page.
TEST(Graphic, DataImagesEmbedsABitmapAsItsGif) {
  testsupport::TempDataDir dir("bitmap-embedded");
  // The disk options are set as well, so that a picture refused as a data URI would have a folder
  // to go to and the check below could notice it.
  const std::string out = RenderPicture({Graphic(), testsupport::SmallBitmapRecords()},
                                        "DataImages=Max ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'");
  EXPECT_NE(out.find("src=\"data:image/gif;base64,R0lGOD"), std::string::npos) << out.substr(0, 300);
  // Either outcome is fine, no folder at all or an empty one, as long as no file was written.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/img") && !std::filesystem::is_empty(dir.path() + "/img"));
}

// An image header cut short before its data size gives no size to weigh
// against "DataImages=": the picture keeps its server form, and nothing past
// the header's own bytes is read.
TEST(Graphic, AHeaderWithoutItsDataSizeIsNoDataURI) {
  RenderHarness h;
  CdStream records;
  for (const Bytes& r : GifGroup(100)) records.Add(r);
  records.Add(TextRecord("after"));
  h.SetRecords(records);
  // The records are loaded here, so the header can be shortened between Prepare and Run.
  ASSERT_NE(h.Prepare({"HTML", "DataImages=Yes"}), nullptr);
  cdrecord_info* header = h.Records().at(1);
  // Index 1 has to be the image header behind the graphic record; cutting another record would
  // make the test meaningless.
  ASSERT_EQ(header->record_type, 125);
  // The header's bytes up to its data size, alone in their own memory.
  std::vector<uint8_t> cut(header->data, header->data + image_header::kDataSize);
  // The record now points into the vector, which therefore has to live until Run is done. In the
  // loaded stream the bytes behind the cut would still be there, and a read past them would go
  // unnoticed.
  header->data = cut.data();
  header->record_length = image_header::kDataSize;
  const std::string out = h.Run().output;
  EXPECT_EQ(out.find("data:image"), std::string::npos) << out;
  EXPECT_NE(out.find("?OpenElement&amp;FieldElemFormat="), std::string::npos) << out;
  EXPECT_NE(out.find("after"), std::string::npos) << out;
}

// In a mail body a stored picture is a content id: its type number, the
// item segment, the offset as six upper-case hex digits and the note part of
// the document's id.
TEST(Graphic, AMailBodyRefersToAStoredPictureByContentId) {
  // The twelve digits after the type are six for the segment and six for the offset: segment 0 and
  // offset 0x1A4 give 000000 and 0001A4.
  const struct {
    uint16_t type;
    const char* prefix;
  } cases[] = {{1, "src=\"cid:_1_0000000001A4"}, {3, "src=\"cid:_3_0000000001A4"}, {2, "src=\"cid:_2_0000000001A4"}};
  for (const auto& k : cases) {
    RenderHarness h;
    CdStream records;
    records.Add(Graphic());
    for (Bytes& r : Picture(k.type, ImageBytes(k.type, 60))) records.Add(r);
    records.Add(TextRecord("after"));
    h.SetRecords(records);
    // The third value switches to mail output, which turns the source into a content id.
    render_info* c = h.Prepare({"HTML", "", true});
    ASSERT_NE(c, nullptr);
    cdrecord_info* graphic = h.Records().at(0);
    auto* location = static_cast<offset_side_block*>(SideBlockOf(graphic));  // the loader's
    ASSERT_NE(location, nullptr);
    // A fixed location, set after loading and before Run, makes the digits of the id predictable.
    location->offset = 0x1A4;
    location->segment_index = 0;
    const std::string out = h.Run().output;
    const size_t at = out.find(k.prefix);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t end = out.find('"', at + 5);
    // The 5 skips the text src=" so that the id starts at "cid:".
    const std::string id = out.substr(at + 5, end - at - 5);
    // The parts add up to 7 + 12 + 16 = 35 characters.
    EXPECT_EQ(id.size(), 35u) << id;  // "cid:_1_", 12 location digits, 16 id digits
    // The digits of the document's id start at 7 + 12 = 19, and from there on just upper-case hex
    // digits may follow.
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF", 19), std::string::npos) << id;
  }
}

// The data's own bytes name its type; the header's type serves only for
// bytes of no type known.
TEST(Graphic, ImageTypesNameTheDataURIAndTheFile) {
  // The type goes into the image header and the data is what follows it. In the fourth case GIF
  // bytes under type 2 still give image/gif; in the last, 60 bytes of 0x11 match no format, so
  // type 3 decides for image/png.
  const struct {
    uint16_t type;
    Bytes data;
    const char* data_type;
  } cases[] = {{3, ImageBytes(3, 60), "data:image/png;"},
               {2, ImageBytes(2, 60), "data:image/jpeg;"},
               {1, ImageBytes(1, 60), "data:image/gif;"},
               {2, ImageBytes(1, 60), "data:image/gif;"},
               {1, ImageBytes(3, 60), "data:image/png;"},
               {3, Bytes(60, 0x11), "data:image/png;"}};
  for (const auto& k : cases) {
    std::vector<Bytes> group{Graphic()};
    for (Bytes& r : Picture(k.type, k.data)) group.push_back(r);
    const std::string out = RenderPicture(group, "DataImages=Yes");
    EXPECT_NE(out.find(k.data_type), std::string::npos) << out;
  }
}

TEST(Graphic, DiskModeWritesTheImageBytesInsideTheImageFolder) {
  testsupport::TempDataDir dir("pictures");
  // The data is kept so that the file on disk can be compared with it byte for byte.
  const Bytes data = ImageBytes(2, 3000);
  std::vector<Bytes> group{Graphic()};
  for (Bytes& r : Picture(2, data)) group.push_back(r);
  const std::string out =
      RenderPicture(group, "ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'");
  const size_t at = out.find("src=\"");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string source = out.substr(at + 5, out.find('"', at + 5) - at - 5);
  // A search from the end that is limited to position 0 tests for a prefix: the name starts with
  // the item's name.
  EXPECT_EQ(source.rfind("Body_0_", 0), 0u) << source;
  EXPECT_EQ(source.substr(source.size() - 4), ".jpg");
  // The source in the page has no folder in it, so the test adds the image folder to find the
  // file.
  std::ifstream file(dir.path() + "/img/" + source, std::ios::binary);
  ASSERT_TRUE(file) << source;
  std::stringstream bytes;
  bytes << file.rdbuf();
  // The bytes must arrive unchanged, with nothing converted or cut off on the way to disk.
  EXPECT_EQ(bytes.str(), std::string(data.begin(), data.end()));
}

TEST(Graphic, NamesFromDocumentsStayInsideTheImageFolder) {
  testsupport::TempDataDir dir("pictures");
  testsupport::HtmlAttributes a;
  // ImageUseName=Yes takes the file name from this attribute, and the slashes in it would lead out
  // of the image folder.
  a.name = "../../escape";
  std::vector<Bytes> group{Graphic()};
  for (Bytes& r : Picture(1, GifBytes(300))) group.push_back(r);
  group.push_back(testsupport::HtmlAttributesRecord(a));
  // The markup is of no interest here, so the result is dropped and the files are checked instead.
  RenderPicture(group, "ImageHandling='DISK' ImageUseName=Yes ImageDirectory='" + dir.path() + "/img'");
  // Each slash becomes an underscore, which turns "../../escape" into the plain file name
  // ".._.._escape".
  EXPECT_TRUE(std::ifstream(dir.path() + "/img/.._.._escape").good());
  EXPECT_FALSE(std::ifstream(dir.path() + "/escape.gif").good());
}

// In RESOURCE mode a picture becomes an image resource of the rendered
// document's database, named by the document's ID, the item and the
// picture's place, and the source opens it there.
TEST(Graphic, ResourceModeStoresThePictureAsAnImageResource) {
  RenderHarness h;
  CdStream records;
  records.Add(Graphic());
  for (const Bytes& r : Picture(1, GifBytes(300))) records.Add(r);
  records.Add(TextRecord("after"));
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", "ImageHandling=RESOURCE"});
  EXPECT_EQ(r.status, 0);
  const size_t at = r.output.find("src=\"");
  ASSERT_NE(at, std::string::npos) << r.output;
  const std::string source = r.output.substr(at + 5, r.output.find('"', at + 5) - at - 5);
  const std::string open = "?OpenImageResource";
  ASSERT_GT(source.size(), open.size()) << source;
  // The command must stand at the very end of the source, since the resource's name is whatever
  // comes before it.
  EXPECT_EQ(source.substr(source.size() - open.size()), open);
  const std::string name = source.substr(0, source.size() - open.size());
  // The pattern asks for 32 hex digits of the document's ID, the item "Body" with a 0, a hex
  // number for the picture's place and the extension of its type.
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9A-F]{32}_Body_0_[0-9a-f]+\\.gif"))) << name;
  ::ImageResource stored(&h.session(), h.item().DatabaseHandle, name.c_str());
  // Loading the resource by that name from the item's database shows that the note was stored, and
  // not just referred to.
  EXPECT_NE(stored.ImageHeader(), nullptr) << name;
  EXPECT_NE(r.output.find("after"), std::string::npos) << r.output;
}

TEST(Graphic, ImageResourcesAreReferredToWithoutTheirAlias) {
  const std::string out = RenderPicture({Graphic(), ImageResource("logo.gif|Logo")});
  EXPECT_NE(out.find("/logo.gif?OpenImageResource\""), std::string::npos) << out;
  // The search minds upper and lower case: "Logo" occurs in the alias alone, so the name logo.gif
  // does not set it off.
  EXPECT_EQ(out.find("Logo"), std::string::npos) << out;
}

TEST(Graphic, ImageResourcesInMailAndEPubOutput) {
  // In mail a slash or backslash of the name becomes an underscore, so "pics/sub\logo.gif" is
  // referred to as cid:pics_sub_logo.gif. In EPUB output the database index picks the folder: 2
  // gives imageres/db2, and index 0 gives imageres itself.
  struct Case {
    std::string name;
    bool mime;
    uint16_t epub_database;  // 0: no EPUB output
    std::string source;
  } cases[] = {
      {"logo.gif|Logo", true, 0, "src=\"cid:logo.gif\""},
      {"pics/sub\\logo.gif|Logo", true, 0, "src=\"cid:pics_sub_logo.gif\""},
      {"logo.gif", false, 2, "src=\"imageres/db2/logo.gif\""},
      {"logo.gif", false, 0xFFFF, "src=\"imageres/logo.gif\""},
  };
  for (const Case& k : cases) {
    RenderHarness h;
    CdStream records;
    records.Add(Graphic()).Add(ImageResource(k.name)).Add(TextRecord("after"));
    h.SetRecords(records);
    render_info* c = h.Prepare({"HTML", "", k.mime});
    ASSERT_NE(c, nullptr);
    if (k.epub_database) {
      // These values are set on the prepared context, so they must come after Prepare and before
      // Run.
      c->OptionFlagsE |= genopt::EPubOutput;
      // The table uses 0 for no EPUB output, so 0xFFFF stands in for an EPUB run whose database
      // index is 0.
      c->DatabaseIndex = k.epub_database == 0xFFFF ? 0 : k.epub_database;
    }
    const std::string out = h.Run().output;
    EXPECT_NE(out.find(k.source), std::string::npos) << k.name << "\n" << out;
    EXPECT_EQ(out.find("Logo"), std::string::npos) << out;
    EXPECT_NE(out.find("after"), std::string::npos) << out;
  }
}

// A document may name an image resource that its database does not hold
// (a copied or moved document): the picture keeps its file source and the
// body after it is still rendered.
TEST(Graphic, AnImageResourceMissingFromTheDatabaseLeavesTheBodyWhole) {
  testsupport::TempDataDir dir("pictures");
  const std::string out = RenderPicture(
      {Graphic(), ImageResource("missing.gif")},
      "ImageHandling='DISK' ImageResourceToDisk=Yes ImageDirectory='" + dir.path() + "/img'");
  // The quote right behind the name shows that the source is a plain file name, without the
  // command that would open a resource on a server.
  EXPECT_NE(out.find("missing.gif\""), std::string::npos) << out;
  EXPECT_NE(out.find("after"), std::string::npos) << out;
}

// The database a reference's file hint names is read below the data
// directory only: a hint that would leave it (absolute, or with "..")
// opens nothing there, and the picture comes from no other folder.
TEST(Graphic, AResourceFileHintOpensDatabasesBelowTheDataDirectoryOnly) {
  testsupport::TempDataDir outside("hinted");
  RenderHarness h;
  const std::string inside = plat::DataDirectory() + "/pics/other.nsf";
  const std::string beside = outside.File("other.nsf");
  // One hint leads below the data directory. The others aim at the second database, once by its
  // absolute path and once by climbing out with ".." and down into the temporary folder.
  const struct {
    std::string file;
    std::string hint;
    bool written;
  } cases[] = {
      {inside, "pics\\other.nsf", true},
      {beside, beside, false},
      {beside, "../" + std::filesystem::path(outside.path()).filename().string() + "/other.nsf", false},
  };
  std::filesystem::create_directories(plat::DataDirectory() + "/pics");
  // Both databases get a resource of the same name, so that a missing picture means the hint was
  // refused and not that there was nothing to find.
  for (const std::string& file : {inside, beside}) {
    plat::DBHANDLE db = 0;
    ASSERT_EQ(plat::DbCreate(file.c_str(), "other", &db), 0) << file;
    std::vector<Bytes> records{Graphic()};
    for (Bytes& r : Picture(1, GifBytes(300))) records.push_back(r);
    testsupport::RecordNodeList picture(records);
    ASSERT_EQ(CreateImageResourceNote("logo.gif", picture.first(), db, 1), 0);
    // The database is closed again before rendering, which has to open it by way of the hint.
    ASSERT_EQ(plat::DbClose(db), 0);
  }
  for (const auto& k : cases) {
    const std::string folder = outside.File("img");
    // The cases share one output folder, so a file left by an earlier case would pass for one
    // written by this case.
    std::filesystem::remove_all(folder);
    ByteWriter b;
    // The 8 is the length of the name "logo.gif" and the hint's length comes two fields later. The
    // hint's text is stored ahead of the name.
    b.U32(0).U16(3).U16(19).U16(8).U16(0).U16(uint16_t(k.hint.size())).Zeros(8).Text(k.hint);
    b.U32(0x1234).U32(0x5678).Text("logo.gif");
    CdStream records;
    records.Add(Graphic()).Add(testsupport::Record(0xFFF6, b.bytes())).Add(TextRecord("after"));
    h.SetRecords(records);
    const std::string out =
        h.Render({"HTML", "ImageHandling='DISK' ImageResourceToDisk=Yes ImageDirectory='" + folder + "'"}).output;
    // A written file is the proof that the hinted database was read, and its absence that it was
    // not. The body must go on in both cases.
    EXPECT_EQ(std::filesystem::exists(folder + "/logo.gif"), k.written) << k.hint << "\n" << out;
    EXPECT_NE(out.find("after"), std::string::npos) << out;
  }
}

TEST(Graphic, APictureWithoutDataAndSourceIsDropped) {
  // The graphic record stands alone, with neither image data nor a reference behind it, so there
  // is nothing to write to disk or to name.
  const std::string out = RenderPicture({Graphic()}, "ImageHandling='DISK'");
  EXPECT_EQ(out.find("<img"), std::string::npos) << out;
  EXPECT_NE(out.find("after"), std::string::npos) << out;
}

// A header that promises no bytes and no segment after it, or a reference
// to an image resource without a name: there is no picture to name, in any
// mode.
TEST(Graphic, APictureWithoutDataOrNameGetsNoElement) {
  testsupport::TempDataDir dir("pictures");
  // The header does give a size of 10 by 20, which must not be enough for an element. The second
  // group adds a reference with an empty name, and both groups go through the four ways of writing
  // a picture.
  for (const std::vector<Bytes>& group : {std::vector<Bytes>{Graphic(), ImageHeader(3, 10, 20, 0)},
                                          std::vector<Bytes>{Graphic(), ImageHeader(3, 10, 20, 0), ImageResource("")}})
    for (const std::string& options : {std::string(), std::string("DataImages=Max"),
                                      "ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'",
                                      std::string("ImageHandling='RESOURCE'")}) {
      const std::string out = RenderPicture(group, options);
      EXPECT_EQ(out.find("<img"), std::string::npos) << group.size() << " " << options << "\n" << out;
      EXPECT_NE(out.find("after"), std::string::npos) << group.size() << " " << options << "\n" << out;
    }
}

TEST(Graphic, AutoQuotedExtraAttributesGiveTheSourceAndKeepTheRest) {
  testsupport::HtmlAttributes a;
  // Neither value is quoted. AutoQuoteHTMLParams=Yes adds the quotes, the source is used once for
  // the picture, and the other attribute is carried over.
  a.extra = "src=pic.gif data-x=1";
  const std::string out = RenderPicture(GifGroup(100, {testsupport::HtmlAttributesRecord(a)}), "AutoQuoteHTMLParams=Yes");
  EXPECT_NE(out.find(" src=\"pic.gif\""), std::string::npos) << out;
  EXPECT_NE(out.find(" data-x=\"1\""), std::string::npos) << out;
  EXPECT_EQ(out.find("src=", out.find("src=") + 1), std::string::npos) << out;
}

// A compiled formula as a resource reference stores it.
std::string Compiled(const char* formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length), 0);
  // The code is copied with its length while the memory is locked, because compiled code may
  // contain NUL bytes. The handle belongs to the caller and is freed once the copy is made.
  std::string code(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return code;
}

TEST(Graphic, AFormulaNamedResourceIsADataURIWhenDataImagesAllowsIt) {
  RenderHarness h;
  CdStream picture;
  picture.Add(Graphic());
  for (Bytes& r : Picture(1, GifBytes(300))) picture.Add(r);
  h.SetRecords(picture);
  // The picture is loaded first so that its records can be stored as "logo.gif" in the database
  // the harness renders from. The same harness then renders the reference to it.
  ASSERT_EQ(CreateImageResourceNote("logo.gif", h.Records()[0], h.item().DatabaseHandle, 1), 0);
  CdStream reference;
  // The 1 marks the name as a formula, and "logo" + ".gif" must be computed before the resource
  // can be found.
  reference.Add(Graphic()).Add(ImageResource(Compiled("\"logo\" + \".gif\""), 1)).Add(TextRecord("after"));
  h.SetRecords(reference);
  const std::string data = h.Render({"HTML", "DataImages=Yes"}).output;
  EXPECT_NE(data.find("<img src=\"data:image/gif;base64,R0lGODlh"), std::string::npos) << data;
  EXPECT_EQ(data.find("OpenImageResource"), std::string::npos) << data;
  // Rendered again without the option, the same reference gives the resource's address and no
  // embedded data.
  const std::string url = h.Render({"HTML", ""}).output;
  EXPECT_NE(url.find("/logo.gif?OpenImageResource\""), std::string::npos) << url;
  EXPECT_EQ(url.find("data:"), std::string::npos) << url;
}

TEST(Graphic, AFormulasListNamesTheResourceWithItsEntriesJoined) {
  // The entries of a text list are joined with a semicolon, so "a" : "b" names the resource "a;b".
  const std::string out = RenderPicture({Graphic(), ImageResource(Compiled("\"a\" : \"b\""), 1)});
  EXPECT_NE(out.find("/a;b?OpenImageResource\""), std::string::npos) << out;
}

// A number list names the resource by its first number; the FormulaTrue=
// flags rewrite the name formula as they do every formula of the rendering.
TEST(Graphic, ANameFormulaGivesItsFirstNumberAndFollowsFormulaTrue) {
  // The list 1 : 2 : 3 gives the name "1", where a text list would give all its entries. The other
  // formula is run twice: FormulaTrue=IsNewDoc makes its condition true and picks new.gif, and
  // without the option it picks old.gif.
  const struct {
    const char* formula;
    const char* options;
    const char* source;
  } cases[] = {
      {"1 : 2 : 3", "", "/1?OpenImageResource\""},
      {"@If(@IsNewDoc; \"new.gif\"; \"old.gif\")", "FormulaTrue=IsNewDoc", "/new.gif?OpenImageResource\""},
      {"@If(@IsNewDoc; \"new.gif\"; \"old.gif\")", "", "/old.gif?OpenImageResource\""},
  };
  for (const auto& k : cases) {
    const std::string out = RenderPicture({Graphic(), ImageResource(Compiled(k.formula), 1)}, k.options);
    EXPECT_NE(out.find(k.source), std::string::npos) << k.formula << " " << k.options << "\n" << out;
  }
}

TEST(Graphic, AnAttachmentIconInDiskModeIsDrawnWithItsFileName) {
  testsupport::TempDataDir dir("pictures");
  RenderHarness h;
  CdStream records;
  records.Add(Graphic());
  // The stored icon is kept to show at the end that the file written is another picture.
  const Bytes own = GifBytes(400);
  for (Bytes& r : Picture(1, own, 32, 32)) records.Add(r);
  records.Add(testsupport::PlainRecord(0xFF76, 28)).Add(TextRecord("after"));
  h.SetRecords(records);
  render_info* c = h.Prepare({"HTML", "ImageHandling='DISK' ImageDirectory='" + dir.path() + "/img'"});
  // These fields describe an attachment hotspot that is already open and has its file name. The
  // graphic is then processed directly, so the test sets them by hand.
  c->AttachmentHandling = genopt::HandlingDisk;
  c->InAttachmentHotspot = 1;
  std::strcpy(c->AttachmentFileName, "report.pdf");
  std::strcpy(c->AttachmentFileNameHTML, "report.pdf");
  // The current record has to be the graphic and the main cursor has to catch up with it before
  // ProcessXMLGraphic is called.
  c->CurrentRecord = h.Records()[0];
  CatchUpMainCursor(c);
  EXPECT_EQ(ProcessXMLGraphic(c, 0, 0), 0);
  const std::string out = h.Output();
  const size_t at = out.find("src=\"");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string source = out.substr(at + 5, out.find('"', at + 5) - at - 5);
  EXPECT_EQ(source.substr(source.size() - 4), ".gif") << out;
  // No size is written, although the stored icon's header says 32 by 32.
  EXPECT_EQ(out.find("height="), std::string::npos) << out;
  EXPECT_EQ(out.find("width="), std::string::npos) << out;
  std::ifstream file(dir.path() + "/img/" + source, std::ios::binary);
  ASSERT_TRUE(file) << source;
  std::stringstream bytes;
  bytes << file.rdbuf();
  // The file is a GIF, yet by the next check it differs from the stored icon: it is the picture
  // drawn with the file name.
  EXPECT_EQ(bytes.str().substr(0, 4), "GIF8");
  EXPECT_NE(bytes.str(), std::string(own.begin(), own.end()));
}

TEST(ImageMap, AreasGetTheirShapesAndTheMapItsName) {
  std::vector<Bytes> group = GifGroup(100);
  // The map's records come behind the finished picture, yet the map is expected ahead of the img
  // in the output. The rendering therefore has to look past the picture for its map.
  group.push_back(testsupport::EndRecord(153));
  for (const Bytes& r : {testsupport::BeginRecord(0xFFF4), MapRecord("nav"), testsupport::BeginRecord(0xFFF5),
                         Area(1, {0, 0, 100, 50}), UrlLink("http://x/?a=1&b=2"), testsupport::EndRecord(0xFFF5),
                         testsupport::BeginRecord(0xFFF5), Area(2, {10, 20, 50, 60}), testsupport::EndRecord(0xFFF5),
                         testsupport::BeginRecord(0xFFF5), Area(3, {1, 2, 3, 4, 5, 6}), testsupport::EndRecord(0xFFF5),
                         testsupport::EndRecord(0xFFF4)})
    group.push_back(r);
  const std::string out = RenderPicture(group, "", "XHTML");
  EXPECT_NE(out.find("<map name=\"nav\" id=\"nav\">"), std::string::npos) << out;
  // The ampersand of the link is escaped, and an area without any text still gets an empty alt.
  EXPECT_NE(out.find("shape=\"rect\" coords=\"0,0,100,50\" href=\"http://x/?a=1&amp;b=2\" alt=\"\" />"),
            std::string::npos) << out;
  // The circle is stored as the corners of its box, 10,20 and 50,60. The centre is (10+50)/2 = 30
  // and (20+60)/2 = 40, and the radius is (50-10)/2 = 20.
  EXPECT_NE(out.find("shape=\"circle\" coords=\"30,40,20\" alt=\"\" />"), std::string::npos) << out;
  EXPECT_NE(out.find("shape=\"poly\" coords=\"1,2,3,4,5,6\" alt=\"\" />"), std::string::npos) << out;
  EXPECT_NE(out.find("</map><img"), std::string::npos) << out;
  EXPECT_NE(out.find(" usemap=\"#nav\""), std::string::npos) << out;
}

TEST(ImageMap, AnUnnamedMapIsNamedByReplicaItemAndRecord) {
  RenderHarness h;
  CdStream records;
  // Sixteen records ahead of the map make it number 17 counted from one, which is the number
  // expected in its name. In the list of records its index is 16.
  for (int i = 0; i < 16; ++i) records.Add(TextRecord("x"));
  records.Add(MapRecord(""));
  // An area of type 4 has no coordinates and is written as shape="default" without a coords
  // attribute.
  records.Add(Area(4, {}));
  h.SetRecords(records);
  render_info* c = h.Prepare({"HTML", ""});
  // The low half is stored first, but the name shows the high half first: 1 and 10 become 00000001
  // and 0000000A.
  const uint32_t high = 1, low = 10;
  std::memcpy(c->ReplicaId, &low, 4);
  std::memcpy(c->ReplicaId + 4, &high, 4);
  // The map is processed by a direct call, so the cursor has to be brought up to date first, as
  // with a single graphic.
  CatchUpMainCursor(c);
  ASSERT_EQ(ProcessXMLImageMap(c, h.Records()[16], 153, 1), 0);
  const std::string out = h.Output();
  EXPECT_NE(out.find("<map name=\"m000000010000000A-Body-17\" id=\"m000000010000000A-Body-17\">"),
            std::string::npos) << out;
  EXPECT_NE(out.find("shape=\"default\" alt=\"\">"), std::string::npos) << out;
}

// The pictures of a page whose maps share a name that is no valid id (a
// digit first, a blank, a non-ASCII letter): each map gets a valid id of its
// own, which XHTML also names the map by and each picture's usemap names;
// HTML keeps the stored name for the map's name and the usemap. Every area
// has one alt: its own, else its title, else empty.
TEST(ImageMap, MapsGetValidIdsOfTheirOwnAndAreasAnAlt) {
  // This area has a title and no alternate text, so the title must appear twice, as title and as
  // alt, with its quotes escaped in both.
  testsupport::HtmlAttributes titled;
  titled.id = "spot";
  titled.title = "The \"tower\"";
  // This area also gets an alternate text record below, and the alt among its extra attributes
  // must win over it.
  testsupport::HtmlAttributes alt_in_extra;
  alt_in_extra.extra = "alt=\"given\"";
  // The id gets an "m" in front because of the digit, and the blanks and the letter become
  // underscores: m1_Karte__. The second map of that name adds "_2".
  const std::string stored = "1 Karte \x84";  // a digit first, a blank, "a" with diaeresis
  std::vector<Bytes> page;
  for (int picture = 0; picture < 2; ++picture) {
    for (Bytes& r : GifGroup(100)) page.push_back(r);
    page.push_back(testsupport::EndRecord(153));
    // The four areas go through the sources of an alt in turn: an own text, a title, nothing at
    // all, and an alt among the extra attributes that competes with a text record.
    for (const Bytes& r : {testsupport::BeginRecord(0xFFF4), MapRecord(stored), testsupport::BeginRecord(0xFFF5),
                           Area(1, {0, 0, 10, 10}), UrlLink("http://a/"), AltText("Door"), testsupport::EndRecord(0xFFF5),
                           testsupport::BeginRecord(0xFFF5), Area(1, {10, 10, 20, 20}),
                           testsupport::HtmlAttributesRecord(titled), testsupport::EndRecord(0xFFF5),
                           testsupport::BeginRecord(0xFFF5), Area(4, {}), testsupport::EndRecord(0xFFF5),
                           testsupport::BeginRecord(0xFFF5), Area(1, {0, 0, 5, 5}),
                           testsupport::HtmlAttributesRecord(alt_in_extra), AltText("second"),
                           testsupport::EndRecord(0xFFF5), testsupport::EndRecord(0xFFF4)})
      page.push_back(r);
    page.push_back(TextRecord("between"));
  }
  // The HTML texts leave out the part of the stored name with the non-ASCII letter: the map's text
  // starts behind the name, and the usemap's stops before the letter.
  const struct {
    const char* flavour;
    const char* maps[2];
    const char* usemaps[2];
    const char* end;  // of an empty element
  } cases[] = {
      {"XHTML", {"<map name=\"m1_Karte__\" id=\"m1_Karte__\">", "<map name=\"m1_Karte___2\" id=\"m1_Karte___2\">"},
       {" usemap=\"#m1_Karte__\"", " usemap=\"#m1_Karte___2\""}, " />"},
      {"HTML", {"\" id=\"m1_Karte__\">", "\" id=\"m1_Karte___2\">"}, {" usemap=\"#1 Karte ", " usemap=\"#1 Karte "}, ">"},
  };
  for (const auto& k : cases) {
    const std::string out = RenderPicture(page, "", k.flavour);
    size_t at = 0;
    for (int picture = 0; picture < 2; ++picture) {
      // The search goes on from the last position, so the second picture is checked against its
      // own map and not the first one again.
      at = out.find(k.maps[picture], at);
      ASSERT_NE(at, std::string::npos) << k.flavour << " " << picture << "\n" << out;
      // A map is written ahead of its picture, so the next img after it is the one that has to
      // name it.
      const size_t img = out.find("<img", at), end = out.find('>', img);
      ASSERT_NE(end, std::string::npos) << out;
      EXPECT_NE(out.substr(img, end - img).find(k.usemaps[picture]), std::string::npos) << k.flavour << "\n" << out;
      // The slice from the map to its picture keeps the area checks below from matching the other
      // picture's areas.
      const std::string map = out.substr(at, img - at);
      EXPECT_NE(map.find("href=\"http://a/\" alt=\"Door\"" + std::string(k.end)), std::string::npos) << map;
      EXPECT_NE(map.find("title=\"The &quot;tower&quot;\" alt=\"The &quot;tower&quot;\"" + std::string(k.end)),
                std::string::npos) << map;
      EXPECT_NE(map.find("shape=\"default\" alt=\"\"" + std::string(k.end)), std::string::npos) << map;
      EXPECT_NE(map.find("alt=\"given\"" + std::string(k.end)), std::string::npos) << map;
      // The text of the record gives way to the alt of the extra attributes and must not show up
      // anywhere in the map.
      EXPECT_EQ(map.find("second"), std::string::npos) << map;
      at = img;
    }
  }
}

}  // namespace
}  // namespace picturetest
