/*
 * Gathers the rows of the function families into one hash table, built on the first look-up and
 * only read after that.
 */
#include "platform/formula_functions.h"

#include <string>
#include <unordered_map>

#include "platform/formula_value.h"

namespace plat::formula {
namespace {

using Table = std::unordered_map<std::string, const FunctionInfo*>;

void AddFamily(Table& table, std::span<const FunctionInfo> rows) {
  // The table stores pointers into the rows, so each family's array must outlive it; emplace keeps
  // the row already there when two names match, so the family added first wins.
  for (const auto& row : rows) table.emplace(LowerAscii(row.name), &row);
}

const Table& AllFunctions() {
  static const Table table = [] {
    Table t;
    AddFamily(t, ControlFunctions());
    AddFamily(t, TextFunctions());
    AddFamily(t, ListFunctions());
    AddFamily(t, NumberFunctions());
    AddFamily(t, TimeFunctions());
    AddFamily(t, NoteFunctions());
    AddFamily(t, NameFunctions());
    AddFamily(t, AttachmentFunctions());
    AddFamily(t, AbstractFunctions());
    AddFamily(t, SessionFunctions());
    AddFamily(t, LanguageFunctions());
    AddFamily(t, LoopFunctions());
    AddFamily(t, SortFunctions());
    AddFamily(t, UiFunctions());
    AddFamily(t, ViewFunctions());
    AddFamily(t, LookupFunctions());
    AddFamily(t, DirectoryFunctions());
    AddFamily(t, AgentFunctions());
    return t;
  }();
  return table;
}

}  // namespace

const FunctionInfo* FindFunction(std::string_view name) {
  const auto& table = AllFunctions();
  // The name is folded the same way as the keys, so "@DOCLEVEL" and "@DocLevel" both reach the row
  // stored under "@doclevel".
  auto it = table.find(LowerAscii(name));
  return it == table.end() ? nullptr : it->second;
}

}  // namespace plat::formula
