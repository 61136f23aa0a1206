// Stored MIME part items written out as text: a lone body wrapped in a
// one-part multipart, multipart items part by part, the HTML bodies alone,
// binary bodies as base64, bodies held in attachments, to a file and to the
// "ActOnText" cache; the stored values stay as they were, and values whose
// lengths do not fit write nothing.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "platform/item.h"
#include "platform/note.h"
#include "session/session.h"
#include "tests/support/mime_parts.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::ItemSpec;

using Part = testsupport::MimePart;

ItemSpec PartItem(const std::string& name, const Part& p) { return testsupport::MimePartItem(name, p); }

constexpr uint32_t kBoundaryAndHeaders = mimepart::kHasBoundary | mimepart::kHasHeaders;

const std::vector<Part>& Multipart() {
  static const std::vector<Part> parts = {
      {mimepart::kPrologue, mimepart::kHasHeaders, "",
       "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n", ""},
      {mimepart::kBody, kBoundaryAndHeaders, "\r\n--b1\r\n", "Content-Type: text/plain\r\n\r\n",
       std::string("plain\0text\r\n", 12)},
      {mimepart::kBody, kBoundaryAndHeaders, "\r\n--b1\r\n", "Content-Type: text/HTML; charset=UTF-8\r\n\r\n",
       "<p>html body</p>\r\n"},
      {mimepart::kEpilogue, mimepart::kHasBoundary, "\r\n--b1--\r\n", "", ""},
  };
  return parts;
}

std::string Base64Of(const std::string& bytes) {
  std::string out(bytes.size() * 2 + 8, '\0');
  out.resize(EncodeBase64(nullptr, out.data(), bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr,
                          kBase64LF, 0));
  return out;
}

class StoredMime : public testsupport::DataDirTest {
 protected:
  StoredMime() : db_("stored.nsf") {}

  void Make(const std::vector<Part>& parts, const std::vector<std::pair<std::string, std::string>>& files = {}) {
    std::vector<ItemSpec> items;
    for (const Part& p : parts) items.push_back(PartItem("Body", p));
    note_id_ = db_.AddDocument(items);
    note_ = std::make_unique<testsupport::OpenNote>(db_.handle(), note_id_);
    for (const auto& [name, bytes] : files)
      ASSERT_EQ(AttachBufferAsFile(db_.handle(), note_->handle(), name.c_str(), bytes.data(),
                                   static_cast<uint32_t>(bytes.size())), 0);
  }

  std::string ToFile(uint32_t html_only) {
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(WriteStoredMimeItemToFile(&session_, note_->handle(), "Body", file, html_only), 0);
    std::string text;
    std::rewind(file);
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    std::fclose(file);
    return text;
  }

  // The cache's segments: (kind, text).
  std::vector<std::pair<uint16_t, std::string>> ToCache(uint32_t html_only) {
    EXPECT_EQ(WriteStoredMimeItemToCache(&session_, note_->handle(), "Body", html_only), 0);
    std::vector<std::pair<uint16_t, std::string>> segments;
    for (cachedstuff_info* s = session_.GetNextCache("ActOnText", nullptr); s;
         s = session_.GetNextCache("ActOnText", s)) {
      const std::string text(s->buffer, s->replace_code ? s->capacity - 1 : s->used);
      if (!segments.empty() && !s->replace_code && !segments.back().first)
        segments.back().second += text;
      else
        segments.emplace_back(s->replace_code, text);
    }
    return segments;
  }

  // What the standard email parser reads in the written text as a message.
  std::string EmailVerdict(const std::string& written) {
    const std::string path = data_dir().File("written.eml");
    std::ofstream(path, std::ios::binary) << "MIME-Version: 1.0\n" << written;
    return testsupport::RunPythonReference("tests/export/reference/mime_check.py", path + "\n",
                                           data_dir().File("check.txt"));
  }

  std::string Digits() {
    plat::ORIGINATORID oid{};
    EXPECT_EQ(plat::NoteGetHeader(note_->handle(), plat::NOTE_OID, &oid), 0);
    char text[20];
    std::snprintf(text, sizeof text, "%08X%08X", oid.Note.Innards[1], oid.Note.Innards[0]);
    return text;
  }

