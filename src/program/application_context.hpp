// The program's identity and its one window as the shells receive them: product name and version,
// package metadata, the main window's settings, the page's security policy, the update endpoint and
// the embedded interface. Built once at start and never changed.
//
//   const shell::ApplicationContext context = build_application_context();
//   context.window.title;   // "盤翠"
#pragma once

#include "tavum_shell/app_context.hpp"

namespace tavum {

// Fails only by a malformed version text, which is a fault of the build.
shell::ApplicationContext build_application_context();

}  // namespace tavum
