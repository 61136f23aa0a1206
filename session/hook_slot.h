// The slot a folder keeps for a hook: a table of function pointers that a
// folder above it registers once, at the library's start-up (json/
// library_start.cpp), and the folder itself calls through. Until a table is
// registered the slot holds null, and the caller answers with a failure of
// its own.
#pragma once
#include <atomic>

template <typename Hook>
class HookSlot {
 public:
  constexpr HookSlot() = default;
  HookSlot(const HookSlot&) = delete;
  HookSlot& operator=(const HookSlot&) = delete;

  // Replaces the table (null takes it away); the table must outlive its use.
  void Register(const Hook* hook) { hook_.store(hook, std::memory_order_release); }
  // The registered table, or null.
  const Hook* Get() const { return hook_.load(std::memory_order_acquire); }

 private:
  std::atomic<const Hook*> hook_{nullptr};
};
