// The session notifier: how sessions and their tasks ask for a "state-updated-event". Apart from the
// session state so that a session kind can name it without including the state that holds it.
//
//   notifier.send(SessionUpdate::Session);   // dropped silently when nobody listens any more
#pragma once

#include <cstdint>

#include "tavum_async/channel.hpp"

namespace tavum::app::state::session {

// What the session notifier carries: the session as a whole changed, or only a review's progress.
enum class SessionUpdate : std::uint8_t { Session = 0, ReviewProgress = 1 };

using SessionNotifier = async::UnboundedSender<SessionUpdate>;

}  // namespace tavum::app::state::session
