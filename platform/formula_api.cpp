// The formula services: compile, decompile, and the started computations.
#include "platform/formula.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/formula_compiler.h"
#include "platform/formula_eval.h"
#include "platform/memory.h"
#include "platform/status.h"

namespace plat {
namespace {

using formula::Formula;

// Copies bytes into a new memory handle, with `extra` zero bytes after them.
[[nodiscard]] STATUS ToHandle(const std::string& bytes, size_t extra, DHANDLE* handle) {
  // *handle is set only once the bytes are in place. A block that cannot be locked is freed here,
  // so a failing call leaves the caller nothing to free.
  DHANDLE h = 0;
  if (STATUS s = MemAlloc(bytes.size() + extra, &h); s != NOERROR) return s;
  void* p = MemLock(h);
  if (p == nullptr) {
    MemFree(h);
    return ERR_NO_MEMORY;
  }
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  MemUnlock(h);
  *handle = h;
  return NOERROR;
}

void FillError(std::string_view text, const formula::ParseError& e, FormulaError* out) {
  uint32_t line = 1, column = 1;
  for (uint32_t i = 0; i < e.offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  out->offset = e.offset;
  out->length = e.length;
  out->line = line;
  out->column = column;
  std::snprintf(out->text, sizeof out->text, "%s at line %u, column %u", e.message.c_str(), line,
                column);
}

// lock guards both the map and next. The trees are shared and const, so an evaluation can keep its
// tree after the handle has ended, and several can read one tree at once.
struct Computations {
  std::mutex lock;
  std::unordered_map<FORMULAHANDLE, std::shared_ptr<const Formula>> started;
  FORMULAHANDLE next = 1;
};

// Allocated on the heap and not deleted, so no destructor runs at exit while another thread may
// still use the map.
Computations& Registry() {
  static Computations* r = new Computations;  // lives as long as the process
  return *r;
}

}  // namespace

[[nodiscard]] STATUS FormulaCompile(const char* text, uint32_t text_len, DHANDLE* compiled,
                      uint32_t* compiled_len, FormulaError* error) {
  if (compiled == nullptr || compiled_len == nullptr || (text == nullptr && text_len != 0))
    return ERR_BAD_ARGUMENT;
  *compiled = 0;
  *compiled_len = 0;
  // Null text of length 0 is accepted and parsed as an empty formula.
  const std::string_view source(text ? text : "", text_len);
  try {
    Formula f;
    formula::ParseError e;
    if (!formula::Parse(source, &f, &e)) {
      if (error) FillError(source, e, error);
      return ERR_FORMULA_COMPILE;
    }
    std::string bytes;
    formula::Encode(f, &bytes);
    if (STATUS s = ToHandle(bytes, 0, compiled); s != NOERROR) return s;
    *compiled_len = static_cast<uint32_t>(bytes.size());
    return NOERROR;
  } catch (std::bad_alloc&) {
    return ERR_NO_MEMORY;
  }
}

[[nodiscard]] STATUS FormulaDecompile(const void* compiled, uint32_t compiled_len, DHANDLE* text,
                        uint32_t* text_len) {
  if (text == nullptr || text_len == nullptr) return ERR_BAD_ARGUMENT;
  *text = 0;
  *text_len = 0;
  try {
    Formula f;
    if (STATUS s = formula::Decode(compiled, compiled_len, &f); s != NOERROR) return s;
    const std::string printed = formula::Print(f);
    // The one extra byte is room for the terminating zero: 12 bytes of text ask for a 13-byte
    // block, while *text_len stays 12.
    if (STATUS s = ToHandle(printed, 1, text); s != NOERROR) return s;
    *text_len = static_cast<uint32_t>(printed.size());
    return NOERROR;
  } catch (std::bad_alloc&) {
    return ERR_NO_MEMORY;
  }
}

[[nodiscard]] STATUS FormulaComputeStart(const void* compiled, uint32_t compiled_len, FORMULAHANDLE* compute) {
  if (compute == nullptr) return ERR_BAD_ARGUMENT;
  *compute = 0;
  try {
    auto f = std::make_shared<Formula>();
    // Decoding comes before the lock is taken, so a large formula does not hold up other
    // computations, and a damaged one uses up no handle.
    if (STATUS s = formula::Decode(compiled, compiled_len, f.get()); s != NOERROR) return s;
    Computations& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    FORMULAHANDLE h = r.next++;
    // 0 is what *compute holds on failure, so it is skipped when the counter wraps.
    if (h == 0) h = r.next++;
    r.started.emplace(h, std::move(f));
    *compute = h;
    return NOERROR;
  } catch (std::bad_alloc&) {
    return ERR_NO_MEMORY;
  }
}

STATUS FormulaComputeEnd(FORMULAHANDLE compute) {
  Computations& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Drops only the registry's reference; an evaluation already running keeps the tree alive until
  // it finishes. Ending a handle twice gives ERR_INVALID_HANDLE.
  return r.started.erase(compute) ? NOERROR : ERR_INVALID_HANDLE;
}

[[nodiscard]] STATUS FormulaComputeEvaluate(FORMULAHANDLE compute, NOTEHANDLE note, FormulaResult* result) {
  if (result == nullptr) return ERR_BAD_ARGUMENT;
  *result = FormulaResult{};
  std::shared_ptr<const Formula> f;
  {
    Computations& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.started.find(compute);
    if (it == r.started.end()) return ERR_INVALID_HANDLE;
    // The copied reference lets the lock go before evaluation, which may take long.
    f = it->second;
  }
  try {
    // A new evaluator for each call, so variables, defaults and the work count do not carry over
    // from one note to the next.
    formula::Evaluator ev(note, formula::Context{CurrentViewEvalContext()});
    formula::Outcome out = ev.Run(*f);
    std::string bytes;
    // Fails for an error value and for any other value that has no stored form. Both then return a
    // text as the value, with is_error set and a successful status.
    if (!formula::ValueToItem(out.value, &bytes)) {
      result->is_error = true;
      formula::ValueToItem(formula::Value::Text(out.value.IsError() ? out.value.error
                                                                    : "Formula result cannot be stored"),
                           &bytes);
    }
    if (STATUS s = ToHandle(bytes, 0, &result->value); s != NOERROR) return s;
    result->length = static_cast<uint32_t>(bytes.size());
    // The stored value begins with its 16-bit type word, which is repeated in result->type for
    // callers that have not locked the handle.
    std::memcpy(&result->type, bytes.data(), 2);
    result->should_select = out.selected;
    result->note_modified = out.modified;
    result->delete_note = out.deleted;
    return NOERROR;
  } catch (std::bad_alloc&) {
    return ERR_NO_MEMORY;
  }
}

}  // namespace plat
