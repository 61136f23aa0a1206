// The registry of filter modules and their handles.
#include "platform/filters.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/filters_builtin.h"
#include "platform/status.h"

namespace plat {
namespace {

// Keeps one process-wide table of filters by name and a second table of the handles that loads
// give out. A load copies the filter's functions into the handle table, so a handle still gives
// its messages after its name is unregistered, until it is unloaded itself. The name table starts
// with the built-in filters, and one mutex guards both tables and the handle counter. The entry
// function goes back to the caller, who runs it outside that lock.
struct Module {
  FilterEntry entry;
  FilterMessages messages;
};

std::string Key(const char* name) {
  std::string key;
  for (const char* p = name; *p; ++p) key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return key;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, Module> modules;
  std::map<FILTERMODULE, Module> loaded;
  FILTERMODULE last = 0;
  // Built-in names go in without passing through Key, so they must already be upper case or no
  // look-up would find them.
  Registry() {
    for (const filters::BuiltinFilter& filter : filters::BuiltinFilters())
      modules[filter.name] = Module{filter.entry, filter.messages};
  }
};

Registry& Modules() {
  static Registry registry;
  return registry;
}

}  // namespace

[[nodiscard]] STATUS FilterModuleLoad(const char* name, FILTERMODULE* module, FilterEntry* entry) {
  if (name == nullptr || module == nullptr || entry == nullptr) return ERR_BAD_ARGUMENT;
  *module = 0;
  *entry = nullptr;
  Registry& registry = Modules();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.modules.find(Key(name));
  if (found == registry.modules.end()) return ERR_NO_FILTER_MODULE;
  // 0 means no module, so the counter steps over it when it wraps.
  if (++registry.last == 0) ++registry.last;
  registry.loaded[registry.last] = found->second;
  *module = registry.last;
  *entry = found->second.entry;
  return NOERROR;
}

[[nodiscard]] STATUS FilterModuleUnload(FILTERMODULE module) {
  Registry& registry = Modules();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.loaded.erase(module) ? NOERROR : ERR_INVALID_HANDLE;
}

size_t FilterModuleMessage(FILTERMODULE module, STATUS status, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const char* text = nullptr;
  {
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.loaded.find(module);
    // The message function runs with the mutex held, so it must not call back into the registry;
    // its text is copied only after the lock is released and must still exist then.
    if (found != registry.loaded.end() && found->second.messages) text = found->second.messages(status);
  }
  int n = text ? std::snprintf(buffer, size, "%s", text)
               : std::snprintf(buffer, size, "Filter error %u", static_cast<unsigned>(status));
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  // snprintf answers the uncut length: a text of 20 characters in a buffer of 8 returns 7.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

[[nodiscard]] STATUS FilterModuleRegister(const char* name, FilterEntry entry, FilterMessages messages) {
  if (name == nullptr || *name == '\0' || entry == nullptr) return ERR_BAD_ARGUMENT;
  Registry& registry = Modules();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.modules.emplace(Key(name), Module{entry, messages}).second ? NOERROR : ERR_EXISTS;
}

[[nodiscard]] STATUS FilterModuleUnregister(const char* name) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  Registry& registry = Modules();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.modules.erase(Key(name)) ? NOERROR : ERR_NO_FILTER_MODULE;
}

}  // namespace plat
