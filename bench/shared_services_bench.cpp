// Throughput of the shared services on 64 MiB: MD5 against md5sum, base64
// decoding against `base64 -d`, and LMBCS-to-UTF-8 translation against ICU's
// own converter. The command-line tools are timed once, on a temporary file
// holding the same bytes, and reported beside the benchmark as counters.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include "bench/require.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "session/base64.h"
#include "session/charsets.h"
#include "session/md5.h"
#include "bench/real_bodies.h"

namespace {

// Input is built once per process on first use and kept in function statics, so repeated calls of
// a benchmark reuse it. The MD5 and base64 runs share one block of random bytes, which is also
// written to temporary files for the command-line tools. The two LMBCS runs share one piece of
// text, translated over and over until about 64 MiB has passed. Fixtures are prepared outside the
// timed loops, and rates are in bytes so that they can be set beside the tools' MiB/s.
constexpr size_t kDataSize = 64u << 20;
constexpr double kMiB = 1024.0 * 1024.0;

std::string BenchFile(const char* name) {
  // An empty variable counts as unset. A slash is added to the variable's value but not to the
  // platform's directory, which therefore has to end in a separator; the process id keeps parallel
  // runs apart.
  const char* root = std::getenv("TARNO_TEST_TMP");
  std::string dir = root && *root ? std::string(root) + "/" : plat::TempDirectory();
  return dir + "tarno_bench_" + std::to_string(::getpid()) + "_" + name;
}

const std::vector<uint8_t>& RandomData() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kDataSize);
    // The fixed seed gives the same bytes in each run.
    std::mt19937_64 rng(1321);
    // Fills whole 8-byte words. 64 MiB divides evenly by 8; with another size, up to 7 bytes at
    // the end would stay zero.
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(&d[i], &v, 8);
    }
    return d;
  }();
  return data;
}

void WriteFile(const std::string& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(bytes), std::streamsize(size));
}

// A file that cannot be opened gives an empty string, which the base64 benchmark treats as a
// missing tool.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// MiB/s of a shell command over `bytes` of data (the best of three runs).
double ToolThroughput(const std::string& command, size_t bytes) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // One failing run discards the earlier ones and gives 0. The time taken includes starting the
    // shell and the tool.
    if (std::system(command.c_str()) != 0) return 0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // For example, 64 MiB in 0.5 s gives 128 MiB/s.
    best = std::max(best, bytes / kMiB / took.count());
  }
  return best;
}

// The random data as `base64` writes it (76 columns, LF), and the tool's own
// decoding speed on that text.
struct Base64Fixture {
  std::string text;
  double tool_mib_per_s = 0;
};

const Base64Fixture& Base64Data() {
  static const Base64Fixture fixture = [] {
    Base64Fixture f;
    const std::string raw = BenchFile("raw"), encoded = BenchFile("b64");
    WriteFile(raw, RandomData().data(), kDataSize);
    // If the tool fails, the text stays empty and the speed 0, and both files are still removed
    // below.
    if (std::system(("base64 -w 76 " + raw + " > " + encoded).c_str()) == 0) {
      f.text = ReadFile(encoded);
      f.tool_mib_per_s = ToolThroughput("base64 -d " + encoded + " > /dev/null", kDataSize);
    }
    std::remove(raw.c_str());
    std::remove(encoded.c_str());
    return f;
  }();
  return fixture;
}

double Md5sumThroughput() {
  static const double mib_per_s = [] {
    const std::string raw = BenchFile("md5");
    WriteFile(raw, RandomData().data(), kDataSize);
    const double t = ToolThroughput("md5sum " + raw + " > /dev/null", kDataSize);
    std::remove(raw.c_str());
    return t;
  }();
  return mib_per_s;
}

