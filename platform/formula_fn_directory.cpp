// Functions that read the directory (names.h): @NameLookup and
// @ExpandNameList. The directory is always "names.nsf" in the data
// directory; a server or database given to them chooses no file.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/formula_fn_util.h"
#include "platform/memory.h"
#include "platform/names.h"
#include "platform/status.h"

namespace plat::formula {
namespace {

constexpr int kMaxGroupDepth = 32;

// One look-up of one name in "$Users": the items asked of every match.
class DirectoryLookup {
 public:
  ~DirectoryLookup() {
    if (result_) MemFree(result_);
  }
  DirectoryLookup() = default;
  DirectoryLookup(const DirectoryLookup&) = delete;
  DirectoryLookup& operator=(const DirectoryLookup&) = delete;

  [[nodiscard]] STATUS Run(const std::string& name, const std::vector<std::string>& items) {
    std::string names = name + '\0', wanted;
    for (const std::string& item : items) wanted += item + '\0';
    return NameLookup("", 0, 1, "$Users", 1, names.c_str(), static_cast<uint16_t>(items.size()),
                      wanted.c_str(), &result_);
  }
  uint32_t Matches() const { return NameLookupMatches(result_, 0, 0); }
  // Item `item` of match `match` as a formula value ("" when missing).
  Value Item(uint32_t match, uint16_t item) const {
    uint16_t type = 0;
    const void* data = nullptr;
    uint32_t length = 0;
    if (NameLookupItem(result_, 0, 0, match, item, &type, &data, &length) != NOERROR)
      return Value::Text("");
    std::string stored(2 + length, '\0');
    stored[0] = static_cast<char>(type & 0xFF);
    stored[1] = static_cast<char>(type >> 8);
    if (length) std::memcpy(stored.data() + 2, data, length);
    Value v;
    if (!ValueFromItem(stored.data(), static_cast<uint32_t>(stored.size()), &v)) return Value::Text("");
    return v;
  }

 private:
  DHANDLE result_ = 0;
};

Value DirectoryError(const char* name, STATUS status) {
  if (status == ERR_NO_SUCH_DATABASE) return Value::Error(std::string(name) + ": there is no directory");
  return Value::Error(std::string(name) + ": the directory cannot be read");
}

// @NameLookup([NoUpdate] [NoCache] [Exhaustive]; name; item): the item of
// the first person or group the directory knows by the name ([Exhaustive]:
// of every match, one list); "" when none.
Value NameLookupFn(Evaluator& ev, std::vector<Value>& args) {
  constexpr const char* name = "@NameLookup";
  Value error;
  bool exhaustive = false;
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  for (std::string k : args[0].texts) {
    if (k.size() >= 2 && k.front() == '[' && k.back() == ']') k = k.substr(1, k.size() - 2);
    k = UpperAscii(k);
    if (k == "EXHAUSTIVE")
      exhaustive = true;
    else if (!k.empty() && k != "NOUPDATE" && k != "NOCACHE")
      return ArgumentError(name, "unknown keyword");
  }
  std::string who, item;
  if (!FirstText(args[1], &who, &error) || !FirstText(args[2], &item, &error)) return error;
  if (who.empty() || who.size() > 0xFFFF || item.empty() || item.size() > 0xFFFF) return Value::Text("");
  DirectoryLookup lookup;
  if (STATUS s = lookup.Run(who, {item}); s != NOERROR) return DirectoryError(name, s);
  const uint32_t matches = exhaustive ? lookup.Matches() : std::min<uint32_t>(lookup.Matches(), 1);
  Value all = Value::Text("");
  for (uint32_t m = 0; m < matches; ++m) {
    Value v = lookup.Item(m, 0);
    if (m == 0) {
      all = std::move(v);
      continue;
    }
    Value text = ToText(v), so_far = ToText(all);
    so_far.texts.insert(so_far.texts.end(), text.texts.begin(), text.texts.end());
    all = std::move(so_far);
  }
  return ev.Bounded(std::move(all));
}

struct Expansion {
  std::map<std::string, bool> known;  // lower-case name -> is a group
  std::set<std::string> listed;       // lower-case members already in `members`
  std::vector<std::string> members;
};

// Adds the members of `group` to the expansion, the members of the groups
// among them in their place. A group met again (one that contains itself,
// or its container) is not expanded again, so the walk ends.
[[nodiscard]] STATUS Expand(const std::string& group, int depth, Expansion* x, bool* is_group) {
  const std::string key = LowerAscii(group);
  if (auto it = x->known.find(key); it != x->known.end()) {
    *is_group = it->second;
    return NOERROR;
  }
  *is_group = true;  // not listed as a member while it is being expanded
  x->known[key] = true;
  if (depth > kMaxGroupDepth) return NOERROR;
  DirectoryLookup lookup;
  if (STATUS s = lookup.Run(group, {"Form", "Members"}); s != NOERROR) return s;
  for (uint32_t m = 0; m < lookup.Matches(); ++m) {
    const Value form = lookup.Item(m, 0);
    if (form.kind != Kind::Text || !EqualsNoCase(form.texts[0], "Group")) continue;
    const Value members = lookup.Item(m, 1);
    if (members.kind != Kind::Text) return NOERROR;
    for (const std::string& member : members.texts) {
      if (member.empty()) continue;
      bool nested = false;
      if (STATUS s = Expand(member, depth + 1, x, &nested); s != NOERROR) return s;
      if (!nested && x->members.size() < kMaxEntries && x->listed.insert(LowerAscii(member)).second)
        x->members.push_back(member);
    }
    return NOERROR;  // the first group of that name
  }
  x->known[key] = false;
  *is_group = false;
  return NOERROR;
}

// @ExpandNameList(server : database; group): the members of the group, the
// members of the groups in it taking their place; "" when it is no group.
Value ExpandNameList(Evaluator& ev, std::vector<Value>& args) {
  Value error;
  std::string group;
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  if (!FirstText(args[1], &group, &error)) return error;
  if (group.empty() || group.size() > 0xFFFF) return Value::Text("");
  Expansion x;
  bool is_group = false;
  if (STATUS s = Expand(group, 0, &x, &is_group); s != NOERROR) return DirectoryError("@ExpandNameList", s);
  return ev.Bounded(Value::Texts(std::move(x.members)));
}

constexpr FunctionInfo kRows[] = {
    {"@NameLookup", 3, 3, NameLookupFn, nullptr, false},
    {"@ExpandNameList", 2, 2, ExpandNameList, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> DirectoryFunctions() { return kRows; }

}  // namespace plat::formula
