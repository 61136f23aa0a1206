/*
 * Checks the ID table, a sorted set of note IDs reached through a handle, against std::set and
 * against fixed sequences of calls. One test applies the same random inserts and deletes to both
 * sets and compares them, one changes the table in the middle of a scan, and one passes handles
 * that name no table. Each test creates its own table and destroys it, so they share no state.
 */
#include "platform/idtable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "platform/memory.h"
#include "platform/status.h"

using namespace plat;

namespace {

std::vector<NOTEID> ScanAll(DHANDLE table) {
  std::vector<NOTEID> ids;
  NOTEID id = 0;
  for (bool more = IdScan(table, true, &id); more; more = IdScan(table, false, &id)) {
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

TEST(IdTable, KeepsASortedSetAgainstAReferenceSet) {
  DHANDLE table = 0;
  ASSERT_EQ(IdCreate(&table), NOERROR);
  std::set<NOTEID> reference;
  std::mt19937 rng(1122);
  for (int i = 0; i < 5000; ++i) {
    // Only 700 different IDs, from 2 to 2798, come up in 5000 rounds, so inserts of present IDs
    // and deletes of absent ones both happen often, and the changed flag is tested both ways.
    const NOTEID id = rng() % 700 * 4 + 2;  // note IDs are multiples of 4 (+2 here)
    bool changed = false;
    if (rng() % 3 == 0) {
      ASSERT_EQ(IdDeleteEntry(table, id, &changed), NOERROR);
      EXPECT_EQ(changed, reference.erase(id) == 1);
    } else {
      ASSERT_EQ(IdInsert(table, id, &changed), NOERROR);
      EXPECT_EQ(changed, reference.insert(id).second);
    }
    ASSERT_EQ(IdEntries(table), reference.size());
  }
  EXPECT_EQ(ScanAll(table), std::vector<NOTEID>(reference.begin(), reference.end()));
  // The range runs past the highest possible ID, 2798, and takes in the values between the IDs,
  // which must all be absent.
  for (NOTEID id = 0; id < 3000; ++id) EXPECT_EQ(IdIsPresent(table, id), reference.count(id) == 1);
  EXPECT_EQ(IdDestroy(table), NOERROR);
}

TEST(IdTable, ScanGoesOnAfterTheLastIdReturned) {
  DHANDLE table = 0;
  ASSERT_EQ(IdCreate(&table), NOERROR);
  NOTEID id = 0;
  EXPECT_FALSE(IdScan(table, true, &id));   // empty
  EXPECT_FALSE(IdScan(table, false, &id));  // no scan begun
  // The last value has its top bit set: compared as a signed number it would sort before 8 instead
  // of after 40.
  for (NOTEID n : {40u, 8u, 24u, 0xFFFFFFFCu}) ASSERT_EQ(IdInsert(table, n), NOERROR);
  ASSERT_TRUE(IdScan(table, true, &id));
  EXPECT_EQ(id, 8u);
  // After 8 the next ID would have been 24. With 24 gone and 12 added, the scan must give 12, so
  // it has to go on by the value last returned and not by a remembered position.
  ASSERT_EQ(IdDeleteEntry(table, 24), NOERROR);  // changed during the scan
  ASSERT_EQ(IdInsert(table, 12), NOERROR);
  ASSERT_TRUE(IdScan(table, false, &id));
  EXPECT_EQ(id, 12u);
  ASSERT_TRUE(IdScan(table, false, &id));
  EXPECT_EQ(id, 40u);
  ASSERT_TRUE(IdScan(table, false, &id));
  EXPECT_EQ(id, 0xFFFFFFFCu);
  EXPECT_FALSE(IdScan(table, false, &id));
  EXPECT_FALSE(IdScan(table, false, &id));
  ASSERT_TRUE(IdScan(table, true, &id));  // a new scan starts over
  EXPECT_EQ(id, 8u);
  EXPECT_EQ(IdDestroy(table), NOERROR);
}

TEST(IdTable, StaleAndForeignHandlesAreRefused) {
  const size_t live = MemLiveCount();
  DHANDLE table = 0;
  ASSERT_EQ(IdCreate(&table), NOERROR);
  ASSERT_EQ(IdDestroy(table), NOERROR);
  EXPECT_EQ(MemLiveCount(), live);
  DHANDLE other = 0;
  ASSERT_EQ(MemAlloc(64, &other), NOERROR);  // a memory block that is no table
  // The three handles are a destroyed table, a live block of another kind and zero.
  for (DHANDLE h : {table, other, DHANDLE{0}}) {
    EXPECT_EQ(IdInsert(h, 4), ERR_INVALID_HANDLE);
    EXPECT_EQ(IdDeleteEntry(h, 4), ERR_INVALID_HANDLE);
    EXPECT_FALSE(IdIsPresent(h, 4));
    EXPECT_EQ(IdEntries(h), 0u);
    NOTEID id = 0;
    EXPECT_FALSE(IdScan(h, true, &id));
    EXPECT_EQ(IdDestroy(h), ERR_INVALID_HANDLE);
  }
  // This succeeds only if the refused IdDestroy above left the foreign block alone.
  EXPECT_EQ(MemFree(other), NOERROR);
  EXPECT_EQ(IdCreate(nullptr), ERR_BAD_ARGUMENT);
}
