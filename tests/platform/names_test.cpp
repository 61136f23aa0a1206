// Names: forms both ways, the current user, and look-ups of people, groups
// (nested and self-containing) and servers in the directory.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/names.h"
#include "platform/note.h"
#include "platform/status.h"
#include "tests/platform/scoped_env.h"
#include "tests/platform/store_test_support.h"

namespace {

using namespace plat;

// Calls one of the name functions with a 256-byte buffer and returns its text. The reported length
// must equal strlen of the output, so it leaves out the terminating zero.
std::string Form(STATUS (*fn)(const char*, char*, uint16_t, uint16_t*), const char* name) {
  char out[256];
  uint16_t length = 0;
  EXPECT_EQ(fn(name, out, sizeof out, &length), NOERROR);
  EXPECT_EQ(length, std::strlen(out));
  return out;
}

// Abbreviating drops the labels, so canonicalizing has to find them again by position: in Ann
// Lee/Sales/Acme/US the last part becomes C and the one before it O, while in Cy
// Dee/East/Sales/Acme the last part is O and both middle parts are OU. A name without a slash, or
// one already in the wanted form, comes back unchanged.
TEST(NameForms, CanonicalAndAbbreviatedBothWays) {
  const struct {
    const char* canonical;
    const char* abbreviated;
  } cases[] = {
      {"CN=Ann Lee/OU=Sales/O=Acme/C=US", "Ann Lee/Sales/Acme/US"},
      {"CN=Bob/O=Acme", "Bob/Acme"},
      {"CN=Cy Dee/OU=East/OU=Sales/O=Acme", "Cy Dee/East/Sales/Acme"},
      {"Plain Name", "Plain Name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Form(NameAbbreviate, c.canonical), c.abbreviated);
    EXPECT_EQ(Form(NameCanonicalize, c.abbreviated), c.canonical);
    EXPECT_EQ(Form(NameCanonicalize, c.canonical), c.canonical);
    EXPECT_EQ(Form(NameAbbreviate, c.abbreviated), c.abbreviated);
  }
  EXPECT_EQ(Form(NameCommon, "CN=Ann Lee/O=Acme"), "Ann Lee");
  char small[5];
  uint16_t length = 0;
  // Five bytes hold four characters and the terminator, so Ann Lee/Acme is cut to "Ann " and still
  // ends in a zero.
  EXPECT_EQ(NameAbbreviate("CN=Ann Lee/O=Acme", small, sizeof small, &length), ERR_TRUNCATED);
  EXPECT_STREQ(small, "Ann ");
}

TEST(NameForms, TheCurrentUserComesFromTheSettings) {
  {
    plat_test::ScopedEnv user("UserName", "CN=Ann Lee/O=Acme");
    // UserNameGet takes no input name, so the lambda drops that argument to fit the signature Form
    // expects. It captures nothing, which lets it convert to a function pointer.
    EXPECT_EQ(Form([](const char*, char* o, uint16_t s, uint16_t* l) { return UserNameGet(o, s, l); }, ""),
              "CN=Ann Lee/O=Acme");
  }
  plat_test::ScopedEnv none("UserName", nullptr);
  char out[64];
  ASSERT_EQ(UserNameGet(out, sizeof out, nullptr), NOERROR);
  EXPECT_STREQ(out, "Anonymous");
}

// Fixture with a small directory of two people, three groups and a server. The groups nest and
// form cycles: Sales Team holds Inner, Inner holds Loop, and Loop holds itself and Inner. Look-ups
// are given no database handle; they depend on the directory being named names.nsf.
class DirectoryTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb("names.nsf", "Directory");
    Person("CN=Jane Doe/O=Acme", "jdoe", "jane.doe@acme.example");
    Person("CN=John Roe/OU=Sales/O=Acme", "", "");
    Group("Sales Team", {"CN=Jane Doe/O=Acme", "Inner", "ext@partner.example"}, "");
    Group("Inner", {"CN=John Roe/OU=Sales/O=Acme", "Loop"}, "inner@acme.example");
    Group("Loop", {"Loop", "Inner"}, "");  // contains itself and its container
    Server("CN=Mail1/O=Acme", "mail.acme.example");
  }

