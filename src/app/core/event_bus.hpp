// Delivery of the interface's events: each sink (a web view, or a test's recorder) receives the
// event's name and its payload as JSON text. The shell adds a sink per web view.
//
//   auto bus = std::make_shared<EventBus>();
//   auto sink = std::make_shared<RecordingEventSink>();
//   bus->add_sink(sink);
//   bus->emit("state-updated-event", R"({"updates":["File"]})");   // sink->events() holds it
//
// A name may hold only ASCII letters, digits and "-", "/", ":" and "_"; any other name is refused
// before anything is delivered. A sink that fails does not keep the others from receiving the
// event; the first failure is what `emit` answers.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::app {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // The failure's text, for the caller to pass on.
  virtual std::expected<void, std::string> deliver(std::string_view name, std::string_view payload) = 0;
};

class EventBus {
 public:
  void add_sink(std::shared_ptr<EventSink> sink);
  std::expected<void, std::string> emit(std::string_view name, std::string_view payload) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<EventSink>> sinks_;
};

bool is_valid_event_name(std::string_view name);

// Keeps every event it receives; told to, it refuses them with a given text.
class RecordingEventSink final : public EventSink {
 public:
  struct Event {
    std::string name;
    std::string payload;
    friend bool operator==(const Event&, const Event&) = default;
  };

  std::expected<void, std::string> deliver(std::string_view name, std::string_view payload) override;
  std::vector<Event> events() const;
  void clear();
  // Empty: deliver again.
  void fail_with(std::string text);

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::string failure_;
};

}  // namespace tavum::app
