// The rules library (shogi/, namespace ::shogi) as the application names it: `rules::Position`
// inside tavum::shogi, `shogi::rules::Position` elsewhere in tavum, so that its names never need the
// leading `::` that tells them apart from tavum::shogi's own.
#pragma once

namespace shogi {}

namespace tavum::shogi {
namespace rules = ::shogi;
}  // namespace tavum::shogi
