// Pictures of an imported page: the element's size and texts, the sources a
// picture may come from (data URIs, MIME parts, attachments, web addresses,
// local paths that the page must not reach), the image map after it, and
// links to anchors of the same document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/mime_image_part.h"
#include "format/record_signatures.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/link_kinds.h"
#include "html/parser/parser.h"
#include "platform/alloc_hook.h"
#include "format/record_layout.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/note.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/image_parts.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/globals.h"
#include "zip/zip.h"
#include "session/session.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/platform/http_server.h"
#include "tests/support/html_trees.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/view_notes.h"
#include "tests/support/cd_stream.h"
#include "copy/copy.h"
#include "platform/profile.h"
#include "html/import/import_entry.h"
#include "richtext/model/action_context.h"

namespace {

// A 1 x 1 GIF.
const uint8_t kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                        0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
constexpr char kGifBase64[] = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

uint16_t Word(const cdrecord_info* r, size_t at) { return uint16_t(r->data[at] | (r->data[at + 1] << 8)); }

class ImageImport : public testsupport::DataDirTest {
 protected:
  ImageImport() : db_("image_import.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::TextItem("Subject", "x")});
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, "Body");
    item_->IsConnected = 1;
    action_.reset(new rtaction_info{});
    action_->session = &session_;
    action_->writer.item = item_.get();
    action_->writer.session = &session_;
    action_->chunk = item_->DefineChunk("Everything");
    import_ = CreateImportContext(&session_);
    DivertRecordWriter(action_.get(), import_);
  }
  ~ImageImport() override {
    ReleaseImportContext(action_.get(), import_, true);
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  plat::STATUS Walk(const std::string& html, const char* options = "") {
    EXPECT_EQ(CopyImportOptions(import_, options, false), 0);
    parsed_ = testsupport::ParseHtmlText(html);
    EXPECT_EQ(parsed_->status, 0);
    import_->root = parsed_->root;
    import_->lexer = parsed_->lexer;
    SetImportUnitFactors(import_, import_->options);
    ConvertHTMLNode(action_.get(), import_, csstest::FindElement(parsed_->root, "body"), 1);
    import_->root = nullptr;
    import_->lexer = nullptr;
    return import_->status;
  }
  // A walk with the options an import reads for the editor's pages, the
  // item's database at the base path "data/db.nsf".
  plat::STATUS WalkEditorPage(const std::string& body, const char* options) {
    EXPECT_EQ(CopyImportOptions(import_, options, false), 0);
    import_->import_flags = 0;
    import_->auto_attach_files = 1;
    EXPECT_EQ(ReadSharedImportOptions(action_.get(), import_), 0);
    std::snprintf(import_->base_path, sizeof import_->base_path, "data/db.nsf");
    parsed_ = testsupport::ParseHtmlText("<html><body>" + body + "</body></html>");
    import_->root = parsed_->root;
    import_->lexer = parsed_->lexer;
    ConvertHTMLNode(action_.get(), import_, csstest::FindElement(parsed_->root, "body"), 1);
    import_->root = nullptr;
    import_->lexer = nullptr;
    return import_->status;
  }
  std::vector<cdrecord_info*> Of(uint16_t signature) const {
    std::vector<cdrecord_info*> out;
    cdrecord_info* node = import_->list_tail;
    while (node && node->prev) node = node->prev;
    for (; node; node = node->next)
      if (node->record_type == signature) out.push_back(node);
    return out;
  }
  // The image types of the image headers written, in order.
  std::vector<uint16_t> ImageTypes() const {
    std::vector<uint16_t> out;
    for (cdrecord_info* r : Of(kSigImageHeader)) out.push_back(Word(r, 6));
    return out;
  }
  bool AnyRecordHolds(const std::string& text) const {
    cdrecord_info* node = import_->list_tail;
    while (node && node->prev) node = node->prev;
    for (; node; node = node->next)
      if (std::string(reinterpret_cast<char*>(node->data), node->record_length).find(text) != std::string::npos)
        return true;
    return false;
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
  std::unique_ptr<rtaction_info> action_;
  html_import_context* import_ = nullptr;
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

TEST_F(ImageImport, ElementAttributes) {
  struct Case {
    const char* img;
    const char* options;
    uint16_t width;
    bool width_given;
    const char* alt;  // null: absent
  } cases[] = {
      {"<img src='a.gif' width='50%' alt=''>", "", 100, true, "*"},
      {"<img src='a.gif' width='0'>", "", 100, true, nullptr},
      {"<img src='a.gif' width='0'>", "AllowZeroSize=1", 0, true, nullptr},
      {"<img src='a.gif' style='width:30px' width='80' alt='pic'>", "", 30, true, "pic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.img);
    EXPECT_EQ(CopyImportOptions(import_, c.options, false), 0);
    import_->allow_zero = std::strstr(c.options, "AllowZeroSize=1") ? 1 : 0;
    import_->blank_alt_text = const_cast<char*>("*");
    auto parsed = testsupport::ParseHtmlText(std::string("<html><body>") + c.img + "</body></html>");
    SetImportUnitFactors(import_, import_->options);
    const image_attributes image = ReadImageAttributes(import_, csstest::FindElement(parsed->root, "img"));
    import_->blank_alt_text = nullptr;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.width_given, c.width_given);
    ASSERT_EQ(bool(image.alt), c.alt != nullptr);
    if (c.alt) {
      EXPECT_EQ(*image.alt, c.alt);
    }
  }
}

TEST_F(ImageImport, DataUriAndEmptySources) {
  const std::string html = std::string("<html><body><img src=''><img src='  '><img>") +
                           "<img src='data:image/gif;base64," + kGifBase64 + "'>" +
                           "<img src='data:image/gif;base64,'><img src='data:text/plain,abc'></body></html>";
  EXPECT_EQ(Walk(html), 0);
  EXPECT_EQ(ImageTypes(), std::vector<uint16_t>{1});
  ASSERT_EQ(Of(kSigGraphic).size(), 1u);
}

TEST_F(ImageImport, ADataUriPictureKeepsTheTypeItsBytesShow) {
  // A 1 x 1 PNG labelled as a JPEG (as a picture stored under the wrong
  // type renders), and a GIF labelled as a PNG.
  const std::string png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
  EXPECT_EQ(Walk("<html><body><img src='data:image/jpeg;base64," + png + "'><img src='data:image/png;base64," +
                 kGifBase64 + "'></body></html>"),
            0);
  EXPECT_EQ(ImageTypes(), (std::vector<uint16_t>{3, 1}));
  ASSERT_EQ(Of(kSigImageSegment).size(), 2u);
  const cdrecord_info* first = Of(kSigImageSegment)[0];
  EXPECT_EQ(Word(first, image_segment::kDataSize), 70);  // every byte of the PNG
  EXPECT_EQ(std::memcmp(first->data + image_segment::kHead, "\x89PNG", 4), 0);
}

TEST_F(ImageImport, APictureTooShortToHoldOneIsDroppedAndThePageKept) {
  // Data too short for any picture (the graphic writer answers 263 for
  // them): the picture is left out, with no part of it written, and the
  // rest of the page converts.
  for (const char* data : {"R0lGODlh", "/9j/", "R0lGODlhAQAB", "R", ""}) {
    SCOPED_TRACE(data);
    for (const char* frame : {"", " alt='x' border='2'"}) {
      ReleaseImportContext(action_.get(), import_, true);
      import_ = CreateImportContext(&session_);
      DivertRecordWriter(action_.get(), import_);
      EXPECT_EQ(Walk(std::string("<html><body><img") + frame + " src='data:image/gif;base64," + data +
                     "'><p>after</p></body></html>"),
                0)
          << frame;
      EXPECT_TRUE(Of(kSigGraphic).empty()) << frame;
      EXPECT_TRUE(Of(kSigBegin).empty()) << frame;
      bool after = false;
      for (const cdrecord_info* r : Of(kSigText))
        after = after || (r->record_length >= 13 && std::memcmp(r->data + 8, "after", 5) == 0);
      EXPECT_TRUE(after) << frame;
    }
  }
}

// The first allocation of the import fails: the picture at a web address
// (kept as a link, not fetched) runs short early in the walk, and the steps
// after it end well (the paragraph's text). The import answers the
// shortage, not the status of its last step.
TEST_F(ImageImport, AShortageEarlyInTheWalkIsTheImportsResult) {
  // A page the parser has no warning for: the import answers the
  // conversion's own status.
  ASSERT_EQ(CopyImportOptions(import_, "", false), 0);
  parsed_ = testsupport::ParseHtmlText(
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head><title>t</title></head><body>"
      "<p><img alt=a src='http://127.0.0.1:9/a.gif'></p><p>after</p></body></html>");
  ASSERT_EQ(parsed_->status, 0);
  import_->root = parsed_->root;
  import_->lexer = parsed_->lexer;
  parsed_->root = nullptr;
  parsed_->lexer = nullptr;
  plat::ArmAllocFailure(0, plat::AllocFailMode::kFail, 1);
  const plat::STATUS result = ConvertHTMLToRichText("", action_.get(), import_);
  const uint64_t allocations = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  EXPECT_EQ(result, kStatusOutOfMemory);
  EXPECT_EQ(import_->status, 0);  // the walk's last step ended well
  EXPECT_GT(allocations, 1u);     // the write-out after the walk went on
}

// An alternate text longer than its record holds keeps what fits, ending
// between two characters; the picture stays.
TEST_F(ImageImport, AnAltTextLongerThanItsRecordKeepsThePicture) {
  std::string alt;
  for (int i = 0; i < 2500; ++i) alt += "\xC3\xA9";  // 5,000 bytes of "é"
  EXPECT_EQ(Walk("<html><head><meta charset='utf-8'></head><body><img alt='" + alt +
                 "' src='data:image/gif;base64," + kGifBase64 + "'></body></html>"),
            0);
  ASSERT_EQ(Of(kSigGraphic).size(), 1u);
}

// A picture's alternate text is stored in the Notes character set, as the
// page's other text is, and cut only between two characters.
TEST_F(ImageImport, AltTextsAreStoredInTheNotesCharacterSet) {
  const std::string alt = "caf\xC3\xA9 \xE4\xB8\xAD";
  EXPECT_EQ(Walk("<html><head><meta charset='utf-8'></head><body><img alt='" + alt + "' src='data:image/gif;base64," +
                 kGifBase64 + "'></body></html>"),
            0);
  ASSERT_EQ(Of(kSigAltText).size(), 1u);
  const cdrecord_info* record = Of(kSigAltText).at(0);
  const std::string stored(reinterpret_cast<const char*>(record->data) + alt_text::kHead,
                           record->record_length - alt_text::kHead);
  EXPECT_EQ(plat::LmbcsToUtf8(stored), alt);
}

TEST_F(ImageImport, FramedPictureGetsBeginBorderAndEnd) {
  const std::string html = std::string("<html><body><img alt='x' border='2' src='data:image/gif;base64,") +
                           kGifBase64 + "'></body></html>";
  EXPECT_EQ(Walk(html), 0);
  ASSERT_EQ(Of(kSigBegin).size(), 1u);
  EXPECT_EQ(Word(Of(kSigBegin)[0], 4), kSigGraphic);
  EXPECT_EQ(Of(kSigBorder).size(), 1u);
  ASSERT_EQ(Of(kSigEnd).size(), 1u);
}

TEST_F(ImageImport, LocalPathsOfThePageAreNotRead) {
  // A picture file beside the base folder that the host gave: no form of
  // local path in the page reads it (the parser makes backslashes slashes,
  // so "\\..." arrives as a network path and stays a web reference). A
  // drive path inside the base folder is tried (and, on this platform, not
  // found: 259).
  const std::string root = data_dir().path();
  const std::string out = root + "/out.gif";
  FILE* f = std::fopen(out.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(kGif, 1, sizeof kGif, f);
  std::fclose(f);
  struct Case {
    std::string src;
    plat::STATUS status;
  } cases[] = {
      {"C:" + out, 0},
      {"C:" + root + "/pages/../out.gif", 0},
      {"\\" + out, 0},
      {"\\" + root + "/pages/../out.gif", 0},
      {"C:" + root + "/pages/in.gif", 259},
  };
  std::snprintf(import_->base_path, sizeof import_->base_path, "C:%s/pages", root.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(Walk("<html><body><img src='" + c.src + "'></body></html>"), c.status);
  }
  EXPECT_TRUE(ImageTypes().empty());
}

TEST_F(ImageImport, MimePartsByContentIdAndNames) {
  std::vector<uint8_t> bytes(kGif, kGif + sizeof kGif);
  mime_image_part second{bytes.data(), uint32_t(bytes.size()), 1, 0, nullptr, nullptr, const_cast<char*>("b.gif"),
                         nullptr};
  mime_image_part first{bytes.data(), uint32_t(bytes.size()), 1, 0, const_cast<char*>("part1@x"), nullptr, nullptr,
                        &second};
  import_->image_parts = &first;
  EXPECT_EQ(Walk("<html><body><img src='cid:PART1@x'><img src='cid:b.gif'><img src='cid:none'>"
                 "<img src='cid:_a_doclink'></body></html>"),
            0);
  import_->image_parts = nullptr;
  EXPECT_EQ(ImageTypes(), (std::vector<uint16_t>{1, 1}));
}

TEST_F(ImageImport, AttachmentOfTheDocument) {
  ASSERT_EQ(plat::AttachBytes(note_, kGif, sizeof kGif, "photo.gif", 0), 0);
  EXPECT_EQ(Walk("<html><body><img src='./$File/photo.gif'><img src='$File/missing.gif'></body></html>"), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
  // A name longer than the attachment's that begins with it names another file.
  const std::string stored(255, 'p');
  ASSERT_EQ(plat::AttachBytes(note_, kGif, sizeof kGif, stored.c_str(), 0), 0);
  EXPECT_EQ(Walk("<html><body><img src='$File/" + stored + "x.gif'></body></html>"), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
}

// The texts of a picture named by an element address are carried whole as
// the picture's own: an apostrophe or a long text ends nothing early, and a
// text that reads as another picture option does not become one.
TEST_F(ImageImport, AnElementAttachmentsTextsAreItsOwn) {
  const std::string long_alt = std::string(600, 'a') + "Z";
  const std::string src = " src='http://h/db.nsf/0/x/$File/pic.gif?OpenElement'>";
  EXPECT_EQ(Walk("<html><body><img alt=\"Bob's dog\" hspace=3" + src + "<img alt='" + long_alt + "'" + src +
                 "<img alt=\"a' WrapText='WRAP\"" + src + "</body></html>"),
            0);
  EXPECT_TRUE(AnyRecordHolds("Bob's dog"));
  EXPECT_TRUE(AnyRecordHolds(long_alt));
  ASSERT_EQ(Of(kSigGraphic).size(), 3u);
  for (cdrecord_info* graphic : Of(kSigGraphic)) EXPECT_EQ(graphic->data[25] & construct_detail::kGraphicWraps, 0);
}

// A picture named by an element URL of an attachment keeps its alternate
// text and border whatever their length.
TEST_F(ImageImport, AnAttachmentByElementUrlKeepsItsWholeTexts) {
  const std::string alt(600, 'x');
  EXPECT_EQ(Walk("<html><body><img border='3' alt='" + alt + "' src='a/$File/pic.gif/?OpenElement'></body></html>"),
            0);
  ASSERT_EQ(Of(kSigAltText).size(), 1u);
  EXPECT_EQ(Word(Of(kSigAltText)[0], 4), alt.size());
  EXPECT_EQ(Of(kSigBorder).size(), 1u);
}

// An attachment too short to hold a picture is left out like any other
// source of such bytes: nothing of it is written and the page goes on.
TEST_F(ImageImport, AnAttachmentTooShortToHoldAPictureIsDroppedAndThePageKept) {
  ASSERT_EQ(plat::AttachBytes(note_, "GIF89a", 6, "tiny.gif", 0), 0);
  import_->walk_shortage = 0;
  EXPECT_EQ(Walk("<html><body><img alt='x' src='./$File/tiny.gif'><p>after</p></body></html>"), 0);
  EXPECT_EQ(import_->walk_shortage, 0) << "a shortage in the walk would be the import's answer";
  EXPECT_TRUE(Of(kSigGraphic).empty());
  EXPECT_TRUE(Of(kSigBegin).empty());
  EXPECT_TRUE(AnyRecordHolds("after"));
}

TEST_F(ImageImport, SkipNextImageIsClearedAtTheSkippedPicture) {
  import_->skip_next_image = 1;
  const std::string img = std::string("<img src='data:image/gif;base64,") + kGifBase64 + "'>";
  EXPECT_EQ(Walk("<html><body>" + img + img + "</body></html>"), 0);
  EXPECT_EQ(import_->skip_next_image, 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
}

TEST_F(ImageImport, WebAddressIsKeptAsALinkAndNotFetchedByDefault) {
  EXPECT_EQ(Walk("<html><body><img src='http://127.0.0.1:9/a.gif'></body></html>"), 0);
  EXPECT_EQ(import_->retrieve_url_images, 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
  EXPECT_TRUE(AnyRecordHolds("http://127.0.0.1:9/a.gif"));
}

TEST_F(ImageImport, EditorPagesClimbNoFoldersUpFromTheirPictures) {
  struct Case {
    const char* src;
    bool editor;
    const char* kept;     // the address the picture keeps
    const char* dropped;  // null: nothing to look for
  } cases[] = {
      {"../../pics/a.gif", true, "/pics/a.gif", "../pics"},
      {"../b.gif", true, "/b.gif", "../b.gif"},
      {"../b.gif", false, "../b.gif", nullptr},
      {".../c.gif", true, ".../c.gif", nullptr},
  };
  for (const Case& c : cases) {
    ReleaseImportContext(action_.get(), import_, true);
    import_ = CreateImportContext(&session_);
    DivertRecordWriter(action_.get(), import_);
    import_->import_flags = c.editor ? kImportEditorPaths : 0;
    EXPECT_EQ(Walk(std::string("<html><body><img src='") + c.src + "'></body></html>"), 0) << c.src;
    ASSERT_EQ(import_->import_flags & kImportEditorPaths, c.editor ? kImportEditorPaths : 0u);
    EXPECT_EQ(Of(kSigGraphic).size(), 1u) << c.src;
    EXPECT_TRUE(AnyRecordHolds(c.kept)) << c.src;
    if (c.dropped) {
      EXPECT_FALSE(AnyRecordHolds(c.dropped)) << c.src;
    }
  }
}

// A GIF header of 200 x 100 pixels.
std::string GifOf200By100() {
  std::string gif(kGif, kGif + sizeof kGif);
  gif[6] = char(200);
  gif[8] = char(100);
  return gif;
}

TEST_F(ImageImport, RemoteSizeOnlyWhenAsked) {
  http_test::Server server({{"/p.gif", {200, {"Content-Type: image/gif"}, GifOf200By100()}}});
  const std::string html = "<html><body><img height='40' src='" + server.Url("/p.gif") + "'></body></html>";
  EXPECT_EQ(Walk(html), 0);
  EXPECT_EQ(server.requests(), 0);
  ASSERT_EQ(Of(kSigBitmapHeader).size(), 1u);
  EXPECT_EQ(Word(Of(kSigBitmapHeader)[0], 22), 100);  // no width known: the default
  import_->retrieve_url_images = 1;  // as the conversion sets it from "RetrieveURLImages=1"
  EXPECT_EQ(Walk(html), 0);
  EXPECT_EQ(server.requests(), 1);
  ASSERT_EQ(Of(kSigBitmapHeader).size(), 2u);
  EXPECT_EQ(Word(Of(kSigBitmapHeader)[1], 22), 80);
  EXPECT_EQ(Word(Of(kSigBitmapHeader)[1], 24), 40);
}

// Sizes and borders of the page past 16 bits stay at the largest a record
// holds (a negative border at none), not the low bits of the number.
TEST_F(ImageImport, SidesAndBordersPastSixteenBitsStayAtTheLargest) {
  const struct {
    const char* border;
    uint16_t expected;
  } borders[] = {{"7", 7}, {"65537", 65535}, {"-3", 0}, {"99999999999999999999", 65535}};
  for (const auto& c : borders) {
    auto parsed = testsupport::ParseHtmlText(std::string("<html><body><img src='a.gif' border='") + c.border +
                                             "'></body></html>");
    const image_attributes image = ReadImageAttributes(import_, csstest::FindElement(parsed->root, "img"));
    EXPECT_EQ(image.border, c.expected) << c.border;
  }
  // A cell 65,600 pixels wide is no narrow cell that sizes its picture.
  EXPECT_EQ(Walk("<html><body><table><tr><td width='65600'>x<img src='http://127.0.0.1:9/a.gif'></td></tr></table>"
                 "</body></html>"),
            0);
  ASSERT_EQ(Of(kSigBitmapHeader).size(), 1u);
  EXPECT_EQ(Word(Of(kSigBitmapHeader)[0], 22), 100);
  // A remote picture 65,535 pixels wide and one high, shown 60,000 high.
  std::string gif(kGif, kGif + sizeof kGif);
  gif[6] = char(0xFF), gif[7] = char(0xFF), gif[8] = 1, gif[9] = 0;
  http_test::Server server({{"/w.gif", {200, {"Content-Type: image/gif"}, gif}}});
  import_->retrieve_url_images = 1;
  EXPECT_EQ(Walk("<html><body><img height='60000' src='" + server.Url("/w.gif") + "'></body></html>"), 0);
  ASSERT_EQ(Of(kSigBitmapHeader).size(), 2u);
  EXPECT_EQ(Word(Of(kSigBitmapHeader)[1], 22), 65535);
}

TEST_F(ImageImport, PackageEntryTypeFromItsName) {
  const std::string zip = data_dir().File("pics.zip");
  {
    zipstorage writer(&session_);
    ASSERT_EQ(writer.OpenZipForWriting(0, zip.c_str()), 0);
    // GIF bytes under a PNG name: the name decides the type.
    ASSERT_EQ(writer.AddDataToZip("img/a.PNG", reinterpret_cast<const char*>(kGif), sizeof kGif, 1, 1, 0), 0);
    ASSERT_EQ(writer.CloseZipWriter(), 0);
  }
  auto* package = new zipstorage(&session_);
  ASSERT_EQ(package->LoadDiskFile(zip.c_str()), 0);
  ASSERT_EQ(package->OpenZipForReading(), 0);
  package->entries = package->ReadZipDirectory();
  session_.Globals->SessionPackage = package;
  const plat::STATUS status = Walk("<html><body><img src='img/a.PNG'></body></html>");
  session_.Globals->SessionPackage = nullptr;
  (void)package->CloseZipReader();
  delete package;
  (void)status;
  EXPECT_EQ(ImageTypes(), std::vector<uint16_t>{3});
}

TEST_F(ImageImport, MapAreasGetFirstAndLastFlags) {
  // Areas on lines of their own, an area without a link between them: one
  // map, opened at the first area and closed after the last.
  const std::string html = std::string("<html><body><img usemap='#M' src='data:image/gif;base64,") + kGifBase64 +
                           "'>\n<map name='m'>\n<area shape='rect' coords='0,0,1,1' href='http://a/'>\n"
                           "<area shape='rect' coords='1,1,2,2' onclick='x()'>\n"
                           "<area shape='rect' coords='2,2,3,3' href='http://b/'>\n"
                           "<area shape='circle' coords='5,5,2' href='http://c/'>\n</map></body></html>";
  EXPECT_EQ(Walk(html), 0);
  auto naming = [this](uint16_t signature, uint16_t element) {
    size_t n = 0;
    for (cdrecord_info* r : Of(signature)) n += Word(r, 4) == element;
    return n;
  };
  EXPECT_EQ(naming(kSigBegin, kSigImageMapArea), 3u);
  EXPECT_EQ(naming(kSigEnd, kSigImageMap), 1u);
}

// A mapped picture in a table cell: its map and the rest of the cell stay
// in the cell, before the table's end.
TEST_F(ImageImport, AMappedPictureInACellKeepsItsCellsContentInTheCell) {
  const std::string html = std::string("<html><body><table><tr><td><img usemap='#m' src='data:image/gif;base64,") +
                           kGifBase64 + "'>after</td></tr></table><map name='m'>"
                           "<area shape='rect' coords='0,0,1,1' href='http://a/'>"
                           "<area shape='rect' coords='1,1,2,2' href='http://b/'></map></body></html>";
  EXPECT_EQ(Walk(html), 0);
  std::vector<uint16_t> order;
  cdrecord_info* node = import_->list_tail;
  while (node && node->prev) node = node->prev;
  size_t table_end = 0, text = 0, map_end = 0, areas = 0;
  for (; node; node = node->next) {
    order.push_back(node->record_type);
    if (node->record_type == kSigTableEnd) table_end = order.size();
    if (node->record_type == kSigText && node->record_length >= 13 && std::memcmp(node->data + 8, "after", 5) == 0)
      text = order.size();
    if (node->record_type == kSigEnd && Word(node, 4) == kSigImageMap) map_end = order.size();
    if (node->record_type == kSigBegin && Word(node, 4) == kSigImageMapArea) ++areas;
  }
  EXPECT_EQ(areas, 2u);
  ASSERT_NE(table_end, 0u);
  ASSERT_NE(text, 0u);
  ASSERT_NE(map_end, 0u);
  EXPECT_LT(map_end, text);
  EXPECT_LT(text, table_end);
}

// Whatever an earlier call left in the session's return area is no code of
// the page: a positioned div's layer gets no hide formula from it, and no
// record of the page holds it, an image map's area included, while the
// session's code kind is a formula.
TEST_F(ImageImport, AStaleReturnAreaTextIsNeitherAHideFormulaNorAnAreaAction) {
  const std::string stale = "left over by another call";
  std::memcpy(session_.ReturnArea, stale.c_str(), stale.size() + 1);
  session_.ReturnLength = uint16_t(stale.size());
  session_.Globals->HotspotCodeKind = 1;
  const std::string html = std::string("<html><body><div style='position:absolute;left:10px'>a</div>"
                                       "<img usemap='#m' src='data:image/gif;base64,") +
                           kGifBase64 + "'><map name='m'><area shape='rect' coords='0,0,1,1' href='http://a/'></map></body></html>";
  EXPECT_EQ(Walk(html), 0);
  size_t layers = 0;
  size_t areas = 0;
  for (cdrecord_info* r : Of(kSigBegin)) {
    layers += Word(r, 4) == kSigLayer;
    areas += Word(r, 4) == kSigImageMapArea;
  }
  ASSERT_EQ(layers, 1u);
  ASSERT_EQ(areas, 1u);
  EXPECT_TRUE(Of(kSigHideFormula).empty());
  EXPECT_FALSE(AnyRecordHolds(stale));
}

// Pictures find their maps by name in any case, before or after them; of
// two maps of one name the first found serves.
TEST_F(ImageImport, PicturesShareTheFirstMapOfTheirName) {
  const std::string image = std::string("src='data:image/gif;base64,") + kGifBase64 + "'>";
  auto areas = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "<area shape='rect' coords='0,0,1,1' href='http://a/" + std::to_string(i) + "'>";
    return out;
  };
  const std::string html = "<html><body><map name='a'>" + areas(1) + "</map><img usemap='#B' " + image +
                           "<img usemap='#A' " + image + "<img usemap='#none' " + image + "<div><map name='A'>" +
                           areas(3) + "</map></div><map name='b'>" + areas(2) + "</map></body></html>";
  EXPECT_EQ(Walk(html), 0);
  size_t begun = 0;
  for (cdrecord_info* r : Of(kSigBegin)) begun += Word(r, 4) == kSigImageMapArea;
  EXPECT_EQ(begun, 3u) << "two areas of b, one of the first a";
}

TEST_F(ImageImport, InsideALinkTheLinkIconIsNoPicture) {
  EXPECT_EQ(Walk("<html><body><a href='http://h/x'><img src='../icons/doclink.gif'>t</a></body></html>"), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 0u);
}

TEST_F(ImageImport, SameDocumentLinkNamesTheDecodedAnchor) {
  EXPECT_EQ(Walk("<html><body><a href='#sec%202'>to section</a></body></html>"), 0);
  EXPECT_TRUE(AnyRecordHolds("sec 2"));
  EXPECT_EQ(import_->in_link, 0);
}

// A hand-built source record list: records and their places in the item.
struct SourceList {
  std::vector<std::vector<uint8_t>> bytes;
  // each node with the slot a loaded graphic keeps its place in
  struct slotted_node {
    cdrecord_info node;
    void* side;
  };
  std::vector<slotted_node> nodes;
  offset_side_block place{0x1a4, 0};
  rtbody_info list{};

  void Add(uint16_t signature, std::vector<uint8_t> record) { bytes.push_back(std::move(record)), sigs.push_back(signature); }
  void Link() {
    nodes.resize(bytes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].node = cdrecord_info{sigs[i], uint32_t(bytes[i].size()), uint32_t(i + 1), kNodeSideSlot, bytes[i].data(),
                                    i + 1 < nodes.size() ? &nodes[i + 1].node : nullptr, i ? &nodes[i - 1].node : nullptr};
      SetSideBlock(&nodes[i].node, sigs[i] == kSigGraphic ? &place : nullptr);
    }
    list.item_name = "Body";
    list.first_record = &nodes[0].node;
  }
  std::vector<uint16_t> sigs;
};

std::vector<uint8_t> Marker(uint16_t signature, uint16_t element) {
  return {uint8_t(signature), 6, 1, 0, uint8_t(element), uint8_t(element >> 8)};
}
std::vector<uint8_t> GraphicRecord() {
  std::vector<uint8_t> r(28);
  r[0] = kSigGraphic;
  r[2] = 28;
  return r;
}
std::vector<uint8_t> AltRecord(const std::string& text) {
  std::vector<uint8_t> r(12 + text.size());
  r[0] = 0xCA, r[1] = 0xFF, r[2] = uint8_t(r.size()), r[4] = uint8_t(text.size());
  std::memcpy(r.data() + 12, text.data(), text.size());
  return r;
}

TEST_F(ImageImport, RenderedGraphicIsCopiedFromTheSourceRecords) {
  SourceList framed;
  framed.Add(kSigBegin, Marker(kSigBegin, kSigGraphic));
  framed.Add(kSigGraphic, GraphicRecord());
  framed.Add(kSigAltText, AltRecord("old"));
  framed.Add(kSigVerticalAlign, {uint8_t(kSigVerticalAlign), 4, 2, 0});
  framed.Add(kSigEnd, Marker(kSigEnd, kSigGraphic));
  framed.Add(kSigText, {0x85, 0xFF, 8, 0, 0, 0, 0, 0});
  framed.Link();
  item_->Backend->HtmlSourceRecords = &framed.list;
  EXPECT_EQ(Walk("<html><body><img width=50 height=40 alt=new align=left "
                 "src='http://h/db.nsf/0/x/Body/0.1A4?OpenElement&amp;FieldElemFormat=gif'></body></html>"),
            0);
  item_->Backend->HtmlSourceRecords = nullptr;
  ASSERT_EQ(Of(kSigGraphic).size(), 1u);
  const cdrecord_info* graphic = Of(kSigGraphic)[0];
  EXPECT_EQ(Word(graphic, 6), 50);
  EXPECT_EQ(Word(graphic, 8), 40);
  EXPECT_EQ(Word(graphic, 22), 1);
  EXPECT_EQ(graphic->data[24], 2);
  EXPECT_EQ(graphic->data[25] & 1, 1);
  EXPECT_EQ(Of(kSigBegin).size(), 1u);  // the group's own begin, no new one
  EXPECT_EQ(Of(kSigEnd).size(), 1u);
  EXPECT_TRUE(AnyRecordHolds("new"));
  EXPECT_FALSE(AnyRecordHolds("old"));
  EXPECT_TRUE(Of(kSigVerticalAlign).empty());  // "left" is no vertical alignment
  ASSERT_EQ(Of(kSigFloatPosition).size(), 1u);
  EXPECT_EQ(Of(kSigFloatPosition)[0]->data[2], 1);
  // The loaded records stay as they were.
  EXPECT_EQ(framed.bytes[1], GraphicRecord());
  EXPECT_EQ(framed.bytes[2], AltRecord("old"));
}

// The alternate text a copied framed picture takes from the page in place
// of its own is cut to 256 bytes between two characters.
TEST_F(ImageImport, ACopiedPicturesAltTextIsCutBetweenCharacters) {
  SourceList framed;
  framed.Add(kSigBegin, Marker(kSigBegin, kSigGraphic));
  framed.Add(kSigGraphic, GraphicRecord());
  framed.Add(kSigAltText, AltRecord("old"));
  framed.Add(kSigEnd, Marker(kSigEnd, kSigGraphic));
  framed.Link();
  item_->Backend->HtmlSourceRecords = &framed.list;
  std::string alt;
  for (int i = 0; i < 100; ++i) alt += "\xE4\xB8\xAD";  // three Notes bytes each
  EXPECT_EQ(Walk("<html><head><meta charset='utf-8'></head><body><img alt='" + alt +
                 "' src='http://h/db.nsf/0/x/Body/0.1A4?OpenElement&amp;FieldElemFormat=gif'></body></html>"),
            0);
  item_->Backend->HtmlSourceRecords = nullptr;
  ASSERT_EQ(Of(kSigAltText).size(), 1u);
  const cdrecord_info* record = Of(kSigAltText).at(0);
  const std::string stored(reinterpret_cast<const char*>(record->data) + alt_text::kHead,
                           record->record_length - alt_text::kHead);
  EXPECT_EQ(plat::LmbcsToUtf8(stored), alt.substr(0, 85 * 3));
}

// A framed group whose end record is missing ends where the picture's
// records end: the text after it stays out of the copy, and the copy is
// closed.
TEST_F(ImageImport, AFramedGraphicWithoutItsEndIsCopiedUpToTheText) {
  SourceList framed;
  framed.Add(kSigBegin, Marker(kSigBegin, kSigGraphic));
  framed.Add(kSigGraphic, GraphicRecord());
  framed.Add(kSigAltText, AltRecord("old"));
  framed.Add(kSigText, {0x85, 0xFF, 13, 0, 0, 0, 0, 0, 'l', 'a', 't', 'e', 'r'});
  framed.Add(kSigParagraph, {0x81, 2});
  framed.Link();
  item_->Backend->HtmlSourceRecords = &framed.list;
  EXPECT_EQ(Walk("<html><body><img src='http://h/db.nsf/0/x/Body/0.1A4?OpenElement&amp;FieldElemFormat=gif'>"
                 "</body></html>"),
            0);
  item_->Backend->HtmlSourceRecords = nullptr;
  ASSERT_EQ(Of(kSigGraphic).size(), 1u);
  EXPECT_TRUE(AnyRecordHolds("old"));
  EXPECT_FALSE(AnyRecordHolds("later"));
  ASSERT_EQ(Of(kSigBegin).size(), 1u);
  ASSERT_EQ(Of(kSigEnd).size(), 1u);
  EXPECT_EQ(Word(Of(kSigEnd)[0], 4), kSigGraphic);
  bool after_graphic = false;
  for (const cdrecord_info* r = Of(kSigGraphic)[0]; r; r = r->next)
    after_graphic = after_graphic || r == Of(kSigEnd)[0];
  EXPECT_TRUE(after_graphic);
}

TEST_F(ImageImport, CopyingARenderedGraphicIsTraced) {
  SourceList framed;
  framed.Add(kSigBegin, Marker(kSigBegin, kSigGraphic));
  framed.Add(kSigGraphic, GraphicRecord());
  framed.Add(kSigEnd, Marker(kSigEnd, kSigGraphic));
  framed.Link();
  SourceList bare;
  bare.Add(kSigGraphic, GraphicRecord());
  bare.Add(kSigText, {0x85, 0xFF, 8, 0, 0, 0, 0, 0});
  bare.Link();
  const std::string img = "<img width=50 height=40 src='http://h/db.nsf/0/x/Body/0.1A4?OpenElement&amp;FieldElemFormat=gif'>";
  struct Case {
    SourceList* source;
    std::vector<std::string> traces;
  } cases[] = {
      {&framed,
       {"Resolved another way #2", "Resolved another way #3", "Looking for graphic record #1",
        "Updating graphic record #2a width=50 height=40", "Resolved another way #4 found=True",
        "Resolved another way #7 found=True"}},
      {&bare, {"Looking for graphic record #3", "Looking for graphic record #4 width=50 height=40"}},
  };
  setenv("TarnoDebug", "3", 1);
  for (const Case& c : cases) {
    item_->Backend->HtmlSourceRecords = &c.source->list;
    (void)Walk("<html><body>" + img + "</body></html>");  // the traces are what counts
  }
  item_->Backend->HtmlSourceRecords = nullptr;
  (void)Walk("<html><body>" + img + "</body></html>");
  unsetenv("TarnoDebug");
  std::ifstream file(data_dir().File("log.txt"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const Case& c : cases)
    for (const std::string& trace : c.traces) EXPECT_NE(log.find(trace), std::string::npos) << trace << "\n" << log;
  EXPECT_NE(log.find("Resolved another way #4 found=False"), std::string::npos) << log;  // no source records
}

// An HTML-attributes record: id "i", the extra text, name "n".
std::vector<uint8_t> IdNameRecord(const std::string& extra) {
  std::vector<uint8_t> r(26 + 1 + extra.size() + 1);
  r[0] = 0x7A, r[1] = 0xFF, r[2] = uint8_t(r.size()), r[4] = 1, r[12] = uint8_t(extra.size()), r[14] = 1;
  r[26] = 'i';
  std::memcpy(r.data() + 27, extra.data(), extra.size());
  r.back() = 'n';
  return r;
}

TEST_F(ImageImport, ACopiedGraphicsHtmlAttributesTakeTheElementsSpacing) {
  struct Case {
    const char* extra;
    const char* attributes;
    std::string expected;  // the extra text written
  } cases[] = {
      {"hspace=\"5\" ", "hspace=5", "hspace=\"5\" "},              // the same value: unchanged
      {"hspace=\"5\" ", "hspace=10", "hspace=\"10\" "},            // another: replaced, one byte longer
      {"hspace=\"5\" title=\"t\"", "", std::string(11, ' ') + "title=\"t\""},  // gone from the element: blanked
      {"", "hspace=3 vspace=4", "hspace=\"3\" vspace=\"4\" "},       // new on the element: added
      {"vspace=\"ab\"", "vspace=AB", "vspace=\"ab\""},               // any case is the same value
      // A value that would end its quotes is no spacing to write.
      {"", "hspace='1\" onerror=\"x'", ""},
      {"hspace=\"5\" ", "hspace='5\" title=\"t'", ""},
  };
  for (const Case& c : cases) {
    SourceList framed;
    framed.Add(kSigBegin, Marker(kSigBegin, kSigGraphic));
    framed.Add(kSigGraphic, GraphicRecord());
    framed.Add(kSigHtmlAttributes, IdNameRecord(c.extra));
    framed.Add(kSigEnd, Marker(kSigEnd, kSigGraphic));
    framed.Link();
    const size_t before = Of(kSigHtmlAttributes).size();
    item_->Backend->HtmlSourceRecords = &framed.list;
    EXPECT_EQ(Walk(std::string("<html><body><img ") + c.attributes +
                   " src='http://h/db.nsf/0/x/Body/0.1A4?OpenElement&amp;FieldElemFormat=gif'></body></html>"),
              0);
    item_->Backend->HtmlSourceRecords = nullptr;
    ASSERT_EQ(Of(kSigHtmlAttributes).size(), before + 1) << c.extra;  // one record, edited or replaced
    EXPECT_EQ(IdNameRecord(c.expected), std::vector<uint8_t>(Of(kSigHtmlAttributes).back()->data,
                                                             Of(kSigHtmlAttributes).back()->data +
                                                                 Of(kSigHtmlAttributes).back()->record_length))
        << c.extra;
    EXPECT_EQ(framed.bytes[2], IdNameRecord(c.extra));  // the loaded record stays as it was
  }
}

TEST_F(ImageImport, UnframedRenderedGraphicGetsItsOwnGroup) {
  SourceList bare;
  bare.Add(kSigGraphic, GraphicRecord());
  bare.Add(kSigAltText, AltRecord("kept"));
  bare.Add(kSigText, {0x85, 0xFF, 8, 0, 0, 0, 0, 0});
  bare.Add(kSigAltText, AltRecord("after"));
  bare.Link();
  item_->Backend->HtmlSourceRecords = &bare.list;
  EXPECT_EQ(Walk("<html><body><img src='Body/0.1a4?OpenElement&amp;FieldElemFormat=gif'></body></html>"), 0);
  item_->Backend->HtmlSourceRecords = nullptr;
  ASSERT_EQ(Of(kSigBegin).size(), 1u);
  ASSERT_EQ(Of(kSigEnd).size(), 1u);
  EXPECT_EQ(Word(Of(kSigGraphic)[0], 6), 0);  // no size given: left as it was
  EXPECT_TRUE(AnyRecordHolds("kept"));
  EXPECT_FALSE(AnyRecordHolds("after"));
}

TEST_F(ImageImport, TheDocLinkPlaceholderBecomesTheLinkIcon) {
  import_->resolve_doclinks = 1;
  const std::string href = "notes://srv/0123456789ABCDEF/" + std::string(32, 'a') + "?OpenView";
  EXPECT_EQ(Walk("<html><body><a href='" + href + "'><span>link</span></a>" + "<a href='" + href +
                 "'><b> </b></a></body></html>"),
            0);
  // The first is the icon alone, its placeholder gone from the tree; the
  // second has neither text nor picture and makes no link.
  size_t links = 0;
  for (cdrecord_info* begin : Of(kSigBegin)) links += Word(begin, 4) == kSigDocLinkInline;
  EXPECT_EQ(links, 1u);
  EXPECT_FALSE(AnyRecordHolds("link"));
  EXPECT_EQ(csstest::FindElement(parsed_->root, "span"), nullptr);
}

TEST_F(ImageImport, RenderedGraphicOfAnotherDocument) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  testsupport::CdStream body{GraphicRecord(), {0x85, 0xFF, 8, 0, 0, 0, 0, 0}};
  const plat::NOTEID other = db_.AddDocument({testsupport::CompositeItem("Body", body)});
  testsupport::OpenNote note(db_.handle(), other);
  char unid[kUNIDTextSize] = {};
  FormatNoteUNID(note.handle(), unid);
  // Where the loader places the stored graphic.
  std::string place;
  {
    KavelRTItem probe(&session_);
    ASSERT_EQ(probe.ConnectBackend(note.handle(), "Body", 0), 0);
    rtbody_info* list = LoadRichTextRecords(&probe, nullptr, 0, 0, nullptr);
    ASSERT_TRUE(list && list->first_record && SideBlockOf(list->first_record));
    const auto* at = static_cast<const offset_side_block*>(SideBlockOf(list->first_record));
    char text[32];
    std::snprintf(text, sizeof text, "%d.%x", at->segment_index, at->offset);
    place = text;
    (void)FreeRecordList(&session_, list);
    TARNO_FREE(&session_, list);
  }
  const std::string src = std::string("http://h/data/db.nsf/0/") + unid + "/Body/" + place +
                          "?OpenElement&amp;FieldElemFormat=gif";
  std::snprintf(import_->base_path, sizeof import_->base_path, "data/db.nsf");
  EXPECT_EQ(Walk("<html><body><img width=20 height=10 src='" + src + "'></body></html>"), 0);
  ASSERT_EQ(Of(kSigGraphic).size(), 1u);
  EXPECT_EQ(Word(Of(kSigGraphic)[0], 6), 20);
  EXPECT_EQ(Of(kSigBegin).size(), 1u);
}

// The item a rendered graphic's address names is read by its whole name: a
// longer name that begins with a stored item's names another item.
TEST_F(ImageImport, ARenderedGraphicsItemIsNamedWhole) {
  item_->DatabaseHandle = db_.handle();
  std::snprintf(import_->base_path, sizeof import_->base_path, "data/db.nsf");
  for (const std::string& stored : {std::string(31, 'B'), std::string(100, 'C')}) {
    testsupport::CdStream body{GraphicRecord(), {0x85, 0xFF, 8, 0, 0, 0, 0, 0}};
    const plat::NOTEID other = db_.AddDocument({testsupport::CompositeItem(stored, body)});
    testsupport::OpenNote note(db_.handle(), other);
    char unid[kUNIDTextSize] = {};
    FormatNoteUNID(note.handle(), unid);
    std::string place;
    {
      KavelRTItem probe(&session_);
      ASSERT_EQ(probe.ConnectBackend(note.handle(), stored.c_str(), 0), 0);
      rtbody_info* list = LoadRichTextRecords(&probe, nullptr, 0, 0, nullptr);
      ASSERT_TRUE(list && list->first_record && SideBlockOf(list->first_record));
      const auto* at = static_cast<const offset_side_block*>(SideBlockOf(list->first_record));
      char text[32];
      std::snprintf(text, sizeof text, "%d.%x", at->segment_index, at->offset);
      place = text;
      (void)FreeRecordList(&session_, list);
      TARNO_FREE(&session_, list);
    }
    for (const std::string& name : {stored, stored + "x"}) {
      const std::string src = std::string("http://h/data/db.nsf/0/") + unid + "/" + name + "/" + place +
                              "?OpenElement&amp;FieldElemFormat=gif";
      EXPECT_EQ(Walk("<html><body><img width=20 height=10 src='" + src + "'></body></html>"), 0);
      // The stored graphic is copied; a picture not found keeps its address.
      EXPECT_EQ(AnyRecordHolds(name + "/" + place), name != stored) << stored.size() << " " << name.size();
    }
  }
}

TEST_F(ImageImport, NotesLinksByReplicaAndTheirPictures) {
  import_->resolve_doclinks = 1;
  const std::string view(32, 'a'), doc(32, 'b');
  const std::string img = std::string("<img src='data:image/gif;base64,") + kGifBase64 + "'>";
  // A text link, a picture link (its picture is the link's icon) and a
  // picture after both, which stays.
  EXPECT_EQ(Walk("<html><body><a href='/__0123456789ABCDEF.nsf/" + view + "/" + doc +
                 "?OpenDocument'>text</a><a href='notes://srv/0123456789ABCDEF/" + view + "?OpenView'>" + img +
                 "</a>" + img + "</body></html>"),
            0);
  EXPECT_EQ(import_->skip_next_image, 0);
  EXPECT_EQ(Of(kSigImageHeader).size(), 1u);  // the picture after the links
  size_t links = 0;
  for (cdrecord_info* begin : Of(kSigBegin)) links += Word(begin, 4) == kSigDocLinkInline;
  EXPECT_EQ(links, 2u);
  EXPECT_TRUE(AnyRecordHolds("text"));
  EXPECT_EQ(import_->in_link, 0);
}

// The view and document IDs of the Notes link written last (the link
// record's 16-byte view and note parts): whether each is set.
std::pair<bool, bool> LinkIdsSet(const std::vector<cdrecord_info*>& links) {
  if (links.empty()) return {false, false};
  const uint8_t* ids = links.back()->data + 4 + 8;
  auto set = [](const uint8_t* p) { return std::any_of(p, p + 16, [](uint8_t b) { return b != 0; }); };
  return {set(ids), set(ids + 16)};
}

TEST_F(ImageImport, NotesLinksToOtherDatabasesReadTheirIdsByForm) {
  import_->resolve_doclinks = 1;
  const std::string view = "0123456789abcdef0123456789abcdef", doc = "fedcba9876543210fedcba9876543210";
  const std::string replica = "0123456789ABCDEF";
  struct Case {
    std::string href;
    bool view, note;
  } cases[] = {
      // notes: URLs name the IDs by position.
      {"notes://srv/" + replica + "/" + view, true, false},
      {"notes://srv/" + replica + "/" + view + "/" + doc, true, true},
      {"notes://srv/" + replica + "/" + view + "?OpenView", true, false},
      {"notes://srv/" + replica + "/" + view + "/" + doc + "?OpenDocument", true, true},
      {"notes://srv/" + replica + "/" + view + "x", false, false},
      // Web URLs by the command they open.
      {"http://h/__" + replica + ".nsf/" + view + "/" + doc + "?OpenDocument", true, true},
      {"http://h/__" + replica + ".nsf/" + view + "?OpenView", true, false},
      {"http://h/__" + replica + ".nsf/" + view + "/" + doc, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Walk("<html><body><a href='" + c.href + "'><img src='x.gif'></a></body></html>"), 0) << c.href;
    EXPECT_EQ(LinkIdsSet(Of(kSigDocLinkInline)), std::make_pair(c.view, c.note)) << c.href;
  }
}

// Links by a path of this database (or of "/__<replica>.nsf" at the start)
// read the view ID before a "/" under OpenDocument, before "?" or "!" under
// OpenView, or from a bare "<view>/<document>" (ended by the end or "#"),
// and then the document ID; "0/" stands for the default view.
TEST_F(ImageImport, NotesLinksByAPathOfThisDatabaseReadTheirIds) {
  import_->resolve_doclinks = 1;
  std::snprintf(import_->base_path, sizeof import_->base_path, "data/db.nsf");
  const std::string view = "0123456789abcdef0123456789abcdef", doc = "fedcba9876543210fedcba9876543210";
  struct Case {
    std::string href;
    bool view, note;
  } cases[] = {
      {"/data/db.nsf/" + view + "/" + doc + "?OpenDocument", true, true},
      {"/data/db.nsf/" + view + "/" + doc + "!OpenDocument", true, true},
      {"/data/db.nsf/" + view + "?OpenView", true, false},
      {"/data/db.nsf/" + view + "!OpenView", true, false},
      {"/DATA/DB.NSF/" + view + "/" + doc, true, true},
      {"/data/db.nsf/" + view + "/" + doc + "#part", true, true},
      {"/data/db.nsf/" + view + "/" + doc + "x", false, false},
      {"/data/db.nsf/" + view + "/" + doc.substr(1) + "?OpenDocument", true, false},
      {"/data/db.nsf/0/" + doc + "?OpenDocument", false, true},  // a database without a default view
      {"/data/db.nsf/" + view + "?OpenDocument", false, false},
      {"/__0123456789ABCDEF.nsf/" + view + "/" + doc + "?OpenDocument", true, true},
  };
  for (const Case& c : cases) {
    const size_t before = Of(kSigDocLinkInline).size();
    ASSERT_EQ(Walk("<html><body><a href='" + c.href + "'><img src='x.gif'></a></body></html>"), 0) << c.href;
    ASSERT_EQ(Of(kSigDocLinkInline).size(), before + 1) << c.href;
    EXPECT_EQ(LinkIdsSet(Of(kSigDocLinkInline)), std::make_pair(c.view, c.note)) << c.href;
  }
}

// A link to another database whose text is one text shows it in the font
// of its element; a link over several texts shows them all, as one.
TEST_F(ImageImport, ANotesLinkToAnotherDatabaseShowsItsTexts) {
  import_->resolve_doclinks = 1;
  const std::string href = "notes://srv/0123456789ABCDEF/" + std::string(32, 'a');
  const struct {
    const char* content;
    std::vector<std::string> texts;
    bool italic;  // the first text keeps the italic of its element
  } cases[] = {
      {"<i>first</i>", {"first", " after"}, true},
      {"<i>first</i> <b>second</b>", {"first second", " after"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const size_t texts_before = Of(kSigText).size(), ends_before = Of(kSigHotspotEndV4).size();
    EXPECT_EQ(Walk("<html><body><p><a href='" + href + "'>" + c.content + "</a> after</p></body></html>"), 0);
    std::vector<std::string> texts;
    uint8_t first_attributes = 0;
    const std::vector<cdrecord_info*> records = Of(kSigText);
    for (size_t i = texts_before; i < records.size(); ++i) {
      const cdrecord_info* r = records[i];
      const std::string text(reinterpret_cast<char*>(r->data) + 8, r->record_length - 8);
      if (text.find("first") != std::string::npos)
        first_attributes = FontIdAttributes(uint32_t(Word(r, 4) | (uint32_t(Word(r, 6)) << 16)));
      if (!text.empty()) texts.push_back(text);
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ((first_attributes & kFontItalic) == kFontItalic, c.italic);
    EXPECT_EQ(Of(kSigHotspotEndV4).size(), ends_before + 1);
    EXPECT_EQ(import_->skip_link_text, 0);
    EXPECT_EQ(import_->font_colour[0], '\0');  // the link's font spec ends with it
  }
}

// The data of the file hotspots written: stored name and label.
std::vector<std::string> FileHotspots(const std::vector<cdrecord_info*>& begins) {
  std::vector<std::string> out;
  for (cdrecord_info* r : begins)
    if (Word(r, 4) == 4) out.emplace_back(reinterpret_cast<char*>(r->data) + 12, Word(r, 10));
  return out;
}

TEST_F(ImageImport, LinksToFilesOfTheDocument) {
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "report.pdf", 0), 0);
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "a_1.pdf", 0), 0);
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "a.pdf", 0), 0);
  mime_file_image entry{};
  std::strcpy(entry.name, "a.pdf");
  std::strcpy(entry.second_name, "a_1.pdf");
  item_->Backend->FileImages = &entry;
  import_->auto_attach_files = 1;
  const std::string unid = OwnDocumentUnid(action_.get());
  const std::string base = "/db.nsf/0/" + unid + "/$File/";
  EXPECT_EQ(Walk("<html><body><a href='" + base + "report.pdf'>report.pdf</a> and <a href='" + base +
                 "a.pdf'>a.pdf</a> and <a href='" + base + "none.pdf'>gone</a></body></html>"),
            0);
  item_->Backend->FileImages = nullptr;
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)),
            (std::vector<std::string>{std::string("report.pdf\0report.pdf\0", 22), std::string("a_1.pdf\0a.pdf\0", 14)}));
  EXPECT_EQ(entry.in_use, 1);
  // Each file link shows a drawn icon in place of its text.
  EXPECT_EQ(Of(kSigGraphic).size(), 2u);
  for (cdrecord_info* text : Of(kSigText))
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text->data) + 8, text->record_length - 8).find(".pdf"),
              std::string::npos);
  // An attachment the document lacks leaves a web link.
  EXPECT_TRUE(AnyRecordHolds("none.pdf"));
}

