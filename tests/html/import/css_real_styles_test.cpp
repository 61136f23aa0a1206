// The renderer's HTML of the real notes read back: every declaration of an
// inline style is what the look-up answers for its element.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "html/import/css_lookup.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

// A carriage return or form feed is no blank here, so one at the edge of a name or value stays
// part of it.
bool IsStyleBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

// name: value pairs of a declaration text, split at semicolons outside
// quotes and parentheses (a data URI in url(...) holds one); the first of a
// repeated name counts.
std::vector<std::pair<std::string, std::string>> ScanDeclarations(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t colon = text.find(':', at);
    if (colon == std::string::npos) break;
    size_t end = colon + 1;
    int depth = 0;
    // quote is the quote character now open, or 0. Until the same character comes again,
    // semicolons and parentheses do not count; a quote left open takes the value to the end of the
    // text.
    for (char quote = 0; end < text.size(); ++end) {
      const char c = text[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && depth > 0) {
        // The check for a depth above 0 passes over a stray closing parenthesis: a negative depth
        // would keep later semicolons from ending the value.
        --depth;
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    std::string name = text.substr(at, colon - at);
    while (!name.empty() && IsStyleBlank(name.front())) name.erase(0, 1);
    while (!name.empty() && IsStyleBlank(name.back())) name.pop_back();
    // Blanks are cut only in front of the value: "color: red ;" gives "red ", and the look-up has
    // to answer with that trailing blank too.
    size_t value_at = colon + 1;
    while (value_at < end && IsStyleBlank(text[value_at])) ++value_at;
    bool repeated = false;
    for (const auto& [seen, unused] : out) repeated = repeated || CompareNoCase(seen.c_str(), name.c_str()) == 0;
    if (!repeated && !name.empty()) out.emplace_back(name, text.substr(value_at, end - value_at));
    at = end + 1;
  }
  return out;
}

TEST(CssRealStyles, InlineDeclarationsOfTheRenderedNotesReadBack) {
  TARNO_REQUIRE_FIXTURES();
  size_t checked = 0;
  testsupport::RenderHarness harness;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    const testsupport::RenderResult rendered = harness.Render({"HTML", "", false, false, "", 1u << 20});
    // A note that does not render is skipped, not failed; the count at the end keeps the test from
    // passing with nothing compared.
    if (rendered.status != 0) continue;
    const auto parsed = testsupport::ParseHtmlText(rendered.output);
    ASSERT_NE(parsed->root, nullptr);
    testsupport::WalkTree(
        parsed->root,
        [&](const html_node* node) {
          if (node->type != StartTag && node->type != SelfClosingTag) return;
          const html_attribute* style = nullptr;
          const html_attribute* section = nullptr;
          for (const html_attribute* a = node->attributes; a; a = a->next) {
            if (a->name && CompareNoCase(a->name, "style") == 0 && !style) style = a;
            if (a->name && std::string(a->name) == "class" && a->value &&
                std::string(a->value).rfind("sctnc", 0) == 0)
              section = a;
          }
          // A div whose class starts with "sctnc" is left out of the comparison, though its
          // children are still walked.
          if (!style || !style->value || (section && CompareNoCase(node->element, "div") == 0)) return;
          for (const auto& [name, expected] : ScanDeclarations(style->value)) {
            int32_t owned = 0;
            char* found = GetStyleValue(const_cast<html_node*>(node), name.c_str(), &owned, nullptr, nullptr);
            // A failed assertion here leaves only the lambda, so the walk goes on with the next
            // element.
            ASSERT_NE(found, nullptr) << name << " in " << style->value;
            EXPECT_EQ(std::string(found), expected) << name << " in " << style->value;
            // The look-up tells through owned whether the caller has to free the text, so it is
            // freed only after both comparisons have used it.
            if (owned) HtmlFree(found);
            ++checked;
          }
        },
        [](const html_node*) {});
  }
  EXPECT_GT(checked, 0u);
}

}  // namespace