  std::string Wrapper(const std::string& eol) {
    const std::string d = Digits();
    return "Content-type: multipart/alternative; " + eol + "\tBoundary=\"_alt1 " + d + "_\"" + eol + eol +
           "--_alt1 " + d + "_" + eol;
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<testsupport::OpenNote> note_;
  RAZAviZiredod session_;
};

TEST_F(StoredMime, ALoneBodyIsWrappedInOnePartMultipart) {
  Make({{mimepart::kBody, mimepart::kHasHeaders, "", "Content-Type: text/plain\r\n\r\n", "one line\r\n"}});
  const std::string d = Digits();
  EXPECT_EQ(ToFile(0), Wrapper("\n") + "Content-Type: text/plain\n\none line\n--_alt1 " + d + "_--");
  const auto cache = ToCache(0);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].second,
            Wrapper("\r\n") + "Content-Type: text/plain\r\n\r\none line\r\n--_alt1 " + d + "_--");
}

// The closing delimiter must start a line even when the body does not end
// with a line break: glued to the body's last line it would close nothing.
TEST_F(StoredMime, TheClosingDelimiterStartsItsOwnLine) {
  Make({{mimepart::kBody, mimepart::kHasHeaders, "", "Content-Type: text/plain\r\n\r\n", "no break"}});
  const std::string written = ToFile(0);
  EXPECT_EQ(written, Wrapper("\n") + "Content-Type: text/plain\n\nno break\n--_alt1 " + Digits() + "_--");
  const std::string verdict = EmailVerdict(written);
  EXPECT_NE(verdict.find("multipart/alternative(text/plain) defects=-"), std::string::npos) << verdict;
}

// Stored data out of order, a second part item after a lone body: what it
// holds starts a line of its own after the wrapper's closing delimiter,
// which would otherwise close nothing.
TEST_F(StoredMime, APartAfterTheWrapperStartsItsOwnLine) {
  Make({{mimepart::kBody, mimepart::kHasHeaders, "", "Content-Type: text/plain\r\n\r\n", "one line\r\n"},
        {mimepart::kBody, mimepart::kHasHeaders, "", "Content-Type: text/html\r\n\r\n", "<p>late</p>"}});
  const std::string written = ToFile(0);
  EXPECT_EQ(written, Wrapper("\n") + "Content-Type: text/plain\n\none line\n--_alt1 " + Digits() +
                         "_--\nContent-Type: text/html\n\n<p>late</p>");
  const std::string verdict = EmailVerdict(written);
  EXPECT_NE(verdict.find("multipart/alternative(text/plain) defects=-"), std::string::npos) << verdict;
  const auto cache = ToCache(0);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_NE(cache[0].second.find("_--\r\nContent-Type: text/html\r\n"), std::string::npos) << cache[0].second;
}

// A lone body stored without header lines: in the wrapper its first line
// must not be read as a header of the part.
TEST_F(StoredMime, ALoneBodyWithoutHeaderLinesStaysABody) {
  Make({{mimepart::kBody, 0, "", "", "Subject: not a header\r\nbody line\r\n"}});
  const std::string written = ToFile(0);
  EXPECT_EQ(written, Wrapper("\n") + "\nSubject: not a header\nbody line\n--_alt1 " + Digits() + "_--");
  const std::string verdict = EmailVerdict(written);
  EXPECT_NE(verdict.find("multipart/alternative(text/plain) defects=-"), std::string::npos) << verdict;
  const auto cache = ToCache(0);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].second, Wrapper("\r\n") + "\r\nSubject: not a header\r\nbody line\r\n--_alt1 " + Digits() + "_--");
}

TEST_F(StoredMime, MultipartItemsAreWrittenPartByPartWithoutAWrapper) {
  Make(Multipart());
  EXPECT_EQ(ToFile(0),
            "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
            "\n--b1\nContent-Type: text/plain\n\nplain text\n"
            "\n--b1\nContent-Type: text/HTML; charset=UTF-8\n\n<p>html body</p>\n"
            "\n--b1--\n");
  const auto cache = ToCache(0);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].second.find("_alt1"), std::string::npos);
  EXPECT_NE(cache[0].second.find("\r\n--b1\r\nContent-Type: text/plain\r\n\r\nplain text\r\n"), std::string::npos);
}

TEST_F(StoredMime, HtmlOnlyWritesTheBodiesOfHtmlParts) {
  Make(Multipart());
  EXPECT_EQ(ToFile(1), "<p>html body</p>\n");
  const auto cache = ToCache(1);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].second, "<p>html body</p>\r\n");
}