  // Writes one note with the given items. The first value creates a text list and later ones are
  // appended, so a group's members become the entries of one item, in order. An empty vector gives
  // no item, while a vector with one empty string, such as John Roe's short name, gives an item
  // with empty text.
  void Store(const std::vector<std::pair<const char*, std::vector<std::string>>>& items) {
    NOTEHANDLE note = 0;
    ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
    for (const auto& [name, values] : items) {
      if (values.empty()) continue;
      EXPECT_EQ(ItemCreateTextList(note, name, values[0].data(), static_cast<uint16_t>(values[0].size())), 0);
      for (size_t i = 1; i < values.size(); ++i)
        EXPECT_EQ(ItemAppendTextListEntry(note, name, values[i].data(), static_cast<uint16_t>(values[i].size())), 0);
    }
    ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
    NoteClose(note);
  }
  void Person(const std::string& full, const std::string& short_name, const std::string& mail) {
    Store({{"Form", {"Person"}}, {"FullName", {full}}, {"ShortName", {short_name}},
           {"InternetAddress", {mail}}, {"FirstName", {"First"}}, {"LastName", {"Last"}}});
  }
  void Group(const std::string& name, const std::vector<std::string>& members, const std::string& mail) {
    Store({{"Form", {"Group"}}, {"ListName", {name}}, {"Members", members}, {"InternetAddress", {mail}}});
  }
  void Server(const std::string& name, const std::string& domain) {
    Store({{"Form", {"Server"}}, {"ServerName", {name}}, {"SMTPFullHostDomain", {domain}}});
  }

  // Items of the first match of a lower-cased name, as texts (entry 0).
  std::vector<std::string> Lookup(const char* space, const std::string& name,
                                  const std::vector<std::string>& items, uint32_t* matches = nullptr) {
    std::string item_list;
    // Item names go to the look-up as one run of zero-terminated texts: Form and InternetAddress
    // give 5 + 16 = 21 bytes. The zero is added as a one-character string because appending the
    // literal "\0" would add nothing.
    for (const auto& item : items) item_list += item + std::string(1, '\0');
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DHANDLE result = 0;
    EXPECT_EQ(NameLookup(nullptr, 0, 1, space, 1, lower.c_str(), static_cast<uint16_t>(items.size()),
                         item_list.data(), &result),
              NOERROR);
    std::vector<std::string> out;
    const uint32_t count = NameLookupMatches(result, 0, 0);
    if (matches) *matches = count;
    for (uint16_t i = 0; count && i < items.size(); ++i) {
      char text[256];
      const STATUS status = NameLookupItemText(result, 0, 0, 0, i, 0, text, sizeof text, nullptr);
      out.push_back(status == NOERROR ? text : "<none>");
    }
    MemFree(result);
    return out;
  }

  // Members of a group, expanded through nested groups; a group already
  // met is not expanded again, so a group that contains itself ends.
  void Expand(const std::string& group, std::set<std::string>* seen, std::vector<std::string>* out) {
    // The set keeps spellings as given, not lower-cased, so a group met under two spellings would
    // be expanded twice.
    if (!seen->insert(group).second) return;
    DHANDLE result = 0;
    std::string lower = group;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(NameLookup(nullptr, 0, 1, "$Users", 1, lower.c_str(), 2, "Form\0Members\0", &result), NOERROR);
    std::vector<std::string> members;
    // Item 1 is Members. Its entries are read until the first index that gives an error, which is
    // how the end of the list is found.
    for (uint16_t e = 0;; ++e) {
      char text[256];
      if (NameLookupItemText(result, 0, 0, 0, 1, e, text, sizeof text, nullptr) != NOERROR) break;
      members.push_back(text);
    }
    MemFree(result);
    for (const auto& m : members) {
      const std::vector<std::string> form = Lookup("$Users", m, {"Form"});
      if (!form.empty() && form[0] == "Group")
        Expand(m, seen, out);
      else
        out->push_back(m);
    }
  }

  DBHANDLE db_ = 0;
};

TEST_F(DirectoryTest, PeopleAreFoundByEveryNameTheyHave) {
  for (const char* name : {"CN=Jane Doe/O=Acme", "Jane Doe/Acme", "jane doe", "JDOE", "jane.doe@acme.example",
                           "First Last"}) {
    uint32_t matches = 0;
    const auto items = Lookup("$Users", name, {"Form", "InternetAddress", "Missing"}, &matches);
    // "First Last" finds both people, so the count may exceed one. The items read are those of
    // match 0, Jane Doe, who was stored first.
    ASSERT_GE(matches, 1u) << name;
    EXPECT_EQ(items, (std::vector<std::string>{"Person", "jane.doe@acme.example", "<none>"})) << name;
  }
  uint32_t matches = 0;
  EXPECT_TRUE(Lookup("$Users", "nobody@nowhere", {"Form"}, &matches).empty());
  EXPECT_EQ(matches, 0u);
}

