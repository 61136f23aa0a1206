// Builders of the CSS rule store that the style-sheet reader of the import
// brings with it.
#include "html/import/css_rules.h"

#include <cstdlib>

css_selector* InitCssSelector(css_selector* /*selector*/, const char* /*element*/,
                              uint32_t /*combinator*/) {
  // not built yet: selectors of the rule store (none is set up)
  return nullptr;
}

int AddCssCondition(css_selector* /*selector*/, const char* /*name*/, const char* /*value*/,
                    uint16_t /*type*/) {
  // not built yet: conditions of the rule store (every one is refused)
  return 0;
}

void InsertCssElementRule(css_stylesheet* /*sheet*/, css_rule* rule) {
  // not built yet: filing rules in the store (the rule is deleted, not filed)
  DeleteCssRule(rule);
}
