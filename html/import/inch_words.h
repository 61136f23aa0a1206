// A paragraph word that carries a length in inches ("LeftMargin='1.25in'").
#pragma once
#include <string>

// Appends `word`, "='", the length to two places as "%3.2f" writes it, and
// "in'". The lengths are floats: a float times 100 is exact in a double, so
// its hundredths come from one rounding (to even on a tie, as the format's)
// instead of a general formatting of the number.
void AppendInchesWord(std::string& out, const char* word, float inches);
