// Test helper: reads pictures with Pillow (tests/platform/picture_check.py),
// independently of the code that wrote them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace picture_test {

struct Picture {
  int width = 0;
  int height = 0;
  std::string format;  // "GIF", "PNG", ...
  std::string error;   // what Pillow said when it could not read the file
  std::string rgba;    // width * height * 4 bytes, rows top first
  uint32_t Pixel(int x, int y) const;  // 0xRRGGBBAA
};

// A fresh folder for one test's files, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator+(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};
// Writes bytes to a file.
void WriteBytes(const std::string& path, const void* data, size_t size);
// Decodes every file with one Pillow run.
std::vector<Picture> DecodeWithPillow(const std::vector<std::string>& files);
// Decodes files of bitmap records with the script's own decoder.
std::vector<Picture> DecodeBitmapRecords(const std::vector<std::string>& records_files);

// Makes a test picture with Pillow and returns its bytes ("" on failure).
std::string MakePicture(const std::string& format, int width, int height, const std::string& path);
// Reads a whole file.
std::string ReadBytes(const std::string& path);

}  // namespace picture_test
