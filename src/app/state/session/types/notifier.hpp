// The session notifier: the one-byte signals through which sessions and their tasks tell the
// interface's forwarder that something changed.
//
//   notify(sender, SessionUpdate::ReviewProgress);   // never waits; dropped once nobody listens
#pragma once

#include <cstdint>

#include "tavum_async/channel.hpp"

namespace tavum::app::state::session {

// What the session notifier carries: the session as a whole changed, or only a review's progress.
enum class SessionUpdate : std::uint8_t { Session = 0, ReviewProgress = 1 };

using SessionNotifier = async::UnboundedSender<SessionUpdate>;

// A closed channel means the interface is gone; the signal is dropped without a report.
inline void notify(SessionNotifier& notifier, SessionUpdate update) {
  (void)notifier.send(update);
}

}  // namespace tavum::app::state::session
