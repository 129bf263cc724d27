#include "tavum_process/unique_fd.hpp"

#include <unistd.h>

namespace tavum::process {

void UniqueFd::reset(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace tavum::process
