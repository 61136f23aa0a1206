// The database the fuzz entry points store their notes in. A fuzz program
// gets one of its own: a data directory and database made at first use and
// removed when the process ends normally. A test that runs the entry points
// in a loop points them at its own database while the loop runs.
#pragma once
#include "tests/support/test_database.h"

namespace fuzzsupport {

testsupport::TestDatabase& FuzzDatabase();

// While it lives, FuzzDatabase() answers the test's database.
class LoopDatabase {
 public:
  explicit LoopDatabase(testsupport::TestDatabase& database);
  ~LoopDatabase();
  LoopDatabase(const LoopDatabase&) = delete;
  LoopDatabase& operator=(const LoopDatabase&) = delete;
};

}  // namespace fuzzsupport
