// The network image in a POSIX shared-memory object, so that engine processes of one program file and
// one network keep a single copy. The object is trusted only when it is ours: created with mode 0600,
// an existing one accepted only with our uid, mode 0600 and the section's size; its space is reserved
// before it is mapped, and an image another process filled is checked against the content hash in its
// name. One process fills it while holding the section's fill lock; the last user removes the name.
//
//   std::string name = shared_section_name(content_hash, path_hash);
//   if (auto section = SharedNetworkSection::attach(name, image, content_hash)) use(section->image());
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

// "/qv_<content hash>$<path hash>$0", the numbers in unsigned decimal.
std::string shared_section_name(uint64_t content_hash, uint64_t path_hash);

class SharedNetworkSection {
 public:
  // The section of that name holding `image`: created and filled, or an existing one that holds it
  // already. Nothing when any step fails; the caller then keeps a private copy.
  static std::optional<SharedNetworkSection> attach(const std::string& name, std::span<const std::byte> image,
                                                    uint64_t content_hash);
  SharedNetworkSection(SharedNetworkSection&& other) noexcept;
  SharedNetworkSection& operator=(SharedNetworkSection&& other) noexcept;
  SharedNetworkSection(const SharedNetworkSection&) = delete;
  SharedNetworkSection& operator=(const SharedNetworkSection&) = delete;
  // Unmaps the view; the last user of the section also removes its name.
  ~SharedNetworkSection();

  const std::byte* image() const { return view_; }
  const std::string& name() const { return name_; }
  // Whether this attach copied the image in (false: another user had filled it).
  bool filled_here() const { return filled_here_; }

 private:
  SharedNetworkSection(int fd, std::byte* view, std::string name, bool filled_here)
      : fd_(fd), view_(view), name_(std::move(name)), filled_here_(filled_here) {}
  void detach();

  int fd_ = -1;
  std::byte* view_ = nullptr;
  std::string name_;
  bool filled_here_ = false;
};

}  // namespace engine
