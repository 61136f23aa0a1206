// Names as mail addresses: people looked up in the directory, groups
// expanded to their members (a group containing itself ends), the name
// pairs the host lends (learned up to 25), the entries of a names item as
// a list or as display names; and the memo frame's rows made of them.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/export.h"
#include "platform/note.h"
#include "session/globals.h"
#include "platform/charset.h"
#include "session/session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::ItemSpec;
using testsupport::TextItem;
using testsupport::TextListItem;

class NameExpansion : public testsupport::DataDirTest {
 protected:
  NameExpansion() : directory_("names.nsf", "Directory"), db_("memo.nsf") {
    Person("CN=Jane Doe/O=Acme", "jane.doe@acme.example");
    Person("CN=Ann Lee/O=Acme", "ann.lee@acme.example");
    Person("CN=No Mail/O=Acme", "");
    Group("Sales Team", {"CN=Jane Doe/O=Acme", "ext@partner.example", "CN=Ann Lee/O=Acme"});
    Group("Loop", {"Loop", "Inner", "CN=Ann Lee/O=Acme"});
    Group("Inner", {"Loop", "CN=Jane Doe/O=Acme"});
  }

  void Person(const std::string& name, const std::string& mail) {
    directory_.AddDocument({TextItem("Form", "Person"), TextItem("FullName", name), TextItem("InternetAddress", mail)});
  }
  void Group(const std::string& name, const std::vector<std::string>& members) {
    directory_.AddDocument({TextItem("Form", "Group"), TextItem("ListName", name), TextListItem("Members", members)});
  }

  // ExpandNames into a fresh output: the status and the text.
  std::pair<uint16_t, std::string> Names(const char* name, int group_mode, int display = 0) {
    char out[4096] = {};
    int continued = 0;
    const uint16_t status = ExpandNames(&session_, nullptr, "$Users", name, "InternetAddress", out, sizeof out,
                                        group_mode, 0, display, 0, nullptr, nullptr, 0, &continued, nullptr);
    return {status, out};
  }

  testsupport::TestDatabase directory_;
  testsupport::TestDatabase db_;
  RAZAviZiredod session_;
};

TEST_F(NameExpansion, PeopleAndGroupsBecomeAddresses) {
  EXPECT_EQ(Names("CN=Jane Doe/O=Acme", 0), std::make_pair(uint16_t{0}, std::string(" jane.doe@acme.example")));
  EXPECT_EQ(Names("Sales Team", 1),
            std::make_pair(uint16_t{725}, std::string(" jane.doe@acme.example,ext@partner.example,ann.lee@acme.example")));
  // Unknown names and people without an address keep their name.
  EXPECT_EQ(Names("Nobody Known", 0), std::make_pair(uint16_t{1028}, std::string(" Nobody Known")));
  EXPECT_EQ(Names("CN=No Mail/O=Acme", 0).second, " CN=No Mail/O=Acme");
  char tiny[8] = {};
  EXPECT_EQ(ExpandNames(&session_, nullptr, "$Users", "Sales Team", "InternetAddress", tiny, sizeof tiny, 1, 0, 0, 0,
                        nullptr, nullptr, 0, nullptr, nullptr),
            257);
  // A name that fits as stored but not as the UTF-8 written is no room
  // either, not an address cut inside a character.
  char small[40] = {};
  EXPECT_EQ(ExpandNames(&session_, nullptr, "$Users", std::string(20, '\x81').c_str(), "InternetAddress", small,
                        sizeof small, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, nullptr),
            257);
  EXPECT_STREQ(small, "");
}

TEST_F(NameExpansion, AGroupContainingItselfEnds) {
  const auto [status, text] = Names("Loop", 1);
  EXPECT_EQ(status, 725);
  EXPECT_NE(text.find("ann.lee@acme.example"), std::string::npos) << text;
  EXPECT_NE(text.find("jane.doe@acme.example"), std::string::npos) << text;
}

TEST_F(NameExpansion, LentPairsReplaceNamesAndOnly25AreLearned) {
  std::vector<char> space(kNameTableSize + kAddressListSize, '\0');
  session_.SetBXNameSpace(space.data());
  std::snprintf(space.data(), 64, "%s", "Sales Team");
  std::snprintf(space.data() + 25 * 64, 64, "%s", "sales@acme.example");
  session_.Globals->name_count = 1;
  EXPECT_EQ(Names("sales team", 0), std::make_pair(uint16_t{0}, std::string(" sales@acme.example")));
  for (int i = 0; i < 26; ++i) Person("CN=Person " + std::to_string(i) + "/O=Acme", "p" + std::to_string(i) + "@acme.example");
  for (int i = 0; i < 26; ++i) (void)Names(("CN=Person " + std::to_string(i) + "/O=Acme").c_str(), 0);
  EXPECT_EQ(session_.Globals->name_count, 25);
  const std::string names(space.data(), 25 * 64);
  EXPECT_NE(names.find("CN=Person 23/O=Acme"), std::string::npos);
  EXPECT_EQ(names.find("CN=Person 24/O=Acme"), std::string::npos);  // the 26th pair
  session_.UnsetBXNameSpace();
}

