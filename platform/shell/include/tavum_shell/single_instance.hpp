// One running instance per user without a session bus: the first launch listens on a Unix socket in
// a private folder (mode 0700, ours) under $XDG_RUNTIME_DIR; a later launch finds it, asks it to
// present its window and ends.
//
//   auto claim = claim_single_instance(*instance_folder(app_id), [&] { present_on_main_thread(); });
//   if (!claim) -> log claim.error(), run alone;
//   else if (std::holds_alternative<HandedOver>(*claim)) -> exit 0;
//   else keep the InstanceListener alive while the window runs.
//
// Who is first is decided by an exclusive lock on a file in the folder, held for the first
// instance's life, so two launches at once cannot both listen; a socket left by a dead instance is
// replaced. Only peers whose SO_PEERCRED uid is ours are heard, and only the exact line "present";
// anything else is refused and logged.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavum::shell {

// The first instance's end: serves second launches on a thread of its own until destroyed, then
// removes its socket and lets the next launch be first.
class InstanceListener {
 public:
  class Impl;
  explicit InstanceListener(std::unique_ptr<Impl> impl);
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  const std::filesystem::path& socket_path() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// A running instance took our "present": this launch has nothing more to do.
struct HandedOver {};

using InstanceClaim = std::variant<std::unique_ptr<InstanceListener>, HandedOver>;

// `on_present` runs on the listener's thread, once per accepted "present", before the peer is
// answered. Errors (an unsafe folder or socket, a running instance that does not answer) are texts
// for the log; nothing of a foreign or unexpected file is removed.
std::expected<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& folder,
                                                                std::function<void()> on_present);

// $XDG_RUNTIME_DIR/<app id>; none when the variable is unset or not an absolute path.
std::optional<std::filesystem::path> instance_folder(std::string_view app_id);

enum class PeerVerdict { Presented, WrongUser, Malformed };

// Answers one connected peer: its uid must be `expected_uid` and its message exactly "present\n".
PeerVerdict answer_peer(int connection, uid_t expected_uid, const std::function<void()>& on_present);

}  // namespace tavum::shell
