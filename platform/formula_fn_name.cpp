// @Name: parts and forms of names. A name is canonical
// ("CN=Ann Lee/OU=Sales/O=Acme/C=US"), abbreviated ("Ann Lee/Sales/Acme/US";
// a last part of two letters after three or more parts is the country),
// flat ("Ann Lee"), or an address ("Ann Lee <ann@acme.example>").
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// Splits a written name into its parts and rebuilds it, or picks one part out of it, in the form
// asked for. NameFunction hands each text of its second argument to Apply, which parses it afresh
// with ParseName and then chooses or joins parts by the action. ParseName tries an address first,
// then a flat name, then a labelled one, and last an abbreviated one. The joining helpers depend
// on what it leaves behind: the flat flag, and the units in nearest-first order. Nothing is kept
// between calls.
struct Name {
  std::string cn, o, c, g, s, i, q, a, p;
  std::vector<std::string> ous;  // nearest to the common name first
  bool flat = true;
  bool canonical = false;  // written with labels
  std::string phrase, address;  // of an address
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    parts.push_back(s.substr(start, at - start));
  // The rest after the last separator is added even when empty, so the result has at least one
  // part: "" gives one empty part, "a/" gives "a" and "".
  parts.push_back(s.substr(start));
  return parts;
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  // Without this exit, substr would be given npos as its start and throw on an empty or all-blank
  // text.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "Ann Lee <ann@acme.example>" or "ann@acme.example".
bool ParseAddress(const std::string& text, Name* n) {
  const size_t open = text.find('<'), close = text.rfind('>');
  if (open != std::string::npos && close != std::string::npos && open < close) {
    n->address = text.substr(open + 1, close - open - 1);
    n->phrase = Trim(text.substr(0, open));
    // The length test keeps a lone quote from counting as both the opening and the closing one,
    // which would make size() - 2 wrap.
    if (n->phrase.size() >= 2 && n->phrase.front() == '"' && n->phrase.back() == '"')
      n->phrase = n->phrase.substr(1, n->phrase.size() - 2);
  } else if (text.find('@') != std::string::npos && text.find('/') == std::string::npos) {
    n->address = Trim(text);
  } else {
    // Unbracketed text with both "@" and "/" also ends here, so "Ann Lee/Acme@Net" is parsed as a
    // hierarchical name.
    return false;
  }
  // With no phrase the whole address stands in as the common name.
  n->cn = n->phrase.empty() ? n->address : n->phrase;
  return true;
}

// Expects the label in upper case. Units add up in the order written, while another repeated label
// overwrites its earlier value. An unknown or missing label fills the common name only while that
// is empty, so "Ann Lee/O=Acme" still gets one.
void Label(Name* n, const std::string& label, const std::string& value) {
  if (label == "CN") n->cn = value;
  else if (label == "OU") n->ous.push_back(value);
  else if (label == "O") n->o = value;
  else if (label == "C") n->c = value;
  else if (label == "G") n->g = value;
  else if (label == "S") n->s = value;
  else if (label == "I") n->i = value;
  else if (label == "Q") n->q = value;
  else if (label == "A") n->a = value;
  else if (label == "P") n->p = value;
  else if (n->cn.empty()) n->cn = value;
}

Name ParseName(const std::string& text) {
  Name n;
  if (ParseAddress(text, &n)) return n;
  if (text.find('/') == std::string::npos && text.find('=') == std::string::npos) {
    n.cn = text;
    return n;
  }
  n.flat = false;
  std::vector<std::string> parts = Split(text, '/');
  if (text.find('=') != std::string::npos) {
    n.canonical = true;
    for (const auto& part : parts) {
      const size_t eq = part.find('=');
      // Only the first "=" separates label from value, so a value may itself contain "=".
      Label(&n, eq == std::string::npos ? "" : UpperAscii(part.substr(0, eq)),
            eq == std::string::npos ? part : part.substr(eq + 1));
    }
    return n;
  }
  n.cn = parts.front();
  // The length test comes before the organisation is taken: "Ann Lee/Acme/US" yields country US
  // and organisation Acme, but "Ann Lee/US" has only two parts and yields organisation US.
  if (parts.size() >= 3 && parts.back().size() == 2) {
    n.c = parts.back();
    parts.pop_back();
  }
  if (parts.size() >= 2) {
    n.o = parts.back();
    parts.pop_back();
  }
  // The common name is still parts[0] here, so begin() + 1 is valid. "Ann Lee/East/Sales/Acme"
  // leaves East and Sales.
  n.ous.assign(parts.begin() + 1, parts.end());
  return n;
}

// The parts below the common name, nearest first, with their labels.
std::vector<std::pair<const char*, std::string>> Hierarchy(const Name& n) {
  std::vector<std::pair<const char*, std::string>> parts;
  for (const auto& ou : n.ous) parts.emplace_back("OU=", ou);
  if (!n.o.empty()) parts.emplace_back("O=", n.o);
  if (!n.p.empty()) parts.emplace_back("P=", n.p);
  if (!n.a.empty()) parts.emplace_back("A=", n.a);
  if (!n.c.empty()) parts.emplace_back("C=", n.c);
  return parts;
}

std::string JoinHierarchy(const Name& n, bool labels) {
  std::string out;
  for (const auto& [label, value] : Hierarchy(n)) {
    if (!out.empty()) out.push_back('/');
    out += (labels ? label : "") + value;
  }
  return out;
}

std::string Join(const Name& n, bool labels) {
  // Flat names and addresses come back without "CN=", even when labels are asked for.
  if (n.flat) return n.cn;
  const std::string below = JoinHierarchy(n, labels);
  return (labels ? "CN=" : "") + n.cn + (below.empty() ? "" : "/" + below);
}

// The hierarchy from the top down, joined by "\": "US\Acme\Sales".
std::string ToKeyword(const Name& n) {
  const auto parts = Hierarchy(n);
  std::string out;
  // Reversing puts the farthest unit before the nearest: units East, Sales under Acme give
  // "Acme\Sales\East".
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out.push_back('\\');
    out += it->second;
  }
  return out;
}

