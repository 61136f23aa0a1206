// @Print: a line of the running agent's output.
#include "platform/agent_output.h"
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// The texts of every argument (list entries joined by ";"), separated by
// blanks, as one line. Gives the line.
Value Print(Evaluator&, std::vector<Value>& args) {
  std::string line;
  for (size_t a = 0; a < args.size(); ++a) {
    if (a) line += ' ';
    const Value text = ToText(args[a]);
    for (size_t i = 0; i < text.texts.size(); ++i) {
      if (i) line += ';';
      line += text.texts[i];
    }
  }
  agent::PrintLine(line);
  return Value::Text(std::move(line));
}

constexpr FunctionInfo kRows[] = {
    {"@Print", 1, kVariadic, Print, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> AgentFunctions() { return kRows; }

}  // namespace plat::formula
