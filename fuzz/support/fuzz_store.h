// A data directory and database of the fuzz process, made at first use and
// removed when the process ends normally, for entry points that store notes.
#pragma once
#include "tests/support/test_database.h"

namespace fuzzsupport {

testsupport::TestDatabase& FuzzDatabase();

}  // namespace fuzzsupport
