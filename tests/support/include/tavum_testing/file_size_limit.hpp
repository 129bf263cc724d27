// A full disk for one test: while the object lives, a write past `bytes` fails with EFBIG (the
// file-size limit, RLIMIT_FSIZE, stands in for a disk with no room left) instead of raising SIGXFSZ,
// which is ignored meanwhile. Both are put back when it goes.
//
//   {
//     const tavum::testing::FileSizeLimit full_disk(1024);
//     failed = write_record_file(target, std::string(16 * 1024, 'x'));
//   }
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <stdexcept>

namespace tavum::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::getrlimit(RLIMIT_FSIZE, &before_) != 0 || ::sigaction(SIGXFSZ, &ignore, &previous_) != 0) {
      throw std::runtime_error("cannot set the file-size limit");
    }
    struct rlimit small = before_;
    small.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("cannot set the file-size limit");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit before_ {};
  struct sigaction previous_ {};
};

}  // namespace tavum::testing