TEST_F(ImageImport, AFileLinkPictureOfTheRenderedIconRemovesThatIcon) {
  for (const char* name : {"report.pdf", "report.pdf.icon.gif"})
    ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, name, 0), 0) << name;
  import_->auto_attach_files = 1;
  const std::string base = "/db.nsf/0/" + OwnDocumentUnid(action_.get()) + "/$File/";
  EXPECT_EQ(Walk("<html><body><a href='" + base + "report.pdf'><img alt='Quarterly report' src='" + base +
                 "report.pdf.icon.gif'></a><a href='" + base + "report.pdf'><img src='x.icon.gif/report.pdf'></a>"
                 "</body></html>"),
            0);
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)),
            (std::vector<std::string>{std::string("report.pdf\0Quarterly report\0", 28),
                                      std::string("report.pdf\0report.pdf\0", 22)}));
  char icon[] = "report.pdf.icon.gif", file[] = "report.pdf";
  EXPECT_EQ(AttachmentExists(note_, icon, 0, 0), 0);
  EXPECT_EQ(AttachmentExists(note_, file, 0, 0), 1);  // a src that only mentions an icon removes nothing
}

// A link to the rendered icon itself keeps the attachment its hotspot names.
TEST_F(ImageImport, AFileLinkToARenderedIconKeepsThatAttachment) {
  ASSERT_EQ(plat::AttachBytes(note_, "GIF89a", 6, "a.pdf.icon.gif", 0), 0);
  import_->auto_attach_files = 1;
  const std::string base = "/db.nsf/0/" + OwnDocumentUnid(action_.get()) + "/$File/";
  EXPECT_EQ(Walk("<html><body><a href='" + base + "a.pdf.icon.gif'><img alt='icon' src='" + base +
                 "a.pdf.icon.gif'></a></body></html>"),
            0);
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)), (std::vector<std::string>{std::string("a.pdf.icon.gif\0icon\0", 20)}));
  char icon[] = "a.pdf.icon.gif";
  EXPECT_EQ(AttachmentExists(note_, icon, 0, 0), 1);
}

