#include "engine/registry.hpp"

namespace engine {

std::vector<EngineEntry>& engine_registry() {
  // Made on first use, so a registration during start-up initialisation never finds it unbuilt.
  static std::vector<EngineEntry> entries;
  return entries;
}

void register_engine(std::function<void()> callable, std::string name, int32_t priority) {
  engine_registry().push_back({std::move(callable), std::move(name), priority});
}

const EngineEntry* choose_engine(const std::vector<EngineEntry>& entries) {
  const EngineEntry* chosen = nullptr;
  for (const EngineEntry& entry : entries)
    if (chosen == nullptr || entry.priority > chosen->priority) chosen = &entry;
  return chosen;
}

}  // namespace engine
