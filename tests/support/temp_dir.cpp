#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/environment.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string CurrentTestLabel() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return "tarno";
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Keeps letters, digits, '.', '-' and '_'; everything else becomes '_'
// (parameterised test names carry '/').
std::string SafeFolderName(std::string_view label) {
  std::string out;
  for (char c : label) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out;
}

std::string UniqueFolder(std::string_view label) {
  static std::atomic<unsigned> counter{0};
  std::string name = SafeFolderName(label) + "-" + std::to_string(getpid()) + "-" +
                     std::to_string(counter++);
  fs::path path = fs::path(TestTempRoot()) / name;
  std::error_code ec;
  fs::remove_all(path, ec);
  if (!fs::create_directories(path, ec) || ec) {
    throw std::runtime_error("cannot create test folder " + path.string() + ": " + ec.message());
  }
  return path.string();
}

constexpr const char* kDataDirVariable = "NOTES_DATA_DIR";

}  // namespace

std::string TestTempRoot() {
  const char* root = std::getenv("TARNO_TEST_TMP");
  if (root != nullptr && *root != '\0') return root;
  return plat::TempDirectory() + "tarno-tests";
}

TempDataDir::TempDataDir() : TempDataDir(CurrentTestLabel()) {}

TempDataDir::TempDataDir(std::string_view label) : path_(UniqueFolder(label)) {
  if (const char* old = std::getenv(kDataDirVariable)) saved_data_dir_ = old;
  setenv(kDataDirVariable, path_.c_str(), 1);
  plat::EnvReload();
}

TempDataDir::~TempDataDir() {
  if (saved_data_dir_) {
    setenv(kDataDirVariable, saved_data_dir_->c_str(), 1);
  } else {
    unsetenv(kDataDirVariable);
  }
  plat::EnvReload();
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDataDir::File(std::string_view name) const {
  return (fs::path(path_) / name).string();
}

// The folder is made before the variables change, where the other test
// folders lie.
ScopedSystemTemp::ScopedSystemTemp() : path_(UniqueFolder("system-temp")) {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, path_.c_str(), 1);
  }
}

ScopedSystemTemp::~ScopedSystemTemp() {
  for (const auto& [name, value] : saved_) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::string> ScopedSystemTemp::Entries() const {
  std::vector<std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(fs::relative(it->path(), path_).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace testsupport
