#include "src/util/uuid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "tavum_log/fatal.hpp"

namespace tavum::util {

namespace {

// Fills `bytes` from the operating system's random source, or aborts.
void fill_from_os(std::uint8_t* bytes, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      tavum::log::fatal("tavum_lib::util::uuid", "random_uuid: the operating system's random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
}

// Bytes drawn from the operating system's random source ahead of the ids that use them: a long record
// makes one id per node, and one system call per id was a fourteenth of the time to open one. Each
// byte is handed out once and cleared as it goes, so the ids are as unpredictable and as unique as
// when each was drawn alone. One pool per thread: ids are made on whichever thread grows a record,
// and a pool of its own needs no lock and is no state another thread can see. (A process forked
// without exec would share the pool's rest with its parent; the program forks only to exec.)
class RandomPool {
 public:
  void take(std::uint8_t* out, std::size_t size) {
    if (kBytes - next_ < size) {
      fill_from_os(bytes_, kBytes);
      next_ = 0;
    }
    std::memcpy(out, bytes_ + next_, size);
    std::memset(bytes_ + next_, 0, size);
    next_ += size;
  }

 private:
  static constexpr std::size_t kBytes = 4096;  // 256 ids per system call
  std::uint8_t bytes_[kBytes]{};
  std::size_t next_ = kBytes;
};

}  // namespace

UuidBytes random_uuid() {
  thread_local RandomPool pool;
  UuidBytes bytes{};
  pool.take(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10xx
  return bytes;
}

std::string uuid_text(const UuidBytes& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Written in place: a record makes one id per node, and growing the text a character at a time
  // showed in the time to open a long record.
  std::string text(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
    text[at++] = kHex[bytes[i] >> 4];
    text[at++] = kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace tavum::util
