// Test helpers for the formula language: compile, decompile, evaluate, and
// describe a typed result in formula notation ("a" : "b", 1 : 2, [time],
// error: text) so that tables of cases read like formulas.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "platform/timedate.h"

namespace formula_test {

// Outcome of one Compile(): `bytes` is filled when `status` is 0. On failure it stays empty and
// `error.text` is what Normal() and EvaluateOn() print.
struct Compiled {
  plat::STATUS status = 0;
  std::string bytes;
  plat::FormulaError error{};
};

// Copies len bytes out, then unlocks and frees the handle, so the caller must own h and must not
// use it afterwards. The length is passed in because the content is binary and may hold zero
// bytes, where a C string would end.
inline std::string TakeHandle(plat::DHANDLE h, size_t len) {
  std::string out(static_cast<const char*>(plat::MemLock(h)), len);
  plat::MemUnlock(h);
  plat::MemFree(h);
  return out;
}

inline Compiled Compile(std::string_view text) {
  Compiled c;
  plat::DHANDLE h = 0;
  uint32_t len = 0;
  c.status = plat::FormulaCompile(text.data(), static_cast<uint32_t>(text.size()), &h, &len, &c.error);
  if (c.status == 0) c.bytes = TakeHandle(h, len);
  return c;
}

[[nodiscard]] inline plat::STATUS Decompile(const std::string& bytes, std::string* text) {
  plat::DHANDLE h = 0;
  uint32_t len = 0;
  const plat::STATUS s =
      plat::FormulaDecompile(bytes.data(), static_cast<uint32_t>(bytes.size()), &h, &len);
  // On failure *text keeps its old content and no handle is taken.
  if (s == 0) *text = TakeHandle(h, len);
  return s;
}

// Compile then decompile; "compile error: ..." when it does not compile.
inline std::string Normal(std::string_view text) {
  Compiled c = Compile(text);
  if (c.status != 0) return std::string("compile error: ") + c.error.text;
  std::string out;
  const plat::STATUS s = Decompile(c.bytes, &out);
  return s == 0 ? out : "decompile status " + std::to_string(s);
}

inline std::string Number(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

// The eight bytes are copied into a TIMEDATE first, since p may point at an unaligned place inside
// a stored value. A time that cannot be converted becomes text, so a case fails by comparison.
inline std::string Time(const void* p) {
  plat::TIMEDATE td;
  std::memcpy(&td, p, 8);
  char buf[80];
  uint16_t len = 0;
  if (plat::TimeToText(&td, buf, sizeof buf, &len) != 0) return "[time not shown]";
  return "[" + std::string(buf, len) + "]";
}

inline uint16_t U16(const unsigned char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Reads a stored value (type word first) on its own terms and writes it in
// formula notation; "bad ..." when its layout does not hold.
inline std::string Describe(const std::string& v, bool is_error) {
  if (v.size() < 2) return "bad: short";
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  const uint16_t type = U16(p);
  const size_t n = v.size() - 2;
  const unsigned char* b = p + 2;
  std::string out;
  auto quote = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
  switch (type) {
    case plat::TYPE_TEXT:
      return is_error ? "error: " + std::string(v, 2) : quote(std::string_view(v).substr(2));
    case plat::TYPE_TEXT_LIST: {
      const uint16_t count = U16(b);
      // Offsets count from b, after the type word. For "a" and "bc" the count is at 0, the lengths
      // at 2 and 4 and the texts start at 6; `at` ends at 9, which must equal n. Bytes left over
      // are reported as a bad length.
      size_t at = 2 + 2u * count;
      for (uint16_t i = 0; i < count; ++i) {
        const uint16_t len = U16(b + 2 + 2 * i);
        if (at + len > n) return "bad: text list";
        out += (i ? " : " : "") + quote(std::string_view(v).substr(2 + at, len));
        at += len;
      }
      return at == n ? out : "bad: text list length";
    }
    case plat::TYPE_NUMBER:
    case plat::TYPE_TIME:
      if (n != 8) return "bad: single";
      if (type == plat::TYPE_TIME) return Time(b);
      {
        double d;
        std::memcpy(&d, b, 8);
        return Number(d);
      }
    case plat::TYPE_NUMBER_RANGE:
    case plat::TYPE_TIME_RANGE: {
      const uint16_t count = U16(b), ranges = U16(b + 2);
      // A list of single values has no pairs, so its size is exact: two numbers take 4 + 16 = 20
      // bytes after the type word.
      if (ranges != 0 || n != 4 + 8u * count) return "bad: range list";
      for (uint16_t i = 0; i < count; ++i) {
        out += i ? " : " : "";
        if (type == plat::TYPE_TIME_RANGE) {
          out += Time(b + 4 + 8 * i);
        } else {
          double d;
          std::memcpy(&d, b + 4 + 8 * i, 8);
          out += Number(d);
        }
      }
      return out;
    }
    default: return "bad: type " + std::to_string(type);
  }
}

struct Evaluated {
  std::string value;  // Describe()d
  plat::FormulaResult flags{};
};

inline Evaluated EvaluateOn(std::string_view text, plat::NOTEHANDLE note) {
  Evaluated e;
  Compiled c = Compile(text);
  if (c.status != 0) {
    e.value = std::string("compile error: ") + c.error.text;
    return e;
  }
  plat::FORMULAHANDLE compute = 0;
  if (plat::FormulaComputeStart(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &compute) != 0) {
    e.value = "start failed";
    return e;
  }
  plat::STATUS s = plat::FormulaComputeEvaluate(compute, note, &e.flags);
  // Ended before the status is looked at, so a failed evaluation releases the compute handle too.
  plat::FormulaComputeEnd(compute);
  if (s != 0) {
    e.value = "evaluate status " + std::to_string(s);
    return e;
  }
  // TakeHandle frees the result, so the handle left in flags.value is stale for the caller; the
  // other flags stay usable.
  e.value = Describe(TakeHandle(e.flags.value, e.flags.length), e.flags.is_error);
  return e;
}

inline std::string Evaluate(std::string_view text, plat::NOTEHANDLE note = 0) {
  return EvaluateOn(text, note).value;
}

}  // namespace formula_test
