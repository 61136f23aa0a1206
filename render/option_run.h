// One pass of the generation-option procedure over a fresh context: the
// context, what the caller said about the destination, and the readers of
// the option pairs in the ways the procedure reads keys.
#pragma once
#include <cstdint>

#include "render/render_context.h"
#include "session/session.h"

class option_run {
 public:
  option_run(render_info* context, RAZAviZiredod* session, int to_file, const char* file_name);
  ~option_run();
  option_run(const option_run&) = delete;
  option_run& operator=(const option_run&) = delete;

  render_info* const c;
  RAZAviZiredod* const session;
  const bool to_file;
  const char* const file_name;  // may be null
  bool failed = false;          // pool memory could not be had: the procedure stops
  char* default_url = nullptr;  // "DefaultURLDirectory=" in URL form, while the procedure runs

  // The key is among the pairs.
  bool Has(const char* key) const;
  // "text": the value (at most 4,095 characters), valid until the next
  // call; null when the key is absent.
  const char* Text(const char* key);
  // The value is present and not empty.
  bool NonEmpty(const char* key);
  // "switch": "Yes" sets the mask, "No" clears it, anything else leaves it.
  void Switch(const char* key, uint32_t& word, uint32_t mask);
  // "yes/no with a default".
  int YesNo(const char* key, int default_value);
  // "word test": a value equal to `yes` sets the mask; with a null `no` any
  // other value clears it, else only `no` does.
  void WordTest(const char* key, uint32_t& word, uint32_t mask, const char* yes, const char* no);
  // "pool text": a pool copy of a value that is present and not empty, else
  // null (also when the memory cannot be had: then `failed` is set).
  char* PoolText(const char* key);
  // A pool copy of any text ("" gives the pool's empty text); sets `failed`
  // when the memory cannot be had.
  char* Copy(const char* text);
  // Frees a pool text of the context and clears it.
  void Free(char*& field);

 private:
  char small_[64];
  char text_[kOptionValueMax + 1];
};

// Whole number at the start of a text (blanks skipped, an optional sign);
// 0 when there is none.
long WholeNumber(const char* text);
// Text contains the word, or equals it, without regard to case.
bool ContainsNoCase(const char* text, const char* word);
bool EqualsNoCase(const char* text, const char* word);
// Copies text into a field of `size` bytes, cut to size - 1, terminated.
void CopyCut(char* field, size_t size, const char* text);

// The steps of the procedure, in the order PreprocessXMLProperties runs them.
void SetFlavour(render_info* c, const char* flavour);
void SetHandlingByDestination(option_run& r);
void ApplyMimeOutput(option_run& r);
void ApplyProductPresets(option_run& r);
void ReadGenerationKeys(option_run& r);
void ReadOutputFormat(option_run& r);
void ReadInlineStyleBraces(option_run& r);
void ReadLineLength(option_run& r);
void ReadCharset(option_run& r);
void ReadNewlines(option_run& r);
void ReadBlockSize(option_run& r);
void ReadBasePathname(option_run& r);
void ReadMarkupSwitches(option_run& r);
void ReadScripts(option_run& r);
void ReadIncludes(option_run& r);
void ReadLayoutKeys(option_run& r);
void ReadEventsAndTabs(option_run& r);
void ReadFontKeys(option_run& r);
void ReadFontNames(option_run& r);
void ReadModeSwitches(option_run& r);
void ReadHandlingAndPaths(option_run& r);
void ReadURLPrefixes(option_run& r);
void ReadLinkKeys(option_run& r);
void ReadGraphicTexts(option_run& r);