// The drawn icon of a file link takes the place of the link's content: a
// map among it is gone, and a picture after the link that names it gets no
// areas (the picture before the link got them).
TEST_F(ImageImport, AMapInsideAFileLinkIsGoneForThePicturesAfterIt) {
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "report.pdf", 0), 0);
  import_->auto_attach_files = 1;
  const std::string base = "/db.nsf/0/" + OwnDocumentUnid(action_.get()) + "/$File/";
  const std::string image = std::string("<img usemap='#m' src='data:image/gif;base64,") + kGifBase64 + "'>";
  EXPECT_EQ(Walk("<html><body>" + image + "<a href='" + base +
                 "report.pdf'>report.pdf<map name='m'><area shape='rect' coords='0,0,1,1' href='http://a/'></map></a>" +
                 image + "</body></html>"),
            0);
  size_t areas = 0;
  for (cdrecord_info* r : Of(kSigBegin)) areas += Word(r, 4) == kSigImageMapArea;
  EXPECT_EQ(areas, 1u);
  EXPECT_EQ(Of(kSigGraphic).size(), 3u);  // two pictures and the drawn icon
}

// A file link of the document draws its icon from the FileIcon= resource.
TEST_F(ImageImport, AFileLinksIconIsTheResourceThatFileIconNames) {
  item_->DatabaseHandle = db_.handle();
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "report.pdf", 0), 0);
  const std::string page = "<html><body><a href='/db.nsf/0/" + OwnDocumentUnid(action_.get()) +
                           "/$File/report.pdf'>report.pdf</a></body></html>";
  auto drawn = [&](const char* options) {
    ReleaseImportContext(action_.get(), import_, true);
    import_ = CreateImportContext(&session_);
    DivertRecordWriter(action_.get(), import_);
    import_->auto_attach_files = 1;
    EXPECT_EQ(Walk(page, options), 0);
    std::string bytes;
    for (cdrecord_info* r : Of(kSigImageSegment)) bytes.append(reinterpret_cast<char*>(r->data), r->record_length);
    return bytes;
  };
  const std::string built_in = drawn("");
  ASSERT_FALSE(built_in.empty());
  testsupport::ByteWriter header;
  header.U16(1).U16(1).U16(1).U32(uint32_t(sizeof kGif)).U32(0).Zeros(6);
  testsupport::CdStream image{testsupport::Record(kSigImageHeader, header.bytes(), testsupport::HeaderForm::Long)};
  testsupport::ByteWriter segment;
  segment.U16(uint16_t(sizeof kGif)).U16(uint16_t(sizeof kGif)).Text(std::string(reinterpret_cast<const char*>(kGif), sizeof kGif));
  image.Add(testsupport::Record(kSigImageSegment, segment.bytes(), testsupport::HeaderForm::Long));
  for (const char* name : {"mine.gif", "custom/fileicon/pdf.gif"})
    db_.AddDesignNote(testsupport::DesignKind::ImageResource, name, {testsupport::CompositeItem("$ImageData", image)});
  EXPECT_EQ(drawn(""), built_in);  // a link of the document looks for no icon by the file's type
  EXPECT_NE(drawn("FileIcon=mine.gif"), built_in);
  EXPECT_EQ(drawn("FileIcon=absent.gif"), built_in);
}

