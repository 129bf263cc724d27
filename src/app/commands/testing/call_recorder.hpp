// Test helpers for the dispatcher: a responder that keeps every answer it gets (to see that a call is
// answered exactly once), arguments from JSON text, and a scripted fake window.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/commands/internal/invocation.hpp"
#include "src/app/commands/internal/window.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands {

inline void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.ok ? "resolved " : "rejected ") << answer.json;
}

}  // namespace tavum::app::commands

namespace tavum::app::commands::testing {

class AnswerLog {
 public:
  Responder responder() {
    return Responder([this](Answer answer) {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(answer));
    });
  }
  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
};

inline Arguments args(std::string_view json_text) {
  std::expected<tavum::json::JsonValue, tavum::json::JsonError> value = tavum::json::parse(json_text);
  EXPECT_TRUE(value.has_value()) << json_text;
  Arguments arguments{std::in_place_index<0>, tavum::json::JsonObject{}};
  if (value) std::get<0>(arguments) = std::move(*value);
  return arguments;
}

// The JSON string of a text, written by the JSON writer so that escapes match the answer's.
inline std::string json_text(std::string_view text) {
  return tavum::json::write(tavum::json::JsonValue(std::string(text)));
}

// Records the operations asked of it; each can be told to fail with a text.
class FakeWindow final : public Window {
 public:
  std::expected<void, std::string> minimize() override { return step("minimize", minimize_error); }
  std::expected<bool, std::string> is_maximized() override {
    operations.emplace_back("is_maximized");
    if (maximized_error) return std::unexpected(*maximized_error);
    return maximized;
  }
  std::expected<void, std::string> maximize() override {
    auto done = step("maximize", maximize_error);
    if (done) maximized = true;
    return done;
  }
  std::expected<void, std::string> unmaximize() override {
    auto done = step("unmaximize", unmaximize_error);
    if (done) maximized = false;
    return done;
  }
  std::expected<void, std::string> close() override { return step("close", close_error); }

  bool maximized = false;
  std::optional<std::string> minimize_error, maximized_error, maximize_error, unmaximize_error, close_error;
  std::vector<std::string> operations;

 private:
  std::expected<void, std::string> step(std::string name, const std::optional<std::string>& error) {
    operations.push_back(std::move(name));
    if (error) return std::unexpected(*error);
    return {};
  }
};

class FakeWindows final : public Windows {
 public:
  std::shared_ptr<Window> find(std::string_view label) override {
    return label == kMainWindowLabel ? main : nullptr;
  }
  std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>();
};

}  // namespace tavum::app::commands::testing
