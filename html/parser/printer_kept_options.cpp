// The options a print changes for a while, put back when it ends.
#include "html/parser/options.h"
#include "html/parser/printer.h"

KeptPrintOptions::KeptPrintOptions()
    : wrap_(g_parser_options.wrap), quote_marks_(g_parser_options.quote_marks), split_(g_parser_options.split) {}

KeptPrintOptions::~KeptPrintOptions() {
  g_parser_options.wrap = wrap_;
  g_parser_options.quote_marks = quote_marks_;
  g_parser_options.split = split_;
}
