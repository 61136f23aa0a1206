// The user, the client and the settings. Each answer comes from a setting
// of the platform (notes.ini in the data directory, or a process environment
// variable of that name) and has a default when the setting is absent; the
// list is in FORMULA.md. Formulas read and write only settings whose names
// begin with "$" (@Environment, @SetEnvironment, ENVIRONMENT), so a formula
// in a document cannot change the platform's own settings.
#include <sys/utsname.h>

#include <cstdio>

#include "platform/environment.h"
#include "platform/formula_fn_util.h"
#include "platform/status.h"
#include "platform/timedate.h"

namespace plat::formula {
namespace {

constexpr size_t kMaxSettingName = 256;
// Room for a setting's value: a formula text holds no more.
constexpr size_t kSettingValueRoom = 0x10000;

std::string Setting(const char* name, const char* fallback) {
  std::string value(kSettingValueRoom, '\0');
  if (!EnvGetString(name, value.data(), value.size()) || value[0] == '\0') return fallback;
  return value.c_str();
}

// "a, b; c" -> "a" : "b" : "c" (blanks around entries dropped, empty ones too).
std::vector<std::string> SettingList(const char* name) {
  std::vector<std::string> out;
  const std::string text = Setting(name, "");
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(",;", start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    entry.erase(0, entry.find_first_not_of(' '));
    entry.erase(entry.find_last_not_of(' ') + 1);
    if (!entry.empty()) out.push_back(std::move(entry));
    start = end + 1;
  }
  return out;
}

std::string UserNameText() { return Setting("UserName", "Anonymous"); }

// Roles in brackets: "Admin" and "[Admin]" both give "[Admin]".
std::vector<std::string> Roles() {
  std::vector<std::string> roles = SettingList("UserRoles");
  for (auto& r : roles)
    if (r.front() != '[') r = "[" + r + "]";
  return roles;
}

Value UserName(Evaluator&, std::vector<Value>&) { return Value::Text(UserNameText()); }

Value UserRoles(Evaluator&, std::vector<Value>&) { return Value::Texts(Roles()); }

// The names the user answers to: the user name in canonical form, its
// wildcard forms ("*/OU=Sales/O=Acme", "*/O=Acme"), the groups of the
// setting UserGroups, and the roles.
Value UserNamesList(Evaluator&, std::vector<Value>&) {
  const std::string user = CanonicalName(UserNameText());
  std::vector<std::string> names{user};
  for (size_t at = user.find('/'); at != std::string::npos; at = user.find('/', at + 1))
    names.push_back(std::string(1, '*').append(user, at));  // "*" + substr trips a false -Wrestrict at -O3
  for (auto& group : SettingList("UserGroups")) names.push_back(std::move(group));
  for (auto& role : Roles()) names.push_back(std::move(role));
  return Value::Texts(std::move(names));
}

// "Notes" in a client, "None" on a server (KitType 2), unless ClientType says.
Value ClientType(Evaluator&, std::vector<Value>&) {
  char kit[16];
  const bool server = EnvGetString("KitType", kit, sizeof kit) && std::string(kit) == "2";
  return Value::Text(Setting("ClientType", server ? "None" : "Notes"));
}

Value Version(Evaluator&, std::vector<Value>&) { return Value::Text(Setting("ClientVersion", "500")); }

// @Platform([Specific]) adds the system's name and release.
Value Platform(Evaluator&, std::vector<Value>& args) {
  std::vector<std::string> out{Setting("ClientPlatform", "Linux/64")};
  if (!args.empty()) {
    std::string keyword;
    Value error;
    if (!FirstText(args[0], &keyword, &error)) return error;
    if (!EqualsNoCase(keyword, "Specific")) return ArgumentError("@Platform", "unknown keyword");
    struct utsname system {};
    if (uname(&system) == 0) {
      out.emplace_back(system.sysname);
      out.emplace_back(system.release);
    }
  }
  return Value::Texts(std::move(out));
}

// @LanguagePreference([Interface] or [Content]): one language for both.
Value LanguagePreference(Evaluator&, std::vector<Value>&) {
  return Value::Text(Setting("LanguagePreference", "en"));
}

// The process's zone: "Z=" hours west of Greenwich (standard time) and
// "$DO=" 1 when the zone observes daylight saving at some time of the year.
Value CurrentTimeZone(Evaluator&, std::vector<Value>&) {
  TIMEDATE now;
  TimeNow(&now);
  TimeFields f;
  if (TimeToFields(&now, &f) != 0) return Value::Text("");
  bool observed = false;
  int standard = 0;
  for (int month : {1, 7}) {
    TimeFields probe;
    probe.year = f.year;
    probe.month = month;
    probe.day = 1;
    probe.hour = 12;
    TIMEDATE td;
    int zone = 0;
    bool dst = false;
    if (TimeFromFields(&probe, &td) == 0) TimeLocalZone(&td, &zone, &dst);
    observed = observed || dst;
    if (!dst) standard = zone;
  }
  const int west = -standard;
  char buf[48];
  if (west % 60 == 0) {
    std::snprintf(buf, sizeof buf, "Z=%d$DO=%d", west / 60, observed ? 1 : 0);
  } else {
    std::snprintf(buf, sizeof buf, "Z=%.2f$DO=%d", west / 60.0, observed ? 1 : 0);
  }
  return Value::Text(buf);
}

// No web server answers here: the header goes nowhere.
Value SetHttpHeader(Evaluator&, std::vector<Value>&) { return Value::Bool(true); }

Value ReadSettings(const Value& names) {
  return MapTexts(names, [](const std::string& name) {
    std::string value(kSettingValueRoom, '\0');
    if (name.empty() || name.size() > kMaxSettingName ||
        !EnvGetString(("$" + name).c_str(), value.data(), value.size()))
      return std::string();
    return std::string(value.c_str());
  });
}

// @Environment(name) reads; @Environment(name; value) writes.
Value Environment(Evaluator&, std::vector<Value>& args) {
  if (args.size() == 1) return ReadSettings(args[0]);
  std::string name;
  Value error;
  if (!FirstText(args[0], &name, &error)) return error;
  return WriteSetting(name, args[1]);
}

Value SetEnvironment(Evaluator&, std::vector<Value>& args) {
  std::string name;
  Value error;
  if (!FirstText(args[0], &name, &error)) return error;
  return WriteSetting(name, args[1]);
}

constexpr FunctionInfo kRows[] = {
    {"@UserName", 0, 1, UserName, nullptr, false},
    {"@UserRoles", 0, 0, UserRoles, nullptr, false},
    {"@UserNamesList", 0, 0, UserNamesList, nullptr, false},
    {"@ClientType", 0, 0, ClientType, nullptr, false},
    {"@Version", 0, 0, Version, nullptr, false},
    {"@Platform", 0, 1, Platform, nullptr, false},
    {"@LanguagePreference", 1, 1, LanguagePreference, nullptr, false},
    {"@GetCurrentTimeZone", 0, 0, CurrentTimeZone, nullptr, false},
    {"@SetHTTPHeader", 2, 2, SetHttpHeader, nullptr, false},
    {"@Environment", 1, 2, Environment, nullptr, false},
    {"@SetEnvironment", 2, 2, SetEnvironment, nullptr, false},
};

}  // namespace

Value WriteSetting(std::string_view name, const Value& value) {
  const Value text = ToText(value);
  if (text.IsError()) return text;
  const std::string key = std::string(1, '$').append(name);  // "$" + string trips a false -Wrestrict at -O3
  if (name.empty() || name.size() > kMaxSettingName || name.find('\0') != std::string_view::npos)
    return Value::Error("Setting name " + key + " is not allowed");
  const std::string& entry = text.texts.front();
  if (entry.find('\0') != std::string::npos) return Value::Error("Setting " + key + " cannot hold this value");
  switch (EnvSetString(key.c_str(), entry.c_str())) {
    case NOERROR: return text.texts.size() == 1 ? text : Value::Text(entry);
    case ERR_BAD_ARGUMENT: return Value::Error("Setting " + key + " cannot hold this name or value");
    default: return Value::Error("Setting " + key + " cannot be written");
  }
}

std::span<const FunctionInfo> SessionFunctions() { return kRows; }

}  // namespace plat::formula
