// Chains of divs that a reader of the printed page unwraps: a div that
// begins with a paragraph, or with divs that do, all of them printed
// without attributes, one of them having lost some (a chain of bare divs
// around a paragraph went in the clean-up already). What a chain comes to
// is the same for every div on it from that div down, so a KeptDivChains
// keeps it per div, each chain walked once.
#include <cassert>
#include <unordered_map>
#include <vector>

#include "html/parser/node.h"
#include "html/parser/printer.h"
#include "html/parser/tags.h"

// What the chain from a div down comes to: whether a div on it loses
// attributes, and whether a paragraph ends it.
struct DivChainFacts {
  bool lost = false;
  bool ends_in_paragraph = false;
};

struct DivChainMemo {
  std::unordered_map<const html_node*, DivChainFacts> facts;
};

namespace {

// The facts of the chain from `div` (which links it) down, kept for every
// div walked; the walk stops at a div whose facts are kept already.
DivChainFacts ChainFacts(const html_node* div, DivChainMemo& memo) {
  assert(PrintsAsBareDiv(div));
  std::vector<const html_node*> walked;
  DivChainFacts facts;
  const html_node* node = div;
  for (; PrintsAsBareDiv(node); node = node->first_child) {
    const auto known = memo.facts.find(node);
    if (known != memo.facts.end()) {
      facts = known->second;
      break;
    }
    walked.push_back(node);
  }
  if (!PrintsAsBareDiv(node)) facts.ends_in_paragraph = node && g_tags.p && node->tag == g_tags.p;
  for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
    facts.lost = facts.lost || (*it)->attributes != nullptr;
    memo.facts.emplace(*it, facts);
  }
  return facts;
}

}  // namespace

bool PrintsAsBareDiv(const html_node* node) {
  return node && g_tags.div && node->tag == g_tags.div && PrintsWithoutAttributes(node);
}

KeptDivChains::KeptDivChains() : memo_(g_printer.div_chains ? nullptr : new DivChainMemo) {
  if (memo_) g_printer.div_chains = memo_;
  if (memo_) g_printer.bare_blank_text = nullptr;
}

KeptDivChains::~KeptDivChains() {
  if (!memo_) return;
  assert(g_printer.div_chains == memo_);
  g_printer.div_chains = nullptr;
  g_printer.bare_blank_text = nullptr;
  delete memo_;
}

bool UnwrappedOnRead(const html_node* div) {
  if (!PrintsAsBareDiv(div)) return false;
  DivChainMemo local;
  const DivChainFacts facts = ChainFacts(div, g_printer.div_chains ? *g_printer.div_chains : local);
  return facts.lost && facts.ends_in_paragraph;
}
