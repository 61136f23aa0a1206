/*
 * Checks how the debug level is read from the environment and how messages reach the host and the
 * log. The level tests set process-wide variables and call GetDebugLevel with or without a
 * session. The others send a text and then compare what the fixture collected in Messages() and
 * NewLog(). ShowStatusMessage goes to the host alone, while LogAndShow feeds both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/charset.h"

#include "session/messages.h"
#include "session_fixture.h"

namespace {

class MessagesTest : public SessionFixture {};

TEST_F(MessagesTest, DebugLevelComesFromTheProductNamedVariable) {
  // The expected levels fit one rule: 4 stands as it is, and other numbers keep their two lowest
  // bits, so 5 gives 1, 8 gives 0 and -1 gives 3. Text that is no number counts as 0.
  struct Case {
    const char* value;  // null: unset
    uint16_t level;
  } cases[] = {{nullptr, 0}, {"0", 0}, {"3", 3}, {"4", 4}, {"5", 1}, {"7", 3},
               {"8", 0},     {"9", 1}, {"abc", 0}, {"-1", 3}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("TarnoDebug", c.value, 1);
    } else {
      unsetenv("TarnoDebug");
    }
    EXPECT_EQ(GetDebugLevel(nullptr), c.level) << (c.value ? c.value : "unset");
  }
  unsetenv("TarnoDebug");
}

TEST_F(MessagesTest, DebugVariableFollowsTheSessionsProductName) {
  RAZAviZiredod session;
  // Each variable holds a different level, so the answer tells which one was read.
  setenv("TarnoDebug", "3", 1);
  setenv("BRIXDebug", "2", 1);
  setenv("AcmeDebug", "4", 1);
  EXPECT_EQ(GetDebugLevel(&session), 3);
  std::strcpy(session.ProductName, "BrixLinks Pro");  // a blank keeps TarnoDebug
  EXPECT_EQ(GetDebugLevel(&session), 3);
  std::strcpy(session.ProductName, "brixlinksPro");
  EXPECT_EQ(GetDebugLevel(&session), 2);
  std::strcpy(session.ProductName, "Acme");
  EXPECT_EQ(GetDebugLevel(&session), 4);
  // A character such as @ has the same effect as a blank: the name is not used and TarnoDebug
  // applies.
  std::strcpy(session.ProductName, "Ac@me");
  EXPECT_EQ(GetDebugLevel(&session), 3);
}

TEST_F(MessagesTest, StatusMessagesReachTheHostWithStyleSix) {
  char text[] = "Tarno: something to say";
  EXPECT_EQ(ShowStatusMessage(text), 77);  // the host's answer comes back
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Tarno: something to say|6");
  EXPECT_STREQ(text, "Tarno: something to say");
  EXPECT_EQ(NewLog(), "");  // showing does not log

  // Without a handler there is nobody to answer, so the result is 0 and the text stays unchanged.
  plat::SetHostMessageHandler(nullptr);
  EXPECT_EQ(ShowStatusMessage(text), 0);
  EXPECT_STREQ(text, "Tarno: something to say");
}

TEST_F(MessagesTest, LogLinesCarryTheirStatus) {
  LogText(0, "SIAR - Step %d", 1);
  LogOutOfMemory(42, "thing.cpp");
  std::string log = NewLog();
  EXPECT_NE(log.find("SIAR - Step 1"), std::string::npos);
  EXPECT_NE(log.find("[263] Out of memory at 42 in thing.cpp"), std::string::npos);
}

// A long line is logged and shown whole: no character of a name it holds
// is cut.
TEST_F(MessagesTest, LongLinesAreLoggedAndShownWhole) {
  std::string name;
  while (name.size() < 3000) name += plat::Utf8ToLmbcs("\xE4\xB8\xAD\xCE\xA9");
  LogAndShow(0, "Item '%s' could not be read", name.c_str());
  EXPECT_NE(NewLog().find("Item '" + name + "' could not be read"), std::string::npos);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Item '" + name + "' could not be read|6");
}

}  // namespace