// The HTML export writes the HTML a reader opens, which no header declares
// encoded: a quoted-printable or base64 body comes out decoded, in the
// bytes the sender meant, whether it is held in the item or in an
// attachment.
TEST_F(StoredMime, HtmlOnlyWritesTheHtmlDecoded) {
  const std::string html = "<p class=\"x\">caf\xC3\xA9 au lait</p>\r\n<p>=</p>";
  const std::string file = "<p class=\"x\">caf\xC3\xA9 au lait</p>\n<p>=</p>";
  const struct {
    const char* encoding;
    std::string body;
    bool in_attachment;
  } cases[] = {
      {"quoted-printable", "<p class=3D\"x\">caf=C3=A9 au=\r\n lait</p>\r\n<p>=3D</p>", false},
      {"base64", Base64Of(html), false},
      {"base64", "page.htm", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + (c.in_attachment ? " in an attachment" : ""));
    const std::string headers =
        std::string("Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: ") + c.encoding + "\r\n\r\n";
    const uint32_t flags = kBoundaryAndHeaders | (c.in_attachment ? mimepart::kBodyInFile : 0);
    Make({Multipart()[0], {mimepart::kBody, flags, "\r\n--b1\r\n", headers, c.body}, Multipart()[3]},
         c.in_attachment ? std::vector<std::pair<std::string, std::string>>{{"page.htm", html}}
                         : std::vector<std::pair<std::string, std::string>>{});
    EXPECT_EQ(ToFile(1), file);
    session_.CleanUpCachedStuff("ActOnText");
    const auto cache = ToCache(1);
    ASSERT_EQ(cache.size(), 1u);
    if (c.in_attachment)
      EXPECT_EQ(cache[0], std::make_pair(kCacheAttachmentContent, std::string("page.htm")));
    else
      EXPECT_EQ(cache[0].second, html);
  }
}

TEST_F(StoredMime, ABareBodyHtmlPartNeedsAHeaderCharacterAfterHtml) {
  Make({{mimepart::kBody, mimepart::kHasHeaders, "", "Content-Type: text/html", "<b>x</b>"}});
  EXPECT_EQ(ToFile(1), "");
}

// The writer works on a copy: the NUL bytes, the line ends and the
// "binary" it rewrites stay in the note as stored.
TEST_F(StoredMime, TheStoredValuesStayAsTheyWere) {
  const std::string binary("\x00\x01\xFF\r\nbytes", 9);
  Make({{mimepart::kBody, mimepart::kHasHeaders, "",
         "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n", binary}});
  const std::vector<Bytes> before = testsupport::StoredValues(note_->handle(), "Body");
  const std::string written = ToFile(0);
  (void)ToCache(0);
  EXPECT_EQ(testsupport::StoredValues(note_->handle(), "Body"), before);
  EXPECT_NE(written.find("Content-Transfer-Encoding: base64\n\n" + Base64Of(binary) + "\n--_alt1 "),
            std::string::npos)
      << written;
}

TEST_F(StoredMime, BinaryBodiesBecomeBase64InLinesOf76) {
  std::string binary;
  for (int i = 0; i < 200; ++i) binary.push_back(static_cast<char>(i * 7));
  const std::string headers = "Content-Type: image/gif\r\nContent-Transfer-Encoding: binary\r\n\r\n";
  Make({Multipart()[0], {mimepart::kBody, kBoundaryAndHeaders, "\r\n--b1\r\n", headers, binary},
        Multipart()[3]});
  const std::string text = Base64Of(binary);
  std::string lf, crlf;
  for (size_t at = 0; at < text.size(); at += 76) {
    lf += text.substr(at, 76) + "\n";
    crlf += text.substr(at, 76) + "\r\n";
  }
  const std::string file = ToFile(0);
  EXPECT_NE(file.find("Content-Transfer-Encoding: base64\n\n" + lf + "\n--b1--\n"), std::string::npos) << file;
  const auto cache = ToCache(0);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_NE(cache[0].second.find("Content-Transfer-Encoding: base64\r\n\r\n" + crlf), std::string::npos);
}

// "binary" or "base64" elsewhere in the header lines (a file name, a
// description) says nothing of the encoding: such a part is written as it
// is stored, its file name unchanged and its body not encoded.
TEST_F(StoredMime, OnlyTheEncodingHeadersValueNamesTheEncoding) {
  const std::string headers =
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n"
      "Content-Disposition: attachment; filename=\"binary.txt\"\r\nContent-Description: not base64\r\n\r\n";
  Make({Multipart()[0], {mimepart::kBody, kBoundaryAndHeaders, "\r\n--b1\r\n", headers, "hello\r\n"},
        {mimepart::kBody, kBoundaryAndHeaders | mimepart::kBodyInFile, "\r\n--b1\r\n", headers, "notes.txt"},
        Multipart()[3]},
       {{"notes.txt", "as\nstored"}});
  std::string lf = headers;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(ToFile(0), "Content-Type: multipart/alternative; boundary=\"b1\"\n\n\n--b1\n" + lf + "hello\n\n--b1\n" +
                           lf + "as\nstored\n--b1--\n");
  const auto cache = ToCache(0);
  ASSERT_EQ(cache.size(), 3u);
  EXPECT_NE(cache[0].second.find(headers + "hello\r\n"), std::string::npos) << cache[0].second;
  EXPECT_EQ(cache[1], std::make_pair(kCacheAttachmentContent, std::string("notes.txt")));
}

