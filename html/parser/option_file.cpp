// Option files: one option per line, its name, a colon and its value; a
// line that begins with a slash is a comment; a line end followed by a line
// that begins with white space continues the line.

#include <climits>
#include <cstring>
#include <string>

#include "html/parser/char_classes.h"
#include "html/parser/input.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/options.h"
#include "session/session.h"

namespace {

// Reads an option file character by character, with g_current as the one character of look-ahead.
// ReadOptionFile collects a name up to the colon, finds its row with LookupOption and passes
// control to the row's parser, which reads on from the same position and stores through the row's
// variable. Number and word parsers finish with SkipToNextOptionLine, which drops the rest of the
// line, while the text and tag-list readers pass line ends themselves. The reader's state is per
// thread, so a thread can read one file at a time.
thread_local std::FILE* g_source = nullptr;
thread_local int32_t g_current = 0;

bool IsOptionBlank(int32_t c) { return c == ' ' || c == '\t'; }
bool IsOptionLineEnd(int32_t c) { return c == '\n' || c == '\r'; }
bool IsOptionWhite(int32_t c) { return IsOptionBlank(c) || IsOptionLineEnd(c); }
// strchr also finds the terminating zero, so without the test c > 0 a zero character would count
// as a match.
bool IsOptionCharacter(const char* characters, int32_t c) { return c > 0 && std::strchr(characters, c); }

// The casts are unchecked: a row must pair its parser with a variable of the type that parser
// writes.
int32_t& IntVariable(const html_option& option) { return *static_cast<int32_t*>(option.variable); }
char*& TextVariable(const html_option& option) { return *static_cast<char**>(option.variable); }

// Replaces an option text with a copy that outlives any parse.
void StoreOptionText(char*& variable, const char* text, uint32_t length) {
  // The length leaves out the terminator, hence the extra byte.
  auto* copy = static_cast<char*>(HtmlAllocLasting(length + 1));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  HtmlFree(variable);
  variable = copy;
}

// Consumes a line end (LF, CR LF or CR); true when the next line continues
// this one (it begins with white space).
bool PassLineEnd() {
  // At most one line end is consumed: CR LF takes both tests, LF LF only the second one once. A
  // blank line therefore ends a value, since the next character is then a line end and not a
  // blank.
  if (g_current == '\r') NextOptionChar();
  if (g_current == '\n') NextOptionChar();
  return IsOptionBlank(g_current);
}

// Reads a word up to white space, whole.
std::string ReadOptionWord() {
  std::string word;
  while (g_current != kEndOfInput && !IsOptionWhite(g_current)) {
    word += char(g_current);
    NextOptionChar();
  }
  return word;
}

// Decimal digits, saturated; false when there are none.
bool ReadOptionNumber(int32_t* value) {
  int64_t number = 0;
  bool found = false;
  while (g_current >= '0' && g_current <= '9') {
    found = true;
    number = number * 10 + (g_current - '0');
    // Clamping after each digit keeps the 64-bit product far from overflow: 2147483648 becomes
    // 2147483647, and further digits are clamped again. A minus sign is no digit, so a negative
    // number counts as having none.
    if (number > INT_MAX) number = INT_MAX;
    NextOptionChar();
  }
  *value = int32_t(number);
  return found;
}

// A text value: quoted by " or ', else to the line end; continued over
// lines that begin with white space; white space after the first other
// character becomes one blank each.
void ReadOptionText(char*& variable) {
  std::string text;
  SkipOptionBlanks();
  int32_t delimiter = 0;
  if (g_current == '"' || g_current == '\'') {
    delimiter = g_current;
    NextOptionChar();
  }
  while (g_current != kEndOfInput) {
    // The line end itself adds nothing to the text; the blanks that open the next line do. "a", a
    // line end, two blanks and "b" give "a", two blanks and "b".
    if (IsOptionLineEnd(g_current)) {
      if (!PassLineEnd()) break;
      continue;
    }
    if (delimiter && g_current == delimiter) {
      NextOptionChar();
      break;
    }
    if (IsOptionBlank(g_current)) {
      // Blanks before the first other character are dropped, inside quotes too.
      if (!text.empty()) text += ' ';
    } else {
      text += char(g_current);
    }
    NextOptionChar();
  }
  // Stored even when empty, so an empty value replaces the former text.
  StoreOptionText(variable, text.data(), uint32_t(text.size()));
}

struct EncodingName {
  const char* name;
  int32_t encoding;
};

// Several spellings share one encoding, and windows-1252 is treated as Latin-1. The comparison
// ignores case.
constexpr EncodingName kEncodingNames[] = {
    {"ascii", kEncodingAscii},       {"us-ascii", kEncodingAscii},    {"iso-8859-1", kEncodingLatin1},
    {"iso88591", kEncodingLatin1},   {"latin1", kEncodingLatin1},     {"windows-1252", kEncodingLatin1},
    {"raw", kEncodingRaw},           {"utf8", kEncodingUtf8},         {"utf-8", kEncodingUtf8},
    {"iso2022", kEncodingIso2022},   {"mac", kEncodingMac},
};

void DeclareTagName(const html_option& option, std::string& name) {
  if (name.empty()) return;
  // The pointer is good only during the call, since the buffer is cleared and used again for the
  // next name.
  if (option.declare) option.declare(name.c_str());
  name.clear();
}

}  // namespace

