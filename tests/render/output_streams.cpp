/*
 * Feeds text through a renderer context block by block and reads results back with programs
 * outside the renderer. StreamText writes at the main cursor and runs the flush steps in between,
 * so the context must have been prepared first. The two read-back functions pass input and output
 * as files in a temporary directory, run a shell command and judge by its exit status.
 */
#include "tests/render/output_streams.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "render/output_buffers.h"
#include "tests/support/temp_dir.h"

namespace outputtest {

namespace {

const char* Python() {
  // Debian's python3 carries the icalendar package that install-deps adds.
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void LoadOutputCharsets(render_info* c) {
  if (!c->OutputCharset) {
    EXPECT_EQ(plat::NlsLoad(c->CharsetNum, &c->OutputCharset), 0);
  }
  if (!c->OutputCharsetInfo) {
    EXPECT_EQ(plat::NlsLoad(plat::CS_UTF8, &c->OutputCharsetInfo), 0);
  }
}

uint16_t StreamText(render_info* c, const std::string& text, size_t piece) {
  plat::NlsInfo* info = plat::NlsProcessInfo();
  size_t at = 0;
  while (at < text.size()) {
    // The piece grows by whole characters, so it may end a little past the requested size. piece
    // must be at least 1, or at would never move.
    size_t end = at;
    while (end < text.size() && end - at < piece)
      end += plat::NlsCharBytes(info, text.data() + end, uint32_t(text.size() - end));
    // A character cut short at the end of the text may count more bytes than are left.
    if (end > text.size()) end = text.size();
    WriteOutputBytes(c, kMainOutput, text.data() + at, uint32_t(end - at));
    at = end;
    // At a BlockSize of 8192 this is 2049 * 3 = 6147; a size of 0 leaves everything to the last
    // flush.
    if (c->BlockSize && MainTextLength(c) > (c->BlockSize + 4) / 4 * 3)
      if (const uint16_t status = RunFlushSteps(c, 0, 0)) return status;
  }
  return RunFlushSteps(c, 1, 1);
}

bool ReadBack(const std::string& mode, const std::string& input, std::string* decoded) {
  testsupport::TempDataDir dir("output-reader");
  const std::string in = dir.path() + "/in", out = dir.path() + "/out";
  WriteFile(in, input);
  const std::string command = std::string(Python()) + " \"" + TARNO_SOURCE_DIR +
                              "/tests/render/output_reader.py\" " + mode + " \"" + in + "\" \"" +
                              out + "\"";
  const int status = std::system(command.c_str());
  *decoded = ReadFile(out);
  return status == 0;
}

bool Base64Decode(const std::string& text, std::string* bytes) {
  testsupport::TempDataDir dir("base64-reader");
  const std::string in = dir.path() + "/in", out = dir.path() + "/out";
  WriteFile(in, text);
  const std::string command = "base64 -di \"" + in + "\" > \"" + out + "\"";
  const int status = std::system(command.c_str());
  *bytes = ReadFile(out);
  return status == 0;
}

std::string SeededText(unsigned seed, size_t length, const std::string& alphabet) {
  // The range includes its upper end, so the alphabet needs at least one character: size() - 1
  // would wrap around for an empty one.
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
  return text;
}

}  // namespace outputtest
