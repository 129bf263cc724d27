/*
 * Assembles the program's fixed settings into one value. The version literal is parsed first,
 * because the context carries it both as text and as numbers. The remaining fields are constants,
 * apart from the address of the embedded interface.
 */
#include "src/program/application_context.hpp"

#include <stdexcept>
#include <string_view>

#include "tavum_shell/assets.hpp"

namespace tavum {

shell::ApplicationContext build_application_context() {
  // One literal feeds both version_text and package.version, so the two cannot disagree. It has
  // static storage, so a view of it stays valid after the return.
  constexpr std::string_view kVersion = "1.0.0";
  auto version = shell::parse_version(kVersion);
  if (!version) throw std::logic_error("the application's version text is malformed");
  // The minimum size equals the initial 889 by 609, so the window can grow from there but not
  // shrink below it. `assets` holds an address, so its target must outlive the context.
  return shell::ApplicationContext{
      .product_name = "Tavum",
      .version_text = kVersion,
      .identifier = "Tavum",
      .desktop_application_id = "app.tavum.Tavum",
      .package =
          {
              .name = "Tavum",
              .version = *version,
              .authors = "mor-vek",
              .description = "盤翠 — 棋譜と検討のための将棋GUI",
              .build_name = "tavum",
          },
      .window =
          {
              .label = "main",
              .page = "/index.html",
              .title = "盤翠",
              .width = 889,
              .height = 609,
              .min_width = 889,
              .min_height = 609,
              .centred = true,
              .resizable = true,
              .decorated = false,
              .native_file_drop = true,
          },
      .security = {.content_security_policy =
                       "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
                       "font-src 'self'; media-src 'self' blob:; connect-src 'self'; object-src 'none'; "
                       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
      .update_manifest_path = "/updater/latest.json",
      .assets = &shell::embedded_assets(),
  };
}

}  // namespace tavum