std::string Word(const std::string& cn, bool first) {
  const size_t at = first ? cn.find(' ') : cn.rfind(' ');
  // A single word serves as both the first and the last word.
  if (at == std::string::npos) return cn;
  return first ? cn.substr(0, at) : cn.substr(at + 1);
}

// One name in the form `action` asks for; false for an unknown action.
bool Apply(const std::string& action, const std::string& text, std::string* out) {
  const Name n = ParseName(text);
  const std::string a = UpperAscii(action);
  // HIERARCHYONLY keeps labels only if the text was written with them. G and S fall back on the
  // first and last word of the common name, and other absent parts give "".
  if (a == "CN") *out = n.cn;
  else if (a == "ABBREVIATE") *out = Join(n, false);
  else if (a == "CANONICALIZE") *out = Join(n, true);
  else if (a == "HIERARCHYONLY") *out = JoinHierarchy(n, n.canonical);
  else if (a == "TOKEYWORD") *out = ToKeyword(n);
  else if (a == "O") *out = n.o;
  else if (a == "C") *out = n.c;
  else if (a == "A") *out = n.a;
  else if (a == "P") *out = n.p;
  else if (a == "Q") *out = n.q;
  else if (a == "I") *out = n.i;
  else if (a == "G") *out = n.g.empty() ? Word(n.cn, true) : n.g;
  else if (a == "S") *out = n.s.empty() ? Word(n.cn, false) : n.s;
  else if (a == "ADDRESS821") *out = n.address;
  else if (a == "PHRASE") *out = n.phrase;
  else if (a == "LP") *out = n.address.substr(0, n.address.find('@'));
  else if (a.size() == 3 && a.starts_with("OU") && a[2] >= '1' && a[2] <= '4') {
    // The digit becomes an index, so OU1 is the unit nearest the common name; a unit the name
    // lacks gives "" and not an error.
    const size_t i = static_cast<size_t>(a[2] - '1');
    *out = i < n.ous.size() ? n.ous[i] : "";
  } else {
    return false;
  }
  return true;
}

Value NameFunction(Evaluator&, std::vector<Value>& args) {
  std::string action;
  Value error;
  if (!FirstText(args[0], &action, &error)) return error;
  if (args[1].kind != Kind::Text) return TypeError(Kind::Text);
  std::vector<std::string> out;
  for (const auto& t : args[1].texts) {
    std::string one;
    // One failure drops the results gathered so far and fails the whole call.
    if (!Apply(action, t, &one)) return ArgumentError("@Name", "unknown action");
    out.push_back(std::move(one));
  }
  return Value::Texts(std::move(out));
}

constexpr FunctionInfo kRows[] = {
    {"@Name", 2, 2, NameFunction, nullptr, false},
};

}  // namespace

// An address comes back as its phrase, or as the bare address if it has none.
std::string CanonicalName(const std::string& name) { return Join(ParseName(name), true); }

std::span<const FunctionInfo> NameFunctions() { return kRows; }

}  // namespace plat::formula
