// One instance per user over a Unix socket: two claims in one process play the first and the second
// launch; the folder, the socket and each peer's message are checked.
#include "tavum_shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tavum_log/log.hpp"

namespace tavum::shell {
namespace {
namespace single_instance_test {

// Each test gets its own root under /tmp, so sockets of different tests never meet. Listeners are
// locals of the test bodies and end before the fixture does, which the callback in claim() needs
// because it holds this.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/tavum-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Named but not created: some tests let the claim make the folder, others put their own
    // folder, file or link there first.
    folder_ = root_ / "app";
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner rights come back first, since a folder without them could not be emptied. Errors go to
    // ignored because the folder may not exist, and the other overloads would throw.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // Plays one launch. While a second claim waits on the test's thread, the first claim's listener
  // answers it from another thread, and the callback counts there.
  std::expected<InstanceClaim, std::string> claim() {
    return claim_single_instance(folder_, [this] { ++presented_; });
  }

  // A connected client of the listening socket, bypassing the second launch's own checks.
  static int raw_connection(const std::filesystem::path& socket) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the copy of one byte less than the field keep the path
    // null-terminated; a longer path would be cut short.
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    return fd;
  }

  // Everything the listener writes back until it closes the connection.
  static std::string reply_to(int fd, std::string_view message) {
    // MSG_NOSIGNAL turns a peer that has already closed into a failed expectation instead of a
    // SIGPIPE that ends the process. An empty message sends 0 bytes, which equals its size.
    // Closing only the write side afterwards marks the end of the message and leaves the reply
    // readable.
    EXPECT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[64];
    // A close gives 0 and an error gives -1; both end the loop, so the reply is whatever arrived
    // until then.
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) reply.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return reply;
  }

  std::filesystem::path root_;
  std::filesystem::path folder_;
  // Atomic because the listener's callback adds to it while the test's thread reads it.
  std::atomic<int> presented_{0};
};

TEST_F(SingleInstanceTest, TheFirstClaimListensAndASecondHandsOverUntilTheFirstEnds) {
  auto first = claim();
  ASSERT_TRUE(first.has_value()) << first.error();
  // Has to stop the test here: std::get on the other alternative would throw.
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*first));
  // A copy, as the path is needed after the listener is gone.
  const auto socket = std::get<std::unique_ptr<InstanceListener>>(*first)->socket_path();

  struct stat status {};
  ASSERT_EQ(::stat(folder_.c_str(), &status), 0);
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode must be
  // exactly 0700.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  // lstat does not follow links, so a link to a socket would fail the next check.
  ASSERT_EQ(::lstat(socket.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0077, 0u);

  // Two rounds show that the listener goes on serving after its first hand-over.
  for (int launch = 1; launch <= 2; ++launch) {
    auto second = claim();
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
    EXPECT_EQ(presented_.load(), launch);  // presented before the second launch is answered
  }

  // Changing the alternative destroys the unique_ptr and so the listener, which has to take its
  // socket file with it for the next claim to listen.
  first->emplace<HandedOver>();  // the first instance ends
  EXPECT_FALSE(std::filesystem::exists(socket));
  auto next = claim();
  ASSERT_TRUE(next.has_value()) << next.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*next));
}

TEST_F(SingleInstanceTest, OfTwoLaunchesAtOnceExactlyOneListens) {
  // A race may show only now and then, hence ten rounds. The claims end with each round, so the
  // next one starts without a listener.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    // Starting as errors, a claim that was never written would show up as "not run".
    std::expected<InstanceClaim, std::string> claims[2] = {std::unexpected("not run"), std::unexpected("not run")};
    {
      // Each thread writes its own element, and the jthreads join at the end of the block, so both
      // results are complete before they are read.
      std::jthread one([&] { claims[0] = claim(); });
      std::jthread two([&] { claims[1] = claim(); });
    }
    int listening = 0;
    int handed_over = 0;
    for (auto& each : claims) {
      ASSERT_TRUE(each.has_value()) << each.error();
      listening += std::holds_alternative<std::unique_ptr<InstanceListener>>(*each) ? 1 : 0;
      handed_over += std::holds_alternative<HandedOver>(*each) ? 1 : 0;
    }
    EXPECT_EQ(listening, 1);
    EXPECT_EQ(handed_over, 1);
  }
  // One hand-over in each of the ten rounds, each presented once.
  EXPECT_EQ(presented_.load(), 10);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadInstanceIsReplaced) {
  ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
  // Has to be the name the claim itself uses, or the leftover would never be met.
  const auto socket = folder_ / "socket";
  {
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    // bind alone creates the file. Without a listen call, a connection to it is refused just as
    // after a crash.
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);  // the file stays, nobody listens
  }
  auto first = claim();
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*first));
  // Shows that the new socket really accepts launches, not only that the first claim succeeded.
  auto second = claim();
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
  EXPECT_EQ(presented_.load(), 1);
}

