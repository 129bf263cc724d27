// The window plugin's calls where there is no window of our own (the browser shell): each is
// answered as a no-op, with the answer the page expects, and written to the log at debug level.
// The page's dragging, title and close calls then work the same in both shells.
#pragma once

#include <optional>
#include <string_view>

#include "tavum_shell/bridge.hpp"

namespace tavum::shell {

// None for any name outside the window plugin.
std::optional<Answer> answer_windowless_call(std::string_view name);

}  // namespace tavum::shell
