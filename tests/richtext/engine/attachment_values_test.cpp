// Attachment values through the chunk's gateway: file names, compression,
// sizes, and the attachments' pictures put into an EPUB package.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/attach.h"
#include "tests/richtext/engine/values2_util.h"
#include "zip/zip.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr int32_t kFileName = 2337;
constexpr int32_t kOriginalFileName = 2621;

class AttachmentValues : public ValuesTest {
 protected:
  // Runs AddAttachmentsToZip into a package file; the manifest text, or
  // without `manifest` none.
  std::string AddToPackage(const char* folder, bool manifest, const std::string& path) {
    std::vector<char> text(kEpubManifestSize, 0);
    session_.Globals->epub_manifest = manifest ? text.data() : nullptr;
    zipstorage package(&session_);
    EXPECT_EQ(package.OpenZipForWriting(1, path.c_str()), 0);
    EXPECT_EQ(Ask("Everything", kActionAddAttachmentsToZip, 0, 0, folder, reinterpret_cast<const char*>(&package)), 0);
    EXPECT_EQ(package.CloseZipWriter(), 0);
    session_.Globals->epub_manifest = nullptr;
    return text.data();
  }
};

TEST_F(AttachmentValues, FileNamesOfHotspotsAndStorageLinks) {
  const struct {
    const char* name;
    Bytes hotspot;
    int32_t which;
    const char* answer;
  } cases[] = {
      {"only the attachment's name", FileHotspot(std::string("report.pdf\0", 11)), kOriginalFileName, "report.pdf"},
      {"the original name", FileHotspot(std::string("ATT1.pdf\0orig.pdf\0", 18)), kOriginalFileName, "orig.pdf"},
      {"the attachment's name", FileHotspot(std::string("ATT1.pdf\0orig.pdf\0", 18)), kFileName, "ATT1.pdf"},
      {"a version 4 hotspot of kind 10", FileHotspot(std::string("v4.txt\0", 7), 10, 0xFFAD), kFileName, "v4.txt"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseRecords(Around({k.hotspot, TextRecord("icon"), HotspotEndRecord(false)}));
    ASSERT_EQ(Ask("Everything", kActionFileNames, k.which), 0);
    EXPECT_EQ(Scratch1(), k.answer);
  }
}

TEST_F(AttachmentValues, CompressionOfALastHotspotThatIsNoFileIsUnknown) {
  ByteWriter popup;
  popup.U16(1).U32(0).U16(3).Text("tip");
  UseRecords(Around({FileHotspot(std::string("a.txt\0", 6)), TextRecord("icon"), HotspotEndRecord(false),
                     Record(0xFFA9, popup.Take()), TextRecord("p"), HotspotEndRecord(false)}));
  ASSERT_EQ(Ask("Everything", kActionFileCompression), 0);
  EXPECT_EQ(Scratch1(), "Unknown");
  session_.ScratchText3[0] = 0;
  std::strcpy(session_.ScratchText3, "0");
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->AlterRichText(kActionFileSize, 2629, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_EQ(Scratch3(), "0");
}

// A hotspot whose attachment the note no longer holds counts as none: the
// sizes of the attachments after it are still summed, and the compression
// is still that of the last hotspot.
TEST_F(AttachmentValues, AMissingAttachmentDoesNotEndTheSumOrTheCompression) {
  UseRecords(Around({FileHotspot(std::string("gone.txt\0", 9)), TextRecord("i"), HotspotEndRecord(false),
                     FileHotspot(std::string("here.txt\0", 9)), TextRecord("i"), HotspotEndRecord(false)}));
  const std::string data(1000, 'q');
  ASSERT_EQ(plat::AttachBytes(note_, data.data(), uint32_t(data.size()), "here.txt", 0), 0);
  const struct {
    uint16_t code;
    const char* answer;
    bool in_third;  // the answer's scratch text: the third, else the first
  } cases[] = {
      {kActionFileSize, "1000", true},
      {kActionFileCompression, "None", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    std::strcpy(session_.ScratchText3, "0");
    KavelRTChunk* chunk = Chunk("Everything");
    session_.ScratchText1[0] = 0;
    chunk->AlterRichText(k.code, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(chunk->Status, 0);
    EXPECT_EQ(k.in_third ? Scratch3() : Scratch1(), k.answer);
  }
}

// Each attachment's picture keeps the attachment's whole name, its
// extension too, so that two attachments of one stem (report.doc and
// report.pdf) get two pictures and two manifest IDs.
TEST_F(AttachmentValues, PicturesOfTheAttachmentsGoIntoThePackage) {
  UseRecords(Around({FileHotspot(std::string("report.doc\0", 11)), TextRecord("i"), HotspotEndRecord(false),
                     FileHotspot(std::string("report.pdf\0", 11)), TextRecord("i"), HotspotEndRecord(false),
                     FileHotspot(std::string("1.pdf\0", 6)), TextRecord("i"), HotspotEndRecord(false),
                     FileHotspot(std::string("a&b.doc\0", 8)), TextRecord("i"), HotspotEndRecord(false),
                     FileHotspot(std::string("a_b.doc\0", 8)), TextRecord("i"), HotspotEndRecord(false)}));
  const std::string zip = data_dir().File("book.zip");
  const std::string manifest = AddToPackage("files\\", true, zip);
  EXPECT_NE(manifest.find("<item href=\"files/report.doc.gif\" id=\"files_report_doc\" media-type=\"image/gif\"/>\r\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("href=\"files/report.pdf.gif\" id=\"files_report_pdf\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("href=\"files/1.pdf.gif\" id=\"files_1_pdf\""), std::string::npos) << manifest;
  // Two names that make one ID: the second gets one of its own.
  EXPECT_NE(manifest.find("href=\"files/a&amp;b.doc.gif\" id=\"files_a_b_doc\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("href=\"files/a_b.doc.gif\" id=\"files_a_b_doc_2\""), std::string::npos) << manifest;
  // The manifest lines make a well-formed package document, with IDs unique.
  const std::string opf = data_dir().File("content.opf");
  std::ofstream(opf) << "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\"><manifest>\n"
                     << manifest << "</manifest></package>\n";
  EXPECT_EQ(std::system(("xmllint --noout '" + opf + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(std::system(("unzip -tqq '" + zip + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system(("test $(unzip -Z1 '" + zip + "' | sort | uniq -d | wc -l) -eq 0").c_str()), 0)
      << "every entry once";
  EXPECT_EQ(std::system(("test $(unzip -Z1 '" + zip + "' | wc -l) -eq 5").c_str()), 0);
  const std::string gif = data_dir().File("report.gif");
  ASSERT_EQ(std::system(("unzip -p '" + zip + "' files/report.pdf.gif > '" + gif + "'").c_str()), 0);
  EXPECT_EQ(std::system(("giftext -r '" + gif + "' >/dev/null 2>&1").c_str()), 0) << "giftext reads the picture";
  // A name that begins with a digit, without a folder: the ID begins with "x".
  UseRecords(Around({FileHotspot(std::string("1.pdf\0", 6)), TextRecord("i"), HotspotEndRecord(false)}));
  EXPECT_NE(AddToPackage("", true, data_dir().File("two.zip")).find("href=\"1.pdf.gif\" id=\"x_pdf\""),
            std::string::npos);
  // Outside an EPUB export nothing is added.
  const std::string none = data_dir().File("none.zip");
  EXPECT_EQ(AddToPackage("", false, none), "");
  EXPECT_NE(std::system(("unzip -l '" + none + "' 2>/dev/null | grep -q 1.pdf.gif").c_str()), 0);
}

// The stored names come from the document: each picture's entry stays in
// the folder the caller named, under the name's last part.
TEST_F(AttachmentValues, StoredNamesDoNotLeadOutOfThePackageFolder) {
  const struct {
    std::string stored;
    const char* href;
  } cases[] = {
      {std::string("../../../x\0", 11), "href=\"OEBPS/x.gif\""},
      {std::string("a\\..\\..\\y.doc\0", 15), "href=\"OEBPS/y.doc.gif\""},
      {std::string("/etc/z\0", 7), "href=\"OEBPS/z.gif\""},
      {std::string("..\0", 3), "href=\"OEBPS/_.gif\""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.href);
    UseRecords(Around({FileHotspot(k.stored), TextRecord("i"), HotspotEndRecord(false)}));
    const std::string zip = data_dir().File("names.zip");
    const std::string manifest = AddToPackage("OEBPS", true, zip);
    EXPECT_NE(manifest.find(k.href), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find(".."), std::string::npos) << manifest;
    EXPECT_EQ(std::system(("unzip -Z1 '" + zip + "' | grep -qv '^OEBPS/'").c_str()), 256) << "an entry outside OEBPS/";
  }
}

TEST_F(AttachmentValues, AFullManifestOrARefusingPackageIsNoSilentSuccess) {
  UseRecords(Around({FileHotspot(std::string("report.doc\0", 11)), TextRecord("i"), HotspotEndRecord(false)}));
  // A manifest without room for one more line: the entry is left out.
  std::vector<char> text(kEpubManifestSize, 0);
  std::memset(text.data(), ' ', kEpubManifestSize - 40);
  session_.Globals->epub_manifest = text.data();
  const std::string path = data_dir().File("full.zip");
  {
    zipstorage package(&session_);
    ASSERT_EQ(package.OpenZipForWriting(1, path.c_str()), 0);
    EXPECT_EQ(Ask("Everything", kActionAddAttachmentsToZip, 0, 0, "", reinterpret_cast<const char*>(&package)), 0);
    EXPECT_EQ(std::strlen(text.data()), kEpubManifestSize - 40);
    EXPECT_EQ(package.CloseZipWriter(), 0);
  }
  // ... and so is its picture: the package holds what its manifest names.
  EXPECT_NE(std::system(("unzip -l '" + path + "' 2>/dev/null | grep -q report.doc.gif").c_str()), 0);
  // A package that is not open for writing refuses the entry: the action fails.
  text[0] = 0;
  zipstorage closed(&session_);
  EXPECT_EQ(Ask("Everything", kActionAddAttachmentsToZip, 0, 0, "", reinterpret_cast<const char*>(&closed)),
            kStatusBadInput);
  session_.Globals->epub_manifest = nullptr;
  UseRecords(Around({Graphic(0, 0, false), ImageHeader(1, 3, 2, 4, 1), ImageSegment("GIF8")}));
  EXPECT_EQ(Ask("Graphic 1", kActionAddImageToZip, 0, 0, "pic.gif", reinterpret_cast<const char*>(&closed)),
            kStatusBadInput);
}

}  // namespace
}  // namespace enginetest
