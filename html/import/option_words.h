// Words of the option texts the import hands to the rich text construction
// ("Name='value' "): a value from the page stands inside its quotes and
// nowhere else.
#pragma once
#include <string>
#include <string_view>

// Whether the value can stand as the value of one word: a quote character of
// the option grammar is free for it, and nothing in it reads as a key of its
// own (a name and "=" after a character that is neither a letter, a digit
// nor a quote character, which the option readers take for a key wherever
// it stands).
bool IsCarriableOptionValue(std::string_view value);
// Appends `before`, the name, "=", the value between the first quote
// character it lacks, and `after`; false, with nothing appended, when the
// value cannot be carried.
bool AppendOptionWord(std::string* out, std::string_view name, std::string_view value,
                      std::string_view before = "", std::string_view after = " ");
