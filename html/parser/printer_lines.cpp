// The printer's pending line: code points gathered until a line is
// written, broken at its wrap point when it grows past the wrap option.
#include <cstring>

#include "html/parser/array_bytes.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/printer.h"

thread_local printer_state g_printer{};

namespace {

void PutIndent(html_output* out, int32_t indent) {
  if (g_printer.unindented) {
    g_printer.unindented = false;
    return;
  }
  for (int32_t i = 0; i < indent; ++i) PutOutputChar(' ', out);
}

void PutLine(html_output* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) PutOutputChar(g_printer.line[i], out);
}

// The code points after the wrap point move to the line's start (without
// the one at the wrap point when that is a space).
void KeepRestOfLine() {
  uint32_t from = g_printer.wrap_point;
  if (from < g_printer.length && g_printer.line[from] == ' ') ++from;
  const uint32_t rest = g_printer.length - from;
  if (rest) std::memmove(g_printer.line, g_printer.line + from, rest * sizeof(uint32_t));
  g_printer.length = rest;
  g_printer.wrap_point = 0;
}

}  // namespace

void FreeLineBuffer() {
  HtmlFree(g_printer.line);
  // What is known of div chains belongs to the walk that keeps it, which
  // lets it go as it ends, also when a fatal error shuts the parser down
  // under it.
  DivChainMemo* const div_chains = g_printer.div_chains;
  g_printer = printer_state{};
  g_printer.div_chains = div_chains;
}

void PutLineChar(uint32_t c, uint32_t position) {
  if (position + 1 >= g_printer.capacity) {
    uint64_t capacity = g_printer.capacity ? g_printer.capacity : 256;
    while (uint64_t(position) + 1 >= capacity) capacity *= 2;
    const uint32_t bytes = HtmlArrayBytes(capacity, sizeof(uint32_t));
    // The line buffer lives on between prints: it is no operation's block.
    if (!g_printer.line) g_printer.line = static_cast<uint32_t*>(HtmlAllocLasting(bytes));
    else g_printer.line = static_cast<uint32_t*>(HtmlRealloc(g_printer.line, bytes));
    g_printer.capacity = uint32_t(capacity);
  }
  g_printer.line[position] = c;
}

void AddLineChar(uint32_t c) { PutLineChar(c, g_printer.length++); }

void AddLineText(const char* text) {
  for (; *text; ++text) AddLineChar(static_cast<uint8_t>(*text));
}

bool LineReachesWrap(int32_t indent) { return int64_t(indent) + g_printer.length >= g_parser_options.wrap; }

void SetWrapPointIfFits(int32_t indent) {
  if (!LineReachesWrap(indent)) g_printer.wrap_point = g_printer.length;
}

void BreakLineAtWrapPoint(html_output* out, int32_t indent) {
  if (!g_printer.wrap_point) return;
  PutIndent(out, indent);
  PutLine(out, g_printer.wrap_point);
  if (g_printer.in_string) {
    PutOutputChar(' ', out);
    PutOutputChar('\\', out);
  }
  PutOutputChar('\n', out);
  KeepRestOfLine();
}

void BreakLineIfPastWrap(html_output* out, int32_t indent) {
  if (LineReachesWrap(indent)) BreakLineAtWrapPoint(out, indent);
}

void BreakAttributeLine(html_output* out, int32_t indent, int32_t in_string) {
  if (!g_printer.wrap_point) return;
  PutIndent(out, indent);
  PutLine(out, g_printer.wrap_point);
  PutOutputChar(' ', out);
  if (in_string) PutOutputChar('\\', out);
  PutOutputChar('\n', out);
  KeepRestOfLine();
}

void EndOutputLineIfAny(html_output* out, int32_t indent) {
  if (g_printer.length) EndOutputLine(out, indent);
}

void EndOutputLine(html_output* out, int32_t indent) {
  if (g_printer.length) {
    BreakLineIfPastWrap(out, indent);
    PutIndent(out, indent);
    PutLine(out, g_printer.length);
  }
  PutOutputChar('\n', out);
  g_printer.length = 0;
  g_printer.wrap_point = 0;
}

void PutLineString(html_output*, int32_t, const char* text) { AddLineText(text); }