// A pair is learned only whole: an address longer than a lent slot is not
// kept cut, and a group met later writes the member's whole address.
TEST_F(NameExpansion, APairTooLongForItsSlotIsNotLearned) {
  std::vector<char> space(kNameTableSize + kAddressListSize, '\0');
  session_.SetBXNameSpace(space.data());
  const std::string address = std::string(70, 'l') + "@acme.example";
  Person("CN=Long Mail/O=Acme", address);
  Group("Long Team", {"CN=Long Mail/O=Acme"});
  EXPECT_EQ(Names("CN=Long Mail/O=Acme", 0).second, " " + address);
  EXPECT_EQ(session_.Globals->name_count, 0);
  EXPECT_EQ(Names("Long Team", 1).second, " " + address);
  session_.UnsetBXNameSpace();
}

// A name longer than the 255 bytes an expansion reads is cut between two
// Notes characters: the address written holds no broken character.
TEST_F(NameExpansion, ALongNameIsCutBetweenCharacters) {
  const std::string name = std::string(254, 'a') + plat::Utf8ToLmbcs("\xE6\x97\xA5") + "b";
  const auto [status, text] = Names(name.c_str(), 0);
  EXPECT_EQ(text, " " + std::string(254, 'a'));
}

TEST_F(NameExpansion, ANamesItemAsAListOrAsDisplayNames) {
  const plat::NOTEID id = db_.AddDocument(
      {TextListItem("SendTo", {"CN=Jane Doe/O=Acme", "\"Bob Smith\" <bob@example.com>", "Sales Team"})});
  testsupport::OpenNote note(db_.handle(), id);
  char out[4096] = {};
  int continued = 0;
  const uint32_t length = ExpandNameItem(&session_, nullptr, "$Users", note.handle(), "SendTo", "InternetAddress",
                                         out, 4095, 0, 0, 0, 1, 0, nullptr, nullptr, &continued);
  EXPECT_EQ(length, std::strlen(out));
  EXPECT_STREQ(out, "Jane Doe/Acme, Bob Smith, Sales Team");
  continued = 0;
  (void)ExpandNameItem(&session_, nullptr, "$Users", note.handle(), "SendTo", "InternetAddress", out, 4095, 0, 1, 0,
                       0, 0, nullptr, nullptr, &continued);
  EXPECT_STREQ(out,
               " jane.doe@acme.example,\"Bob Smith\" <bob@example.com>,jane.doe@acme.example,ext@partner.example,"
               "ann.lee@acme.example");
  EXPECT_EQ(ExpandNameItem(&session_, nullptr, "$Users", note.handle(), "Missing", "InternetAddress", out, 4095, 0, 1,
                           0, 0, 0, nullptr, nullptr, &continued),
            0u);
}

// Names are stored in the platform's character set; what the expansion
// writes is UTF-8, whether it comes from the item, the directory or a
// group's members.
TEST_F(NameExpansion, NamesAndAddressesAreWrittenAsUtf8) {
  Person("CN=J\x81rgen M\x94ller/O=Acme", "j\x81rgen@acme.example");
  Group("Gr\x81n", {"CN=J\x81rgen M\x94ller/O=Acme", "m\x94ller@partner.example"});
  const plat::NOTEID id = db_.AddDocument({TextListItem("SendTo", {"J\x81rgen M\x94ller", "CN=J\x81rgen M\x94ller/O=Acme"})});
  testsupport::OpenNote note(db_.handle(), id);
  char out[4096] = {};
  int continued = 0;
  (void)ExpandNameItem(&session_, nullptr, "$Users", note.handle(), "SendTo", "InternetAddress", out, 4095, 0, 0, 0,
                       0, 0, "To", nullptr, &continued);
  EXPECT_STREQ(out, "To: J\xC3\xBCrgen M\xC3\xB6ller,J\xC3\xBCrgen M\xC3\xB6ller/Acme");
  continued = 0;
  (void)ExpandNameItem(&session_, nullptr, "$Users", note.handle(), "SendTo", "InternetAddress", out, 4095, 1, 0, 0,
                       0, 0, nullptr, nullptr, &continued);
  EXPECT_STREQ(out, " J\xC3\xBCrgen M\xC3\xB6ller,j\xC3\xBCrgen@acme.example");
  EXPECT_EQ(Names("CN=J\x81rgen M\x94ller/O=Acme", 0).second, " j\xC3\xBCrgen@acme.example");
  EXPECT_EQ(Names("Gr\x81n", 1).second, " j\xC3\xBCrgen@acme.example,m\xC3\xB6ller@partner.example");
  // A name longer than a name may be is cut before the character that would
  // not fit whole.
  const std::string long_name = std::string(254, 'a') + "\x10\x8A\xBF" + "zz";
  EXPECT_EQ(Names(long_name.c_str(), 0), std::make_pair(uint16_t{1028}, " " + std::string(254, 'a')));
}

