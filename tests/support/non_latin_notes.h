// Notes whose text is not Latin, stored as real notes hold it: in the
// platform's (Notes) character set, several bytes a character, converted
// from UTF-8 of several scripts. The exports' tests run over them beside
// the real fixture notes and read every word back from what they write.
#pragma once
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace testsupport {

// Words of several scripts (UTF-8): German, Greek, Russian, Hebrew, Arabic,
// Thai, Hindi, Chinese, Japanese and Korean.
const std::vector<std::string>& NonLatinWords();

// A memo: "Form", "Subject", "SendTo", "Categories" and a rich text "Body"
// of one paragraph per word with a plain ASCII paragraph before them; all
// text in the Notes set. Its folder is "non-latin/0001".
const std::vector<FixtureNote>& NonLatinFixtureNotes();

// What every export test runs over: the real fixture notes (when there are
// any), then the non-Latin notes.
std::vector<FixtureNote> ExportFixtureNotes();

}  // namespace testsupport
