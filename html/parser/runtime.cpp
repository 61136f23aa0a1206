// The parser's lifecycle, its fatal-error path and its operations.
#include "html/parser/runtime.h"

#include <cassert>
#include <cstdlib>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/entities.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/printer.h"
#include "html/parser/tags.h"
#include "session/session.h"

thread_local parser_runtime g_parser_runtime{};

namespace {

// Thrown by the fatal-error path, caught where the operation started.
struct OperationAbandoned {};

thread_local bool g_operation_running = false;
thread_local const char* g_last_fatal_error = "";

}  // namespace

const char* HtmlLastFatalError() { return g_last_fatal_error; }

void InitHtmlParser() {
  if (g_parser_runtime.initialised) return;
  InitCharClasses();
  InitAttributeTable();
  InitTagTable();
  InitEntityTable();
  InitParserOptions();
  g_parser_runtime.initialised = 1;
}

void ResetHtmlParser() {
  g_parser_runtime.total_warnings = 0;
  g_parser_runtime.total_errors = 0;
  g_parser_runtime.input_file = nullptr;
  g_parser_runtime.error_output = nullptr;
  // The name belongs to the caller of the parse before, which has ended.
  g_parser_runtime.input_name = nullptr;
  ResetPerParseOptions();
}

void ShutdownHtmlParser() {
  FreeTagTable();
  FreeAttributeTable();
  FreeEntityTable();
  FreeParserOptions();
  FreeLineBuffer();
  g_parser_runtime.initialised = 0;
}

void HtmlFatalError(const char* message) {
  g_last_fatal_error = message ? message : "";
  LogText(kStatusBadInput, "Fatal error: %s", message ? message : "");
  ShutdownHtmlParser();
  if (g_parser_runtime.input_file) {
    std::fclose(g_parser_runtime.input_file);
    g_parser_runtime.input_file = nullptr;
  }
  if (g_operation_running) throw OperationAbandoned{};
  // Outside an operation nobody can abandon what was being built: parser
  // work that allocates runs inside RunHtmlParserOperation.
  std::abort();
}

[[nodiscard]] plat::STATUS RunHtmlParserOperation(void (*body)(void*), void* context) {
  return RunHtmlParserOperation(body, nullptr, context);
}

[[nodiscard]] plat::STATUS RunHtmlParserOperation(void (*body)(void*), void (*release)(void*), void* context) {
  if (g_operation_running) {
    // One parse at a time: a nested one is a fault of the caller; it runs
    // as part of the one that is running.
    assert(!"a parse started while another one runs");
    body(context);
    return 0;
  }
  g_operation_running = true;
  BeginTrackingHtmlBlocks();
  plat::STATUS status = 0;
  try {
    body(context);
  } catch (const OperationAbandoned&) {
    status = kStatusBadInput;
    // What the caller keeps gives back its blocks while they are still
    // told apart from those nothing holds any more.
    g_operation_running = false;
    if (release) release(context);
  }
  EndTrackingHtmlBlocks(status != 0);
  g_operation_running = false;
  return status;
}

bool HtmlParserOperationRunning() { return g_operation_running; }
