// Remote files over HTTP and HTTPS through libcurl: whole files handed to a
// callback block by block, and picture sizes read from the first bytes.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/companion.h"
#include "platform/environment.h"
#include "platform/image_header.h"
#include "platform/status.h"

namespace plat {
namespace {

constexpr long kDefaultConnectSeconds = 10;
constexpr long kDefaultTotalSeconds = 30;
// 20 shifted left by 20 bits is 20,971,520 bytes, or 20 MiB.
constexpr long kDefaultMaxBytes = 20L << 20;
constexpr long kMaxRedirects = 5;

struct Limits {
  long connect_seconds;
  long total_seconds;
  curl_off_t max_bytes;
};

// A setting of zero or less gives the fallback. Passed on as it is, 0 would make libcurl use its
// own connect timeout and switch the total time limit off.
long Setting(const char* name, long fallback) {
  const long value = EnvGetLong(name);
  return value > 0 ? value : fallback;
}

Limits ReadLimits() {
  return Limits{Setting("TarnoURLConnectTimeout", kDefaultConnectSeconds),
                Setting("TarnoURLTimeout", kDefaultTotalSeconds),
                Setting("TarnoURLMaxSize", kDefaultMaxBytes)};
}

bool IsHttpAddress(const char* url) {
  if (url == nullptr) return false;
  std::string_view text(url);
  auto starts = [&](std::string_view prefix) {
    if (text.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// Why a transfer was stopped from inside the write callback.
struct Transfer {
  curl_off_t max_bytes = 0;
  curl_off_t received = 0;
  STATUS stop = NOERROR;  // the status to report; NOERROR with `done` for a wanted stop
  bool done = false;
};

[[nodiscard]] STATUS StatusOf(CURLcode code, long http_code, const Transfer& transfer) {
  // The write callbacks stop a transfer by returning 0 for a non-empty block, which libcurl
  // reports as CURLE_WRITE_ERROR. The record tells the cases apart: done with stop still NOERROR
  // is a success, another stop is the status to report, and a write error with neither falls
  // through to ERR_URL_FAILED.
  if (code == CURLE_WRITE_ERROR && (transfer.done || transfer.stop != NOERROR)) return transfer.stop;
  switch (code) {
    case CURLE_OK: return http_code >= 400 ? ERR_URL_HTTP : NOERROR;
    case CURLE_OPERATION_TIMEDOUT: return ERR_URL_TIMEOUT;
    case CURLE_TOO_MANY_REDIRECTS: return ERR_URL_REDIRECTS;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERR_URL_SCHEME;
    case CURLE_HTTP_RETURNED_ERROR: return ERR_URL_HTTP;
    case CURLE_FILESIZE_EXCEEDED: return ERR_URL_TOO_LARGE;
    default: return ERR_URL_FAILED;
  }
}

// Runs one GET with the limits; `write` receives the bytes.
[[nodiscard]] STATUS Fetch(const char* url, curl_write_callback write, Transfer* transfer) {
  if (!IsHttpAddress(url)) return ERR_URL_SCHEME;
  static std::once_flag init;
  // Global set-up has to happen once before the first easy handle; call_once keeps threads that
  // fetch at the same time from racing through it.
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const Limits limits = ReadLimits();
  transfer->max_bytes = limits.max_bytes;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return ERR_NO_MEMORY;
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // The scheme check above sees only the first address; this option holds redirect targets to the
  // same two schemes.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  // With this option a response of 400 or above normally ends as CURLE_HTTP_RETURNED_ERROR, so its
  // error page is not delivered as if it were the file. StatusOf still looks at the code for
  // responses that come through as CURLE_OK.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.total_seconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, limits.max_bytes);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarno");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
  // What is stored is a Transfer pointer, so the write functions cast back to Transfer first and
  // only then to their own derived type.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
  const CURLcode code = curl_easy_perform(curl);
  long http_code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_code);
  curl_easy_cleanup(curl);
  return StatusOf(code, http_code, *transfer);
}

// Counts bytes against the limit; false (with the stop status set) past it.
bool WithinLimit(Transfer* transfer, size_t n) {
  // A total equal to the limit still passes: with a limit of 100, blocks of 60 and 40 are accepted
  // and one more byte stops the transfer. The count is of bytes that arrived, so it also holds
  // when the server announced no length.
  transfer->received += static_cast<curl_off_t>(n);
  if (transfer->received <= transfer->max_bytes) return true;
  transfer->stop = ERR_URL_TOO_LARGE;
  return false;
}

struct DataTransfer : Transfer {
  URLDataCallback callback = nullptr;
  void* ctx = nullptr;
};

size_t WriteData(char* data, size_t size, size_t count, void* userdata) {
  auto* t = static_cast<DataTransfer*>(static_cast<Transfer*>(userdata));
  const size_t n = size * count;
  // The block that crosses the limit is not handed on, but earlier blocks already were. After a
  // failed fetch the callback may therefore have received the beginning of the file.
  if (!WithinLimit(t, n)) return 0;
  for (size_t offset = 0; offset < n;) {  // blocks of at most 4 GB - 1
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(n - offset, UINT32_MAX));
    STATUS status = t->callback(t->ctx, data + offset, piece);
    if (status != NOERROR) {
      t->stop = status;
      return 0;
    }
    offset += piece;
  }
  return n;
}

struct SizeTransfer : Transfer {
  std::vector<uint8_t> head;
  uint32_t width = 0, height = 0;
};

size_t WriteHead(char* data, size_t size, size_t count, void* userdata) {
  auto* t = static_cast<SizeTransfer*>(static_cast<Transfer*>(userdata));
  const size_t n = size * count;
  if (!WithinLimit(t, n)) return 0;
  // Blocks can end in the middle of a header, so the bytes are gathered and the header is read
  // again from the start with every block until it gives an answer.
  t->head.insert(t->head.end(), data, data + n);
  picture::ImageKind kind;
  switch (picture::ReadImageHeader(t->head.data(), t->head.size(), &kind, &t->width, &t->height)) {
    case picture::HeaderResult::Size: t->done = true; return 0;  // enough: stop the transfer
    case picture::HeaderResult::NotAPicture: t->stop = ERR_IMAGE_FORMAT; return 0;
    case picture::HeaderResult::NeedMore: return n;
  }
  return n;
}

}  // namespace

[[nodiscard]] STATUS GetDataFromURL(const char* url, URLDataCallback write, void* ctx) {
  if (write == nullptr) return ERR_BAD_ARGUMENT;
  DataTransfer transfer;
  transfer.callback = write;
  transfer.ctx = ctx;
  return Fetch(url, WriteData, &transfer);
}

[[nodiscard]] STATUS GetImageSizeFromURL(const char* url, uint16_t* width, uint16_t* height) {
  // Both results are optional and are zeroed first, so a failure leaves 0 and not an old size.
  if (width) *width = 0;
  if (height) *height = 0;
  SizeTransfer transfer;
  STATUS status = Fetch(url, WriteHead, &transfer);
  if (status != NOERROR) return status;
  if (!transfer.done) return ERR_IMAGE_FORMAT;  // the whole file came without a size
  // Sizes past 16 bits are capped: 70,000 becomes 65,535, where a plain cast would give 4,464.
  if (width) *width = static_cast<uint16_t>(std::min<uint32_t>(transfer.width, 65535));
  if (height) *height = static_cast<uint16_t>(std::min<uint32_t>(transfer.height, 65535));
  return NOERROR;
}

}  // namespace plat
