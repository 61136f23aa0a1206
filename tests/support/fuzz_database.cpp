/*
 * Gives fuzz entries the database loop_database points to, which must be set first.
 */
#include "tests/support/fuzz_database.h"

#include <cassert>

namespace fuzzsupport {

testsupport::TestDatabase* loop_database = nullptr;

testsupport::TestDatabase& FuzzDatabase() {
  assert(loop_database);
  return *loop_database;
}

}  // namespace fuzzsupport