void ResetOptionReader() {
  g_source = nullptr;
  g_current = 0;
}

int32_t ReadOptionChar() {
  if (!g_source) return kEndOfInput;
  const int c = std::fgetc(g_source);
  return c == EOF ? kEndOfInput : c;
}

int32_t NextOptionChar() {
  // Once the end is reached it stays the current character and the source is not read again.
  if (g_current != kEndOfInput) g_current = ReadOptionChar();
  return g_current;
}

void SkipOptionBlanks() {
  while (IsOptionBlank(g_current)) NextOptionChar();
}

void SkipToNextOptionLine() {
  do {
    while (g_current != kEndOfInput && !IsOptionLineEnd(g_current)) NextOptionChar();
  } while (g_current != kEndOfInput && PassLineEnd());
}

void ReadOptionFile(std::FILE* source) {
  if (!source) return;
  g_source = source;
  // NextOptionChar refuses to read while the current character is the end of input, so it must be
  // something else before the first read.
  g_current = 0;
  NextOptionChar();
  while (g_current != kEndOfInput) {
    while (IsOptionWhite(g_current)) NextOptionChar();
    if (g_current == kEndOfInput) break;
    if (g_current == '/') {
      SkipToNextOptionLine();
      continue;
    }
    char name[kOptionNameLimit + 1];
    uint32_t length = 0;
    // The limit leaves room for the terminator. With a name of 61 characters the loop stops at the
    // last one, which is not the colon, so the line is skipped below.
    while (g_current != kEndOfInput && g_current != ':' && !IsOptionLineEnd(g_current) &&
           length < kOptionNameLimit) {
      name[length++] = char(g_current);
      NextOptionChar();
    }
    name[length] = '\0';
    const html_option* option = LookupOption(name);
    if (option && g_current == ':') {
      NextOptionChar();
      option->parser(*option);
    } else {
      SkipToNextOptionLine();
    }
  }
  std::fclose(source);
  // Drops the pointer to the closed file; a later ReadOptionChar then reports the end of input.
  ResetOptionReader();
}

void ParseIntOption(const html_option& option) {
  SkipOptionBlanks();
  int32_t value = 0;
  // A value without digits is counted as bad and still stores 0.
  if (!ReadOptionNumber(&value)) CountBadOptionValue();
  IntVariable(option) = value;
  SkipToNextOptionLine();
}

// A tab size below 1 would leave the input stream without tab stops: it
// counts as a bad value and the size stays.
void ParseTabSizeOption(const html_option& option) {
  SkipOptionBlanks();
  int32_t value = 0;
  if (ReadOptionNumber(&value) && value >= 1)
    IntVariable(option) = value;
  else
    CountBadOptionValue();
  SkipToNextOptionLine();
}

void ParseBoolOption(const html_option& option) {
  SkipOptionBlanks();
  int32_t value = 0;
  // Only the first character decides, so "yes" and "true" both store 1. Any bad value stores 0.
  if (IsOptionCharacter("tTyY1", g_current))
    value = 1;
  else if (!IsOptionCharacter("fFnN0", g_current))
    CountBadOptionValue();
  IntVariable(option) = value;
  SkipToNextOptionLine();
}

