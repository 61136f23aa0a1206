/*
 * Checks how status codes become text and how SQLite results become status codes. The first test
 * covers a known code, an unknown one and a buffer too small for the text. The second sends SQLite
 * results through SqlStatus and then StatusText, so it covers both steps together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/status.h"
#include "platform/store_db.h"

TEST(StatusText, KnownAndUnknownStatusesAndBounds) {
  char buf[64];
  plat::StatusText(plat::ERR_ITEM_NOT_FOUND, buf, sizeof buf);
  EXPECT_STREQ(buf, "Note item not found");
  plat::StatusText(9999, buf, sizeof buf);
  EXPECT_STREQ(buf, "Unknown error 9999");
  char tiny[5];
  // Five bytes hold four characters and the closing zero; the returned length leaves the zero out.
  EXPECT_EQ(plat::StatusText(plat::ERR_ITEM_NOT_FOUND, tiny, sizeof tiny), 4u);
  EXPECT_STREQ(tiny, "Note");
}

// A full disk and a file that only reads have statuses of their own, not
// the general file error.
TEST(StatusText, AFullDiskAndAReadOnlyFileAreNamed) {
  struct Case {
    int sqlite_result;
    plat::STATUS status;
    const char* text;
  } cases[] = {
      {SQLITE_FULL, plat::ERR_DISK_FULL, "The disk is full"},
      {SQLITE_READONLY, plat::ERR_READ_ONLY, "The database can only be read"},
      {SQLITE_READONLY_CANTINIT, plat::ERR_READ_ONLY, "The database can only be read"},
      {SQLITE_IOERR_WRITE, plat::ERR_IO, "File read or write error"},
  };
  for (const Case& c : cases) {
    const plat::STATUS status = plat::store::SqlStatus(c.sqlite_result);
    EXPECT_EQ(status, c.status) << c.sqlite_result;
    char text[128];
    plat::StatusText(status, text, sizeof text);
    // Compares just the expected opening words, so the full text may go on after them.
    EXPECT_EQ(std::strncmp(text, c.text, std::strlen(c.text)), 0) << text;
  }
}
