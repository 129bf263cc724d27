#include "nnue/shared_section.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "nnue/architecture.hpp"
#include "nnue/murmur_hash.hpp"

namespace engine {

namespace {

// The image, then a 32-bit flag that is 1 once the image has been copied in.
constexpr size_t SECTION_BYTES = nnue::IMAGE_BYTES + 4;
constexpr uint32_t FILLED = 1;

// Two one-byte open-file-description locks stand in for the named mutex: the fill lock is held
// exclusively while a process checks and fills the section or leaves it; every user holds the users lock
// shared while it has the section mapped, so a leaving process that can take it exclusively is the last.
// Both vanish with the descriptor, also when a process dies while holding them.
constexpr off_t FILL_LOCK_BYTE = 0;
constexpr off_t USERS_LOCK_BYTE = 1;

bool set_lock(int fd, off_t byte, short type, bool wait) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The object is someone else's, or not what this program makes: it is not used.
bool trusted(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0600 &&
         (st.st_size == 0 || static_cast<uint64_t>(st.st_size) == SECTION_BYTES);
}

enum class Opened { Ok, Retry, Fail };

// Opens the object, creating it when it does not exist yet; the descriptor holds the fill lock.
Opened open_locked(const std::string& name, int& fd) {
  fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    // The creation mode passed through the umask; the section must be exactly owner read-write.
    if (fchmod(fd, 0600) != 0) {
      shm_unlink(name.c_str());
      close(fd);
      return Opened::Fail;
    }
  } else if (errno == EEXIST) {
    fd = shm_open(name.c_str(), O_RDWR, 0);
    // The last user removed it between the two calls.
    if (fd < 0) return errno == ENOENT ? Opened::Retry : Opened::Fail;
  } else {
    return Opened::Fail;
  }
  if (!set_lock(fd, FILL_LOCK_BYTE, F_WRLCK, true)) {
    close(fd);
    return Opened::Fail;
  }
  return Opened::Ok;
}

}  // namespace

std::string shared_section_name(uint64_t content_hash, uint64_t path_hash) {
  return "/qv_" + std::to_string(content_hash) + "$" + std::to_string(path_hash) + "$0";
}

std::optional<SharedNetworkSection> SharedNetworkSection::attach(const std::string& name,
                                                                 std::span<const std::byte> image,
                                                                 uint64_t content_hash) {
  if (image.size() != nnue::IMAGE_BYTES) return std::nullopt;
  // A few tries: each retry follows a last user that removed the name while this process opened it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = -1;
    const Opened opened = open_locked(name, fd);
    if (opened == Opened::Retry) continue;
    if (opened == Opened::Fail) return std::nullopt;

    struct stat st{};
    if (fstat(fd, &st) != 0) {
      close(fd);
      return std::nullopt;
    }
    if (st.st_nlink == 0) {  // removed by its last user while this process waited for the lock
      close(fd);
      continue;
    }
    if (!trusted(st)) {
      close(fd);
      return std::nullopt;
    }
    const bool unsized = st.st_size == 0;
    const auto give_up = [&] {
      // An object that never got its size is of no use to anyone after this process.
      if (unsized) shm_unlink(name.c_str());
      close(fd);
      return std::nullopt;
    };
    // Reserving the pages now turns a full /dev/shm into an error here instead of SIGBUS on first touch.
    if (posix_fallocate(fd, 0, static_cast<off_t>(SECTION_BYTES)) != 0) return give_up();
    void* mapped = mmap(nullptr, SECTION_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return give_up();
    auto* view = static_cast<std::byte*>(mapped);

    uint32_t flag = 0;
    std::memcpy(&flag, view + nnue::IMAGE_BYTES, sizeof flag);
    const bool fill = flag != FILLED;
    if (fill) {
      std::memcpy(view, image.data(), image.size());
      std::memcpy(view + nnue::IMAGE_BYTES, &FILLED, sizeof FILLED);
    } else if (murmur_hash64a({view, nnue::IMAGE_BYTES}) != content_hash) {
      // Filled by someone with another image under this image's name: not to be evaluated with.
      munmap(mapped, SECTION_BYTES);
      close(fd);
      return std::nullopt;
    }
    // Nobody writes after the fill; a stray write through this view would corrupt every user.
    mprotect(mapped, SECTION_BYTES, PROT_READ);
    if (!set_lock(fd, USERS_LOCK_BYTE, F_RDLCK, true)) {
      munmap(mapped, SECTION_BYTES);
      close(fd);
      return std::nullopt;
    }
    set_lock(fd, FILL_LOCK_BYTE, F_UNLCK, false);
    return SharedNetworkSection(fd, view, name, fill);
  }
  return std::nullopt;
}

SharedNetworkSection::SharedNetworkSection(SharedNetworkSection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      view_(std::exchange(other.view_, nullptr)),
      name_(std::move(other.name_)),
      filled_here_(other.filled_here_) {}

SharedNetworkSection& SharedNetworkSection::operator=(SharedNetworkSection&& other) noexcept {
  if (this != &other) {
    detach();
    fd_ = std::exchange(other.fd_, -1);
    view_ = std::exchange(other.view_, nullptr);
    name_ = std::move(other.name_);
    filled_here_ = other.filled_here_;
  }
  return *this;
}

SharedNetworkSection::~SharedNetworkSection() {
  detach();
}

void SharedNetworkSection::detach() {
  if (fd_ < 0) return;
  // Under the fill lock no newcomer is between opening the name and registering as a user.
  set_lock(fd_, FILL_LOCK_BYTE, F_WRLCK, true);
  set_lock(fd_, USERS_LOCK_BYTE, F_UNLCK, false);
  if (set_lock(fd_, USERS_LOCK_BYTE, F_WRLCK, false)) {
    struct stat st{};
    if (fstat(fd_, &st) == 0 && st.st_nlink > 0) shm_unlink(name_.c_str());
  }
  munmap(view_, SECTION_BYTES);
  close(fd_);  // releases both locks
  fd_ = -1;
  view_ = nullptr;
}

}  // namespace engine
