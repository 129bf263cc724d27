// The system clipboard's plain text, as each shell reaches it: the desktop shell through GTK on its
// main thread, the browser shell through the page's own clipboard, tests through a fake. The
// interface sits below both the application, which calls it, and the shells, which implement it.
//
//   clipboard->write_text("lnsgkgsnl/... b - 1", [](std::expected<void, std::string> done) { ... });
//   clipboard->read_text([](std::expected<std::string, std::string> text) { ... });
//
// Each call answers exactly once, on any thread; the error is the platform's own reason.
#pragma once

#include <expected>
#include <functional>
#include <string>

namespace tavum::platform {

class Clipboard {
 public:
  using TextAnswer = std::function<void(std::expected<std::string, std::string>)>;
  using WriteAnswer = std::function<void(std::expected<void, std::string>)>;

  virtual ~Clipboard() = default;
  // The clipboard's text; an error when it holds none or cannot be read.
  virtual void read_text(TextAnswer answer) = 0;
  virtual void write_text(std::string text, WriteAnswer answer) = 0;
};

}  // namespace tavum::platform
