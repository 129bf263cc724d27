/*
 * Exercises the sharing of one network image between several users by installing and clearing
 * `NetworkStorage` objects. Tests that install take a program path of their own; from the hashes
 * of image and path they can work out the section's name, then check who filled it and whether the
 * name is still there. Some first put an object of their own under that name, to see whether
 * install takes it over or falls back to a private copy.
 */
#include "nnue/shared_section.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "nnue/architecture.hpp"
#include "nnue/murmur_hash.hpp"
#include "nnue/network_storage.hpp"

namespace engine {
namespace {
namespace shared_section_test {

// An image with a few recognisable bytes; `variant` changes one of them.
ZeroedBlock test_image(uint8_t variant = 0) {
  // The marks sit at both ends and in the middle, so a copy cut short shows. Changing the middle
  // byte changes the content hash and with it the section name.
  ZeroedBlock block = ZeroedBlock::allocate(nnue::IMAGE_BYTES);
  EXPECT_TRUE(block);
  block.data()[0] = std::byte{0x5A};
  block.data()[nnue::IMAGE_BYTES / 2] = std::byte{variant};
  block.data()[nnue::IMAGE_BYTES - 1] = std::byte{0xA5};
  return block;
}

// A program path of its own per test, so that tests running at once never meet in one section.
SharingSettings unique_sharing() {
  // The path enters the section name as a hash. The process id separates test programs running at
  // once, and the serial separates calls within one test, as in a loop over cases.
  static std::atomic<int> serial{0};
  return {true, "/tavum-test/" + std::to_string(getpid()) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/" +
                    std::to_string(serial++) + "/TavumEngine"};
}

// Works out the name independently of the storage, content hash first and path hash second, so a
// test can occupy the section before anything is installed.
std::string name_for(const ZeroedBlock& image, const SharingSettings& sharing) {
  return shared_section_name(murmur_hash64a({image.data(), nnue::IMAGE_BYTES}),
                             murmur_hash64a_signed_tail(std::as_bytes(std::span(sharing.program_path))));
}

bool section_exists(const std::string& name) {
  struct stat st{};
  return stat(("/dev/shm" + name).c_str(), &st) == 0;
}

// Leaves a foreign object under a name, as another program or user might; removed at the end.
class ForeignObject {
 public:
  ForeignObject(std::string name, mode_t mode, off_t size) : name_(std::move(name)) {
    fd_ = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    EXPECT_GE(fd_, 0);
    // The mode given to shm_open passes through the umask; without this call 0644 could come out
    // as 0600, which the section code accepts.
    fchmod(fd_, mode);
    EXPECT_EQ(ftruncate(fd_, size), 0);
  }
  ForeignObject(const ForeignObject&) = delete;
  ForeignObject& operator=(const ForeignObject&) = delete;
  ~ForeignObject() {
    close(fd_);
    shm_unlink(name_.c_str());
  }
  int fd() const { return fd_; }

 private:
  std::string name_;
  int fd_ = -1;
};

TEST(SharedSection, NameFollowsTheNamingRule) {
  EXPECT_EQ(shared_section_name(1, 2), "/qv_1$2$0");
  EXPECT_EQ(shared_section_name(UINT64_MAX, 0), "/qv_18446744073709551615$0$0");
}

// Open-file-description locks belong to each opening, not to the process, so two storages in one
// process count as two users.
TEST(SharedSection, TwoUsersShareOneCopyFilledOnce) {
  const SharingSettings sharing = unique_sharing();
  const std::string name = name_for(test_image(), sharing);
  NetworkStorage first, second;
  first.install(test_image(), sharing);
  ASSERT_EQ(first.kind(), NetworkStorage::Kind::SharedMapping);
  EXPECT_TRUE(first.section()->filled_here());
  EXPECT_EQ(first.section()->name(), name);
  second.install(test_image(), sharing);
  ASSERT_EQ(second.kind(), NetworkStorage::Kind::SharedMapping);
  EXPECT_FALSE(second.section()->filled_here());
  EXPECT_EQ(0, std::memcmp(first.image().bytes(), second.image().bytes(), nnue::IMAGE_BYTES));

  struct stat st{};
  ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), nnue::IMAGE_BYTES + 4);