// For variables that hold the opposite of their option: "no" stores 1 and "yes" stores 0.
void ParseInvBoolOption(const html_option& option) {
  SkipOptionBlanks();
  int32_t value = 1;
  if (IsOptionCharacter("tTyY", g_current))
    value = 0;
  else if (!IsOptionCharacter("fFnN", g_current))
    CountBadOptionValue();
  IntVariable(option) = value;
  SkipToNextOptionLine();
}

void ParseNameOption(const html_option& option) {
  SkipOptionBlanks();
  // One word only; the rest of the line is dropped. An empty value keeps the former text.
  const std::string name = ReadOptionWord();
  if (name.empty())
    CountBadOptionValue();
  else
    StoreOptionText(TextVariable(option), name.data(), uint32_t(name.size()));
  SkipToNextOptionLine();
}

void ParseStringOption(const html_option& option) { ReadOptionText(TextVariable(option)); }

void ParseTagNamesOption(const html_option& option) {
  std::string name;
  SkipOptionBlanks();
  while (g_current != kEndOfInput) {
    if (IsOptionLineEnd(g_current)) {
      // Declared before the line end is passed, so a name never runs on into a continuation line.
      DeclareTagName(option, name);
      // The current character already belongs to the next option here; skipping to a next line
      // would lose that option.
      if (!PassLineEnd()) return;
      continue;
    }
    if (IsOptionBlank(g_current) || g_current == ',') {
      // "foo, Bar" declares "foo" at the comma and "bar" at the end; the blank between finds an
      // empty name and declares nothing.
      DeclareTagName(option, name);
    } else {
      name += char(LowerAsciiLetter(g_current));
    }
    NextOptionChar();
  }
  DeclareTagName(option, name);
}

void ParseCharEncodingOption(const html_option& option) {
  SkipOptionBlanks();
  const std::string word_text = ReadOptionWord();
  const char* word = word_text.c_str();
  bool known = false;
  for (const EncodingName& entry : kEncodingNames) {
    if (CompareAsciiNoCase(word, entry.name) == 0) {
      IntVariable(option) = entry.encoding;
      known = true;
      break;
    }
  }
  // An unknown name leaves the encoding as it was.
  if (!known) CountBadOptionValue();
  SkipToNextOptionLine();
}

void ParseIndentOption(const html_option& option) {
  SkipOptionBlanks();
  const std::string word_text = ReadOptionWord();
  const char* word = word_text.c_str();
  // Both variables are set together, because ReconcileParserOptions turns indent on whenever
  // smart_indent is set: a 1 left from an earlier "auto" would undo a "no". A bad word changes
  // neither.
  int32_t& smart = g_parser_options.smart_indent;
  if (CompareAsciiNoCase(word, "yes") == 0 || CompareAsciiNoCase(word, "true") == 0) {
    IntVariable(option) = 1;
    smart = 0;
  } else if (CompareAsciiNoCase(word, "no") == 0 || CompareAsciiNoCase(word, "false") == 0) {
    IntVariable(option) = 0;
    smart = 0;
  } else if (CompareAsciiNoCase(word, "auto") == 0) {
    IntVariable(option) = 1;
    smart = 1;
  } else {
    CountBadOptionValue();
  }
  SkipToNextOptionLine();
}

void ParseDocTypeOption(const html_option& option) {
  SkipOptionBlanks();
  if (g_current == '"') {
    ReadOptionText(g_parser_options.doctype_text);
    IntVariable(option) = kDoctypeUser;
    // ReadOptionText has already passed the quoted value, so no line is skipped here.
    return;
  }
  const std::string word_text = ReadOptionWord();
  const char* word = word_text.c_str();
  const size_t length = word_text.size();
  // The word "auto" has no branch of its own: it keeps this value, as does any other word not
  // listed. Only a missing word is counted as bad.
  int32_t mode = kDoctypeAuto;
  if (length == 0)
    CountBadOptionValue();
  else if (CompareAsciiNoCase(word, "omit") == 0)
    mode = kDoctypeOmit;
  else if (CompareAsciiNoCase(word, "strict") == 0)
    mode = kDoctypeStrict;
  else if (CompareAsciiNoCase(word, "loose") == 0 || CompareAsciiNoCase(word, "transitional") == 0)
    mode = kDoctypeLoose;
  IntVariable(option) = mode;
  SkipToNextOptionLine();
}
