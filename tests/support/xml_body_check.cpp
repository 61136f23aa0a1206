/*
 * Cuts the body's content out of a page, writes it to a scratch file and returns the output of
 * running xmllint on it.
 */
#include "tests/support/xml_body_check.h"

#include <cstdlib>
#include <fstream>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

std::string XmlBodyProblems(const std::string& page) {
  const size_t body = page.find("<body"), end = page.rfind("</body>");
  const size_t content = body == std::string::npos ? body : page.find('>', body);
  std::string fragment = page;
  if (content != std::string::npos && end != std::string::npos && content < end)
    fragment = page.substr(content + 1, end - content - 1);
  TempDataDir dir("xml-body");
  const std::string file = dir.File("body.xml");
  // The div supplies the single root XML demands. The temporary stream closes at the semicolon,
  // before xmllint reads the file.
  std::ofstream(file) << "<div>" << fragment << "</div>";
  return CommandOutput("xmllint --noout --nonet '" + file + "'");
}

}  // namespace testsupport
