// The HTML parser's printer output stream and the XML printer, as the record
// store uses them to print the HTML part of a MIME item again.
#pragma once
#include <cstdint>
#include <cstdio>

struct html_node;

struct html_output {
  int32_t encoding;        // output encoding, numbered as the char-encoding option
  int32_t shift_state;
  std::FILE* file;         // file sink; the part file after a spill
  char* buffer;            // memory sink
  uint32_t capacity;
  uint32_t used;
  char part_name[256];     // name of the part file after a spill
  char part_path[264];     // its full path
  const char* insert_text; // written once at the start of the body's content
};

// Prepares a stream over the caller's buffer; null when an argument is missing.
html_output* InitMemoryOutputStream(html_output* stream, char* buffer, uint32_t capacity);
// Prints the node and its subtree as XML into the stream.
void PrintNodeAsXml(html_output* stream, int mode, int indent, void* lexer, html_node* node);