TEST_F(ImageImport, AnImageViewLinkTracesHowItWasResolved) {
  item_->DatabaseHandle = db_.handle();
  import_->auto_attach_files = 1;
  setenv("TarnoDebug", "3", 1);
  std::snprintf(import_->image_view, sizeof import_->image_view, "Pictures");
  std::snprintf(import_->base_path, sizeof import_->base_path, "db.nsf");
  const plat::STATUS walked = Walk("<html><body><a href='/db.nsf/Pictures/k1/$File/a.pdf'>a.pdf</a></body></html>");
  unsetenv("TarnoDebug");
  EXPECT_EQ(walked, 0);
  EXPECT_EQ(Of(kSigHotspotBegin).size(), 1u);
  std::ifstream file(data_dir().File("log.txt"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Resolved as note id but error"), std::string::npos) << log;  // the view is not there
}

TEST_F(ImageImport, ResolvingAPictureIsTracedAtAHighDebugLevel) {
  const std::string product = session_.ProductName;
  struct Case {
    const char* body;
    std::vector<std::string> traces;
  } cases[] = {
      {"<img src='cid:abc'>",
       {product + ": Resolving image address 'cid:abc'", product + ": No image packets to match 'cid:abc'"}},
      {"<a href='http://h/x'><img src='../icons/doclink.gif'>t</a>", {"Inside first condition"}},
      {"<img src='/__0123456789ABCDEF.nsf/a.gif?OpenImageResource'>", {"Inside fifth plus condition"}},
  };
  setenv("TarnoDebug", "3", 1);
  for (const Case& c : cases) (void)Walk(std::string("<html><body>") + c.body + "</body></html>");  // the traces are what counts
  unsetenv("TarnoDebug");
  EXPECT_EQ(Walk("<html><body><img src='quiet.gif'></body></html>"), 0);
  std::ifstream file(data_dir().File("log.txt"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const Case& c : cases)
    for (const std::string& trace : c.traces) EXPECT_NE(log.find(trace), std::string::npos) << trace << "\n" << log;
  EXPECT_EQ(log.find("quiet.gif"), std::string::npos) << log;  // nothing is traced at the usual level
}

TEST_F(ImageImport, AFileLinksLabelIsHeldInTheNotesCharacterSet) {
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "report.pdf", 0), 0);
  import_->auto_attach_files = 1;
  const std::string base = "/db.nsf/0/" + OwnDocumentUnid(action_.get()) + "/$File/";
  char held[64] = {};
  const uint16_t n = TranslateToLMBCS(nullptr, "caf\xC3\xA9", 5, held, sizeof held, 171);
  ASSERT_NE(std::string(held, n), "caf\xC3\xA9");  // the sets differ for this text
  EXPECT_EQ(Walk("<html><body><a href='" + base + "report.pdf'>caf\xC3\xA9</a></body></html>"), 0);
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)),
            std::vector<std::string>{std::string("report.pdf\0", 11) + std::string(held, n) + '\0'});
}