void BM_MD5(benchmark::State& state) {
  const auto& data = RandomData();
  char text[kMD5TextSize];
  for (auto _ : state) {
    MD5Context ctx;
    bench::Require(MD5Init(&ctx));
    // The length is passed in 32 bits; 64 MiB (67,108,864) fits.
    bench::Require(MD5Update(&ctx, data.data(), uint32_t(data.size())));
    bench::Require(MD5Final(&ctx, text));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  // Called after the loop, so the md5sum runs do not count in the measured time.
  state.counters["md5sum_MiB_per_s"] = Md5sumThroughput();
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_MD5)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state) {
  const Base64Fixture& f = Base64Data();
  if (f.text.empty()) {
    state.SkipWithError("the base64 tool is not available");
    return;
  }
  // Four characters decode to three bytes, and line ends are counted as if they were data, so this
  // is enough: a full line of 76 characters and its LF holds 57 bytes, and 77 * 3 / 4 gives 57 as
  // well. The 3 covers rounding.
  std::vector<unsigned char> out(f.text.size() * 3 / 4 + 3);
  for (auto _ : state) {
    const uint32_t n = DecodeBase64(f.text.data(), out.data(), uint32_t(f.text.size()));
    benchmark::DoNotOptimize(n);
  }
  // Counted in decoded bytes, as the tool's figure is.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
  state.counters["base64_d_MiB_per_s"] = f.tool_mib_per_s;
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

// 64 MiB of LMBCS text (accented Latin, Cyrillic, Chinese and ASCII) in
// pieces that each translation call can take whole.
struct LmbcsFixture {
  std::string piece;
  size_t pieces = 0;
};

const LmbcsFixture& LmbcsData() {
  static const LmbcsFixture fixture = [] {
    // Converted once, here, so that the benchmarks time the way back to UTF-8 alone.
    const std::string unit = plat::Utf8ToLmbcs(
        "Résumé of the café meeting: naïve façade, Ärger über Öl. "
        "Привет, мир. 中文文本和日本語のテキスト. Plain ASCII text follows here.\n");
    // The piece is made of whole units, so no character is cut at its end, and 30000 bytes stay
    // within the 16-bit length the translation call takes.
    LmbcsFixture f;
    while (f.piece.size() + unit.size() <= 30000) f.piece += unit;
    // Rounds down: a piece of exactly 30000 bytes would give 2236 pieces, 67,080,000 bytes. The
    // rates therefore use pieces times piece size, not kDataSize.
    f.pieces = kDataSize / f.piece.size();
    return f;
  }();
  return fixture;
}

void BM_LmbcsToUtf8_TranslateFromLMBCS(benchmark::State& state) {
  const LmbcsFixture& f = LmbcsData();
  // 65535 is the largest count the 16-bit return value can express.
  static char out[65535];
  for (auto _ : state) {
    for (size_t i = 0; i < f.pieces; ++i) {
      const uint16_t n = TranslateFromLMBCS(nullptr, f.piece.data(), uint16_t(f.piece.size()),
                                            out, sizeof out, plat::CS_UTF8);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * f.pieces * f.piece.size()));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_LmbcsToUtf8_TranslateFromLMBCS)->Unit(benchmark::kMillisecond);

// Baseline: ICU's LMBCS converter called directly on the same pieces.
void BM_LmbcsToUtf8_IcuDirect(benchmark::State& state) {
  const LmbcsFixture& f = LmbcsData();
  static char out[65535];
  // One check covers both opens, because ICU functions return at once when handed an error that is
  // already set.
  UErrorCode error = U_ZERO_ERROR;
  UConverter* lmbcs = ucnv_open("LMBCS-1", &error);
  UConverter* utf8 = ucnv_open("UTF-8", &error);
  if (U_FAILURE(error)) {
    state.SkipWithError("no ICU converter");
    return;
  }
  for (auto _ : state) {
    for (size_t i = 0; i < f.pieces; ++i) {
      // The conversion advances both target and source, so they are set back to the start for each
      // piece.
      char* target = out;
      const char* source = f.piece.data();
      // A fresh code for each piece; a failure left in it would make the following calls do
      // nothing.
      UErrorCode e = U_ZERO_ERROR;
      // With no pivot buffer given, ICU uses its own internal one. The two true arguments reset
      // the converters and flush them, so each piece is converted as a complete text.
      ucnv_convertEx(utf8, lmbcs, &target, out + sizeof out, &source,
                     f.piece.data() + f.piece.size(), nullptr, nullptr, nullptr, nullptr, true,
                     true, &e);
      benchmark::DoNotOptimize(target);
    }
  }
  ucnv_close(lmbcs);
  ucnv_close(utf8);
  // Counts LMBCS input bytes, as the library's benchmark does, so the two rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations() * f.pieces * f.piece.size()));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_LmbcsToUtf8_IcuDirect)->Unit(benchmark::kMillisecond);

}  // namespace