// The mail server's domain comes from its server document; a group
// without an address of its own is named in that domain.
TEST_F(NameExpansion, TheMailDomainNamesAGroupWithoutAnAddress) {
  char domain[64] = {};
  EXPECT_EQ(GetSMTPHostDomain(domain, sizeof domain), 0);  // no server named
  setenv("ServerName", "CN=Mail1/O=Acme", 1);
  EXPECT_EQ(GetSMTPHostDomain(domain, sizeof domain), 1028);  // the directory does not know it
  directory_.AddDocument({TextItem("Form", "Server"), TextItem("ServerName", "CN=Mail1/O=Acme"),
                          TextItem("SMTPFullHostDomain", "mail.acme.example")});
  EXPECT_EQ(GetSMTPHostDomain(domain, 8), 1);
  EXPECT_STREQ(domain, "mail.ac");
  FillMailDomain(&session_);
  unsetenv("ServerName");
  EXPECT_STREQ(session_.Globals->mail_domain, "mail.acme.example");
  char out[4096] = {};
  int continued = 0;
  EXPECT_EQ(ExpandNames(&session_, nullptr, "$Users", "Sales Team", "InternetAddress", out, sizeof out, 1, 0, 0, 1,
                        "To", nullptr, 0, &continued, nullptr),
            725);
  EXPECT_NE(std::string(out).find("To: ext@partner.example, Expanded: Sales_Team@mail.acme.example\r\n"),
            std::string::npos)
      << out;
}

// A person named by a mailbox text rather than by a name is collected
// into the lent address list; hierarchical names and plain names are not.
TEST_F(NameExpansion, MailboxNamesAreCollectedIntoTheAddressList) {
  std::vector<char> space(kNameTableSize + kAddressListSize, '\0');
  session_.SetBXNameSpace(space.data());
  char out[4096] = {};
  for (const char* name : {"Jane <jane.doe@acme.example>", "CN=Ann Lee/O=Acme", "ann.lee@acme.example"}) {
    int continued = 0;
    EXPECT_EQ(ExpandNames(&session_, nullptr, "$Users", name, "InternetAddress", out, sizeof out, 0, 0, 0, 1, "Bcc",
                          nullptr, 0, &continued, nullptr),
              0)
        << name;
  }
  EXPECT_STREQ(session_.Globals->address_list, ",jane.doe@acme.example");
  // A full list takes no more.
  std::memset(space.data() + kNameTableSize, 'x', kAddressListSize - 10);
  int continued = 0;
  (void)ExpandNames(&session_, nullptr, "$Users", "Jane <jane.doe@acme.example>", "InternetAddress", out,
                    sizeof out, 0, 0, 0, 1, "Bcc", nullptr, 0, &continued, nullptr);
  EXPECT_EQ(std::strlen(session_.Globals->address_list), kAddressListSize - 10);
  session_.UnsetBXNameSpace();
}

TEST_F(NameExpansion, TheMemoFrameShowsRecipientsAndCopies) {
  const plat::NOTEID id = db_.AddDocument({TextItem("Body", "text"), TextListItem("SendTo", {"Sales Team"}),
                                           TextListItem("CopyTo", {"CN=Ann Lee/O=Acme", "carl@example.com"}),
                                           TextListItem("BlindCopyTo", {"undisclosed-recipients"}),
                                           TextItem("INetBlindCopyTo", "")});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
  std::vector<char> buffer(kReturnAreaSize, '\0');
  const std::string html = data_dir().File("memo.htm");
  ASSERT_EQ(item.WrapMailFields(html.c_str(), buffer.data(), nullptr, 1), 0);
  const std::string frame = buffer.data();
  // The summary row names the group; the address table its members.
  EXPECT_NE(frame.find("'>Sales Team</span></div></td><td width='140'"), std::string::npos);
  EXPECT_NE(frame.find(">cc:&nbsp;&nbsp;</span><span style='font-size: 10pt; font-family: sans-serif; '>Ann Lee/Acme, "
                       "carl</span>"),
            std::string::npos);
  EXPECT_NE(frame.find("'> jane.doe@acme.example,ext@partner.example,ann.lee@acme.example</span>"), std::string::npos);
  EXPECT_NE(frame.find("'> ann.lee@acme.example,carl@example.com</span>"), std::string::npos);
  EXPECT_EQ(frame.find(">Bcc:</span>"), std::string::npos);
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return;
  std::ofstream(html) << "<html>" << frame << "</body></html>";
  const std::string report = data_dir().File("xmllint.txt");
  EXPECT_EQ(std::system(("xmllint --html --noout --nonet '" + html + "' 2>'" + report + "'").c_str()), 0);
  std::stringstream text;
  text << std::ifstream(report).rdbuf();
  EXPECT_EQ(text.str(), "");
}

}  // namespace