// A file link's label is the whole text the link holds (a comment is none
// of it), held in the Notes character set, in any script, whether the page
// names its character set or not.
TEST_F(ImageImport, AFileLinksLabelIsItsWholeTextInTheNotesSet) {
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "report.pdf", 0), 0);
  import_->auto_attach_files = 1;
  const std::string base = "/db.nsf/0/" + OwnDocumentUnid(action_.get()) + "/$File/";
  std::string scripts;
  for (int i = 0; i < 40; ++i) scripts += "\xC3\xA9\xD0\x96\xE4\xB8\xAD\xD8\xB9";  // é Ж 中 ع: 360 bytes
  const struct {
    const char* head;
    std::string content;
    std::string label;  // UTF-8
  } cases[] = {
      {"", "<!--internal note-->", "report.pdf"},
      {"", scripts, scripts},
      {"<meta charset='utf-8'>", scripts, scripts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head + c.content.substr(0, 20));
    const size_t before = Of(kSigHotspotBegin).size();
    EXPECT_EQ(Walk(std::string("<html><head>") + c.head + "</head><body><a href='" + base + "report.pdf'>" +
                   c.content + "</a></body></html>"),
              0);
    import_->in_link = 0;
    ASSERT_EQ(Of(kSigHotspotBegin).size(), before + 1);
    EXPECT_EQ(FileHotspots({Of(kSigHotspotBegin).back()}),
              std::vector<std::string>{std::string("report.pdf\0", 11) + plat::Utf8ToLmbcs(c.label) + '\0'});
  }
}

