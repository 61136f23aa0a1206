// A growing stack on the parser's heap, for the passes and printers that
// walk trees of any depth without recursion.
#pragma once
#include <cstdint>

#include "html/parser/array_bytes.h"
#include "html/parser/memory.h"

template <typename Frame>
class HtmlFrameStack {
 public:
  HtmlFrameStack() = default;
  ~HtmlFrameStack() { HtmlFree(items_); }
  HtmlFrameStack(const HtmlFrameStack&) = delete;
  HtmlFrameStack& operator=(const HtmlFrameStack&) = delete;

  void Push(const Frame& frame) {
    if (size_ == capacity_) {
      capacity_ = capacity_ ? capacity_ * 2 : 32;
      // A frame may itself be a pointer (a stack of nodes): the items are frames.
      items_ = static_cast<Frame*>(HtmlRealloc(items_, HtmlArrayBytes(capacity_, sizeof(Frame))));  // NOLINT(bugprone-sizeof-expression)
    }
    items_[size_++] = frame;
  }
  Frame Pop() { return items_[--size_]; }
  Frame& Top() { return items_[size_ - 1]; }
  bool Empty() const { return size_ == 0; }
  uint32_t Size() const { return size_; }
  Frame& operator[](uint32_t i) { return items_[i]; }

 private:
  Frame* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};
