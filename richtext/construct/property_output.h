// Appending to the property text that the writers build.
#pragma once
#include <cstdint>

#include "richtext/construct/property_text.h"

namespace construct_detail {

// printf-style append of one pair: true when it fits the output's size;
// otherwise nothing of it is written and the output is marked full.
bool AppendProperty(PropertyText output, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The colour text of an RGB value: the hex text of its palette entry, or
// "rgb(r,g,b)". Output of 40 bytes.
void ColourText(uint32_t rgb, char* text);
// A flag of the written-flags array: false beyond it.
bool Written(const uint32_t* written, uint16_t code);
void MarkWritten(uint32_t* written, uint16_t code);
// The code asks for the property (itself or all) and it was not written yet.
bool Wanted(uint16_t code, uint16_t property, uint16_t all, const uint32_t* written);

}  // namespace construct_detail
