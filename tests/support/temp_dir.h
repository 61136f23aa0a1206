// A data directory of its own for one test: created under $TARNO_TEST_TMP
// (else the system temp folder), made the platform's data directory
// (NOTES_DATA_DIR) while it lives, and removed with everything in it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// The folder under which tests create their folders.
std::string TestTempRoot();

class TempDataDir {
 public:
  // Named after the running test (or "tarno" outside a test).
  TempDataDir();
  explicit TempDataDir(std::string_view label);
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the folder.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
  std::optional<std::string> saved_data_dir_;
};

// The system's temporary folder (TMPDIR, TMP and TEMP, each of which the
// platform may read) pointed at an empty folder of its own while it lives;
// the variables are put back and the folder removed at its end.
class ScopedSystemTemp {
 public:
  ScopedSystemTemp();
  ~ScopedSystemTemp();
  ScopedSystemTemp(const ScopedSystemTemp&) = delete;
  ScopedSystemTemp& operator=(const ScopedSystemTemp&) = delete;

  const std::string& path() const { return path_; }
  // What the folder holds, as paths below it, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A test fixture whose tests each get a data directory.
class DataDirTest : public ::testing::Test {
 protected:
  const TempDataDir& data_dir() const { return data_dir_; }

 private:
  TempDataDir data_dir_;
};

}  // namespace testsupport
