// The positional arguments of one request as a handler reads them: texts
// come back owned by the reader and are given back when it goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "json/argument_readers.h"

class KavelRTChunk;

// A text argument is read through the session's return area: it holds at
// most kTextArgumentMax bytes in the character set it is read in (a longer
// one is refused before the request runs, never read cut).
inline constexpr uint16_t kTextArgumentRoom = 65341;
inline constexpr size_t kTextArgumentMax = kTextArgumentRoom - 1;

// Thrown by ScriptArguments::Text for a formula argument whose value (or
// whose formula) is longer than a text argument holds: the request is
// refused before anything is done.
struct ArgumentTooLong {};
inline constexpr const char* kArgumentTooLongExpected =
    "a formula whose text and value fit a text argument (at most 65,340 bytes)";

class ScriptArguments {
 public:
  ScriptArguments(KavelRTChunk* chunk, cJSON* params);
  ~ScriptArguments();
  ScriptArguments(const ScriptArguments&) = delete;
  ScriptArguments& operator=(const ScriptArguments&) = delete;

  // The next text (never null: an unreadable one reads as the default or
  // empty); its length in *length when asked. Throws ArgumentTooLong for a
  // formula whose value does not fit.
  const char* Text(const char* default_text = nullptr, uint16_t* length = nullptr,
                   arg_strings strings = arg_strings::kNotesCharset);
  // The next text with a string kept in UTF-8 (HTML the import decodes).
  const char* Utf8Text(const char* default_text = nullptr) {
    return Text(default_text, nullptr, arg_strings::kUtf8);
  }
  int32_t Boolean() { return GetArgBoolean(session_, note_, &cursor_, nullptr, 0); }
  uint16_t Word() { return GetArgWord(session_, note_, &cursor_, nullptr, 0); }
  int32_t Long(int32_t default_value) { return GetArgLong(session_, note_, &cursor_, nullptr, default_value); }
  double Number(double default_value) { return GetArgNumber(session_, note_, &cursor_, nullptr, default_value); }
  // Whether an argument is left to read.
  bool Given() const;
  bool NextIsNumeric() const { return ArgIsNumeric(cursor_, nullptr) != 0; }
  bool NextIsText() const { return ArgIsText(cursor_, nullptr) != 0; }

 private:
  RAZAviZiredod* session_;
  plat::NOTEHANDLE note_;
  cJSON* cursor_;
  std::vector<char*> texts_;
};
