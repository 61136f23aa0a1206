// `tarno help methods`: what a script's requests can call, made from the
// library's class tables and the handlers that carry their rows out.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "json/json.h"

namespace host {
namespace {

// Prints the list of what a script can call as plain text. PrintScriptMembers fetches one flat
// list of callables, sorts it by name, then walks the class table and has PrintClassMembers pick
// out each class's rows by class number. Classes therefore keep the table's order, with names
// alphabetical inside each. Classes that own no row are gathered on the way and named together in
// one closing sentence.
std::string ClassLabel(const script_class_name& c) {
  return std::string(c.name) + (*c.prefix ? std::string(" (") + c.prefix + ")" : std::string(" (no prefix)"));
}

void PrintClassMembers(std::FILE* out, const script_class_name& c, const std::vector<script_callable>& members) {
  std::fprintf(out, "\n%s methods:\n", ClassLabel(c).c_str());
  for (const script_callable& m : members)
    if (m.class_number == c.number && !m.property) std::fprintf(out, "  %s(%s)\n", m.name, m.arguments.c_str());
  std::fprintf(out, "\n%s properties (get<name>, set<name>):\n", ClassLabel(c).c_str());
  for (const script_callable& m : members) {
    if (m.class_number != c.number || !m.property) continue;
    // A row that is not readable prints as "set" without a look at settable, so a property is
    // taken to be at least one of the two.
    std::fprintf(out, "  %-24s %s\n", m.name, m.readable && m.settable ? "get, set" : m.readable ? "get" : "set");
  }
}

}  // namespace

void PrintScriptMembers(std::FILE* out) {
  std::vector<script_callable> members = ScriptCallableMembers();
  // Case is ignored, and the stable sort leaves equal names, such as one shared by two classes, in
  // the order the library gave them.
  std::stable_sort(members.begin(), members.end(), [](const script_callable& a, const script_callable& b) {
    return strcasecmp(a.name, b.name) < 0;
  });
  std::fprintf(out,
               "What the requests of a script (tarno run) can call. A request names a class\n"
               "by the prefix of its method (\"rtc.AppendText\"), a property by \"get\" or \"set\"\n"
               "before its name (\"rtc.getText\"); params are given by position, or by the\n"
               "argument names shown. A method not listed answers -32601; a property not\n"
               "listed with \"set\" is read-only (setting it fails with status 20015).\n");
  std::string without;
  for (const script_class_name& c : ScriptClassNames()) {
    bool any = false;
    for (const script_callable& m : members) any = any || m.class_number == c.number;
    if (any) {
      PrintClassMembers(out, c, members);
    } else {
      without += (without.empty() ? "" : ", ") + ClassLabel(c);
    }
  }
  if (!without.empty()) std::fprintf(out, "\nThe %s: nothing (their requests answer -32601).\n", without.c_str());
}

}  // namespace host
