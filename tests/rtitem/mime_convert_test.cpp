// A MIME item turned into rich text: the HTML body imported, the plain-text
// body appended in pieces, attachments the result does not refer to
// removed unless the synch list keeps them, and a failed conversion leaving
// the MIME item and the attachments as they were.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "copy/copy.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "richtext/model/chunk_context.h"
#include "richtext/model/rtbackend.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/mime_parts.h"
#include "tests/support/stored_records.h"

namespace itemtest {
namespace {

using testsupport::MimeBodyPart;
using testsupport::MimePart;
using testsupport::MimePartItem;

class MimeConvert : public ItemTest {
 protected:
  plat::NOTEHANDLE Message(const std::vector<MimePart>& parts, std::vector<ItemSpec> more = {}) {
    for (const MimePart& p : parts) more.push_back(MimePartItem("Body", p));
    return OpenNewNote(more);
  }
  static bool HasAttachment(plat::NOTEHANDLE note, const char* name) {
    char* content = nullptr;
    uint32_t size = 0;
    const bool found = ReadAttachmentToMemory(note, name, &content, &size, 0) == 0;
    std::free(content);
    return found;
  }
  static uint16_t BodyType(plat::NOTEHANDLE note) {
    plat::ItemRef ref{};
    return plat::ItemFind(note, "Body", 4, &ref) == 0 ? ref.type : 0;
  }
  static std::vector<std::string> Texts(plat::NOTEHANDLE note) {
    std::vector<std::string> texts;
    for (const testsupport::StoredRecord& r : testsupport::SplitRecords(StoredRecords(note, "Body")))
      if (!r.Text().empty()) texts.push_back(r.Text());
    return texts;
  }
};

const MimePart kHtml = MimeBodyPart("Content-Type: text/html; charset=utf-8\r\n", "<p>Hello there</p>");
const MimePart kInlinePdf =
    MimeBodyPart("Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"doc.pdf\"\r\n", "%PDF-");

TEST_F(MimeConvert, APlainTextBodyIsAppendedInPiecesOf4000) {
  const std::string body(9000, 'x');
  const plat::NOTEHANDLE note = Message({MimeBodyPart("Content-Type: text/plain; charset=us-ascii\r\n", body)});
  KavelRTItem target(&session_);
  ASSERT_EQ(target.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(target.IsConnected, 1) << "connecting converts the MIME item";
  EXPECT_EQ(BodyType(note), plat::TYPE_COMPOSITE);
  std::string joined;
  std::vector<size_t> pieces;
  for (const std::string& t : Texts(note)) {
    joined += t;
    pieces.push_back(t.size());
  }
  EXPECT_EQ(joined, body);
  EXPECT_EQ(pieces, (std::vector<size_t>{4000, 4000, 1000}));
}

// The plain-text body comes in as the characters it holds, whatever its
// label, and a character where a piece ends stays whole in one piece.
TEST_F(MimeConvert, APlainTextBodyKeepsItsCharacters) {
  const std::string across = std::string(3999, 'x') + "\xC3\xA9" + std::string(10, 'y');
  const struct {
    const char* header;
    std::string body;
    std::string text;  // in UTF-8
  } cases[] = {
      {"Content-Type: text/plain; charset=utf-8\r\n", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"Content-Type: text/plain; charset=iso-8859-1\r\n", "caf\xE9", "caf\xC3\xA9"},
      {"Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: binary\r\n", "caf\xE9",
       "caf\xC3\xA9"},
      {"Content-Type: text/plain; charset=utf-8\r\n", across, across},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header + std::to_string(c.body.size()));
    const plat::NOTEHANDLE note = Message({MimeBodyPart(c.header, c.body)});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
    std::string joined;
    for (const std::string& t : Texts(note)) {
      EXPECT_EQ(plat::Utf8ToLmbcs(plat::LmbcsToUtf8(t)), t) << "each piece holds whole characters";
      joined += t;
    }
    EXPECT_EQ(plat::LmbcsToUtf8(joined), c.text);
  }
}

// A plain-text mail comes in as the text it holds, in any transfer
// encoding: each line break a new line of the text (a zero byte in the
// stored run), tabs as tabs, and a byte that is no UTF-8 as its character,
// never as the markup or references the HTML import is given.
TEST_F(MimeConvert, APlainTextMailKeepsItsLinesAndCharacters) {
  const struct {
    const char* header;
    std::string body;
    std::string text;  // in UTF-8, "\n" for a new line
  } cases[] = {
      {"Content-Type: text/plain; charset=us-ascii\r\n", "Dear reader,\r\nsee\there\x85 and caf\xE9!\r\n",
       "Dear reader,\nsee\there\xE2\x80\xA6 and caf\xC3\xA9!\n"},
      {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
       "bGluZSBvbmUNCmxpbmUgdHdvwqAhDQpsYXN0IKA=", "line one\nline two\xC2\xA0!\nlast \xC2\xA0"},
      {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "caf=C3=A9 au=\r\n lait=0D=0Anext=A0\r\nlast", "caf\xC3\xA9 au lait\nnext\xC2\xA0\nlast"},
      {"Content-Type: text/plain\r\n", "unix\nlines", "unix\nlines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const plat::NOTEHANDLE note = Message({MimeBodyPart(c.header, c.body)});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
    ASSERT_EQ(BodyType(note), plat::TYPE_COMPOSITE);
    std::string joined;
    for (const std::string& t : Texts(note)) joined += t;
    std::string expected = plat::Utf8ToLmbcs(c.text);
    std::replace(expected.begin(), expected.end(), '\n', '\0');
    EXPECT_EQ(joined, expected);
  }
}

TEST_F(MimeConvert, UnreferencedAttachmentsGoUnlessTheSynchListKeepsThem) {
  const plat::NOTEHANDLE note =
      Message({kHtml}, {testsupport::TextItem("$AFSynchAtt", "KEEP.txt")});
  for (const char* name : {"keep.txt", "drop.txt", "mime.htm"}) Attach(note, name);
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(item.IsConnected, 1);
  EXPECT_EQ(BodyType(note), plat::TYPE_COMPOSITE);
  std::string joined;
  for (const std::string& t : Texts(note)) joined += t;
  EXPECT_NE(joined.find("Hello there"), std::string::npos) << joined;
  EXPECT_TRUE(HasAttachment(note, "keep.txt"));
  EXPECT_FALSE(HasAttachment(note, "drop.txt"));
  EXPECT_FALSE(HasAttachment(note, "mime.htm"));
  ASSERT_NE(item.Everything, nullptr);
  EXPECT_STREQ(item.Everything->Definition, "Everything");
}

// A message whose conversion fails after its parts were read: an inline
// attachment part taken into the note, and a picture whose bytes an
// attachment of the note holds, which the walk takes out of the note.
std::vector<MimePart> TablesTooDeep() {
  std::string nested;
  for (int i = 0; i < 10; ++i) nested += "<table><tr><td>";
  nested += "deep";
  for (int i = 0; i < 10; ++i) nested += "</td></tr></table>";
  return {kInlinePdf, MimeBodyPart("Content-Type: text/html\r\n", nested),
          MimeBodyPart("Content-Type: image/gif\r\nContent-Disposition: attachment; filename=pic.gif\r\n", "GIF89a")};
}

// Either way in: connecting to the MIME item, or converting an item
// connected to it in MIME form.
TEST_F(MimeConvert, AFailedConversionLeavesTheMimeItemAndTheAttachments) {
  struct Case {
    const char* label;
    std::vector<MimePart> parts;
    uint16_t status;
  } cases[] = {
      {"tables ten deep", TablesTooDeep(), kStatusTablesTooDeep},
      {"no body part",
       {MimePart{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/mixed\r\n", ""}},
       kStatusWrongItemType},
  };
  for (const Case& c : cases) {
    for (const bool mime_form : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (mime_form ? ", connected in MIME form" : ", connecting"));
      Messages().clear();
      const plat::NOTEHANDLE note = Message(c.parts);
      Attach(note, "unreferenced.txt");
      Attach(note, "pic.gif");
      const std::vector<Bytes> before = StoredValues(note, "Body");
      const std::vector<Bytes> files = StoredValues(note, "$FILE");
      KavelRTItem item(&session_);
      if (mime_form) {
        ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
        EXPECT_NE(item.ConvertFromMIMEBackend(note, "Body", nullptr, 0, nullptr, 0), 0);
        EXPECT_EQ(item.IsConnected, c.status == kStatusTablesTooDeep ? 0 : 1);
        EXPECT_EQ(item.GetContainerType(), kContainerMime);
      } else {
        EXPECT_EQ(item.ConnectBackend(note, "Body", 0), c.status);
        EXPECT_EQ(item.IsConnected, 0);
      }
      EXPECT_EQ(StoredValues(note, "Body"), before);
      EXPECT_EQ(StoredValues(note, "$FILE"), files) << "attachments added or taken by the failed conversion";
      EXPECT_FALSE(HasAttachment(note, "doc.pdf"));
      EXPECT_EQ(MessageShown("Tarno: Unable to convert from named MIME field"), c.status != kStatusTablesTooDeep);
    }
  }
}

// The label of the HTML part names the characters of its bytes; the text
// the parser makes of them keeps every character whatever that label is.
TEST_F(MimeConvert, TheHtmlPartKeepsItsCharactersWhateverItsLabel) {
  const struct {
    const char* header;
    std::string body;
  } cases[] = {
      {"Content-Type: text/html; charset=\"us-ascii\"\r\n", "<p>a&nbsp;caf&eacute; &#120130;</p>"},
      {"Content-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "<p>a=A0caf=E9 &#120130;</p>"},
      {"Content-Type: text/html; charset=utf-8\r\n", "<p>a\xC2\xA0" "caf\xC3\xA9 \xF0\x9D\x95\x82</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const plat::NOTEHANDLE note = Message({MimeBodyPart(c.header, c.body)});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
    std::string joined;
    for (const std::string& t : Texts(note)) joined += plat::LmbcsToUtf8(t);
    EXPECT_EQ(joined, "a\xC2\xA0" "caf\xC3\xA9 \xF0\x9D\x95\x82");
  }
}

TEST_F(MimeConvert, ZeroBytesOfTheBodyAreNotImported) {
  const plat::NOTEHANDLE note =
      Message({MimeBodyPart("Content-Type: text/plain\r\n", std::string("ab\0cd", 5))});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  std::string joined;
  for (const std::string& t : Texts(note)) joined += t;
  EXPECT_EQ(joined, "abcd");
}

// A message of an HTML part that shows a GIF part by its Content-ID.
const std::vector<MimePart> kPictureMessage = {
    {mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/related\r\n", ""},
    MimeBodyPart("Content-Type: text/html\r\n", "<p>Logo <img src=\"cid:pic1\"></p>"),
    MimeBodyPart("Content-Type: image/gif\r\nContent-ID: <pic1>\r\nContent-Transfer-Encoding: base64\r\n",
                 "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")};

// The converted item shows the text and, as a GIF image, the picture.
bool HoldsTheGif(plat::NOTEHANDLE note) {
  std::string text, images;
  for (const testsupport::StoredRecord& r : testsupport::SplitRecords(StoredRecords(note, "Body"))) {
    text += r.Text();
    if (r.signature == 124) images += std::string(r.bytes.begin(), r.bytes.end());
  }
  return text.find("Logo") != std::string::npos && images.find("GIF89a") != std::string::npos;
}

TEST_F(MimeConvert, APictureTheHtmlNamesByContentIdComesInAsItsImage) {
  const plat::NOTEHANDLE note = Message(kPictureMessage);
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(BodyType(note), plat::TYPE_COMPOSITE);
  EXPECT_TRUE(HoldsTheGif(note));
  ASSERT_NE(item.Everything, nullptr);
  EXPECT_EQ(item.Everything->Context->MimeParts, nullptr) << "the message's pictures serve its conversion only";
}

// A MIME item of another name than the item's: its own parts give the
// pictures its HTML names.
TEST_F(MimeConvert, AMimeItemOfAnotherNameBringsItsOwnPictures) {
  std::vector<ItemSpec> items;
  for (const MimePart& p : kPictureMessage) items.push_back(MimePartItem("Mail", p));
  const plat::NOTEHANDLE note = OpenNewNote(items);
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 1), 0);
  EXPECT_EQ(item.ConvertFromMIMEBackend(note, "Mail", nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(BodyType(note), plat::TYPE_COMPOSITE);
  EXPECT_TRUE(HoldsTheGif(note));
}

// Memory that runs out at any one allocation of the conversion, by itself
// or by the connect that runs it, never gives success with a part missing:
// a conversion that answers 0 holds the text, the picture and the inline
// attachment (kept by the synch list); one that answers a failure leaves
// the MIME item, the note's attachments and the item's connection as they
// were.
TEST_F(MimeConvert, MemoryRunningOutNeverConvertsWithoutAPart) {
  // The attachment part comes first: a later part's failure lets the
  // walk go on, and base64 would want a decoding block whose shortage
  // drops the part.
  std::vector<MimePart> parts{kInlinePdf};
  parts.insert(parts.end(), kPictureMessage.begin(), kPictureMessage.end());
  struct Case {
    const char* label;
    bool connected_first;  // to the MIME item as it is, before memory runs out
    uint16_t (*convert)(KavelRTItem& item, plat::NOTEHANDLE note);
  } cases[] = {
      {"conversion", true,
       [](KavelRTItem& item, plat::NOTEHANDLE note) {
         return item.ConvertFromMIMEBackend(note, "Body", nullptr, 0, nullptr, 0);
       }},
      {"connect", false, [](KavelRTItem& item, plat::NOTEHANDLE note) { return item.ConnectBackend(note, "Body", 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    uint64_t failing = 0;
    for (bool last = false; !last; ++failing) {
      SCOPED_TRACE(failing);
      const plat::NOTEHANDLE note = Message(parts, {testsupport::TextItem("$AFSynchAtt", "doc.pdf")});
      Attach(note, "mime.htm");
      const std::vector<Bytes> before = StoredValues(note, "Body");
      const std::vector<Bytes> files = StoredValues(note, "$FILE");
      KavelRTItem item(&session_);
      if (c.connected_first) {
        ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
      }
      plat::ArmAllocFailure(failing, plat::AllocFailMode::kFail, 1);
      const uint16_t status = c.convert(item, note);
      last = plat::AllocationsSeen() <= failing;
      plat::DisarmAllocFailure();
      if (status) {
        EXPECT_EQ(BodyType(note), plat::TYPE_MIME_PART) << status;
        EXPECT_EQ(StoredValues(note, "Body"), before) << status;
        EXPECT_EQ(item.IsConnected, c.connected_first ? 1 : 0) << "the item's connection is as it was";
        EXPECT_EQ(item.GetContainerType(), c.connected_first ? kContainerMime : kContainerRichText);
        EXPECT_EQ(StoredValues(note, "$FILE"), files) << "the note's attachments are as they were";
        continue;
      }
      EXPECT_EQ(BodyType(note), plat::TYPE_COMPOSITE) << "a MIME item left as it was is a failure";
      EXPECT_EQ(item.IsConnected, 1);
      EXPECT_TRUE(HoldsTheGif(note)) << "converted without its picture";
      EXPECT_TRUE(HasAttachment(note, "doc.pdf")) << "converted without its attachment";
      EXPECT_FALSE(HasAttachment(note, "mime.htm"));
    }
    EXPECT_GT(failing, 2u);
  }
}

}  // namespace
}  // namespace itemtest