// A base64 part's body held in an attachment: the attachment's bytes go as
// their base64, to a file and through the cache alike (a reference that
// asks for base64); an attachment that holds the base64 text already (whole
// groups of four, padded only at the end) goes as it is.
TEST_F(StoredMime, BodiesHeldInAttachmentsComeFromTheAttachment) {
  std::string binary;
  for (int i = 0; i < 300; ++i) binary.push_back(static_cast<char>(i * 13 + 1));
  const struct {
    const char* label;
    std::string content;
    bool encoded;
  } cases[] = {{"bytes", binary, true},
               {"letters that are no base64", "abc\nde\n", true},
               {"base64 text", "QUJD\nRA==\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Make({Multipart()[0],
          {mimepart::kBody, kBoundaryAndHeaders | mimepart::kBodyInFile, "\r\n--b1\r\n",
           "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n", "pic.png"},
          Multipart()[3]},
         {{"pic.png", c.content}});
    const std::string file = ToFile(0);
    std::string lf;
    if (c.encoded) {
      const std::string text = Base64Of(c.content);
      for (size_t at = 0; at < text.size(); at += 76) lf += text.substr(at, 76) + "\n";
    } else {
      lf = c.content;
    }
    EXPECT_NE(file.find("Content-Transfer-Encoding: base64\n\n" + lf + "\n--b1--\n"), std::string::npos) << file;
    session_.CleanUpCachedStuff("ActOnText");
    const auto cache = ToCache(0);
    ASSERT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache[1], std::make_pair(c.encoded ? kCacheAttachmentBase64 : kCacheAttachmentContent,
                                       std::string("pic.png")));
  }
}

TEST_F(StoredMime, ValuesWhoseLengthsDoNotFitWriteNothing) {
  Make({});
  Part p{mimepart::kBody, kBoundaryAndHeaders, "--b\r\n", "Content-Type: text/plain\r\n\r\n", "body"};
  ItemSpec spec = PartItem("Body", p);
  for (const auto& [at, word] : std::vector<std::pair<size_t, uint16_t>>{
           {mimepart::kByteCount, 0xFFFF}, {mimepart::kBoundaryLength, 0xFFF0}, {mimepart::kHeadersLength, 0xFFF0}}) {
    Bytes value = spec.value;
    testsupport::PutMimeWord(value, at, word);
    (void)plat::ItemDelete(note_->handle(), "Body", 4);
    ASSERT_EQ(plat::ItemAppend(note_->handle(), 0, "Body", 4, plat::TYPE_MIME_PART, value.data(),
                               static_cast<uint32_t>(value.size())), 0);
    EXPECT_EQ(ToFile(0), "") << at;
  }
  Bytes cut(spec.value.begin(), spec.value.begin() + 7);
  ASSERT_EQ(plat::ItemDelete(note_->handle(), "Body", 4), 0);
  ASSERT_EQ(plat::ItemAppend(note_->handle(), 0, "Body", 4, plat::TYPE_MIME_PART, cut.data(),
                             static_cast<uint32_t>(cut.size())), 0);
  EXPECT_EQ(ToFile(0), "");
}

TEST_F(StoredMime, TheServicesReportAMissingItem) {
  Make(Multipart());
  std::FILE* file = std::tmpfile();
  EXPECT_NE(WriteMIMEItemsToFile(&session_, note_->handle(), "Nothing", file, 0), 0);
  EXPECT_EQ(WriteMIMEItemsToFile(&session_, note_->handle(), "Body", file, 1), 0);
  EXPECT_NE(WriteMIMEItemsToCache(&session_, note_->handle(), "Nothing", 1), 0);
  EXPECT_EQ(std::ftell(file), static_cast<long>(std::string("<p>html body</p>\n").size()));
  std::fclose(file);
  EXPECT_EQ(WriteStoredMimeItemToFile(&session_, note_->handle(), "Nothing", nullptr, 0), 0);
}

}  // namespace
