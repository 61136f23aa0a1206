// One run of link or wiki matching on a body and options taken from any
// bytes: what the matching fuzz entry point and its seeded test loop share.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tests/support/test_database.h"

namespace testsupport {

// The first byte picks the method (wiki matching, or one of the seven link
// matching codes), the first line is the properties text, the second the
// value formula (none when empty), and the remaining lines are the body's
// paragraphs. The body is stored in the database, its note opened with a
// small attachment "report.pdf" (never saved: a wiki link "attach:" to that
// name draws the attachment's icon), matched against the database's "Keys"
// view (made at first use) and removed again. Returns 0;
// aborts when a run leaves the session's look-up busy.
int RunMatchingInput(TestDatabase& db, const uint8_t* data, size_t size);

}  // namespace testsupport
