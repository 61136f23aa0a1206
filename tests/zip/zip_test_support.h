// Shared set-up of the ZIP package tests: a session and a folder of the
// test's own, files written and read whole, external commands, and the
// independent ZIP reader (zip_check.py).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "tests/support/temp_dir.h"
#include "zip/zip.h"

namespace ziptest {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& text);
// Bytes that deflate well and are not all alike: a repeated phrase with a
// counter.
Bytes SampleBytes(size_t size, uint32_t seed = 1);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output and error together
};
// Runs a shell command line.
CommandResult RunCommand(const std::string& command);
std::string Quoted(const std::string& text);

// One entry as Python's zipfile reads it.
struct CheckedEntry {
  std::string name;
  int method = -1;        // 0 stored, 8 deflated
  uint32_t internal_attributes = 0;
  uint32_t external_attributes = 0;
  Bytes data;
};
// Every entry of the ZIP file in directory order, read by Python after its
// test of every CRC; a failing test (and an empty list) when it cannot.
std::vector<CheckedEntry> PythonEntries(const std::string& zip_path);
// Writes a ZIP with Python: each entry stored or deflated.
struct EntrySpec {
  std::string name;
  bool stored = false;
  Bytes data;
};
void PythonWriteZip(const std::string& zip_path, const std::vector<EntrySpec>& entries,
                    const std::string& work_folder);

// A ZIP of these entries written in memory by this library.
Bytes OwnZip(RAZAviZiredod* session, const std::vector<EntrySpec>& entries);

// The bytes of the memory ZIP after its writer was closed.
Bytes BufferBytes(const zipstorage& storage);

// Every listed entry's name, in list order.
std::vector<std::string> EntryNames(const zipentry* head);

class ZipTest : public testsupport::DataDirTest {
 protected:
  std::string Path(const std::string& name) const { return data_dir().File(name); }
  RAZAviZiredod session_;
};

}  // namespace ziptest
