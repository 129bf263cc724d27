/*
 * Drives an emission from the collected kinds through the JSON text to recording sinks, and parses
 * the text back so that the checks do not depend on the order of the list. It also covers a sink
 * that fails, the name rule and a handle without a bus.
 */
#include "src/app/core/emit.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tavum_json/json.hpp"

namespace tavum::app {
namespace {
namespace emit_test {

// The store stays null because the emission reads only the handle's `events`. Each case builds its
// own, so its recorder starts empty.
struct Emitted {
  std::shared_ptr<RecordingEventSink> sink = std::make_shared<RecordingEventSink>();
  AppHandle handle{nullptr, std::make_shared<EventBus>(), std::nullopt};
  Emitted() { handle.events->add_sink(sink); }
};

TEST(StateUpdatedEvent, EachKindGoesOutOnceWhateverTheOrderCollected) {
  using K = StateUpdateKind;
  struct Case {
    std::vector<K> collected;
    std::vector<std::string> listed;  // the payload's kinds, in any order
  };
  const Case cases[] = {
      {{K::BoardDesign}, {"BoardDesign"}},
      {{K::Session, K::Session}, {"Session"}},
      {{K::File, K::Session}, {"File", "Session"}},
      {{K::Explorer, K::File, K::Explorer}, {"Explorer", "File"}},
  };
  for (const Case& c : cases) {
    Emitted emitted;
    ASSERT_TRUE(emit_state_updated(state_updated(c.collected), emitted.handle).has_value());
    const auto events = emitted.sink->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "state-updated-event");
    auto payload = json::parse(events[0].payload);
    ASSERT_TRUE(payload.has_value());
    const json::JsonValue* updates = payload->find("updates");
    ASSERT_NE(updates, nullptr);
    // A multiset, so that a kind sent twice fails: Session collected twice must give one
    // "Session", and a plain set would hide the second.
    std::multiset<std::string> got;
    for (const json::JsonValue& kind : updates->as_array()) got.insert(kind.as_string());
    EXPECT_EQ(got, std::multiset<std::string>(c.listed.begin(), c.listed.end()));
  }
}

TEST(StateUpdatedEvent, AFailedDeliveryIsReportedAndTheOtherSinksStillReceive) {
  Emitted emitted;
  auto failing = std::make_shared<RecordingEventSink>();
  failing->fail_with("the web view is gone");
  emitted.handle.events->add_sink(failing);
  auto outcome = emit_state_updated(state_updated({StateUpdateKind::File}), emitted.handle);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), "the web view is gone");
  EXPECT_EQ(emitted.sink->events().size(), 1u);
}

TEST(StateUpdatedEvent, EventNamesAreCheckedAndEmittingBeforeTheBusIsMountedPanics) {
  EXPECT_TRUE(is_valid_event_name("state-updated-event"));
  EXPECT_TRUE(is_valid_event_name("a/b:c_d"));
  EXPECT_FALSE(is_valid_event_name("state updated"));
  EXPECT_FALSE(is_valid_event_name(""));
  // This bus has no sinks, so the failure can come only from the name check; a valid name would
  // succeed here.
  EventBus bus;
  EXPECT_FALSE(bus.emit("bad name", "{}").has_value());
  // A default handle has a null `events`, which the emission tests before it serializes anything.
  AppHandle unmounted;
  EXPECT_ANY_THROW((void)emit_state_updated(state_updated({StateUpdateKind::File}), unmounted));
}

}  // namespace emit_test
}  // namespace
}  // namespace tavum::app