TEST_F(SingleInstanceTest, AnUnsafeFolderOrSocketIsRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    // Puts the bad state at the folder's path; the claim's error must then contain fragment.
    std::function<void(const std::filesystem::path&)> prepare;
    const char* fragment;
  };
  // The chmod after mkdir is needed because the umask takes bits away from mkdir's mode: with
  // umask 077, 0755 would become 0700 and the row would test a good folder.
  const std::vector<Case> cases = {
      {"folder open to others", [](const auto& folder) { ::mkdir(folder.c_str(), 0755); ::chmod(folder.c_str(), 0755); },
       "has mode 0755, not 0700"},
      {"folder readable by the group", [](const auto& folder) { ::mkdir(folder.c_str(), 0700); ::chmod(folder.c_str(), 0750); },
       "has mode 0750, not 0700"},
      {"a file in the folder's place", [](const auto& folder) { std::ofstream(folder) << "x"; }, "is not a folder"},
      {"a link in the folder's place",
       [](const auto& folder) {
         // The target is itself a folder with mode 0700, so only the link can be the reason for
         // the refusal.
         const auto target = folder.parent_path() / "elsewhere";
         ::mkdir(target.c_str(), 0700);
         ::symlink(target.c_str(), folder.c_str());
       },
       "is not a folder"},
      {"a plain file in the socket's place",
       [](const auto& folder) {
         ::mkdir(folder.c_str(), 0700);
         // This row must stay last: the check after the loop reads this file, and a further row
         // would delete it in TearDown.
         std::ofstream(folder / "socket") << "keep me";
       },
       "is not a socket"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    // Every row needs an empty root. TearDown comes first, as SetUp alone would forget the
    // previous root and leave it in /tmp.
    TearDown();
    SetUp();
    row.prepare(folder_);
    auto result = claim();
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find(row.fragment), std::string::npos) << result.error();
  }
  // The refused plain file is still there, untouched.
  std::ifstream kept(folder_ / "socket");
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "keep me");
  EXPECT_EQ(presented_.load(), 0);
}

TEST_F(SingleInstanceTest, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
  ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
  // The mode stays 0700, so the owner is the only thing wrong with the folder.
  ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);
  auto result = claim();
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("belongs to uid 65534"), std::string::npos) << result.error();
}

TEST_F(SingleInstanceTest, ASecondLaunchRefusesASocketOpenToOthers) {
  auto first = claim();
  ASSERT_TRUE(first.has_value()) << first.error();
  const auto socket = std::get<std::unique_ptr<InstanceListener>>(*first)->socket_path();
  // The listener is alive and could answer, so the refusal has to come from the second launch's
  // look at the socket's mode.
  ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);
  auto second = claim();
  ASSERT_FALSE(second.has_value());
  EXPECT_NE(second.error().find("open to others"), std::string::npos) << second.error();
  EXPECT_EQ(presented_.load(), 0);
}

TEST_F(SingleInstanceTest, GarbageIsRefusedAndTheListenerKeepsServing) {
  auto first = claim();
  ASSERT_TRUE(first.has_value()) << first.error();
  const auto socket = std::get<std::unique_ptr<InstanceListener>>(*first)->socket_path();
  // In turn: another word, no newline, text after a valid line, nothing at all, and the wrong
  // case. The empty reply also shows that the listener closes the connection, since reply_to reads
  // until then.
  for (std::string_view garbage : {"hello\n", "present", "present\nmore\n", "", "PRESENT\n"}) {
    SCOPED_TRACE(std::string(garbage));
    EXPECT_EQ(reply_to(raw_connection(socket), garbage), "");
  }
  // Checked before the valid request, so the count of 1 below can only come from that request.
  EXPECT_EQ(presented_.load(), 0);
  EXPECT_EQ(reply_to(raw_connection(socket), "present\n"), "ok\n");
  EXPECT_EQ(presented_.load(), 1);
}

// The lowest descriptor number not in use, which is what the next open gets: as the soft limit it
// leaves no descriptor to open.
rlim_t limit_with_none_free() {
  // With 0 to 8 in use, open gives 9, and a soft limit of 9 allows only 0 to 8.
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(lowest);
  return static_cast<rlim_t>(lowest);
}

