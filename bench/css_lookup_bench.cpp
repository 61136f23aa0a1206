// The CSS engine in memory: ten property look-ups on every element of the
// renderer's HTML of real records (about 1 and 10 MB of records), with 500
// rules filed beside the same trees without rules; and filing 1,000 and
// 10,000 rules keyed by the class words of that HTML, whose lists are
// ordered linked lists (each filing walks its list, so filing n rules grows
// with n squared), beside making the same rules without filing them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/real_bodies.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "tests/support/html_trees.h"

namespace {

struct RenderedTree {
  std::unique_ptr<testsupport::ParsedHtml> parsed;
  std::vector<html_node*> elements;
  size_t html_bytes = 0;
};

const RenderedTree& TreeOf(size_t megabytes) {
  static std::map<size_t, std::unique_ptr<RenderedTree>> trees;
  auto& tree = trees[megabytes];
  if (tree) return *tree;
  tree = std::make_unique<RenderedTree>();
  const std::string& html = bench::RenderedHTML(megabytes);
  tree->html_bytes = html.size();
  tree->parsed = testsupport::ParseHtmlText(html);
  testsupport::WalkTree(
      tree->parsed->root,
      [&](const html_node* node) {
        if (node->type == StartTag || node->type == SelfClosingTag) tree->elements.push_back(const_cast<html_node*>(node));
      },
      [](const html_node*) {});
  return *tree;
}

css_rule* NewRule(const char* element, const char* id, const char* class_name, const std::string& declarations) {
  auto* rule = static_cast<css_rule*>(std::malloc(sizeof(css_rule)));
  InitCssRule(rule);
  auto* selector = static_cast<css_selector*>(std::calloc(1, sizeof(css_selector)));
  InitCssSelector(selector, element, 0);
  if (class_name) AddCssCondition(selector, "class", class_name, kCssConditionContainsWord);
  if (id) AddCssCondition(selector, "id", id, kCssConditionEquals);
  rule->selector = selector;
  SetCssRuleDeclarations(rule, declarations.data(), uint32_t(declarations.size()));
  return rule;
}

// The class words of the renderer's HTML of 1 MB of real records, with a
// number behind each so that many rules can share a word and still differ.
const std::vector<std::string>& RealClassWords() {
  static std::vector<std::string> words;
  if (!words.empty()) return words;
  for (const html_node* element : TreeOf(1).elements)
    if (const char* value = GetAttributeValue(element, "class"); value && *value) words.emplace_back(value);
  if (words.empty()) words.emplace_back("body");
  return words;
}

// `count` rules: elements the renderer writes, classes and ids, in a mixed order.
std::vector<css_rule*> NewRules(int count, uint32_t seed) {
  static const char* const kElements[] = {"p", "div", "span", "font", "td", "table", "tr", "a", "b", "img"};
  const std::vector<std::string>& words = RealClassWords();
  std::vector<css_rule*> rules;
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const std::string key = words[rng() % words.size()] + std::to_string(rng() % uint32_t(count));
    const std::string declarations =
        "color: #" + std::to_string(100000 + i) + "; margin: " + std::to_string(i % 7) + "px 2px; border: 1px solid red";
    switch (i % 3) {
      case 0: rules.push_back(NewRule(kElements[rng() % 10], nullptr, nullptr, declarations)); break;
      case 1: rules.push_back(NewRule(nullptr, nullptr, key.c_str(), declarations)); break;
      default: rules.push_back(NewRule(nullptr, key.c_str(), nullptr, declarations)); break;
    }
  }
  return rules;
}

css_stylesheet* NewSheet(int count, uint32_t seed) {
  auto* sheet = static_cast<css_stylesheet*>(std::malloc(sizeof(css_stylesheet)));
  InitCssStyleSheet(sheet);
  for (css_rule* rule : NewRules(count, seed))
    if (!InsertCssRule(sheet, rule)) DeleteCssRule(rule);
  return sheet;
}

const char* const kTen[] = {"color", "font-size", "margin-left", "margin-top", "border-top-width",
                            "border-left-color", "text-align", "background-color", "padding-left", "width"};

void BM_StyleLookups(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const RenderedTree& tree = TreeOf(size_t(state.range(0)));
  css_stylesheet* sheet = state.range(1) ? NewSheet(500, 7) : nullptr;
  for (auto _ : state) {
    size_t found = 0;
    for (html_node* element : tree.elements) {
      for (const char* name : kTen) {
        int32_t owned = 0;
        char* value = GetStyleValue(element, name, &owned, sheet, nullptr);
        if (!value) continue;
        ++found;
        if (owned) HtmlFree(value);
      }
    }
    benchmark::DoNotOptimize(found);
  }
  DeleteCssStyleSheet(sheet);
  state.SetItemsProcessed(state.iterations() * int64_t(tree.elements.size()) * 10);
  bench::Label(state, bench::kInMemory,
               std::to_string(state.range(0)) + " MB of records, " + std::to_string(tree.elements.size()) +
                   " elements, " + (state.range(1) ? "500 rules" : "no rules (baseline)"));
}
BENCHMARK(BM_StyleLookups)->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);

void BM_FileRules(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  for (auto _ : state) {
    css_stylesheet* sheet = NewSheet(int(state.range(0)), 11);
    benchmark::DoNotOptimize(sheet->class_rules);
    DeleteCssStyleSheet(sheet);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " rules");
}
BENCHMARK(BM_FileRules)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the same rules made and deleted, none filed.
void BM_MakeRulesBaseline(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  for (auto _ : state) {
    for (css_rule* rule : NewRules(int(state.range(0)), 11)) DeleteCssRule(rule);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " rules, baseline: made, not filed");
}
BENCHMARK(BM_MakeRulesBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
