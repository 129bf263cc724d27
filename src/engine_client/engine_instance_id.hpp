// The identifier of one started engine: a random UUID of version 4. Log lines name an engine by its
// log form, "EngineInstanceId(1b4e28ba-2fa1-41d2-883f-0016d3cca427)".
//
//   EngineInstanceId id = EngineInstanceId::generate();
//   log::info(kTarget, "engine started: id={}", id.log_form());
#pragma once

#include <string>

#include "src/util/uuid.hpp"

namespace tavum::shogi::usi {

class EngineInstanceId {
 public:
  static EngineInstanceId generate() { return EngineInstanceId(util::random_uuid()); }
  explicit EngineInstanceId(util::UuidBytes bytes) : bytes_(bytes) {}

  const util::UuidBytes& bytes() const { return bytes_; }
  // The lowercase hyphenated form, 36 characters.
  std::string text() const { return util::uuid_text(bytes_); }
  std::string log_form() const { return "EngineInstanceId(" + text() + ")"; }

  friend bool operator==(const EngineInstanceId&, const EngineInstanceId&) = default;

 private:
  util::UuidBytes bytes_;
};

}  // namespace tavum::shogi::usi
