/*
 * Repeats the shared random-walk check with twenty seeds, 100 through 119, passing 400 where the
 * quick test passes 100.
 */
#include <gtest/gtest.h>

#include "src/app/state/workspace/legal/walk_check.hpp"

namespace tavum::app::state::workspace::legal {
namespace {
namespace legal_workspace_slow_test {

TEST(LegalWorkspaceLongWalk, ManyLongWalks) {
  for (unsigned seed = 100; seed < 120; ++seed)
    test_walk::check_random_walk(seed, 400);
}

}  // namespace legal_workspace_slow_test
}  // namespace
}  // namespace tavum::app::state::workspace::legal