// A link that the item's file list knows holds its label in the Notes
// character set too.
TEST_F(ImageImport, AFileListLinksLabelIsHeldInTheNotesSet) {
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "a_1.pdf", 0), 0);
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "a.pdf", 0), 0);
  mime_file_image entry{};
  std::strcpy(entry.name, "a.pdf");
  std::strcpy(entry.second_name, "a_1.pdf");
  std::strcpy(entry.third_name, "caf\xC3\xA9");
  item_->Backend->FileImages = &entry;
  import_->auto_attach_files = 1;
  const std::string base = "/db.nsf/0/" + OwnDocumentUnid(action_.get()) + "/$File/";
  EXPECT_EQ(Walk("<html><body><a href='" + base + "a.pdf'>caf\xC3\xA9</a></body></html>"), 0);
  item_->Backend->FileImages = nullptr;
  EXPECT_EQ(entry.in_use, 1);
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)),
            std::vector<std::string>{std::string("a_1.pdf\0", 8) + plat::Utf8ToLmbcs("caf\xC3\xA9") + '\0'});
}

// A file-list entry without a label takes a link's label only whole: one
// longer than the entry holds is not cut into it (inside a character), and
// the hotspot keeps the whole label.
TEST_F(ImageImport, AFileListEntryTakesOnlyAWholeLabel) {
  ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "a.pdf", 0), 0);
  mime_file_image entry{};
  std::strcpy(entry.name, "a.pdf");
  item_->Backend->FileImages = &entry;
  std::string title;
  for (int i = 0; i < 150; ++i) title += "\xC3\xA9";  // 300 bytes
  title += ".pdf";
  const std::string href = "xsp/.ibmmodres/domino/OpenAttachment/db.nsf/" + OwnDocumentUnid(action_.get()) + "/Body/a.pdf";
  EXPECT_EQ(Walk("<html><body><a title='" + title + "' href='" + href + "'>x</a></body></html>"), 0);
  item_->Backend->FileImages = nullptr;
  EXPECT_STREQ(entry.third_name, "");
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)),
            std::vector<std::string>{std::string("a.pdf\0", 6) + plat::Utf8ToLmbcs(title) + '\0'});
}

