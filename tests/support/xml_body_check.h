// Whether the body of a rendered XHTML page is well-formed XML, as xmllint
// reads it.
#pragma once
#include <string>

namespace testsupport {

// True when xmllint can be run.
bool HaveXmllint();

// What xmllint says of the content of the page's body element (of the
// whole text when it has none: a rendered fragment), read as one XML
// fragment: empty when it is well-formed.
std::string XmlBodyProblems(const std::string& page);

}  // namespace testsupport
