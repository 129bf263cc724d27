// The web view's versions for the bug report: the WebKitGTK the program was built against, and the
// one loaded at run time.
//
//   desktop::webkit_build_version();     // "2.50.1"
//   desktop::webkit_runtime_version();   // "2.50.4"
#pragma once

#include <string>

namespace tavum::desktop {

std::string webkit_build_version();
std::string webkit_runtime_version();

}  // namespace tavum::desktop
