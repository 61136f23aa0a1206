// The @functions: one table that the parser checks calls against and the
// evaluator dispatches through. Each family lives in its own file and hands
// its rows to the table.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "platform/formula_ast.h"
#include "platform/formula_value.h"

namespace plat::formula {

class Evaluator;

// A function that receives its arguments evaluated (errors are passed on
// before it is called unless `takes_errors`).
using StrictFunction = Value (*)(Evaluator& ev, std::vector<Value>& args);
// A function that evaluates its own arguments (control flow, field names).
using LazyFunction = Value (*)(Evaluator& ev, const Node& call);

struct FunctionInfo {
  const char* name;       // as printed, with '@'
  uint16_t min_args;
  uint16_t max_args;      // kVariadic: no upper bound
  StrictFunction strict;  // exactly one of strict / lazy
  LazyFunction lazy;
  bool takes_errors;
};

inline constexpr uint16_t kVariadic = 0xFFFF;

// Case-insensitive look-up by the name with its '@'; nullptr when unknown.
const FunctionInfo* FindFunction(std::string_view name);

// The families' rows.
std::span<const FunctionInfo> ControlFunctions();
std::span<const FunctionInfo> TextFunctions();
std::span<const FunctionInfo> ListFunctions();
std::span<const FunctionInfo> NumberFunctions();
std::span<const FunctionInfo> TimeFunctions();
std::span<const FunctionInfo> NoteFunctions();
std::span<const FunctionInfo> NameFunctions();
std::span<const FunctionInfo> AttachmentFunctions();
std::span<const FunctionInfo> AbstractFunctions();
std::span<const FunctionInfo> SessionFunctions();
std::span<const FunctionInfo> LanguageFunctions();
std::span<const FunctionInfo> LoopFunctions();
std::span<const FunctionInfo> SortFunctions();
std::span<const FunctionInfo> UiFunctions();
std::span<const FunctionInfo> ViewFunctions();
std::span<const FunctionInfo> LookupFunctions();
std::span<const FunctionInfo> DirectoryFunctions();
std::span<const FunctionInfo> AgentFunctions();

}  // namespace plat::formula
