// A rendered page's own script run by a script engine (node) over a small
// stand-in of the page's elements (their ids and display styles), for the
// tests of collapsible sections as a browser shows them.
#pragma once
#include <string>

namespace testsupport {

// True when a script engine can be run.
bool HaveScriptEngine();

// Which view of section 1 the page shows, one line each: first as it
// opens, then after each of three clicks on the view shown: "expand" (the
// link that opens the section), "collapse" (its content with the link that
// closes it), both or neither. An error of the script ends the text with
// the engine's message.
std::string SectionClickStates(const std::string& page);

}  // namespace testsupport