// Both people are "First Last": each match reads its own items.
TEST_F(DirectoryTest, EveryMatchOfANameReadsItsOwnItems) {
  DHANDLE result = 0;
  // The length 35 is 9 + 10 + 16, the three names with their zeros; without it the string would
  // stop after FullName. The temporary lives until the call has returned.
  ASSERT_EQ(NameLookup(nullptr, 0, 1, "$Users", 1, "first last", 3,
                       std::string("FullName\0ShortName\0InternetAddress\0", 35).data(), &result),
            NOERROR);
  ASSERT_EQ(NameLookupMatches(result, 0, 0), 2u);
  const std::vector<std::vector<std::string>> expected = {
      {"CN=Jane Doe/O=Acme", "jdoe", "jane.doe@acme.example"}, {"CN=John Roe/OU=Sales/O=Acme", "", ""}};
  for (uint32_t m = 0; m < 2; ++m) {
    for (uint16_t i = 0; i < 3; ++i) {
      char text[64];
      const STATUS status = NameLookupItemText(result, 0, 0, m, i, 0, text, sizeof text, nullptr);
      EXPECT_EQ(status == NOERROR ? std::string(text) : "<none>", expected[m][i]) << "match " << m << " item " << i;
    }
  }
  MemFree(result);
}

TEST_F(DirectoryTest, GroupsExpandThroughNestingAndEndWhenTheyContainThemselves) {
  EXPECT_EQ(Lookup("($Users)", "inner", {"Form", "InternetAddress"}),
            (std::vector<std::string>{"Group", "inner@acme.example"}));
  std::set<std::string> seen;
  std::vector<std::string> members;
  Expand("Sales Team", &seen, &members);
  EXPECT_EQ(members, (std::vector<std::string>{"CN=Jane Doe/O=Acme", "CN=John Roe/OU=Sales/O=Acme",
                                               "ext@partner.example"}));
  EXPECT_EQ(seen, (std::set<std::string>{"Sales Team", "Inner", "Loop"}));
}

TEST_F(DirectoryTest, ServersAreFoundInTheirOwnNameSpace) {
  EXPECT_EQ(Lookup("($ServersLookup)", "CN=Mail1/O=Acme", {"SMTPFullHostDomain"}),
            (std::vector<std::string>{"mail.acme.example"}));
  EXPECT_EQ(Lookup("($ServersLookup)", "mail1", {"SMTPFullHostDomain"}),
            (std::vector<std::string>{"mail.acme.example"}));
  uint32_t matches = 0;
  Lookup("$Users", "mail1", {"Form"}, &matches);
  EXPECT_EQ(matches, 0u);  // servers are no users
}

TEST_F(DirectoryTest, BadArgumentsAndMissingDirectory) {
  DHANDLE result = 0;
  EXPECT_EQ(NameLookup(nullptr, 0, 1, "($Nowhere)", 1, "x", 1, "Form", &result), ERR_BAD_ARGUMENT);
  EXPECT_EQ(NameLookupMatches(0, 0, 0), 0u);
  char text[16];
  EXPECT_EQ(NameLookupItemText(0, 0, 0, 0, 0, 0, text, sizeof text, nullptr), ERR_INVALID_HANDLE);
  ASSERT_EQ(NameLookup(nullptr, 0, 1, "$Users", 1, "jdoe", 1, "Form", &result), NOERROR);
  EXPECT_EQ(NameLookupItemText(result, 0, 0, 5, 0, 0, text, sizeof text, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(NameLookupItemText(result, 1, 0, 0, 0, 0, text, sizeof text, nullptr), ERR_BAD_ARGUMENT);
  MemFree(result);
  // A server name is no path: every server is the local directory.
  ASSERT_EQ(NameLookup("../../etc", 0, 1, "$Users", 1, "jdoe", 1, "Form", &result), NOERROR);
  EXPECT_EQ(NameLookupMatches(result, 0, 0), 1u);
  MemFree(result);
  // The open handles are closed before the database is removed. A look-up then has to report the
  // missing directory and not just an empty result.
  CloseDbs();
  ASSERT_EQ(DbDelete("names.nsf"), NOERROR);
  EXPECT_EQ(NameLookup(nullptr, 0, 1, "$Users", 1, "jdoe", 1, "Form", &result), ERR_NO_SUCH_DATABASE);
}

}  // namespace