// User and system time of all threads together, so a spinning listener counts while the sleeping
// test thread adds next to nothing.
double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// With no descriptor left the waiting connection cannot be taken and stays ready: the listener must
// rest between tries, not spin a core, and serve the connection once descriptors are back.
TEST_F(SingleInstanceTest, OutOfDescriptorsTheListenerRestsAndServesAfterwards) {
#if defined(__SANITIZE_ADDRESS__)
  // With every descriptor taken, the undefined-behaviour checker cannot read the process's memory
  // map and reports a vptr fault in fmt's buffer ("memory cannot be printed"), as in the browser
  // shell's low-descriptor case; this case runs in the plain build only.
  GTEST_SKIP() << "runs without the sanitizers only";
#endif
  auto first = claim();
  ASSERT_TRUE(first.has_value()) << first.error();
  const auto socket = std::get<std::unique_ptr<InstanceListener>>(*first)->socket_path();
  log::ScopedLogCapture capture;
  // Our end exists before the limit is lowered; the listener's end is to be made after.
  const int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(waiting, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Only the soft limit changes; with the hard limit kept, the process may raise it again without
  // privileges.
  rlimit none_free = saved;
  none_free.rlim_cur = limit_with_none_free();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none_free), 0);
  // The kernel queues the connection and buffers the request before the listener accepts, so both
  // calls work without a new descriptor. Their results are kept for later because a failed ASSERT
  // here would return with the limit still lowered.
  const bool connected = ::connect(waiting, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  const std::string request = "present\n";
  const bool sent = connected && ::send(waiting, request.data(), request.size(), MSG_NOSIGNAL) ==
                                     static_cast<ssize_t>(request.size());
  const double cpu_before = process_cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const double cpu_used = process_cpu_seconds() - cpu_before;
  // Read before the limit is restored, as the listener may serve the connection right after.
  const int presented_while_out = presented_.load();
  setrlimit(RLIMIT_NOFILE, &saved);

  ASSERT_TRUE(connected && sent) << std::strerror(errno);
  // Half of one core over the 700 ms; a spinning thread would use about 0.7 s.
  EXPECT_LT(cpu_used, 0.35) << "the listener spins";
  EXPECT_EQ(presented_while_out, 0);
  // The request is already in the socket, so the empty message only closes the write side and
  // collects the answer.
  EXPECT_EQ(reply_to(waiting, ""), "ok\n");
  EXPECT_EQ(presented_.load(), 1);
  std::size_t lines = 0;
  for (const auto& record : capture.records()) {
    if (record.message.find("cannot take a second launch") != std::string::npos) ++lines;
  }
  // The listener may try many times during the shortage but has to report it once.
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(capture.contains(log::Level::Info, "taking second launches' connections again"));
}

TEST(AnswerPeer, OnlyOurUidWithTheExactLineIsPresented) {
  struct Case {
    std::string message;
    bool our_uid;
    PeerVerdict verdict;
  };
  // The row with a null byte gives its length, 3 + 1 + 4 + 1 = 9, because the string would
  // otherwise end at "pre".
  const std::vector<Case> cases = {
      {"present\n", true, PeerVerdict::Presented},
      {"present\n", false, PeerVerdict::WrongUser},
      {"present \n", true, PeerVerdict::Malformed},
      {"present\r\n", true, PeerVerdict::Malformed},
      {std::string(200, 'p'), true, PeerVerdict::Malformed},
      {std::string("pre\0sent\n", 9), true, PeerVerdict::Malformed},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.message);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // Message and end of input are in place before answer_peer runs, so one thread can play both
    // sides without blocking.
    ASSERT_EQ(::send(pair[1], row.message.data(), row.message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(row.message.size()));
    ::shutdown(pair[1], SHUT_WR);
    int presented = 0;
    // Both ends of the pair belong to this process, so a wrong user is played by expecting a
    // different uid.
    const uid_t expected = row.our_uid ? ::geteuid() : ::geteuid() + 1;
    EXPECT_EQ(answer_peer(pair[0], expected, [&] { ++presented; }), row.verdict);
    EXPECT_EQ(presented, row.verdict == PeerVerdict::Presented ? 1 : 0);
    char buffer[8] = {};
    // pair[0] is still open, so a blocking read could hang when no answer was sent. A result of -1
    // becomes the empty string.
    const ssize_t got = ::recv(pair[1], buffer, sizeof(buffer), MSG_DONTWAIT);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              row.verdict == PeerVerdict::Presented ? "ok\n" : "");
    ::close(pair[0]);
    ::close(pair[1]);
  }
}

TEST(InstanceFolder, ComesFromTheRuntimeFolderOnlyWhenItIsAbsolute) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied before the first setenv, which may invalidate the text saved points to; from then on
  // saved is only tested for null.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(instance_folder("app.id"), std::filesystem::path("/run/user/1000/app.id"));
  ::setenv("XDG_RUNTIME_DIR", "relative", 1);
  EXPECT_EQ(instance_folder("app.id"), std::nullopt);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(instance_folder("app.id"), std::nullopt);
  // If the variable was not set at the start, the unsetenv above has already restored that.
  if (saved) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
}

}  // namespace single_instance_test
}  // namespace
}  // namespace tavum::shell
