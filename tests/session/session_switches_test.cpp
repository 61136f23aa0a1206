// The switches an item copies into its session (the message suppression from
// SuppressMessages, the client preference that gives colour words their
// meaning) belong to that session: the items of another session, on this
// thread or on another, leave them as they are.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "richtext/construct/font_spec.h"
#include "richtext/records/scans.h"
#include "session/client_preference.h"
#include "session/messages.h"

namespace {

constexpr uint8_t kNotesGreen = 3;  // GREEN among the Notes names
constexpr uint8_t kWebGreen = 9;    // and among the Web names (#008000)

std::vector<std::string>* g_shown = nullptr;
[[nodiscard]] plat::STATUS KeepShown(const char* text, uint16_t) {
  if (g_shown) g_shown->push_back(text);
  return 0;
}

// An item of the session that reads colour words as the Web does and shows
// its messages.
void MakeWebItemWithMessages(KavelRTItem* item) {
  ASSERT_EQ(item->SetPropertyText("ClientPreference", "Web", 3), 1);
  ASSERT_EQ(item->SetPropertyNumber("SuppressMessages", 0), 0);
}

uint8_t GreenOf(const KavelRTItem* item) { return FontIdColor(FontIdWithSpec(item, "GREEN", 0)); }

// The message of a link-table read that fails at once, when it is shown.
bool LinkMessageShown(RAZAviZiredod* session, std::vector<std::string>* shown) {
  shown->clear();
  uint8_t entry[kLinksEntrySize] = {};
  EXPECT_NE(GetLinksEntry(session, 0, entry, 0, 1, 0), 0);
  return !shown->empty();
}

TEST(SessionSwitches, AnotherSessionsItemLeavesThemAsTheyAre) {
  std::vector<std::string> shown;
  g_shown = &shown;
  plat::SetHostMessageHandler(KeepShown);

  RAZAviZiredod web_session;
  KavelRTItem web_item(&web_session);
  MakeWebItemWithMessages(&web_item);
  RAZAviZiredod notes_session;
  KavelRTItem notes_item(&notes_session);  // the defaults: Notes names, messages held back

  EXPECT_EQ(GreenOf(&web_item), kWebGreen);
  EXPECT_EQ(GreenOf(&notes_item), kNotesGreen);
  EXPECT_EQ(ClientPreference(&web_session), 0u);
  EXPECT_EQ(ClientPreference(&notes_session), 1u);
  EXPECT_TRUE(LinkMessageShown(&web_session, &shown));
  EXPECT_FALSE(LinkMessageShown(&notes_session, &shown));

  // Within one session the last item made still wins.
  KavelRTItem second_web_item(&web_session);
  EXPECT_EQ(GreenOf(&web_item), kNotesGreen);
  EXPECT_FALSE(LinkMessageShown(&web_session, &shown));

  plat::SetHostMessageHandler(nullptr);
  g_shown = nullptr;
}

// Two sessions on two threads, each making items and reading colours at the
// same time: each reads its own meaning of GREEN every time.
TEST(SessionSwitches, SessionsOnTwoThreadsKeepTheirOwn) {
  constexpr int kRounds = 300;
  std::atomic<int> wrong_web{0};
  std::atomic<int> wrong_notes{0};
  const auto run = [&](bool web) {
    RAZAviZiredod session;
    for (int i = 0; i < kRounds; ++i) {
      KavelRTItem item(&session);
      if (web) MakeWebItemWithMessages(&item);
      const uint8_t green = GreenOf(&item);
      const int suppressed = MessagesSuppressed(&session);
      if (web && (green != kWebGreen || suppressed != 0)) ++wrong_web;
      if (!web && (green != kNotesGreen || suppressed != 1)) ++wrong_notes;
    }
  };
  std::thread web_thread(run, true);
  std::thread notes_thread(run, false);
  web_thread.join();
  notes_thread.join();
  EXPECT_EQ(wrong_web.load(), 0);
  EXPECT_EQ(wrong_notes.load(), 0);
}

}  // namespace
