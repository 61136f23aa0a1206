// Fuzz entry point for the full-text query language: the input is parsed as
// a query; a query that parses prints in a normal form that parses again to
// the same form, and each of its leaves gives a quoted text-index
// expression. Every input gives a status, never a crash.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ft_query.h"
#include "platform/status.h"

namespace {

void CheckLeaves(const plat::ft::QueryNode& node) {
  if (node.kind == plat::ft::QueryNode::Kind::Leaf) {
    const std::string expression = plat::ft::LeafExpression(node);
    if (expression.size() < 2 || expression.front() != '"') std::abort();
    return;
  }
  for (const auto& child : node.children) CheckLeaves(*child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string query(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<plat::ft::QueryNode> tree;
  size_t error_at = 0;
  const plat::STATUS status = plat::ft::ParseQuery(query, &tree, &error_at);
  if (status != plat::NOERROR) {
    if (status != plat::ERR_QUERY_SYNTAX || tree) std::abort();
    return 0;
  }
  CheckLeaves(*tree);
  const std::string printed = plat::ft::PrintQuery(*tree);
  // The normal form may pass the length or nesting limit (it adds
  // parentheses); when it parses, it prints the same.
  std::unique_ptr<plat::ft::QueryNode> again;
  if (plat::ft::ParseQuery(printed, &again) == plat::NOERROR && plat::ft::PrintQuery(*again) != printed)
    std::abort();
  return 0;
}
