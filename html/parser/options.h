// The parser's options: process-wide variables with defaults, set by the
// import's set-ups before each parse and read by the other parser parts.
// They are sticky: a reset clears only the per-parse ones, and nothing
// restores the defaults.
#pragma once
#include <cstdint>
#include <cstdio>

// Doctype modes.
enum : int32_t {
  kDoctypeOmit = 0,
  kDoctypeAuto = 1,
  kDoctypeStrict = 2,
  kDoctypeLoose = 3,
  kDoctypeUser = 4,
};

inline constexpr int32_t kNoWrap = 2147483647;

struct parser_options {
  int32_t indent_spaces = 2;
  int32_t wrap = 68;
  int32_t wrap_attributes = 0;
  int32_t wrap_script_literals = 0;
  int32_t wrap_sections = 1;
  int32_t wrap_asp = 1;
  int32_t wrap_jste = 1;
  int32_t wrap_php = 1;
  int32_t literal_attributes = 0;
  int32_t tab_size = 4;
  int32_t no_markup = 0;          // the "markup" option, inverted: 1 parses without converting
  int32_t quiet = 1;
  int32_t cleaned_up_mark = 1;
  int32_t indent = 0;
  int32_t indent_attributes = 0;
  int32_t hide_endtags = 0;
  int32_t input_xml = 0;
  int32_t output_xml = 0;
  int32_t output_xhtml = 0;
  int32_t add_xml_decl = 0;       // also the add-xml-pi option
  int32_t assume_xml_procins = 0;
  int32_t raw = 0;
  int32_t uppercase_tags = 0;
  int32_t uppercase_attributes = 0;
  int32_t clean = 0;
  int32_t logical_emphasis = 0;
  int32_t word_2000 = 0;
  int32_t drop_empty_paras = 1;
  int32_t drop_font_tags = 0;
  int32_t enclose_text = 0;
  int32_t enclose_block_text = 0;
  char* alt_text = nullptr;
  int32_t add_xml_space = 0;
  int32_t fix_bad_comments = 1;
  int32_t split = 0;
  int32_t break_before_br = 0;
  int32_t numeric_entities = 0;
  int32_t quote_marks = 0;
  int32_t quote_nbsp = 1;
  int32_t quote_ampersand = 1;
  int32_t write_back = 0;
  int32_t keep_time = 1;
  int32_t show_warnings = 0;
  char* error_file = nullptr;
  char* slide_style = nullptr;
  int32_t char_encoding = 3;      // utf8
  int32_t doctype_mode = kDoctypeAuto;
  char* doctype_text = nullptr;
  int32_t fix_backslash = 1;
  int32_t gnu_emacs = 0;
  int32_t smart_indent = 0;
};
extern thread_local parser_options g_parser_options;

struct html_option;
struct html_tag;
using OptionValueParser = void (*)(const html_option& option);
using TagDeclarer = html_tag* (*)(const char* name);

// One row of the option table.
struct html_option {
  const char* name;
  void* variable;            // int32_t or char*, by the parser
  OptionValueParser parser;
  TagDeclarer declare;       // tag-list rows: the routine their names go to
};
extern const html_option kOptionRows[];
extern const uint32_t kOptionRowCount;

// Before each parse: the markup variable, write-back, clean,
// uppercase-tags, hide-endtags, output-xml and input-xml become 0, and the
// error-file text is cleared.
void ResetPerParseOptions();
// Makes the dependent options agree (after the set-up set them).
void ReconcileParserOptions();

// The option dictionary.
void InitParserOptions();
// Empties the dictionary; frees and clears the slide-style, doctype and
// error-file texts.
void FreeParserOptions();
uint32_t OptionHash(const char* name);
const html_option* LookupOption(const char* name);
void RegisterOption(const html_option* row);
const html_option* OptionBucketHead(uint32_t bucket, uint32_t index);  // for tests

// Reads an option file (one "name: value" per line) and closes it.
void ReadOptionFile(std::FILE* source);

// Value parsers, one per kind; each reads the option's value from the
// option reader.
void ParseIntOption(const html_option& option);
void ParseTabSizeOption(const html_option& option);
void ParseBoolOption(const html_option& option);
void ParseInvBoolOption(const html_option& option);
void ParseNameOption(const html_option& option);
void ParseStringOption(const html_option& option);
void ParseTagNamesOption(const html_option& option);
void ParseCharEncodingOption(const html_option& option);
void ParseIndentOption(const html_option& option);
void ParseDocTypeOption(const html_option& option);

// The option reader over the source of ReadOptionFile.
void ResetOptionReader();  // no source, current character 0
int32_t ReadOptionChar();
int32_t NextOptionChar();
void SkipOptionBlanks();
void SkipToNextOptionLine();

// The most of an option's name the reader keeps (a longer one is no
// option's name either way); values are read whole.
inline constexpr uint32_t kOptionNameLimit = 60;
