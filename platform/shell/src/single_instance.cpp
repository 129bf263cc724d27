/*
 * Lets one instance per folder run and makes a later launch ask the running one to present itself.
 * claim_single_instance checks the folder and tries to lock a file in it. The winner sets up a
 * Unix socket and gets a listener whose thread passes connections to answer_peer; a loser goes
 * through hand_over, which connects, sends the request and waits for the reply. The lock alone
 * decides who is first, and the socket only carries the message. The listener owns lock, socket
 * and thread, so it must be kept for as long as the instance counts as running.
 */
#include "tavum_shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "tavum_log/log.hpp"

namespace tavum::shell {
namespace {

constexpr std::string_view kSingleInstanceTarget = "tavum_shell::single_instance";
// Both messages end in a line feed because read_line stops there, and both sides compare the whole
// text including it.
constexpr std::string_view kRequest = "present\n";
constexpr std::string_view kReply = "ok\n";
// Bounds that only end a hung peer; a live one answers at once.
constexpr int kPeerPatienceMs = 2000;
// Longer than the peer's patience, because the reply comes only after on_present has returned and
// after connections accepted earlier have been answered.
constexpr int kAnswerPatienceMs = 10000;
// A first instance holds the lock before it listens: a second launch in between waits for it.
constexpr auto kListenPatience = std::chrono::seconds(10);
constexpr std::size_t kLongestMessage = 64;
// Out of descriptors the waiting connection stays in the backlog and `poll` reports it again at once:
// the listener rests this long between tries instead of spinning.
constexpr int kAcceptPauseMs = 100;

std::string errno_text(int number) { return std::strerror(number); }

// Owns one file descriptor and closes it on destruction; -1 means that it holds none. It can be
// moved but not copied, so two objects do not close the same number.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // Without this test, moving an object onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    // Forgetting the number prevents a second close, which could hit an unrelated file that has
    // since been given the same number.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // A length equal to the array is refused too, because the terminating zero needs a place. With
  // the 108 bytes of Linux, the longest path has 107.
  if (text.size() >= sizeof(address.sun_path)) {
    return std::unexpected(fmt::format("the socket path {} is too long for a Unix socket", text));
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// The mask drops the file type bits and keeps the permission and special bits, so a private folder
// prints as "0700".
std::string mode_text(mode_t mode) { return fmt::format("{:04o}", static_cast<unsigned>(mode & 07777)); }

// The folder exists, is a directory (not a link to one), belongs to us and only we may enter it.
std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder) {
  const std::string path = folder.string();
  // Creating first and looking afterwards leaves no gap between a test and the creation. A folder
  // that already exists goes through the checks below, and a wrong mode there is reported, not
  // corrected.
  if (::mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits away; a folder we just made is ours to set.
    if (::chmod(path.c_str(), 0700) != 0) return std::unexpected(fmt::format("cannot set the mode of {}: {}", path, errno_text(errno)));
  } else if (errno != EEXIST) {
    return std::unexpected(fmt::format("cannot create {}: {}", path, errno_text(errno)));
  }
  struct stat status {};
  // lstat describes a link itself instead of following it, so a link to a folder fails the next
  // test.
  if (::lstat(path.c_str(), &status) != 0) return std::unexpected(fmt::format("cannot inspect {}: {}", path, errno_text(errno)));
  if (!S_ISDIR(status.st_mode)) return std::unexpected(fmt::format("{} is not a folder", path));
  if (status.st_uid != ::geteuid()) {
    return std::unexpected(fmt::format("{} belongs to uid {}, not to us (uid {})", path, status.st_uid, ::geteuid()));
  }
  // The comparison is exact and includes the special bits: 0755 is refused, and so is 2700.
  if ((status.st_mode & 07777) != 0700) {
    return std::unexpected(fmt::format("{} has mode {}, not 0700", path, mode_text(status.st_mode)));
  }
  return {};
}

// What sits at the socket's path: nothing, or a socket of ours. `private_mode` also asks that no one
// else may connect to it.
std::expected<bool, std::string> check_socket_entry(const std::filesystem::path& socket, bool private_mode) {
  const std::string path = socket.string();
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;
    return std::unexpected(fmt::format("cannot inspect {}: {}", path, errno_text(errno)));
  }
  if (!S_ISSOCK(status.st_mode)) return std::unexpected(fmt::format("{} is not a socket; it is left alone", path));
  if (status.st_uid != ::geteuid()) {
    return std::unexpected(fmt::format("the socket {} belongs to uid {}, not to us (uid {})", path, status.st_uid, ::geteuid()));
  }
  // The mask selects the bits of group and others. 0600 leaves nothing and passes; 0660 leaves
  // 0060 and is refused.
  if (private_mode && (status.st_mode & 0077) != 0) {
    return std::unexpected(fmt::format("the socket {} has mode {}, open to others", path, mode_text(status.st_mode)));
  }
  return true;
}

std::optional<uid_t> peer_uid(int connection) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  // The kernel supplies these credentials, so the peer cannot alter them by what it sends.
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials.uid;
}

