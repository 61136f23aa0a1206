/*
 * Tries a page's collapsible section without a browser: a small script run by node stands in for
 * the document, runs the page's own script and clicks three times. The answer has four lines, the
 * state at the start and after each click.
 */
#include "tests/support/section_clicks.h"

#include <fstream>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

namespace {

// Elements are found by their id and start with their inline display value. The expand part is the
// last div with an id before the expand picture; the collapse part is "sctn1c", so the page needs
// a section 1.
const char kSectionClicks[] = R"JS(
const html = require('fs').readFileSync(process.argv[2], 'utf8');
const els = {};
for (const m of html.matchAll(/<(\w+)\b[^>]*\bid=["']([^"']+)["'][^>]*>/g)) {
  const display = (m[0].match(/display:\s*(\w+)/) || [])[1] || '';
  els[m[2]] = {style: {display: display}, innerHTML: ''};
}
global.document = {getElementById: (id) => els[id] || null};
const script = (html.match(/<script[^>]*>([\s\S]*?)<\/script>/) || [])[1] || '';
eval(script + '\nglobal.expandCollapseSection = expandCollapseSection;');
const expandAt = html.indexOf("alt='expand section'");
const expandId = [...html.substring(0, expandAt).matchAll(/<div id="([^"]+)"/g)].pop()[1];
const shown = (id) => els[id] && els[id].style.display !== 'none';
const state = () => (shown(expandId) ? 'expand' : '') + (shown('sctn1c') ? 'collapse' : '');
console.log(state());
for (let i = 0; i < 3; ++i) { expandCollapseSection(1); console.log(state()); }
)JS";

}  // namespace

// Node prints its version with a leading "v"; anything else counts as no engine.
bool HaveScriptEngine() { return CommandOutput("node --version").rfind("v", 0) == 0; }

std::string SectionClickStates(const std::string& page) {
  TempDataDir dir("section-clicks");
  const std::string runner = dir.File("clicks.js"), file = dir.File("page.html");
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before node starts.
  std::ofstream(runner, std::ios::binary) << kSectionClicks;
  std::ofstream(file, std::ios::binary) << page;
  return CommandOutput("node '" + runner + "' '" + file + "'");
}

}  // namespace testsupport
