/*
 * Checks how a status number becomes text. The library's own statuses come first, each with a
 * distinct wording; a number it does not define falls through to the platform's text, and one
 * unknown to both ends as "Unknown error" with the number. PlatformText supplies the platform's
 * answer directly, so the tests can tell which of the two sources StatusText used.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/status.h"
#include "session/status_text.h"
#include "format/statuses.h"

namespace {

// Bypasses the library's texts, which makes it the reference for both the overriding and the
// fall-through tests.
std::string PlatformText(uint16_t status) {
  char text[256];
  plat::StatusText(status, text, sizeof text);
  return text;
}

// Every status the library answers with, by name.
constexpr uint16_t kLibraryStatuses[] = {
    kStatusBadInput,        kStatusNoNote,          kStatusOutOfMemory,    kStatusTruncated,
    kStatusFileUnreadable,  kStatusLockTimeout,     kStatusNotFound,       kStatusNothingToSort,
    kStatusBadStructure,    kStatusBadArgument,     kStatusBufferTooSmall, kStatusReadOnlyDone,
    kStatusWrongItemType,   kStatusTablesTooDeep,   kStatusViewNotReadable, kStatusNoNoteGiven,
    kStatusLimitReached,    kStatusCSVFieldCut,     kStatusMissingArgument, kStatusNotATable,
    kStatusDependencyFailed, kStatusNotTableOrRow,  kStatusNotConnected,   kStatusWalkRestart,
    kStatusListFull,        kStatusRecordSkipped,   kStatusNoNoteHandle,   kStatusReadOnlyProperty,
    kStatusBadConnectionText, kStatusNotRichText,   kStatusTextFileUnreadable, kStatusPropertyReadOnly,
    kStatusChunkWithoutItem, kStatusFormulaValueTooLong, kStatusSameReplica, kStatusFileNotOpened,
};

TEST(StatusTextTest, EveryLibraryStatusHasATextOfItsOwn) {
  std::set<std::string> seen;
  // Only statuses listed in the table are checked, so a new one has to be added there by hand. Two
  // names with the same number would also fail, as shared text.
  for (uint16_t status : kLibraryStatuses) {
    SCOPED_TRACE(status);
    const std::string text = StatusText(status);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("Unknown error"), std::string::npos) << text;
    // insert answers false in its second member when the text is already in the set, which is how
    // a duplicate is found.
    EXPECT_TRUE(seen.insert(text).second) << "shared text: " << text;
  }
}

// 546, 1028 and 1173 are platform statuses too; the library's meaning is
// the one its callers see (1028 is a bad argument, not a failed key search).
TEST(StatusTextTest, SharedValuesReadAsTheLibrarysMeaning) {
  EXPECT_EQ(StatusText(kStatusBadArgument), "Bad argument or bad chunk definition");
  // ERR_NO_MATCH has the same number as kStatusBadArgument, so unequal texts prove that the
  // library's table is consulted before the platform's.
  EXPECT_NE(StatusText(kStatusBadArgument), PlatformText(plat::ERR_NO_MATCH));
  EXPECT_EQ(StatusText(kStatusBadStructure), "Invalid rich text structure");
  EXPECT_EQ(StatusText(kStatusBadInput), "Bad input, nothing to do, or interrupted");
}

TEST(StatusTextTest, OtherStatusesGetThePlatformsText) {
  for (uint16_t status : {plat::ERR_NO_SUCH_DATABASE, plat::ERR_CORRUPT_DATABASE, plat::ERR_NOTE_NOT_FOUND,
                          plat::ERR_CORRUPT_VALUE}) {
    // Compared with the platform's live answer, so this loop does not depend on its exact wording;
    // the literal check below pins one text.
    EXPECT_EQ(StatusText(status), PlatformText(status)) << status;
  }
  EXPECT_EQ(StatusText(plat::ERR_NO_SUCH_DATABASE), "File does not exist");
  // 4321 stands for a number that neither side defines. The fallback includes the number, so the
  // caller can still identify the status.
  EXPECT_EQ(StatusText(4321), "Unknown error 4321");
}

}  // namespace