// Reads until a line feed, end of stream, `limit` bytes or the patience runs out.
std::string read_line(int connection, int patience_ms, std::size_t limit) {
  std::string text;
  // One deadline covers the whole line. A peer that sends single bytes slowly does not gain new
  // time with each of them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
  while (text.size() < limit && (text.empty() || text.back() != '\n')) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Leaving at zero also keeps a negative value from poll, which would take it as waiting
    // without limit.
    if (left.count() <= 0) break;
    pollfd wait{connection, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[kLongestMessage];
    // Asking for no more than what is left keeps the text within the limit. Bytes that arrive
    // along with the line feed stay in the text, so "present\n" with something after it is not
    // taken for the request.
    const ssize_t got = ::recv(connection, buffer, std::min(sizeof(buffer), limit - text.size()), 0);
    if (got < 0 && errno == EINTR) continue;
    // End of stream and errors return what has come so far; the callers notice an incomplete
    // message when they compare it.
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

bool send_all(int connection, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end the
    // process. send may take only part of the text, so the loop continues with the rest.
    const ssize_t sent = ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The printable start of a refused message, for the log.
std::string shown(std::string_view text) {
  std::string out;
  // At most 32 bytes are shown, and a line feed appears as "\x0a", so the message cannot break the
  // log line.
  for (char c : text.substr(0, 32)) {
    out += (c >= 0x20 && c < 0x7f) ? std::string(1, c) : fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
  }
  return out;
}

// Repeats the check and the connection until the running instance listens or the patience ends,
// then confirms who serves the socket before writing anything to it.
std::expected<HandedOver, std::string> hand_over(const std::filesystem::path& socket) {
  auto address = socket_address(socket);
  if (!address) return std::unexpected(address.error());
  const auto give_up = std::chrono::steady_clock::now() + kListenPatience;
  Descriptor connection;
  while (true) {
    // The first instance listens only once it holds the lock: until then the socket may be
    // missing or stale.
    auto entry = check_socket_entry(socket, true);
    if (!entry) return std::unexpected(entry.error());
    if (*entry) {
      // Each try uses a new socket, since one whose connect has failed cannot be relied on for
      // another. The assignment closes the previous one.
      connection = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      if (!connection) return std::unexpected(fmt::format("cannot make a socket: {}", errno_text(errno)));
      if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) break;
      // Refused means that a socket file is there but nobody listens; ENOENT means that it
      // vanished after the check. Both can happen while the first instance starts, so they lead to
      // another try.
      if (errno != ECONNREFUSED && errno != ENOENT) {
        return std::unexpected(fmt::format("cannot reach the running instance at {}: {}", socket.string(), errno_text(errno)));
      }
    }
    // The time is looked at after an attempt, so at least one is made.
    if (std::chrono::steady_clock::now() > give_up) {
      return std::unexpected(fmt::format("the running instance does not listen at {}", socket.string()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto uid = peer_uid(connection.get());
  if (!uid || *uid != ::geteuid()) {
    return std::unexpected(fmt::format("the socket {} is served by another user", socket.string()));
  }
  if (!send_all(connection.get(), kRequest)) {
    return std::unexpected(fmt::format("cannot write to the running instance: {}", errno_text(errno)));
  }
  const std::string reply = read_line(connection.get(), kAnswerPatienceMs, kLongestMessage);
  // A timeout, a closed connection and a wrong reply all end here, because read_line returns
  // whatever it got.
  if (reply != kReply) return std::unexpected("the running instance did not answer");
  return HandedOver{};
}

}  // namespace

// Holds the lock, the listening socket and the thread that serves it. The thread works on this
// object's members, so the object must stay at its address and outlive the thread; the destructor
// sees to the latter by joining.
class InstanceListener::Impl {
 public:
  Impl(Descriptor lock, Descriptor listening, Descriptor wake, std::filesystem::path socket, ino_t inode,
       std::function<void()> on_present)
      : lock_(std::move(lock)),
        listening_(std::move(listening)),
        wake_(std::move(wake)),
        socket_(std::move(socket)),
        inode_(inode),
        on_present_(std::move(on_present)) {
    // Started in the body, when all the members that serve uses are initialised.
    thread_ = std::thread([this] { serve(); });
  }

  ~Impl() {
    const std::uint64_t one = 1;
    // The write makes the event descriptor readable, which ends either of the two polls in serve.
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof(one));
    // The join waits for an answer in progress, and only then are the descriptors closed.
    // on_present runs on that thread, so it must not destroy the listener: the thread would have
    // to join itself.
    thread_.join();
    // Only our own socket goes: a later first instance may already have replaced it.
    struct stat status {};
    // A socket of another inode at this path stays. The lock is still held here, because members
    // are destroyed after this body.
    if (::lstat(socket_.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_ino == inode_) {
      ::unlink(socket_.c_str());
    }
  }

  const std::filesystem::path& socket_path() const { return socket_; }

 private:
  void serve() {
    bool resting = false;
    while (true) {
      pollfd waits[2] = {{listening_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      const int ready = ::poll(waits, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        log::error(kSingleInstanceTarget, "the single-instance socket stopped: {}", errno_text(errno));
        return;
      }
      // Tested before the listening socket, so a stop takes precedence over connections that are
      // waiting.
      if (waits[1].revents != 0) return;
      if ((waits[0].revents & POLLIN) == 0) continue;
      Descriptor connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) {
        const int error = errno;
        // Only a shortage of descriptors or memory leads to a rest; after other errors the loop
        // goes straight back to poll.
        if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) continue;
        // One line for the whole episode, however many tries it takes.
        if (!resting) log::warn(kSingleInstanceTarget, "cannot take a second launch's connection: {}; trying again", errno_text(error));
        resting = true;
        // Only the wake descriptor is watched here. The listening socket is still readable and
        // would end the pause at once, whereas a stop should cut it short.
        pollfd wake{wake_.get(), POLLIN, 0};
        if (::poll(&wake, 1, kAcceptPauseMs) > 0) return;
        continue;
      }
      if (resting) log::info(kSingleInstanceTarget, "taking second launches' connections again");
      resting = false;
      // Connections are answered one after another on this thread, so a slow peer or a slow
      // on_present holds up the next ones.
      answer_peer(connection.get(), ::geteuid(), on_present_);
    }
  }

  // Declared first and so destroyed last: the lock is released only after the listening socket has
  // been closed.
  Descriptor lock_;
  Descriptor listening_;
  Descriptor wake_;
  std::filesystem::path socket_;
  ino_t inode_;
  std::function<void()> on_present_;
  std::thread thread_;
};

InstanceListener::InstanceListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the pointer needs the complete Impl.
InstanceListener::~InstanceListener() = default;
const std::filesystem::path& InstanceListener::socket_path() const { return impl_->socket_path(); }

// Checks the user before reading anything, so another user's process cannot make the listener wait
// for a message. on_present runs before the reply, so "ok" tells the second launch that the call
// has returned.
PeerVerdict answer_peer(int connection, uid_t expected_uid, const std::function<void()>& on_present) {
  const auto uid = peer_uid(connection);
  if (!uid || *uid != expected_uid) {
    log::warn(kSingleInstanceTarget, "refused a second launch of another user (uid {})", uid ? fmt::format("{}", *uid) : "unknown");
    return PeerVerdict::WrongUser;
  }
  const std::string message = read_line(connection, kPeerPatienceMs, kLongestMessage);
  if (message != kRequest) {
    log::warn(kSingleInstanceTarget, "refused a malformed message on the single-instance socket: \"{}\"", shown(message));
    return PeerVerdict::Malformed;
  }
  if (on_present) on_present();
  // The result is ignored: on_present has already run, so the verdict stays Presented even if the
  // peer has gone.
  send_all(connection, kReply);
  return PeerVerdict::Presented;
}

std::optional<std::filesystem::path> instance_folder(std::string_view app_id) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Unset, empty and relative values all give no folder. With "/run/user/1000" and "app" the
  // result is "/run/user/1000/app".
  if (runtime == nullptr || *runtime != '/') return std::nullopt;
  return std::filesystem::path(runtime) / std::string(app_id);
}

// Returns a listener to the first instance and HandedOver to a later one; errors come back as
// text. on_present is used only in the first case.
std::expected<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& folder,
                                                                std::function<void()> on_present) {
  // This comes first because the files below are opened, replaced and renamed in the belief that
  // no other user can change the folder.
  if (auto safe = ensure_private_folder(folder); !safe) return std::unexpected(safe.error());
  const std::filesystem::path socket = folder / "socket";
  auto address = socket_address(socket);
  // In this function the address serves only to refuse too long a path before anything is locked;
  // hand_over builds its own.
  if (!address) return std::unexpected(address.error());

  const std::string lock_path = (folder / "lock").string();
  // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
  // descriptor and could keep the lock after we have ended. The file stays in place, so later
  // launches lock the same one.
  Descriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) return std::unexpected(fmt::format("cannot open {}: {}", lock_path, errno_text(errno)));
  // The call does not wait; EWOULDBLOCK means that another instance holds the lock. The kernel
  // frees it when its holder ends, even by a crash, so a leftover lock file does no harm.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return std::unexpected(fmt::format("cannot lock {}: {}", lock_path, errno_text(errno)));
    auto handed = hand_over(socket);
    if (!handed) return std::unexpected(handed.error());
    return InstanceClaim{*handed};
  }

  // We are first: whatever socket is there was left by an instance that has ended.
  auto entry = check_socket_entry(socket, false);
  if (!entry) return std::unexpected(entry.error());
  if (*entry && ::unlink(socket.c_str()) != 0) {
    return std::unexpected(fmt::format("cannot remove the stale socket {}: {}", socket.string(), errno_text(errno)));
  }
  // Made under a name of its own and renamed into place once private and listening, so that a
  // second launch never meets it half made.
  const std::filesystem::path fresh = folder / "socket.new";
  auto fresh_entry = check_socket_entry(fresh, false);
  if (!fresh_entry) return std::unexpected(fresh_entry.error());
  // A launch that ended before the rename can leave this behind, and bind fails on a path that
  // already exists.
  if (*fresh_entry) ::unlink(fresh.c_str());
  auto fresh_address = socket_address(fresh);
  if (!fresh_address) return std::unexpected(fresh_address.error());
  Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listening) return std::unexpected(fmt::format("cannot make a socket: {}", errno_text(errno)));
  if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&*fresh_address), sizeof(*fresh_address)) != 0) {
    return std::unexpected(fmt::format("cannot bind {}: {}", fresh.string(), errno_text(errno)));
  }
  struct stat status {};
  // The order matters: private first, then listening, then visible under the final name. A rename
  // keeps the inode, so the number read here still identifies the socket when the destructor
  // compares it.
  if (::chmod(fresh.c_str(), 0600) != 0 || ::lstat(fresh.c_str(), &status) != 0 ||
      ::listen(listening.get(), 8) != 0 || ::rename(fresh.c_str(), socket.c_str()) != 0) {
    // The text is made before unlink, which may change errno.
    const std::string text = fmt::format("cannot set up {}: {}", socket.string(), errno_text(errno));
    ::unlink(fresh.c_str());
    return std::unexpected(text);
  }
  // The socket already has its final name here, so a failure has to remove it again.
  Descriptor wake(::eventfd(0, EFD_CLOEXEC));
  if (!wake) {
    const std::string text = fmt::format("cannot make an event descriptor: {}", errno_text(errno));
    ::unlink(socket.c_str());
    return std::unexpected(text);
  }
  // The lock moves into the listener and is held for as long as that lives; on the error returns
  // above it is released at once.
  auto impl = std::make_unique<InstanceListener::Impl>(std::move(lock), std::move(listening), std::move(wake), socket,
                                                       status.st_ino, std::move(on_present));
  return InstanceClaim{std::make_unique<InstanceListener>(std::move(impl))};
}

}  // namespace tavum::shell
