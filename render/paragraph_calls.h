// Paragraph tests that the text and element renderers ask of the
// paragraph renderer.
#pragma once
#include <cstdint>

struct cdrecord_info;

// True when every character of the first `length` is a blank or a tab
// (true for length 0).
int IsBlankText(const char* text, uint16_t length);
// True when the paragraph at the record (a reference is skipped first) holds
// nothing but blank text and records that carry no content; true for null.
int IsEmptyParagraph(cdrecord_info* record);
