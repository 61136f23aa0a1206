// The item services the lower layers call items and chunks through: while
// none is registered every call answers a failure and nothing is made.
#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "session/item_services.h"

namespace {

// Takes the registered services away for one test and gives them back.
class NoServicesRegistered : public ::testing::Test {
 protected:
  void SetUp() override {
    registered_ = &ItemCalls();
    RegisterItemServicesHook(nullptr);
  }
  void TearDown() override { RegisterItemServicesHook(registered_); }

 private:
  const ItemServices* registered_ = nullptr;
};

TEST_F(NoServicesRegistered, EveryCallAnswersAFailure) {
  RAZAviZiredod session;
  const ItemServices& calls = ItemCalls();
  EXPECT_EQ(calls.NewItem(&session), nullptr);
  EXPECT_EQ(calls.DefineChunk(nullptr, "Everything"), nullptr);
  EXPECT_EQ(calls.Commit(nullptr), kStatusDependencyFailed);
  EXPECT_EQ(calls.ConnectBackend(nullptr, 1, "Body", 0), kStatusDependencyFailed);
  EXPECT_EQ(calls.ConnectFileResource(nullptr, "", "x.nsf", "a.css", nullptr), kStatusDependencyFailed);
  EXPECT_EQ(calls.MergeFontTables(nullptr, 1), kStatusDependencyFailed);
  EXPECT_EQ(calls.ParseParagraphString(nullptr, "Alignment=Center", nullptr, nullptr), kStatusDependencyFailed);
  char record[8] = {};
  uint32_t length = sizeof record;
  EXPECT_EQ(calls.ConvertToCanonicalData(nullptr, record, 0xFF85, &length), nullptr);
  EXPECT_EQ(calls.ConvertFromCanonicalData(nullptr, record, 0xFF85, &length), nullptr);
  char text[16] = "left over";
  EXPECT_EQ(calls.GetPropertyText(nullptr, "GraphicFormat", text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(calls.GetEncodedValue(nullptr, 100, 0, 0), nullptr);
  EXPECT_NE(calls.RaiseActOnText(nullptr, text, 0), 0);
}

TEST(ItemServices, TheLibrarysStartUpRegistersThem) {
  RAZAviZiredod session;
  const OwnedItem item(ItemCalls().NewItem(&session));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(session.LiveItems, item.get());
}

}  // namespace
