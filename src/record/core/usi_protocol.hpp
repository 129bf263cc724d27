// The USI protocol library (usi/, namespace ::usi) as the application names it:
// `usi_protocol::SearchInfo` anywhere in tavum, so that its names never need the leading `::` that
// tells them apart from the engine client's own (tavum::shogi::usi).
#pragma once

namespace usi {}

namespace tavum {
namespace usi_protocol = ::usi;
}  // namespace tavum
