// A document stored as MIME read back: the body part decoded for the HTML
// import (transfer encodings, characters, line breaks, remote images), the
// search for the HTML or the plain-text body, inline attachment parts as
// files or note attachments, and image parts as the list the import uses.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "html/import/mime_image_part.h"
#include "platform/alloc_hook.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "rtitem/rtitem.h"
#include "session/session.h"
#include "tests/support/mime_parts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::ItemSpec;
using testsupport::MimeBodyPart;
using testsupport::MimePart;
using testsupport::MimePartItem;

// Stores MIME parts as items of a real document in a test database, runs the import functions on
// that document and compares the text, files, attachments or image list that come back. Make has
// to run first: it fills note_, which Attach, Body and the tests' direct calls all use without a
// null check. Host messages reach the tests through a static list. MimeCharsetOptions is a second
// output beside the returned text, so Body clears it before it imports.
class MimeImport : public testsupport::DataDirTest {
 protected:
  // The message list is static and outlives a fixture object, while gtest builds a new fixture for
  // each test, so it is emptied here to keep an earlier test's messages out of this one.
  MimeImport() : db_("mimeimport.nsf") {
    plat::SetHostMessageHandler(&Capture);
    Shown().clear();
  }
  ~MimeImport() override { plat::SetHostMessageHandler(nullptr); }

  // Every part becomes its own item named Body, in the order given, and the extra items follow. A
  // new document is added on each call, so a loop over cases never reads an earlier case's items.
  // Replacing note_ closes the previous note, so handles and item references taken from it must
  // not be used afterwards.
  void Make(const std::vector<MimePart>& parts, const std::vector<ItemSpec>& more = {}) {
    std::vector<ItemSpec> items;
    for (const MimePart& p : parts) items.push_back(MimePartItem("Body", p));
    items.insert(items.end(), more.begin(), more.end());
    note_ = std::make_unique<testsupport::OpenNote>(db_.handle(), db_.AddDocument(items));
  }
  // The ASSERT leaves only this helper, not the calling test, so a failed attach is reported and
  // the test still runs on.
  void Attach(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(AttachBufferAsFile(db_.handle(), note_->handle(), name.c_str(), bytes.data(),
                                 static_cast<uint32_t>(bytes.size())),
              0);
  }

  // The body text of the asked type, or the status when there is none.
  uint16_t Body(const char* type, uint32_t allow_remote, std::string* text) {
    char* out = nullptr;
    uint32_t length = 0;
    // Without this a case expecting no charset text could see what an earlier import on this
    // thread left behind.
    MimeCharsetOptions[0] = '\0';
    const uint16_t status = ImportMimeBodyPart(note_->handle(), "Body", type, allow_remote, &out, &length, nullptr);
    // A std::string must not be built from a null pointer, so a null result becomes an empty text.
    // Passing the length keeps NUL bytes inside the text, which the import uses at line breaks.
    // The caller of Body therefore cannot tell a null buffer from an empty one.
    text->assign(out ? out : "", out ? length : 0);
    // The import hands over a malloc buffer that the caller owns; free accepts the null left by a
    // refusal.
    std::free(out);
    return status;
  }

  // Capture is a plain callback without an object, so the list has to be reachable statically; the
  // function-local static is built on first use.
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
  }
  [[nodiscard]] static plat::STATUS Capture(const char* text, uint16_t) {
    Shown().push_back(text);
    return 0;
  }

  // Members are destroyed in reverse order: the session goes first, then the open note, and the
  // database it was opened from last. Moving db_ below note_ would close the database under an
  // open note.
  testsupport::TestDatabase db_;
  std::unique_ptr<testsupport::OpenNote> note_;
  RAZAviZiredod session_;
};

// The count is explicit because a conversion from const char* would stop at the first NUL. It
// includes that NUL: "a\0b" needs 3, and "abcd \0ef" needs 8. A wrong count silently cuts the
// expected text or reads past the literal.
std::string Z(const char* text, size_t n) { return std::string(text, n); }

