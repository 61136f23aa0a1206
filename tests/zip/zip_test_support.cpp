/*
 * Moves test data between the ZIP library, disk files and an outside Python script, so that the
 * library's output is judged by a second implementation. To read a ZIP, the script is run through
 * the shell, and its output of tab-separated lines is split and turned back from hex into entries.
 * To write one, the same line style is used in reverse: a spec file with hex data is handed to the
 * script. Hex keeps arbitrary bytes apart from the tabs and newlines that divide the fields, but
 * names are passed as they are and must contain neither.
 */
#include "tests/zip/zip_test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ziptest {
namespace {

std::string CheckScript() { return std::string(TARNO_SOURCE_DIR) + "/tests/zip/zip_check.py"; }

std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    // The high half comes first, as FromHex expects: 0x2f becomes "2f".
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Empty text gives no bytes, and a single digit left at the end is ignored: "0a1" gives the one
// byte 0x0a.
Bytes FromHex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  // std::getline reports no empty part after a final tab. An entry without data ends in one, and
  // without this line it would have four parts and fail the check for five.
  if (!line.empty() && line.back() == '\t') parts.emplace_back();
  return parts;
}

}  // namespace

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The result depends on size and seed alone, so a test can call this again for the expected bytes.
// The last phrase is cut to fit: size 14 with seed 1 gives "rich text 1; r".
Bytes SampleBytes(size_t size, uint32_t seed) {
  Bytes bytes;
  bytes.reserve(size);
  uint32_t counter = seed;
  while (bytes.size() < size) {
    const std::string phrase = "rich text " + std::to_string(counter++) + "; ";
    for (char c : phrase) {
      if (bytes.size() == size) break;
      bytes.push_back(uint8_t(c));
    }
  }
  return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The shell expands nothing inside single quotes, so just the quote itself needs care: it closes
// the text, adds an escaped quote and opens it again. The text it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  // The result still has its exit code of -1 here, which no normal exit can give.
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t count;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
  // The output was read to its end first; a command still writing into a full pipe would otherwise
  // never finish.
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<CheckedEntry> PythonEntries(const std::string& zip_path) {
  const CommandResult run = RunCommand("python3 " + Quoted(CheckScript()) + " list " + Quoted(zip_path));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<CheckedEntry> entries;
  // An ASSERT cannot be used above, since it needs a function that returns void.
  if (run.exit_code != 0) return entries;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> parts = SplitTabs(line);
    if (parts.size() != 5) {
      ADD_FAILURE() << "unexpected line: " << line;
      continue;
    }
    entries.push_back({parts[0], std::stoi(parts[1]), uint32_t(std::stoul(parts[2])),
                       uint32_t(std::stoul(parts[3])), FromHex(parts[4])});
  }
  return entries;
}

void PythonWriteZip(const std::string& zip_path, const std::vector<EntrySpec>& entries,
                    const std::string& work_folder) {
  const std::string spec = work_folder + "/zip-spec.txt";
  std::ofstream out(spec);
  for (const EntrySpec& entry : entries)
    out << entry.name << '\t' << (entry.stored ? "stored" : "deflated") << '\t' << Hex(entry.data) << '\n';
  // Closed before the script starts, as buffered lines might not be in the file yet.
  out.close();
  const CommandResult run =
      RunCommand("python3 " + Quoted(CheckScript()) + " make " + Quoted(zip_path) + " " + Quoted(spec));
  ASSERT_EQ(run.exit_code, 0) << run.output;
}

Bytes OwnZip(RAZAviZiredod* session, const std::vector<EntrySpec>& entries) {
  zipstorage storage(session);
  EXPECT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  // An empty vector may have a null data pointer, which AddDataToZip refuses, so "" is passed
  // instead. Every entry goes in as a single chunk, both first and last.
  for (const EntrySpec& e : entries)
    EXPECT_EQ(storage.AddDataToZip(e.name.c_str(), e.data.empty() ? "" : static_cast<const void*>(e.data.data()),
                                   uint32_t(e.data.size()), 1, 1, e.stored),
              0);
  EXPECT_EQ(storage.CloseZipWriter(), 0);
  return BufferBytes(storage);
}

Bytes BufferBytes(const zipstorage& storage) {
  // A copy, so the bytes outlive the storage; OwnZip depends on this, as its storage ends with the
  // call.
  return Bytes(storage.buffer, storage.buffer + storage.length);
}

std::vector<std::string> EntryNames(const zipentry* head) {
  std::vector<std::string> names;
  for (; head; head = head->next) names.push_back(head->name ? head->name : "");
  return names;
}

}  // namespace ziptest
