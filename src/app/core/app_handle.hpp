// What the application's code reaches through the framework: the settings store, the event bus and
// the folder of the resources shipped beside the program. Copies share everything.
//
//   AppHandle handle{std::make_shared<store::StorePlugin>(options), std::make_shared<EventBus>(), folder};
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "src/app/core/event_bus.hpp"
#include "src/app/store/store_plugin.hpp"

namespace tavum::app {

struct AppHandle {
  std::shared_ptr<store::StorePlugin> store;
  // Absent until the setup step mounts it; emitting before then is a programming error.
  std::shared_ptr<EventBus> events;
  // Absent when the platform could not tell where the program's resources are.
  std::optional<std::filesystem::path> resource_folder;
};

}  // namespace tavum::app
