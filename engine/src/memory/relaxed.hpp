// Lock-free shared tables (the transposition table, the search histories of a node) are read and written
// by every search thread at once. Each field is accessed on its own through these relaxed atomic
// operations, which cost the same as plain moves on x86-64 but make the races defined, so the sanitizers
// can watch the search. Readers live with entries mixed from two writers.
//
//   uint16_t key = relaxed_load(entry.key16);
//   relaxed_store(entry.depth8, uint8_t{12});
#pragma once

#include <atomic>
#include <type_traits>

namespace engine {

template <class T>
T relaxed_load(const T& field) {
  static_assert(std::is_trivially_copyable_v<T> && std::atomic_ref<T>::is_always_lock_free);
  // atomic_ref has no const form before C++26; a load does not write.
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void relaxed_store(T& field, std::type_identity_t<T> value) {
  static_assert(std::is_trivially_copyable_v<T> && std::atomic_ref<T>::is_always_lock_free);
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

}  // namespace engine
