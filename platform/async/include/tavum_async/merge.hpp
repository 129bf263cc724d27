// Feeding several sources into one event queue, so that a task waits on one channel only.
//
//   using Event = std::variant<Tick, SearchCommand, std::string>;
//   auto [events_tx, events] = tavum::async::bounded_channel<Event>(16);
//   runtime.spawn(tavum::async::forward(std::move(commands), events_tx, [](SearchCommand c) { return Event(c); }));
//   runtime.spawn(tavum::async::forward(std::move(lines), events_tx, [](std::string l) { return Event(std::move(l)); }));
//   runtime.spawn(tavum::async::forward_ticks(Interval(clock, 100ms), events_tx, [](TimePoint) { return Event(Tick{}); }));
//   while (auto event = co_await events.receive_until(deadline)) ...
//
// Each feeder moves every value of its source into the queue in order, waiting while a bounded
// queue is full (so back-pressure reaches the source), and ends when its source is closed or the
// queue's receiver is gone. A value is never dropped between the two: it is either still in the
// source or already in the queue. The queue closes once every feeder (and every other sender) is gone.
#pragma once

#include <utility>

#include "tavum_async/channel.hpp"
#include "tavum_async/task.hpp"
#include "tavum_async/timer.hpp"

namespace tavum::async {

namespace detail {
template <class E>
Task<bool> put(Sender<E>& sink, E event) {
  auto sent = co_await sink.send(std::move(event));
  co_return sent.has_value();
}
template <class E>
Task<bool> put(UnboundedSender<E>& sink, E event) {
  co_return sink.send(std::move(event)).has_value();
}
}  // namespace detail

template <class T, class Sink, class F>
Task<void> forward(Receiver<T> source, Sink sink, F to_event) {
  while (auto value = co_await source.receive()) {
    if (!co_await detail::put(sink, to_event(std::move(*value)))) co_return;
  }
}

template <class Sink, class F>
Task<void> forward_ticks(Interval ticks, Sink sink, F to_event) {
  while (true) {
    const TimePoint due = co_await ticks.tick();
    if (!co_await detail::put(sink, to_event(due))) co_return;
  }
}

}  // namespace tavum::async
