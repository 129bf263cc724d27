// The engines this program can run, registered during start-up initialisation; the program entry runs
// the one of highest priority (the first registered among equals).
//
//   namespace { const EngineRegistration mine{run_engine, "MikazentaEngine", 0}; }   // at namespace scope
//   const EngineEntry* entry = choose_engine(engine_registry());
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct EngineEntry {
  std::function<void()> callable;
  std::string name;
  int32_t priority = 0;
};

// The process-wide list, made on first use, in registration order.
std::vector<EngineEntry>& engine_registry();

void register_engine(std::function<void()> callable, std::string name, int32_t priority);

// Registers an engine when a static object of this type is initialised.
struct EngineRegistration {
  EngineRegistration(std::function<void()> callable, std::string name, int32_t priority) {
    register_engine(std::move(callable), std::move(name), priority);
  }
};

// The entry of highest priority, the first registered among equal priorities; null for an empty list.
const EngineEntry* choose_engine(const std::vector<EngineEntry>& entries);

}  // namespace engine
