// The parser's string routines, on terminated byte strings. Letter case is
// ASCII letter case only. New strings come from the parser's memory.
#pragma once
#include <cstdint>

char* HtmlStrDup(const char* text);                // null for null
char* HtmlStrNDup(const char* text, int32_t n);    // at most n characters; null for null or n < 0
void HtmlStrCpy(char* destination, const char* text);
// Exactly n bytes (no terminator added; a shorter text is followed by
// zeros up to n); n < 0: up to and with the terminator.
void HtmlStrNCpy(char* destination, const char* text, int32_t n);
void HtmlStrCat(char* destination, const char* text);
uint32_t HtmlStrLen(const char* text);             // 0 for null
// 0 when equal; else 1 when b's character is below a's at the first
// difference, -1 otherwise. A null text compares as an empty one.
int HtmlStrCmp(const char* a, const char* b);
// As HtmlStrCmp with the characters lower-cased for the comparison; the sign
// comes from the characters as written.
int CompareNoCase(const char* a, const char* b);
int HtmlStrNCaseCmp(const char* a, const char* b, int32_t n);  // at most n characters, no case
int HtmlStrNCmp(const char* a, const char* b, int32_t n);      // at most n characters, with case
// 1 when the word stands anywhere in the text without regard to case.
int HtmlStrCaseContains(const char* text, const char* word);
