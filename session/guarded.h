// The boundary of every exported method: no exception leaves the library.
// An exception that reaches it becomes a status (263 when memory ran out,
// 257 for any other), recorded in the object's Status and Error words, and
// the method answers its failure value.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "format/statuses.h"

// Marks a method whose answer is itself the status.
struct AnswerStatus {};

// The status of the exception being handled; call only inside a catch.
[[nodiscard]] inline uint16_t StatusOfCaughtException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return kStatusOutOfMemory;
  } catch (...) {
    return kStatusBadInput;
  }
}

// Runs body; on an exception records the status on obj (when there is one)
// and answers fail_value, or the status itself for AnswerStatus.
template <class Obj, class Body, class Fail>
auto Guarded(Obj* obj, Body&& body, Fail fail_value) noexcept -> std::invoke_result_t<Body&> {
  using Result = std::invoke_result_t<Body&>;
  uint16_t status = 0;
  try {
    return body();
  } catch (...) {
    status = StatusOfCaughtException();
  }
  if (obj) {
    obj->Status = status;
    obj->Error = status;
  }
  if constexpr (std::is_void_v<Result>) {
    (void)fail_value;
    return;
  } else if constexpr (std::is_same_v<Fail, AnswerStatus>) {
    return static_cast<Result>(status);
  } else {
    return static_cast<Result>(fail_value);
  }
}

// Methods answering a status, and methods answering nothing.
template <class Obj, class Body>
auto Guarded(Obj* obj, Body&& body) noexcept -> std::invoke_result_t<Body&> {
  return Guarded(obj, std::forward<Body>(body), AnswerStatus{});
}
