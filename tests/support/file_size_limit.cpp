/*
 * Caps file growth by ignoring SIGXFSZ before lowering only the soft limit; the destructor puts
 * back the limit, then the handler.
 */
#include "tests/support/file_size_limit.h"

namespace testsupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &old_);
  rlimit limited = old_;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, old_handler_);
}

}  // namespace testsupport
