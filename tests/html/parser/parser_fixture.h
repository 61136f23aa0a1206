// Shared set-up of the parser tests: each test starts from the options'
// defaults with an initialised parser and leaves the process as it found it.
#pragma once
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "html/parser/parser.h"
#include "platform/environment.h"
#include "tests/support/temp_dir.h"

namespace parser_test {

// Frees the option texts that a test left and puts every option back to
// its default.
inline void RestoreDefaultOptions() {
  parser_options& o = g_parser_options;
  for (char** text : {&o.alt_text, &o.error_file, &o.slide_style, &o.doctype_text}) {
    HtmlFree(*text);
    *text = nullptr;
  }
  o = parser_options{};
}

// A lexer as the lexer's constructor leaves it, with no input.
inline html_lexer NewTestLexer() {
  html_lexer lexer{};
  lexer.line = 1;
  lexer.column = 1;
  lexer.versions = kLexerInitialVersions;
  return lexer;
}

// An element node of the dictionary's tag, with attributes given in source
// order (the node's list holds them reversed, as the lexer leaves it).
inline html_node* NewElement(const char* name,
                             std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
  html_node* node = AllocateNode();
  node->type = StartTag;
  node->element = HtmlStrDup(name);
  AssignNodeTag(node);
  for (const auto& [attribute, value] : attributes) {
    html_attribute* record = NewAttributeRecord();
    record->name = HtmlStrDup(attribute);
    record->value = HtmlStrDup(value);
    record->quote = '"';
    record->definition = LookupAttribute(attribute);
    record->next = node->attributes;
    node->attributes = record;
  }
  return node;
}

// What a memory stream (FILE) received.
class MemoryOutput {
 public:
  MemoryOutput() : file_(open_memstream(&buffer_, &size_)) {}
  ~MemoryOutput() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
  }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;
  std::FILE* file() { return file_; }
  std::string Text() {
    std::fflush(file_);
    return std::string(buffer_ ? buffer_ : "", size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RestoreDefaultOptions();
    ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
    ResetHtmlParser();
  }
  void TearDown() override {
    HtmlFailAllocationAfter(-1);
    ShutdownHtmlParser();
    RestoreDefaultOptions();
    g_parser_runtime = parser_runtime{};
  }

  // The log's text (the test's own data directory).
  static std::string LogText() {
    std::ifstream in(plat::LogPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDataDir data_dir_;
};

}  // namespace parser_test
