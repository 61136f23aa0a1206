// The database the fuzz entries of the tests' loops store their notes
// in: each loop points it at its own test database while it runs.
#pragma once
#include "tests/support/test_database.h"

namespace fuzzsupport {

extern testsupport::TestDatabase* loop_database;
testsupport::TestDatabase& FuzzDatabase();

}  // namespace fuzzsupport
