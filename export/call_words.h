// An object's status and error words as one call of the document export
// sees them: cleared when the call begins, so that a failure an earlier call
// left in them does not read as this call's, and given back when the call
// ends without a failure of its own.
#pragma once
#include <cstdint>

template <class Obj>
class call_words {
 public:
  explicit call_words(Obj* obj) : obj_(obj), status_(obj->Status), error_(obj->Error) {
    obj_->Status = 0;
    obj_->Error = 0;
  }
  ~call_words() {
    if (!Failed()) {
      obj_->Status = status_;
      obj_->Error = error_;
    }
  }
  call_words(const call_words&) = delete;
  call_words& operator=(const call_words&) = delete;

  // A failure of this call is in the words.
  bool Failed() const { return obj_->Status != 0 || obj_->Error != 0; }

 private:
  Obj* obj_;
  uint16_t status_;
  uint16_t error_;
};
