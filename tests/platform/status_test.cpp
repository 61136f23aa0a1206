#include <gtest/gtest.h>

#include <cstring>

#include "platform/status.h"

TEST(StatusText, KnownAndUnknownStatusesAndBounds) {
  char buf[64];
  plat::StatusText(plat::ERR_ITEM_NOT_FOUND, buf, sizeof buf);
  EXPECT_STREQ(buf, "Note item not found");
  plat::StatusText(9999, buf, sizeof buf);
  EXPECT_STREQ(buf, "Unknown error 9999");
  char tiny[5];
  EXPECT_EQ(plat::StatusText(plat::ERR_ITEM_NOT_FOUND, tiny, sizeof tiny), 4u);
  EXPECT_STREQ(tiny, "Note");
}
