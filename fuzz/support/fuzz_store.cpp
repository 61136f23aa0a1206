#include "fuzz/support/fuzz_store.h"

#include "tests/support/temp_dir.h"

namespace fuzzsupport {
namespace {

struct FuzzStore {
  testsupport::TempDataDir folder{"fuzz"};
  testsupport::TestDatabase database{"fuzz.nsf"};
};

}  // namespace

testsupport::TestDatabase& FuzzDatabase() {
  static FuzzStore store;
  return store.database;
}

}  // namespace fuzzsupport
