/*
 * Hands each event to a copy of the sink list, in the order the sinks were added, and answers with
 * the first failure after the last sink had its turn. The recorder guards its events and its
 * failure text with a mutex of its own.
 */
#include "src/app/core/event_bus.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tavum::app {

bool is_valid_event_name(std::string_view name) {
  // The empty name needs its own test, since `all_of` is true over an empty range.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

void EventBus::add_sink(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

std::expected<void, std::string> EventBus::emit(std::string_view name, std::string_view payload) const {
  if (!is_valid_event_name(name)) {
    return std::unexpected(fmt::format("invalid event name: {}", name));
  }
  std::vector<std::shared_ptr<EventSink>> sinks;
  {
    // Delivery runs outside the lock: a sink may be slow, and may add sinks itself.
    std::lock_guard lock(mutex_);
    // The copied pointers keep the sinks alive during delivery; a sink added meanwhile gets the
    // next event, not this one.
    sinks = sinks_;
  }
  std::expected<void, std::string> outcome;
  for (const auto& sink : sinks) {
    auto delivered = sink->deliver(name, payload);
    // `outcome` starts as success, so only the first failure is stored: answers of ok, "a", "b"
    // give "a".
    if (!delivered && outcome) outcome = std::move(delivered);
  }
  return outcome;
}

std::expected<void, std::string> RecordingEventSink::deliver(std::string_view name, std::string_view payload) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return std::unexpected(failure_);
  events_.push_back({std::string(name), std::string(payload)});
  return {};
}

std::vector<RecordingEventSink::Event> RecordingEventSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void RecordingEventSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

void RecordingEventSink::fail_with(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

}  // namespace tavum::app