TEST_F(ImageImport, XPagesAttachmentLinksOfTheDocument) {
  for (const char* name : {"report.pdf", "report.pdf.icon.gif", "notes.txt", "keep.pdf", "a.pdf", "a_1.pdf"})
    ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, name, 0), 0) << name;
  mime_file_image entry{};
  std::strcpy(entry.name, "a.pdf");
  std::strcpy(entry.second_name, "a_1.pdf");
  item_->Backend->FileImages = &entry;
  mime_image_part part{};
  part.from_attachment = 1;
  part.attachment_name = const_cast<char*>("sent.png");
  import_->image_parts = &part;
  const std::string base = "xsp/.ibmmodres/domino/OpenAttachment/db.nsf/" + OwnDocumentUnid(action_.get()) + "/Body/";
  const std::string other = "xsp/.ibmmodres/domino/OpenAttachment/db.nsf/" + std::string(32, '1') + "/Body/";
  EXPECT_EQ(Walk("<html><body>"
                 // A picture: its alt text is the label, its icon attachment goes.
                 "<a href='" + base + "report.pdf'> <span><img alt='Quarterly' src='x/report.pdf.icon.gif'></span></a>"
                 // A title with a "." is the label; the text stays inside the hotspot.
                 "<a href='" + base + "notes.txt' title='the notes.txt'>read me</a>"
                 // A src that names no icon attachment removes nothing.
                 "<a href='" + base + "keep.pdf'><img src='x.icon.gif/keep.pdf'></a>"
                 // The file list's entry takes the link's label and gives the stored name.
                 "<a href='" + base + "a.pdf'>plain</a>"
                 // A picture of the page's message that came from an attachment.
                 "<a href='" + base + "sent.png'>s</a>"
                 // Not this document, a query, no such attachment: web links.
                 "<a href='" + other + "report.pdf'>o</a><a href='" + base + "report.pdf?x'>q</a>"
                 "<a href='" + base + "none.pdf'>n</a></body></html>"),
            0);
  item_->Backend->FileImages = nullptr;
  import_->image_parts = nullptr;
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)),
            (std::vector<std::string>{std::string("report.pdf\0Quarterly\0", 21), std::string("notes.txt\0the notes.txt\0", 24),
                                      std::string("keep.pdf\0keep.pdf\0", 18), std::string("a_1.pdf\0a.pdf\0", 14),
                                      std::string("sent.png\0sent.png\0", 18)}));
  EXPECT_EQ(entry.in_use, 1);
  EXPECT_STREQ(entry.third_name, "a.pdf");
  char icon[] = "report.pdf.icon.gif", kept[] = "keep.pdf";
  EXPECT_EQ(AttachmentExists(note_, icon, 0, 0), 0);
  EXPECT_EQ(AttachmentExists(note_, kept, 0, 0), 1);
  EXPECT_EQ(Of(kSigGraphic).size(), 2u);  // drawn icons for the two links with pictures
  EXPECT_TRUE(AnyRecordHolds("read me"));
  EXPECT_EQ(import_->in_link, 0);
  for (const std::string& url : {other + "report.pdf", base + "report.pdf?x", base + "none.pdf"})
    EXPECT_TRUE(AnyRecordHolds(url)) << url;
}

}  // namespace

namespace {

// The resource records written so far, as text.
std::vector<std::string> ResourceRecords(const std::vector<cdrecord_info*>& records) {
  std::vector<std::string> out;
  for (cdrecord_info* r : records) out.emplace_back(reinterpret_cast<char*>(r->data), r->record_length);
  return out;
}

TEST_F(ImageImport, ImageResourcesNamedByTheirPaths) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  for (const char* name : {"logo.gif", "icons/fileatt.gif", "icons/fileattsm.gif"})
    db_.AddDesignNote(testsupport::DesignKind::ImageResource, name);
  struct Case {
    const char* body;
    const char* resource;  // null: no picture at all
    bool editor = false;
    bool icon_drawn = false;
  } cases[] = {
      {"<img src='/images/logo.gif'>", "logo.gif"},
      {"<img src='/data/db.nsf/logo.gif?OpenImageResource'>", "logo.gif"},
      {"<img src='/__0123456789ABCDEF.nsf/logo.gif?OpenImageResource'>", "logo.gif"},
      {"<img src='cid:logo.gif' alt='logo.gif from __0123456789ABCDEF.nsf/x'>", "logo.gif", true},
      {"<a href='http://h/f'><img src='/icons/fileatt.gif'></a>", "icons/fileatt.gif"},
      {"<a href='http://h/f'><img src='/icons/vwicn005.gif'></a>", "icons/fileattsm.gif"},
  };
  ASSERT_EQ(CopyImportOptions(import_, "BasePathname=data/db.nsf", false), 0);
  ASSERT_EQ(ReadSharedImportOptions(action_.get(), import_), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    import_->resolve_local_resources = 1;
    import_->editor_html = c.editor;
    import_->attachment_icon = c.icon_drawn;
    std::snprintf(import_->base_path, sizeof import_->base_path, "data/db.nsf");
    const size_t resources = Of(kSigResource).size();
    const size_t graphics = Of(kSigGraphic).size() + Of(kSigBegin).size();
    parsed_ = testsupport::ParseHtmlText(std::string("<html><body>") + c.body + "</body></html>");
    import_->root = parsed_->root;
    import_->lexer = parsed_->lexer;
    ConvertHTMLNode(action_.get(), import_, csstest::FindElement(parsed_->root, "body"), 1);
    import_->root = nullptr;
    import_->lexer = nullptr;
    EXPECT_EQ(import_->status, 0);
    const std::vector<std::string> written = ResourceRecords(Of(kSigResource));
    if (!c.resource) {
      EXPECT_EQ(written.size(), resources);
      EXPECT_EQ(Of(kSigGraphic).size() + Of(kSigBegin).size(), graphics);
      continue;
    }
    ASSERT_GT(written.size(), resources);
    EXPECT_NE(written.back().find(c.resource), std::string::npos);
    EXPECT_EQ(written.back().find('?'), std::string::npos);
  }
}

// A document of the item's database: text items and one attachment.
plat::NOTEID AddDocumentWithFile(testsupport::TestDatabase& db, std::vector<testsupport::ItemSpec> items,
                                 const char* file) {
  const plat::NOTEID id = db.AddDocument(std::move(items));
  testsupport::OpenNote note(db.handle(), id);
  testsupport::CheckStatus(plat::AttachBytes(note.handle(), kGif, sizeof kGif, file, 0), "attach");
  testsupport::CheckStatus(plat::NoteUpdate(note.handle(), 0), "update");
  return id;
}

