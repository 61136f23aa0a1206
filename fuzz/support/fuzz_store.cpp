#include "fuzz/support/fuzz_store.h"

#include <cassert>

#include "tests/support/temp_dir.h"

namespace fuzzsupport {
namespace {

struct FuzzStore {
  testsupport::TempDataDir folder{"fuzz"};
  testsupport::TestDatabase database{"fuzz.nsf"};
};

// The database of the test loop that runs now, if any.
testsupport::TestDatabase* loop_database = nullptr;

}  // namespace

testsupport::TestDatabase& FuzzDatabase() {
  if (loop_database) return *loop_database;
  static FuzzStore store;
  return store.database;
}

LoopDatabase::LoopDatabase(testsupport::TestDatabase& database) {
  assert(!loop_database);
  loop_database = &database;
}

LoopDatabase::~LoopDatabase() { loop_database = nullptr; }

}  // namespace fuzzsupport
