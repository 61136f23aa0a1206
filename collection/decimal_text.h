// A decimal number written at the start of a text, as the collection's
// numeric sort and the statistics over JSON values read it.
#pragma once

// The number that the text begins with, after any blanks or tabs: an
// optional sign, digits with an optional point and fraction, and an
// optional exponent, read whole however long it is. A text that begins
// otherwise gives 0, so hexadecimal, "inf" and "nan" count as no number; a
// number too large for a double reads as the largest magnitude, as a JSON
// number of that size does.
double LeadingDecimal(const char* text);
