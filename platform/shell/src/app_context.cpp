#include "tavum_shell/app_context.hpp"

#include <charconv>
#include <stdexcept>

namespace tavum::shell {

std::optional<SemanticVersion> parse_version(std::string_view text) {
  unsigned parts[3]{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return std::nullopt;
      ++at;
    }
    if (at == end || *at < '0' || *at > '9') return std::nullopt;
    auto [next, error] = std::from_chars(at, end, parts[i]);
    if (error != std::errc{}) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return SemanticVersion{parts[0], parts[1], parts[2]};
}

ApplicationContext build_application_context() {
  constexpr std::string_view kVersion = "1.0.0";
  auto version = parse_version(kVersion);
  if (!version) throw std::logic_error("the application's version text is malformed");
  return ApplicationContext{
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
      .assets = &embedded_assets(),
  };
}

}  // namespace tavum::shell