  // The name stays while a user is left; the last one removes it.
  first.clear();
  EXPECT_TRUE(section_exists(name));
  EXPECT_EQ(second.image().bytes()[0], std::byte{0x5A});
  second.clear();
  EXPECT_FALSE(section_exists(name));
}

TEST(SharedSection, AnotherProcessFindsTheSectionFilled) {
  const SharingSettings sharing = unique_sharing();
  NetworkStorage parent;
  parent.install(test_image(), sharing);
  ASSERT_EQ(parent.kind(), NetworkStorage::Kind::SharedMapping);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NetworkStorage storage;
    storage.install(test_image(), sharing);
    const bool ok = storage.kind() == NetworkStorage::Kind::SharedMapping && !storage.section()->filled_here() &&
                    std::memcmp(storage.image().bytes(), parent.image().bytes(), nnue::IMAGE_BYTES) == 0;
    storage.clear();
    // The result travels in the exit status. _exit also skips the destructor of the child's copy
    // of `parent`: its descriptor shares its locks with the parent process, so detaching it here
    // would drop the parent's users lock as well.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child left first: the section is still there for the parent.
  EXPECT_TRUE(section_exists(parent.section()->name()));
}

// The name joins both hashes, so another path or one changed image byte leads to another name.
// `one` is still attached while `other` fills its own section.
TEST(SharedSection, OtherProgramsAndNetworksGetOtherSections) {
  const SharingSettings sharing = unique_sharing();
  SharingSettings elsewhere = sharing;
  elsewhere.program_path = "/another/folder/TavumEngine";
  EXPECT_NE(name_for(test_image(), sharing), name_for(test_image(), elsewhere));
  EXPECT_NE(name_for(test_image(0), sharing), name_for(test_image(1), sharing));
  NetworkStorage one, other;
  one.install(test_image(0), sharing);
  other.install(test_image(1), sharing);
  ASSERT_EQ(other.kind(), NetworkStorage::Kind::SharedMapping);
  EXPECT_TRUE(other.section()->filled_here());
  EXPECT_EQ(other.image().bytes()[nnue::IMAGE_BYTES / 2], std::byte{1});
}

// Mode 0644 fails the exact test for 0600, and 4096 bytes is neither 0 nor the section's size.
// Both are refused before space is reserved, which would have grown the smaller object.
TEST(SharedSection, ObjectsThatAreNotOursFallBackToAPrivateCopy) {
  struct Case {
    const char* what;
    mode_t mode;
    off_t size;
  };
  const Case cases[] = {
      {"readable by others", 0644, static_cast<off_t>(nnue::IMAGE_BYTES + 4)},
      {"of another size", 0600, 4096},
  };
  for (const Case& c : cases) {
    const SharingSettings sharing = unique_sharing();
    const std::string name = name_for(test_image(), sharing);
    ForeignObject foreign(name, c.mode, c.size);
    NetworkStorage storage;
    storage.install(test_image(), sharing);
    EXPECT_EQ(storage.kind(), NetworkStorage::Kind::PrivateCopy) << c.what;
    EXPECT_EQ(storage.image().bytes()[0], std::byte{0x5A}) << c.what;
    // The foreign object is left as it was.
    struct stat st{};
    ASSERT_EQ(fstat(foreign.fd(), &st), 0);
    EXPECT_EQ(st.st_size, c.size) << c.what;
    EXPECT_EQ(st.st_nlink, 1u) << c.what;
  }
}

TEST(SharedSection, AFilledSectionWithAnotherImageIsNotUsed) {
  const SharingSettings sharing = unique_sharing();
  const std::string name = name_for(test_image(), sharing);
  ForeignObject forged(name, 0600, static_cast<off_t>(nnue::IMAGE_BYTES + 4));
  void* view = mmap(nullptr, nnue::IMAGE_BYTES + 4, PROT_READ | PROT_WRITE, MAP_SHARED, forged.fd(), 0);
  ASSERT_NE(view, MAP_FAILED);
  // With the flag at 1 the section counts as filled, so its bytes are hashed and compared with the
  // content hash. With the flag at 0 the image would be copied over them instead.
  const uint32_t filled = 1;
  std::memcpy(static_cast<std::byte*>(view) + nnue::IMAGE_BYTES, &filled, sizeof filled);
  static_cast<std::byte*>(view)[0] = std::byte{0x77};  // not the image the name promises
  munmap(view, nnue::IMAGE_BYTES + 4);

  NetworkStorage storage;
  storage.install(test_image(), sharing);
  EXPECT_EQ(storage.kind(), NetworkStorage::Kind::PrivateCopy);
  EXPECT_EQ(storage.image().bytes()[0], std::byte{0x5A});
}

// Size 0 is accepted as a section not yet made. Reserving its space yields zero bytes, so the flag
// reads 0 and this user copies the image in.
TEST(SharedSection, ASectionLeftUnfilledIsFilledByTheNextUser) {
  const SharingSettings sharing = unique_sharing();
  const std::string name = name_for(test_image(), sharing);
  {
    // A process that died after creating the object, before sizing and filling it.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0600);
    close(fd);
  }
  NetworkStorage storage;
  storage.install(test_image(), sharing);
  ASSERT_EQ(storage.kind(), NetworkStorage::Kind::SharedMapping);
  EXPECT_TRUE(storage.section()->filled_here());
  storage.clear();
  EXPECT_FALSE(section_exists(name));
}

TEST(SharedSection, ReinstallingReplacesTheNetworkAfterTheNewOneIsIn) {
  const SharingSettings sharing = unique_sharing();
  NetworkStorage storage;
  storage.install(test_image(0), sharing);
  const std::string old_name = storage.section()->name();
  storage.install(test_image(0), sharing);  // the same file loaded again
  ASSERT_EQ(storage.kind(), NetworkStorage::Kind::SharedMapping);
  EXPECT_EQ(storage.section()->name(), old_name);
  EXPECT_TRUE(section_exists(old_name));
  // With sharing off the storage leaves the section, and as its only user it also takes the name
  // away.
  storage.install(test_image(1), SharingSettings{false, ""});
  EXPECT_EQ(storage.kind(), NetworkStorage::Kind::PrivateCopy);
  EXPECT_FALSE(section_exists(old_name));
}

// The environment belongs to the whole process: the variable is cleared first so that an outer
// setting cannot decide the result, and last so that later tests do not inherit it.
TEST(SharedSection, EnvironmentSwitchTurnsSharingOff) {
  unsetenv("TAVUM_ENGINE_NO_SHARED_NETWORK");
  const SharingSettings on = SharingSettings::from_environment();
  EXPECT_TRUE(on.enabled);
  EXPECT_TRUE(on.program_path.ends_with("tavum_engine_tests") || on.program_path.ends_with("_tests"))
      << on.program_path;
  setenv("TAVUM_ENGINE_NO_SHARED_NETWORK", "1", 1);
  EXPECT_FALSE(SharingSettings::from_environment().enabled);
  setenv("TAVUM_ENGINE_NO_SHARED_NETWORK", "", 1);
  EXPECT_TRUE(SharingSettings::from_environment().enabled);
  unsetenv("TAVUM_ENGINE_NO_SHARED_NETWORK");
}

}  // namespace shared_section_test
}  // namespace
}  // namespace engine
