// Character classes of the ASCII codes, as the lexer and the string
// routines test them. Codes 128 and above have no class.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

enum : uint8_t {
  kCharDigit = 1,
  kCharLetter = 2,
  kCharNameChar = 4,
  kCharWhite = 8,
  kCharLineEnd = 16,
  kCharLower = 32,
  kCharUpper = 64,
};

// Marks the classes of the ASCII codes (done again at every start-up; the
// map holds them from load on).
void InitCharClasses();
// Adds `bits` to the class of every character of `characters`.
void MarkCharClass(const char* characters, uint8_t bits);
// The class map itself, read inline by the lexer's every character.
extern std::array<uint8_t, 128> g_char_classes;
inline uint8_t CharClassOf(int c) { return c >= 0 && c < 128 ? g_char_classes[std::size_t(c)] : 0; }

inline bool IsDigitChar(int c) { return CharClassOf(c) & kCharDigit; }
inline bool IsLetterChar(int c) { return CharClassOf(c) & kCharLetter; }
inline bool IsNameChar(int c) { return CharClassOf(c) & kCharNameChar; }
inline bool IsBlankChar(int c) { return CharClassOf(c) & kCharWhite; }
inline bool IsLineEndChar(int c) { return CharClassOf(c) & kCharLineEnd; }

// A letter, then name characters.
bool IsWellFormedAttrName(const char* name);
// Change an ASCII letter's case; anything else stays.
inline int LowerAsciiLetter(int c) { return CharClassOf(c) & kCharUpper ? c + ('a' - 'A') : c; }
int UpperAsciiLetter(int c);
// For the printer: unchanged for XML input, else upper- or lower-cased.
int ConvertLetterCase(int c, bool upper);

// The one rule for characters no printed text can carry back: C0 controls
// but tab and line feed (the reader drops the others, a carriage return
// among them), surrogates, U+FFFE, U+FFFF and code points beyond U+10FFFF
// are U+FFFD, both where a numeric reference names one and where the
// printers meet one.
uint32_t CarriableCodePoint(uint32_t code_point);
