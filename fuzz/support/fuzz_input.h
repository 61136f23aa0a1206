// Turning a fuzz input into what an entry point passes on: texts split at
// newline bytes, each in a heap block of exactly its size (so that a read
// past its terminator is caught), numbers taken from leading bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fuzzsupport {

// A terminated copy of a text in a block of exactly its size.
class ExactText {
 public:
  explicit ExactText(const std::string& text) : bytes_(new char[text.size() + 1]) {
    std::memcpy(bytes_.get(), text.c_str(), text.size() + 1);
  }
  char* get() const { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
};

// A copy of bytes in a block of exactly their size (at least one byte).
class ExactBytes {
 public:
  ExactBytes(const uint8_t* data, size_t size) : bytes_(new uint8_t[size ? size : 1]) {
    if (size) std::memcpy(bytes_.get(), data, size);
  }
  uint8_t* get() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

// Reads the input front to back.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The next byte, 0 when the input is used up.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The text up to the next newline (or the end), without it.
  std::string Line() {
    std::string text;
    while (at_ < size_ && data_[at_] != '\n') text += char(data_[at_++]);
    if (at_ < size_) ++at_;
    return text;
  }
  // Everything not read yet.
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> rest(data_ + at_, data_ + size_);
    at_ = size_;
    return rest;
  }
  std::string RestAsText() {
    const std::vector<uint8_t> rest = Rest();
    return std::string(rest.begin(), rest.end());
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzzsupport
