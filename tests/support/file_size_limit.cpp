#include "support/file_size_limit.h"

#include <cstdio>
#include <iostream>

namespace {

// The limit holds for every file of the process, so also for a log file
// that stdout or stderr is redirected to: output already written goes out
// first, and a write that failed meanwhile must not leave a stream failed
// (silent) for the tests that follow.
void FlushStandardStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

void ClearStandardStreams() {
  for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) stream->clear();
  std::clearerr(stdout);
  std::clearerr(stderr);
}

}  // namespace

FileSizeLimit::FileSizeLimit(uint64_t maxBytes) {
  FlushStandardStreams();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &savedAction_);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit lowered = saved_;
  lowered.rlim_cur = static_cast<rlim_t>(maxBytes);
  setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  sigaction(SIGXFSZ, &savedAction_, nullptr);
  ClearStandardStreams();
  FlushStandardStreams();
}
