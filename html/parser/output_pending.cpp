// The printer output stream and the XML printer.
#include "html/parser/output.h"

html_output* InitMemoryOutputStream(html_output* stream, char* buffer, uint32_t capacity) {
  // not built yet: the printer output stream (the memory form only)
  if (!stream || !buffer || capacity == 0) return nullptr;
  stream->file = nullptr;
  stream->buffer = buffer;
  stream->capacity = capacity;
  stream->used = 0;
  return stream;
}

void PrintNodeAsXml(html_output* /*stream*/, int /*mode*/, int /*indent*/, void* /*lexer*/,
                    html_node* /*node*/) {
  // not built yet: the XML printer (prints nothing)
}