// Every case is a document with one body part, checked for both the text and the charset option it
// leaves. For example, YWJjZGVmZ2hpDQpq decodes to "abcdefghi", CR LF, "j"; the break turns into a
// blank, "<br />" and one NUL, giving 18 bytes. YQ0KYg== is "a", CR LF, "b", where the break comes
// after one character and yields two blanks and a NUL instead of the tag.
TEST_F(MimeImport, BodiesAreDecodedAndShapedForTheImport) {
  struct Case {
    const char* label;
    std::string headers, body;
    const char* type;
    std::string expected;
    // Expected content of MimeCharsetOptions. The Latin-1 case expects the utf8 form because its
    // byte E9 was translated to C3 A9. In the long-name case the text ends after 29 characters:
    // nine for "Charset='" and twenty letters, with no closing quote.
    const char* charset_options;
  } cases[] = {
      {"utf-8 sequence kept", "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "caf=C3=A9", "text/html", "caf\xC3\xA9", "Charset='utf-8'"},
      {"latin-1 byte translated", "Content-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "caf=E9", "text/html", "caf\xC3\xA9", "CharEncoding='utf8' "},
      {"A0 gives a named space", "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "a=A0b", "text/html", "a&nbsp;b", "Charset='utf-8'"},
      {"soft break joins, hard break a blank",
       "Content-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n", "ab=\r\ncd\r\nef", "text/html",
       Z("abcd \0ef", 8), ""},
      {"encoded CR LF one NUL", "Content-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "a=0D=0Ab", "text/html", Z("a\0b", 3), ""},
      {"base64 plain break too near the start",
       "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n", "YQ0KYg==", "text/plain",
       Z("a  \0b", 5), "Charset='utf-8'"},
      {"base64 plain break after a line",
       "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n", "YWJjZGVmZ2hpDQpq",
       "text/plain", Z("abcdefghi <br />\0j", 18), "Charset='utf-8'"},
      {"byte-order mark dropped", "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
       "77u/aGk=", "text/html", "hi", "Charset='utf-8'"},
      {"binary line break keeps the words apart",
       "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: binary\r\n", "ab\r\ncd", "text/html",
       Z("ab \0cd", 6), "Charset='utf-8'"},
      {"lone high byte of ascii a reference", "Content-Type: text/html; charset=us-ascii\r\n", "a\x85z", "text/html",
       "a&#133;z", "Charset='us-ascii'"},
      {"long charset name cut without closing",
       "Content-Type: text/html; charset=abcdefghijklmnopqrstuvwxyz\r\n", "x", "text/html", "x",
       "Charset='abcdefghijklmnopqrst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Make({MimeBodyPart(c.headers, c.body)});
    std::string text;
    EXPECT_EQ(Body(c.type, 1, &text), 0);
    EXPECT_EQ(text, c.expected);
    EXPECT_STREQ(MimeCharsetOptions, c.charset_options);
  }
}

// The character-set text a body part leaves belongs to the thread that read
// it: a host running a session on another thread does not change it.
TEST_F(MimeImport, TheCharsetTextABodyLeavesStaysWithItsThread) {
  Make({MimeBodyPart("Content-Type: text/html; charset=iso-8859-2\r\n", "x")});
  std::string text;
  ASSERT_EQ(Body("text/html", 1, &text), 0);
  // A copy, not a pointer, so the comparison at the end still has the value from before the other
  // thread ran.
  const std::string mine = MimeCharsetOptions;
  // An empty text here would make the final comparison pass even if the other thread had cleared a
  // shared buffer.
  ASSERT_FALSE(mine.empty());
  std::string other;
  std::thread reader([&] {
    MimeCharsetOptions[0] = '\0';
    char* out = nullptr;
    uint32_t length = 0;
    if (ImportMimeBodyPart(note_->handle(), "Body", "text/html", 1, &out, &length, nullptr) == 0)
      other = MimeCharsetOptions;
    std::free(out);
    // Emptying the text after the read is what exposes sharing: with one buffer for both threads,
    // the last expectation would find an empty string.
    MimeCharsetOptions[0] = '\0';
  });
  // The join must come before other is read; it is what makes the thread's write visible here
  // without a lock.
  reader.join();
  EXPECT_EQ(other, mine);
  EXPECT_EQ(std::string(MimeCharsetOptions), mine) << "the other thread emptied this one's text";
}

// DecodeMimeBodyPart is called directly on the item found, so the status is that of the decoding
// itself and not of the search for a body. A refusal is expected for an http source when allow is
// 0 and the document has no $DelayedImagesOK item set to "OK"; a cid source passes either way.
// Blanks, line ends and missing quotes around the address must not change that outcome.
TEST_F(MimeImport, RemoteImagesAreRefusedUnlessAllowed) {
  const std::string headers = "Content-Type: text/html\r\n";
  struct Case {
    const char* label;
    std::string body;
    uint32_t allow;
    const char* delayed;
    uint16_t status;
  } cases[] = {
      {"cid image", "<img src=\"cid:abc@x\">", 0, nullptr, 0},
      {"web image refused", "<img src=\"http://x.example/a.png\">", 0, nullptr, kStatusRemoteImage},
      {"web image allowed", "<img src=\"http://x.example/a.png\">", 1, nullptr, 0},
      {"web image, delayed images ok", "<img src='http://x.example/a.png'>", 0, "OK", 0},
      {"blanks around the equals sign", "<img src = \"http://x.example/a.png\">", 0, nullptr, kStatusRemoteImage},
      {"line end before the equals sign", "<img src\r\n=http://x.example/a.png>", 0, nullptr, kStatusRemoteImage},
      {"blank inside the quote", "<img src=\" http://x.example/a.png\">", 0, nullptr, kStatusRemoteImage},
      {"at the very end", "<img src=http://x.co>", 0, nullptr, kStatusRemoteImage},
      {"cid after blanks", "<img src = ' cid:abc@x'>", 0, nullptr, 0},
  };
  // The same bodies as quoted-printable (the equals sign encoded) and as
  // binary: the refusal does not hang on the transfer encoding.
  const struct {
    const char* label;
    std::string headers;
    std::string body;
  } encoded[] = {
      {"quoted-printable, blanks", headers + "Content-Transfer-Encoding: quoted-printable\r\n",
       "<img src =3D \"http://x.example/a.png\">"},
      {"quoted-printable, letters encoded", headers + "Content-Transfer-Encoding: quoted-printable\r\n",
       "<img =73rc=3D\"http://x.example/a.png\">"},
      {"binary", headers + "Content-Transfer-Encoding: binary\r\n", "<img src=\"http://x.example/a.png\">"},
  };
  for (const auto& e : encoded) {
    SCOPED_TRACE(e.label);
    Make({MimeBodyPart(e.headers, e.body)});
    char* out = nullptr;
    uint32_t length = 0;
    // The reference is looked up again on each pass because Make has just replaced the note. The 4
    // is the length of "Body" and has to change with the name.
    plat::ItemRef ref{};
    ASSERT_EQ(plat::ItemFind(note_->handle(), "Body", 4, &ref), 0);
    EXPECT_EQ(DecodeMimeBodyPart(note_->handle(), ref.item, ref.value, ref.length, "text/html", 0, &out, &length),
              kStatusRemoteImage);
    std::free(out);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ItemSpec> more;
    if (c.delayed) more.push_back(testsupport::TextItem("$DelayedImagesOK", c.delayed));
    Make({MimeBodyPart(headers, c.body)}, more);
    std::string text;
    char* out = nullptr;
    uint32_t length = 0;
    plat::ItemRef ref{};
    ASSERT_EQ(plat::ItemFind(note_->handle(), "Body", 4, &ref), 0);
    EXPECT_EQ(DecodeMimeBodyPart(note_->handle(), ref.item, ref.value, ref.length, "text/html", c.allow, &out, &length),
              c.status);
    // The buffer and the status must agree: text is handed out exactly when the status is 0, so a
    // refused body leaves nothing for the caller to use.
    EXPECT_EQ(out == nullptr, c.status != 0);
    std::free(out);
  }
}

// Three documents show the outcomes of the search. Asked for HTML, it settles for a plain-text
// part. A multipart prologue with no text part after it answers kStatusBadArgument. A document
// without any Body item answers 0 with no text, so a status of 0 alone does not prove that a body
// was found.
TEST_F(MimeImport, TheSearchFallsBackToPlainTextAndReportsWhatIsMissing) {
  Make({MimeBodyPart("Content-Type: text/plain\r\n", "only plain")});
  std::string text;
  EXPECT_EQ(Body("text/html", 1, &text), 0);
  EXPECT_EQ(text, "only plain");

  Make({MimePart{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/mixed\r\n", ""}});
  EXPECT_EQ(Body("text/html", 1, &text), kStatusBadArgument);
  EXPECT_EQ(text, "");

  Make({}, {testsupport::TextItem("Subject", "no body")});
  EXPECT_EQ(Body("text/html", 1, &text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(MimeImport, ABodyHeldInAnAttachmentIsReadFromIt) {
  // With kBodyInFile the part's body field holds the attachment's name, not the content, so it
  // must match the name given to Attach below.
  Make({MimePart{mimepart::kBody, mimepart::kHasHeaders | mimepart::kBodyInFile, "",
                 "Content-Type: text/html\r\n", "body.htm"}});
  Attach("body.htm", "<p>from the file</p>");
  std::string text;
  EXPECT_EQ(Body("text/html", 1, &text), 0);
  EXPECT_EQ(text, "<p>from the file</p>");
}

// With a folder path the inline parts are written as files there; with a null folder they become
// attachments of the note. The payload JVBERi0= decodes to the five bytes "%PDF-". The encoded
// word decodes to UTF-8 bytes for the file name, and the slashes of "../../evil.pdf" become
// underscores, so the name stays a single path component.
TEST_F(MimeImport, InlineAttachmentPartsBecomeFilesInsideTheFolderOrAttachments) {
  const std::string folder = data_dir().File("parts");
  struct Case {
    const char* label;
    std::string headers;
    std::string file;  // expected name in the folder
  } cases[] = {
      {"quoted name", "Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"doc.pdf\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n", "doc.pdf"},
      {"encoded word", "Content-Type: application/pdf\r\nContent-Disposition: inline; filename==?UTF-8?B?w6l0w6kucGRm?=\r\n"
                       "Content-Transfer-Encoding: base64\r\n", "\xC3\xA9t\xC3\xA9.pdf"},
      {"unnamed", "Content-Type: application/pdf\r\nContent-Disposition: inline\r\nContent-Transfer-Encoding: base64\r\n",
       "file001"},
      {"name leading out of the folder",
       "Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"../../evil.pdf\"\r\n"
       "Content-Transfer-Encoding: base64\r\n", ".._.._evil.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Make({MimeBodyPart(c.headers, "JVBERi0=")});
    EXPECT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", folder.c_str(), &session_), 0);
    std::ifstream in(folder + "/" + c.file, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "%PDF-");
  }
  // Unnamed parts of one message get names of their own: none replaces another.
  const std::string unnamed = "Content-Type: application/octet-stream\r\nContent-Disposition: inline\r\n"
                              "Content-Transfer-Encoding: base64\r\n";
  // A folder of its own is needed, since the unnamed case above has already left a file001 in the
  // first one and the numbering is expected to start at 1.
  const std::string several = data_dir().File("several");
  const MimePart prolog{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/mixed\r\n", ""};
  Make({prolog, MimeBodyPart(unnamed, "QUJD"), MimeBodyPart(unnamed, "REVG"), MimeBodyPart(unnamed, "R0hJ")});
  EXPECT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", several.c_str(), &session_), 0);
  const std::pair<const char*, const char*> expected[] = {{"file001", "ABC"}, {"file002", "DEF"}, {"file003", "GHI"}};
  for (const auto& [file, bytes] : expected) {
    std::ifstream in(several + "/" + file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes) << file;
  }
  // Followed literally from the folder "parts", "../../evil.pdf" would land in the parent of the
  // data directory, and a single step up would land in the data directory itself. Both places are
  // checked.
  EXPECT_FALSE(std::filesystem::exists(data_dir().File("evil.pdf")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_dir().path()).parent_path() / "evil.pdf"));

  Make({MimeBodyPart("Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"doc.pdf\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n", "JVBERi0=")});
  EXPECT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", nullptr, &session_), 0);
  char* content = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ReadAttachmentToMemory(note_->handle(), "doc.pdf", &content, &size, 0), 0);
  EXPECT_EQ(std::string(content, size), "%PDF-");
  std::free(content);

  // Only inline parts are taken: one with the disposition "attachment" is passed over, the walk
  // still answers 0, and no attachment of that name can be read afterwards.
  Make({MimeBodyPart("Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"x.pdf\"\r\n",
                     "data")});
  EXPECT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", nullptr, &session_), 0);
  EXPECT_NE(ReadAttachmentToMemory(note_->handle(), "x.pdf", &content, &size, 0), 0);
}

// Two inline parts of one file name and other bytes both stay: the later
// one gets a name of its own, in the folder and among the attachments.
TEST_F(MimeImport, PartsOfOneFileNameDoNotReplaceEachOther) {
  const std::string headers = "Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"doc.pdf\"\r\n"
                              "Content-Transfer-Encoding: base64\r\n";
  const MimePart prolog{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/mixed\r\n", ""};
  const std::string folder = data_dir().File("same");
  Make({prolog, MimeBodyPart(headers, "QUJD"), MimeBodyPart(headers, "REVG")});
  EXPECT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", folder.c_str(), &session_), 0);
  // The number goes before the extension, so the second doc.pdf becomes doc_2.pdf and keeps its
  // type. The same names are expected for files and for attachments.
  const std::pair<const char*, const char*> expected[] = {{"doc.pdf", "ABC"}, {"doc_2.pdf", "DEF"}};
  for (const auto& [file, bytes] : expected) {
    std::ifstream in(folder + "/" + file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes) << file;
  }
  Make({prolog, MimeBodyPart(headers, "QUJD"), MimeBodyPart(headers, "REVG")});
  EXPECT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", nullptr, &session_), 0);
  for (const auto& [file, bytes] : expected) {
    char* content = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ReadAttachmentToMemory(note_->handle(), file, &content, &size, 0), 0) << file;
    EXPECT_EQ(std::string(content, size), bytes) << file;
    std::free(content);
  }
}

// An answer of success holds every inline part: when attaching a later part
// fails (any one allocation failing), the walk answers the failure.
TEST_F(MimeImport, AnAttachmentThatCannotBeMadeFailsTheWalk) {
  const std::string headers = "Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"doc.pdf\"\r\n"
                              "Content-Transfer-Encoding: base64\r\n";
  const MimePart prolog{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/mixed\r\n", ""};
  const std::vector<MimePart> parts = {prolog, MimeBodyPart(headers, "QUJD"), MimeBodyPart(headers, "REVG")};
  Make(parts);
  // A run without failures counts the allocations, and the loop then fails them one by one from 0
  // to count - 1. The count holds only while the later runs do the same work on the same parts.
  plat::CountAllocations();
  ASSERT_EQ(ImportMimeAttachmentParts(note_->handle(), "Body", nullptr, &session_), 0);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  for (uint64_t n = 0; n < count; ++n) {
    SCOPED_TRACE(n);
    // The document is rebuilt before the failure is armed, so the failure hits the walk and not
    // the setup. A fresh note also matters for the check: attachments left from an earlier pass
    // would make the reads below succeed even if this walk had skipped a part.
    Make(parts);
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const uint16_t status = ImportMimeAttachmentParts(note_->handle(), "Body", nullptr, &session_);
    // Disarmed before anything else runs, so that reading the attachments back cannot meet the
    // armed failure.
    plat::DisarmAllocFailure();
    // Any failing status is acceptable here; what is tested is that 0 is never answered while one
    // of the two attachments is missing.
    if (status) continue;
    for (const char* file : {"doc.pdf", "doc_2.pdf"}) {
      char* content = nullptr;
      uint32_t size = 0;
      EXPECT_EQ(ReadAttachmentToMemory(note_->handle(), file, &content, &size, 0), 0) << file;
      std::free(content);
    }
  }
}

// All cases carry the same payload, R0lGODlh, which decodes to "GIF89a". A PNG type with these
// bytes still yields image type 3, so the record's type follows the Content-Type header and not
// the data. Both aliases of a format must give the same number. For the unsupported types the walk
// returns no list, a nonzero status and one host message.
TEST_F(MimeImport, ImagePartsBecomeRecordsAndOtherImageTypesStopTheWalk) {
  const MimePart prolog{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/related\r\n", ""};
  struct Case {
    const char* label;
    std::string type;
    // Zero also marks the cases where no record is expected and the message is checked instead.
    uint16_t image_type;
    uint16_t status;
    const char* message;
  } cases[] = {
      {"gif", "image/gif", 1, 0, nullptr},
      {"jpeg alias", "image/pjpeg", 2, 0, nullptr},
      {"jpg", "image/jpg", 2, 0, nullptr},
      {"png", "image/png", 3, 0, nullptr},
      {"x-png", "image/x-png", 3, 0, nullptr},
      {"tiff", "image/tiff", 0, kStatusTablesTooDeep, "Tarno: Rendering skipped due to unsupported image type 'image/tiff'"},
      {"svg", "image/svg+xml", 0, kStatusTablesTooDeep, "Tarno: Rendering skipped due to SVG images"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The exact count of one message below depends on this, because the refused types come one
    // after the other in the same test.
    Shown().clear();
    Make({prolog, MimeBodyPart("Content-Type: " + c.type + "; name=a\r\nContent-ID: <pic1@x>\r\n"
                               "Content-Transfer-Encoding: base64\r\n", "R0lGODlh")});
    // A value none of the cases expects, so an import that never writes its status is noticed.
    uint16_t status = 99;
    mime_image_part* list = ImportMimeImageParts(note_->handle(), "Body", nullptr, 0, &status, &session_);
    EXPECT_EQ(status, c.status);
    if (c.image_type) {
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->image_type, c.image_type);
      // The angle brackets of the Content-ID header are stripped. The file name comes from the
      // same ID although the part also has name=a.
      EXPECT_STREQ(list->content_id, "pic1@x");
      EXPECT_STREQ(list->file_name, "pic1@x");
      EXPECT_EQ(std::string(reinterpret_cast<char*>(list->data), list->length), "GIF89a");
      EXPECT_EQ(list->next, nullptr);
    } else {
      EXPECT_EQ(list, nullptr);
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(Shown()[0], c.message);
    }
    FreeMimeImageParts(list);
  }
}

// Memory that runs out for a picture's record or for the copy of its bytes
// ends the walk with 263, whichever picture it is: the list handed back is
// never one that silently lacks a picture or holds one without its bytes.
TEST_F(MimeImport, AShortageForAnImagePartEndsTheWalkWith263) {
  const MimePart prolog{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/related\r\n", ""};
  const auto picture = [](const char* id) {
    return MimeBodyPart(std::string("Content-Type: image/gif\r\nContent-ID: <") + id +
                            ">\r\nContent-Transfer-Encoding: base64\r\n",
                        "R0lGODlh");
  };
  // One document serves all passes, unlike in the attachment test: the image list is built in
  // memory, so repeating the import needs no new note.
  Make({prolog, picture("a@x"), picture("b@x")});
  plat::CountAllocations();
  uint16_t status = 99;
  mime_image_part* list = ImportMimeImageParts(note_->handle(), "Body", nullptr, 0, &status, &session_);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_EQ(status, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  FreeMimeImageParts(list);
  // Two pictures with one record and one copy of the bytes each make at least 4. A lower count
  // would mean that some of these are not seen by the hook and the loop below would not cover
  // them.
  ASSERT_GE(count, 4u) << "each picture's record and bytes are allocations that can fail";
  for (uint64_t n = 0; n < count; ++n) {
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail);
    status = 99;
    list = ImportMimeImageParts(note_->handle(), "Body", nullptr, 0, &status, &session_);
    plat::DisarmAllocFailure();
    EXPECT_EQ(status, kStatusOutOfMemory) << "allocation " << n << " of " << count;
    // The list may be null or hold the pictures finished before the shortage; whatever is in it
    // must have its bytes. It belongs to the caller even when the status is a failure, so it is
    // freed on every pass.
    for (const mime_image_part* p = list; p; p = p->next) EXPECT_NE(p->data, nullptr) << "allocation " << n;
    FreeMimeImageParts(list);
  }
}

}  // namespace
