/*
 * Tests `OneOf` with two error types, one of which wraps the other. `FetchError` has a plain and a
 * struct kind and must be constructed explicitly; `TaskError` holds a `FetchError` or a
 * cancellation and converts implicitly. The `describe` functions supply the variant names, and the
 * tests check that kind names, debug text and JSON agree with them. The descriptions and sealing
 * macros come before the tests that use them.
 */
#include "tavum_json/one_of.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "tavum_json/json.hpp"

namespace one_of_fixture {

namespace json = tavum::json;

// The enumerators of `Kind` stand in the same order as the alternatives of `Variant`, and
// `describe` lists the variants in that order too. Keep the three aligned when adding a kind.
struct FetchErrorKinds {
  struct Missing {
    // `std::variant` can be compared only if its alternatives can, so even an empty kind defines
    // equality.
    friend bool operator==(const Missing&, const Missing&) = default;
  };
  struct Refused {
    std::string reason;
    friend bool operator==(const Refused&, const Refused&) = default;
  };
  using Variant = std::variant<Missing, Refused>;
  enum class Kind : std::uint8_t { Missing, Refused };
};

class FetchError : public json::OneOf<FetchError, FetchErrorKinds> {
 public:
  using OneOf::OneOf;
};

inline auto describe(json::type_tag<FetchError>) {
  return json::variants<FetchError>(
      {"FetchError", "tavum::fetch", ""}, json::unit_variant<FetchError::Missing>("Missing"),
      json::struct_variant<FetchError::Refused>("Refused", json::field("reason", &FetchError::Refused::reason)));
}

// An error that wraps a lower one, which converts to it by itself.
struct TaskErrorKinds {
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };
  using Variant = std::variant<FetchError, Cancelled>;
};

class TaskError : public json::OneOf<TaskError, TaskErrorKinds, json::FromKind::Implicit> {
 public:
  using OneOf::OneOf;
};

inline auto describe(json::type_tag<TaskError>) {
  // The wrapped error is listed under the name `Fetch`, not under its type name `FetchError`; the
  // tests below depend on that difference.
  return json::variants<TaskError>({"TaskError", "tavum::fetch", ""}, json::newtype_variant<FetchError>("Fetch"),
                                   json::unit_variant<TaskError::Cancelled>("Cancelled"));
}

}  // namespace one_of_fixture

TAVUM_JSON_SEALED(one_of_fixture::FetchError);
TAVUM_JSON_SEALED(one_of_fixture::TaskError);
TAVUM_JSON_SEAL(one_of_fixture::FetchError);
TAVUM_JSON_SEAL(one_of_fixture::TaskError);

namespace one_of_fixture {
namespace {
namespace one_of_test {

TEST(OneOf, KindsNamesAndEquality) {
  const FetchError refused(FetchError::Refused{"busy"});
  EXPECT_EQ(refused.kind(), FetchError::Kind::Refused);
  EXPECT_EQ(refused.kind_name(), "Refused");
  EXPECT_TRUE(refused.is<FetchError::Refused>());
  // An assertion that ends the test on failure, because the next line dereferences the pointer.
  ASSERT_NE(refused.get_if<FetchError::Refused>(), nullptr);
  EXPECT_EQ(refused.get_if<FetchError::Refused>()->reason, "busy");
  EXPECT_EQ(refused.get_if<FetchError::Missing>(), nullptr);
  EXPECT_EQ(FetchError(FetchError::Missing{}).kind_name(), "Missing");

  EXPECT_EQ(refused, FetchError(FetchError::Refused{"busy"}));
  // Same kind but another reason, so equality has to look at the content and not just at the kind.
  EXPECT_NE(refused, FetchError(FetchError::Refused{"closed"}));
  EXPECT_NE(refused, FetchError(FetchError::Missing{}));
}

TEST(OneOf, ConversionFromKinds) {
  // Convertible means implicitly, constructible also covers explicit construction. The pair shows
  // that `FetchError` takes its kinds only when asked to, while `TaskError` with
  // `FromKind::Implicit` takes them silently.
  static_assert(!std::is_convertible_v<FetchError::Missing, FetchError>);
  static_assert(std::is_constructible_v<FetchError, FetchError::Missing>);
  static_assert(!std::is_default_constructible_v<FetchError>);
  static_assert(std::is_convertible_v<FetchError, TaskError>);
  static_assert(std::is_convertible_v<TaskError::Cancelled, TaskError>);

  // Compiles only because of the implicit conversion.
  const TaskError wrapped = FetchError(FetchError::Missing{});
  EXPECT_TRUE(wrapped.is<FetchError>());
  EXPECT_EQ(wrapped.kind_name(), "Fetch");
  const TaskError copied = wrapped;
  EXPECT_EQ(copied, wrapped);
}

TEST(OneOf, DebugTextAndJsonFromTheDescription) {
  const TaskError wrapped = FetchError(FetchError::Refused{"a \"b\""});
  // The debug text nests the variant names and escapes the quotes in the reason, without naming
  // the types `TaskError` or `FetchError`.
  EXPECT_EQ(wrapped.debug(), R"(Fetch(Refused { reason: "a \"b\"" }))");
  EXPECT_EQ(wrapped.debug(), json::debug_text(wrapped));
  EXPECT_EQ(TaskError(TaskError::Cancelled{}).debug(), "Cancelled");

  // A variant with content becomes an object with one key, so wrapping nests two such objects. The
  // unit variant read back below is a bare string.
  EXPECT_EQ(json::serialize(wrapped).value(), R"({"Fetch":{"Refused":{"reason":"a \"b\""}}})");
  const auto back = json::deserialize<TaskError>(R"({"Fetch":"Missing"})");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, TaskError(FetchError(FetchError::Missing{})));
}

}  // namespace one_of_test
}  // namespace
}  // namespace one_of_fixture
