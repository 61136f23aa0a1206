// The parser's state and its lifecycle. Each thread has a parser of its own
// (its state, dictionaries and memory bookkeeping), which serves one parse
// at a time: the set-up of an import initialises it, resets it before the
// parse, and shuts it down after the conversion. Two threads parse at once
// without sharing anything either of them writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "platform/types.h"

struct parser_runtime {
  int32_t initialised;         // 1 while the dictionaries are built
  int32_t total_warnings;      // sums of every lexer run since the last reset
  int32_t total_errors;
  int32_t bad_option_values;   // values an option reader could not read
  std::FILE* input_file;       // the file parse's input; closed by the fatal-error path
  std::FILE* error_output;     // where the reports write; null: they write nothing
  const char* input_name;      // name of the current input, for message positions
};
extern thread_local parser_runtime g_parser_runtime;

// Builds the character classes and the attribute, tag, entity and option
// dictionaries, in that order, unless they are built already.
void InitHtmlParser();
// Before each parse: clears the totals, the per-parse options, the input
// file slot, the error output and the input name.
void ResetHtmlParser();
// Frees the tag, attribute, entity and option dictionaries; the next parse
// initialises again.
void ShutdownHtmlParser();

// Logs "Fatal error: <message>" with status 257, shuts the parser down,
// closes the input file and abandons the running operation. Outside an
// operation nothing could be abandoned cleanly: the process stops.
[[noreturn]] void HtmlFatalError(const char* message);
// The message of the last fatal error ("" before any).
const char* HtmlLastFatalError();

// Runs one parser operation: a parse with its set-up and clean-up, or a
// lifecycle step on its own. One runs at a time on a thread. A fatal error inside it
// abandons it: every parser block it took and did not give back is freed,
// and the result is 257; otherwise 0. Pointers to blocks made inside an
// abandoned operation must not be kept outside it.
[[nodiscard]] plat::STATUS RunHtmlParserOperation(void (*body)(void*), void* context);
// The same for work on structures made before it and kept after it (a
// parsed tree that a conversion reads and adds to): when it is abandoned,
// `release` first frees those structures, blocks the operation hung on them
// included; the blocks of the operation that are left are freed after it.
// `release` must not take parser memory.
[[nodiscard]] plat::STATUS RunHtmlParserOperation(void (*body)(void*), void (*release)(void*), void* context);
bool HtmlParserOperationRunning();

template <typename Body>
[[nodiscard]] plat::STATUS RunHtmlParserOperation(Body&& body) {
  using Callable = std::remove_reference_t<Body>;
  return RunHtmlParserOperation([](void* context) { (*static_cast<Callable*>(context))(); },
                                static_cast<void*>(&body));
}

template <typename Body, typename Release>
[[nodiscard]] plat::STATUS RunReleasingHtmlParserOperation(Body&& body, Release&& release) {
  struct Pair {
    std::remove_reference_t<Body>* body;
    std::remove_reference_t<Release>* release;
  } pair{&body, &release};
  return RunHtmlParserOperation([](void* context) { (*static_cast<Pair*>(context)->body)(); },
                                [](void* context) { (*static_cast<Pair*>(context)->release)(); },
                                static_cast<void*>(&pair));
}
