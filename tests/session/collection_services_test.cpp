// The collection services the lower layers call collections through: while
// none is registered every call answers a failure and nothing is made.
#include <string>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "session/collection_services.h"

namespace {

// Takes the registered services away for one test and gives them back.
class NoCollectionServicesRegistered : public ::testing::Test {
 protected:
  void SetUp() override {
    registered_ = &CollectionCalls();
    RegisterCollectionServicesHook(nullptr);
  }
  void TearDown() override { RegisterCollectionServicesHook(registered_); }

 private:
  const CollectionServices* registered_ = nullptr;
};

TEST_F(NoCollectionServicesRegistered, EveryCallAnswersAFailure) {
  RAZAviZiredod session;
  const CollectionServices& calls = CollectionCalls();
  EXPECT_EQ(calls.NewCollection(&session), nullptr);
  EXPECT_EQ(calls.AddByView(nullptr, "", "x.nsf", "ByDate", "", ""), 0u);
  char block[16] = "left over";
  calls.GenerateHTMLView(nullptr, "HTML", 1, "ByDate", "", "", 0, block);
  EXPECT_STREQ(block, "");
  EXPECT_EQ(calls.RaiseActOnText(nullptr, block, 0), kStatusDependencyFailed);
}

TEST(CollectionServices, TheLibrarysStartUpRegistersThem) {
  RAZAviZiredod session;
  const OwnedCollection collection(CollectionCalls().NewCollection(&session));
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->Session, &session);
  // The host's event reaches the collection's handler through the services.
  static std::string received;
  received.clear();
  collection->SetActOnText([](void*, char* text, uint16_t length) -> uint16_t {
    received.assign(text, length);
    return 0;
  });
  char text[] = "block";
  EXPECT_EQ(CollectionCalls().RaiseActOnText(collection.get(), text, 5), 0);
  EXPECT_EQ(received, "block");
}

}  // namespace
