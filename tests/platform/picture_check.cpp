/*
 * Runs a Python script as a child process and turns its answers into Picture values. File names
 * are quoted into a single command, the script answers with one line per file and leaves the raw
 * pixels in a file with ".rgba" added to its name, and Parse joins the two. Answers are matched to
 * files by position. The rest creates and reads the files that tests pass through this path, in a
 * folder of their own.
 */
#include "tests/platform/picture_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace picture_test {
namespace {

// Debian's interpreter, which has the Debian package python3-pil.
std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

std::string Script() { return std::string(TARNO_SOURCE_DIR) + "/tests/platform/picture_check.py"; }

// Inside single quotes the shell treats everything literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Error output is merged into the lines, so a Python failure can end up in Picture::error. The
// exit status is not looked at, and if the pipe cannot be opened the result is empty.
std::vector<std::string> RunScript(const std::string& args) {
  std::vector<std::string> lines;
  FILE* pipe = popen((Python() + " " + Quote(Script()) + " " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A line such as "16 8 GIF" gives width, height and format; a line that does not begin with a
// digit is kept whole as the error. An empty line means that the script gave no answer for this
// file.
Picture Parse(const std::string& line, const std::string& raw) {
  Picture picture;
  std::istringstream words(line);
  std::string first;
  words >> first;
  if (first == "ERROR" || first.empty() || !std::isdigit(static_cast<unsigned char>(first[0]))) {
    picture.error = line.empty() ? "no answer from picture_check.py" : line;
    return picture;
  }
  picture.width = std::stoi(first);
  words >> picture.height >> picture.format;
  picture.rgba = ReadAll(raw);
  return picture;
}

}  // namespace

// Pixels are stored row by row, four bytes each: in a picture 3 wide, (1, 2) starts at (2 * 3 + 1)
// * 4 = 28. Outside the picture, or past the end of short data, the result is 0, the same as a
// fully transparent black pixel.
uint32_t Picture::Pixel(int x, int y) const {
  size_t at = (static_cast<size_t>(y) * width + x) * 4;
  if (x < 0 || y < 0 || x >= width || y >= height || at + 4 > rgba.size()) return 0;
  auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(rgba[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Must be created while a test is running, since the folder is named after the current test. The
// process ID keeps test processes running side by side apart.
ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TARNO_TEST_TMP");
  if (base == nullptr || *base == '\0') base = "/tmp";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Names of parameterised tests contain slashes, which would otherwise create nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  path_ = std::string(base) + "/pictures-" + std::to_string(getpid()) + "-" + name;
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // With an error code the removal reports failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, const void* data, size_t size) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before a script reads it.
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<Picture> DecodeWithPillow(const std::vector<std::string>& files) {
  std::string args = "decode";
  for (const std::string& file : files) args += " " + Quote(file) + " " + Quote(file + ".rgba");
  std::vector<std::string> lines = RunScript(args);
  std::vector<Picture> pictures;
  for (size_t i = 0; i < files.size(); ++i)
    pictures.push_back(Parse(i < lines.size() ? lines[i] : "", files[i] + ".rgba"));
  return pictures;
}

std::string MakePicture(const std::string& format, int width, int height, const std::string& path) {
  // The script's output is dropped; failure shows only as an empty result when no file can be read
  // at path.
  RunScript("make " + format + " " + std::to_string(width) + " " + std::to_string(height) + " " + Quote(path));
  return ReadAll(path);
}

std::string ReadBytes(const std::string& path) { return ReadAll(path); }

std::vector<Picture> DecodeBitmapRecords(const std::vector<std::string>& records_files) {
  std::string args = "bitmap";
  for (const std::string& file : records_files) args += " " + Quote(file) + " " + Quote(file + ".rgba");
  std::vector<std::string> lines = RunScript(args);
  std::vector<Picture> pictures;
  // The format word is added here, so an answer of "16 8" is parsed as "16 8 BITMAP".
  for (size_t i = 0; i < records_files.size(); ++i)
    pictures.push_back(Parse(i < lines.size() ? lines[i] + " BITMAP" : "", records_files[i] + ".rgba"));
  return pictures;
}

}  // namespace picture_test