bool NoteExists(plat::DBHANDLE db, plat::NOTEID id) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db, id, 0, &note)) return false;
  plat::NoteClose(note);
  return true;
}

TEST_F(ImageImport, EditorNotesGiveTheirPictureAndAreReleased) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  test_views::AddView(db_.handle(), {"$RvmIV", "SELECT @All", false, {test_views::ColumnSpec("Key", "", true)}});
  const plat::NOTEID kept = AddDocumentWithFile(db_, {testsupport::TextItem("Key", "k1")}, "up.gif");
  const plat::NOTEID viewed = AddDocumentWithFile(db_, {testsupport::TextItem("Key", "k2")}, "up2.gif");
  const plat::NOTEID profiled = AddDocumentWithFile(db_, {testsupport::TextItem("AttachKey", "pk")}, "p.gif");
  plat::NOTEHANDLE profile = 0;
  ASSERT_EQ(plat::ProfileOpen(db_.handle(), "pk", 2, nullptr, 0, true, &profile), 0);
  ASSERT_EQ(plat::NoteUpdate(profile, 0), 0);
  plat::NoteClose(profile);
  char unid[kUNIDTextSize] = {};
  {
    testsupport::OpenNote note(db_.handle(), profiled);
    FormatNoteUNID(note.handle(), unid);
  }
  auto walk = [this](const std::string& src, const char* options) {
    return WalkEditorPage("<img src='/data/db.nsf" + src + "'>", options);
  };
  EXPECT_EQ(walk("/$RvmIV/k1/$File/up.gif", "PreserveImageNotes=Yes"), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
  EXPECT_TRUE(NoteExists(db_.handle(), kept));
  EXPECT_EQ(walk("/$RvmIV/k2/$File/up2.gif", ""), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 2u);
  EXPECT_FALSE(NoteExists(db_.handle(), viewed));
  // A key that is not in the view: no picture, nothing deleted.
  EXPECT_EQ(walk("/$RvmIV/zz/$File/up.gif", ""), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 2u);
  EXPECT_TRUE(NoteExists(db_.handle(), kept));
  // The profile URL: the document's first attachment, then its profile goes.
  EXPECT_EQ(walk(std::string("/0/") + unid + "/$File/p.gif", ""), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 3u);
  EXPECT_NE(plat::ProfileOpen(db_.handle(), "pk", 2, nullptr, 0, false, &profile), 0);
  EXPECT_TRUE(NoteExists(db_.handle(), profiled));
}

// An image-view document that holds no attachment of the picture's name
// gives no picture and stays.
TEST_F(ImageImport, AnImageViewDocumentWithoutThePictureStays) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  test_views::AddView(db_.handle(), {"$RvmIV", "SELECT @All", false, {test_views::ColumnSpec("Key", "", true)}});
  const plat::NOTEID viewed = AddDocumentWithFile(db_, {testsupport::TextItem("Key", "k4")}, "up.gif");
  EXPECT_EQ(WalkEditorPage("<img src='/data/db.nsf/$RvmIV/k4/$File/none.gif'>", ""), 0);
  EXPECT_TRUE(Of(kSigGraphic).empty());
  EXPECT_TRUE(NoteExists(db_.handle(), viewed));
}

// The profile a picture's document names goes by its whole key: a longer
// key never takes a profile whose name is only its beginning.
TEST_F(ImageImport, AProfileImageReleasesTheProfileOfItsWholeKey) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  const plat::NOTEID profiled = AddDocumentWithFile(db_, {testsupport::TextItem("AttachKey", "pk12")}, "p.gif");
  for (const char* name : {"pk1", "pk12"}) {
    plat::NOTEHANDLE profile = 0;
    ASSERT_EQ(plat::ProfileOpen(db_.handle(), name, uint16_t(std::strlen(name)), nullptr, 0, true, &profile), 0);
    ASSERT_EQ(plat::NoteUpdate(profile, 0), 0);
    plat::NoteClose(profile);
  }
  char unid[kUNIDTextSize] = {};
  {
    testsupport::OpenNote note(db_.handle(), profiled);
    FormatNoteUNID(note.handle(), unid);
  }
  EXPECT_EQ(WalkEditorPage(std::string("<img src='/data/db.nsf/0/") + unid + "/$File/p.gif'>", ""), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
  const auto profile_exists = [this](const char* name) {
    plat::NOTEHANDLE profile = 0;
    if (plat::ProfileOpen(db_.handle(), name, uint16_t(std::strlen(name)), nullptr, 0, false, &profile)) return false;
    plat::NoteClose(profile);
    return true;
  };
  EXPECT_FALSE(profile_exists("pk12"));
  EXPECT_TRUE(profile_exists("pk1"));
  // A document without a picture gives none and releases no profile.
  const plat::NOTEID bare = db_.AddDocument({testsupport::TextItem("AttachKey", "pk1")});
  {
    testsupport::OpenNote note(db_.handle(), bare);
    FormatNoteUNID(note.handle(), unid);
  }
  EXPECT_EQ(WalkEditorPage(std::string("<img src='/data/db.nsf/0/") + unid + "/$File/p.gif'>", ""), 0);
  EXPECT_EQ(Of(kSigGraphic).size(), 1u);
  EXPECT_TRUE(profile_exists("pk1"));
}

TEST_F(ImageImport, FileLinksIntoTheImageView) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  test_views::AddView(db_.handle(), {"$RvmIV", "SELECT @All", false, {test_views::ColumnSpec("Key", "", true)}});
  const plat::NOTEID plain = AddDocumentWithFile(db_, {testsupport::TextItem("Key", "k1")}, "doc.pdf");
  const plat::NOTEID pictured = AddDocumentWithFile(db_, {testsupport::TextItem("Key", "k2")}, "icon.gif");
  const std::string link = "<a href='/data/db.nsf/$RvmIV/";
  // Text only: the built-in picture.
  EXPECT_EQ(WalkEditorPage(link + "k1/$File/doc.pdf'>the doc</a>", "PreserveImageNotes=Yes"), 0);
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)), (std::vector<std::string>{std::string("doc.pdf\0the doc\0", 16)}));
  ASSERT_EQ(Of(kSigImageSegment).size(), 1u);
  uint16_t width = 0, height = 0;
  const cdrecord_info* segment = Of(kSigImageSegment)[0];
  ASSERT_EQ(GetGIFSize(segment->data + 10, Word(segment, 6), &width, &height), 0);
  EXPECT_EQ(width, 13);
  EXPECT_EQ(height, 11);
  EXPECT_EQ(Word(segment, 6), 139);
  // The file is copied into the item's document.
  char stored[256] = "doc.pdf";
  EXPECT_TRUE(AttachmentExists(note_, stored, 0, 0));
  EXPECT_TRUE(NoteExists(db_.handle(), plain));
  import_->in_link = 0;
  // Another picture: the view document's icon, and the document goes.
  EXPECT_EQ(WalkEditorPage(link + "k2/$File/x.gif'><img src='other.gif'></a>", ""), 0);
  EXPECT_EQ(Of(kSigHotspotBegin).size(), 2u);
  EXPECT_GE(Of(kSigGraphic).size(), 2u);
  EXPECT_FALSE(NoteExists(db_.handle(), pictured));
}


// The view's document stays when its file could not be copied: the
// hotspot names no file, and the document still holds it.
TEST_F(ImageImport, AnImageViewDocumentWhoseFileWasNotCopiedStays) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  test_views::AddView(db_.handle(), {"$RvmIV", "SELECT @All", false, {test_views::ColumnSpec("Key", "", true)}});
  plat::FILEOBJECT object{};  // a file whose content is nowhere
  const std::string lost = "lost.pdf";
  object.FileNameLength = uint16_t(lost.size());
  testsupport::Bytes value(sizeof object);
  std::memcpy(value.data(), &object, sizeof object);
  value.insert(value.end(), lost.begin(), lost.end());
  const plat::NOTEID viewed = AddDocumentWithFile(
      db_, {testsupport::TextItem("Key", "k3"), {"$FILE", plat::TYPE_OBJECT, plat::ITEM_SUMMARY, value}}, "icon.gif");
  EXPECT_EQ(WalkEditorPage("<a href='/data/db.nsf/$RvmIV/k3/$File/lost.pdf'><img src='other.gif'></a>", ""), 0);
  EXPECT_EQ(FileHotspots(Of(kSigHotspotBegin)), (std::vector<std::string>{std::string("\0lost.pdf\0", 10)}));
  EXPECT_TRUE(NoteExists(db_.handle(), viewed));
}
}  // namespace

namespace {

// The image view's key stops at 31 characters, a "$File" that does not
// follow the view's name forms no key, a document that cannot be opened
// by its universal ID leaves no picture, and an address in the resource
// database gives the first attachment of its view document, whatever name
// the address ends with, and that document goes.
TEST_F(ImageImport, ImageViewAndProfileAddresses) {
  item_->DatabaseHandle = db_.handle();  // the item lies in the test database
  test_views::AddView(db_.handle(), {"$RvmIV", "SELECT @All", false, {test_views::ColumnSpec("Key", "", true)}});
  const std::string key(31, 'k');
  (void)AddDocumentWithFile(db_, {testsupport::TextItem("Key", key)}, "long.gif");
  const plat::NOTEID held = AddDocumentWithFile(db_, {testsupport::TextItem("Key", "r1")}, "first.gif");
  struct Case {
    std::string src;
    const char* options;
    plat::STATUS status;
    size_t pictures;
  };
  const Case cases[] = {
      {"/data/db.nsf/$RvmIV/" + key + "kkkkkkkkk/$File/long.gif", "PreserveImageNotes=Yes", 0, 1},
      {"/data/db.nsf/$File/$RvmIV/x.gif", "", kStatusBadInput, 0},
      {"/data/db.nsf/0/00000000000000000000000000000001/$File/p.gif", "", 0, 0},
      {"/image_import.nsf/$RvmIV/r1/$File/other.gif", "DBResource=/image_import.nsf ImageView=$RvmIV", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    const size_t before = Of(kSigGraphic).size();
    import_->status = 0;
    EXPECT_EQ(WalkEditorPage("<img src='" + c.src + "'>", c.options), c.status);
    EXPECT_EQ(Of(kSigGraphic).size() - before, c.pictures);
  }
  EXPECT_FALSE(NoteExists(db_.handle(), held));
}

}  // namespace
