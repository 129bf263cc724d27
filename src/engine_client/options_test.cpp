/*
 * Tests option values from three sides: whether they fit a declaration, what text they become in a
 * command, and how they look in JSON and in the type catalogue. The validation table runs against
 * one shared set of declarations that has an option of each kind, plus variants with missing
 * bounds or choices. The JSON tests pin exact strings in both directions, so a change to a field
 * name, to the order of keys or to how an absent value is written shows up here.
 */
#include "src/engine_client/options.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::usi {
namespace {
namespace options_test {

using usi_protocol::OptionKind;

// The declarations the validation table refers to by name. A Spin is written as default, minimum,
// maximum, so the two empty values of MaxOnly are its default and its minimum.
Options declared_options() {
  Options options;
  options.declare(OptionKey{"USI_Hash"}, OptionKind(OptionKind::Spin{256, 1, 1024}));
  options.declare(OptionKey{"MaxOnly"}, OptionKind(OptionKind::Spin{std::nullopt, std::nullopt, 10}));
  options.declare(OptionKey{"Unbounded"}, OptionKind(OptionKind::Spin{}));
  options.declare(OptionKey{"USI_Ponder"}, OptionKind(OptionKind::Check{true}));
  options.declare(OptionKey{"NumaPolicy"}, OptionKind(OptionKind::Combo{"auto", {"none", "auto", "system", "hardware"}}));
  // Has no choices at all, so even the empty text must be refused.
  options.declare(OptionKey{"NoChoices"}, OptionKind(OptionKind::Combo{}));
  options.declare(OptionKey{"Clear Hash"}, OptionKind(OptionKind::Button{}));
  options.declare(OptionKey{"BookFile"}, OptionKind(OptionKind::String{"book.db"}));
  options.declare(OptionKey{"EvalDir"}, OptionKind(OptionKind::Filename{"eval"}));
  return options;
}

TEST(OptionsValidateTest, EachKind) {
  struct Case {
    std::string key;
    OptionValue value;
    std::optional<OptionWarning> warning;
  };
  constexpr auto kInvalid = OptionWarning::InvalidValue;
  constexpr auto kUnsupported = OptionWarning::Unsupported;
  // Each row gives a name, a value and the expected warning, where nullopt means the value fits.
  // The row with a line break in its name expects InvalidValue although no such option is
  // declared, because control characters are checked before the lookup. The text with a zero byte
  // needs its explicit length 3, as a plain literal would end at "a". The byte 0x7F in the last
  // row passes, since only values below 0x20 are refused.
  const std::vector<Case> cases = {
      // Names are compared byte for byte.
      {"usi_hash", OptionValue::integer(256), kUnsupported},
      {"USI_Hash ", OptionValue::integer(256), kUnsupported},
      {"Threads", OptionValue::integer(4), kUnsupported},
      // Spin: inclusive bounds, undeclared bounds do not limit, no conversion from text.
      {"USI_Hash", OptionValue::integer(1), std::nullopt},
      {"USI_Hash", OptionValue::integer(1024), std::nullopt},
      {"USI_Hash", OptionValue::integer(0), kInvalid},
      {"USI_Hash", OptionValue::integer(1025), kInvalid},
      {"USI_Hash", OptionValue::text("1024"), kInvalid},
      {"USI_Hash", OptionValue::boolean(true), kInvalid},
      {"MaxOnly", OptionValue::integer(std::numeric_limits<std::int32_t>::min()), std::nullopt},
      {"MaxOnly", OptionValue::integer(11), kInvalid},
      {"Unbounded", OptionValue::integer(std::numeric_limits<std::int32_t>::max()), std::nullopt},
      {"Unbounded", OptionValue::integer(std::numeric_limits<std::int32_t>::min()), std::nullopt},
      // Check.
      {"USI_Ponder", OptionValue::boolean(false), std::nullopt},
      {"USI_Ponder", OptionValue::text("true"), kInvalid},
      {"USI_Ponder", OptionValue::integer(1), kInvalid},
      // Combo: one of the choices, byte for byte; none without choices.
      {"NumaPolicy", OptionValue::text("auto"), std::nullopt},
      {"NumaPolicy", OptionValue::text("hardware"), std::nullopt},
      {"NumaPolicy", OptionValue::text("Auto"), kInvalid},
      {"NumaPolicy", OptionValue::text(""), kInvalid},
      {"NumaPolicy", OptionValue::integer(0), kInvalid},
      {"NoChoices", OptionValue::text(""), kInvalid},
      // Button, String, Filename: any text, the empty one included.
      {"Clear Hash", OptionValue::text(""), std::nullopt},
      {"BookFile", OptionValue::text(""), std::nullopt},
      {"BookFile", OptionValue::text("my book.db"), std::nullopt},
      {"EvalDir", OptionValue::text("/opt/eval dir/"), std::nullopt},
      {"EvalDir", OptionValue::boolean(true), kInvalid},
      {"BookFile", OptionValue::integer(3), kInvalid},
      // A control character in a name or text could start a second command line.
      {"BookFile", OptionValue::text("a.db\nquit"), kInvalid},
      {"BookFile", OptionValue::text("a.db\r"), kInvalid},
      {"BookFile", OptionValue::text("a\tb"), kInvalid},
      {"BookFile", OptionValue::text(std::string("a\0b", 3)), kInvalid},
      {"BookFile", OptionValue::text("\x1b[0m"), kInvalid},
      {"USI_Hash\nsetoption name Threads", OptionValue::integer(256), kInvalid},
      // Other characters are text like any other.
      {"BookFile", OptionValue::text("棋譜\u3000定跡\x7f"), std::nullopt},
  };
  const Options options = declared_options();
  for (const Case& c : cases) {
    // The key and value go into the failure message because the rows carry no description of their
    // own.
    EXPECT_EQ(options.validate(OptionKey{c.key}, c.value), c.warning)
        << c.key << " = " << tavum::json::debug_text(c.value);
  }
  // With nothing declared, a harmless name and value still get a warning: the option is unknown.
  EXPECT_EQ(Options{}.validate(OptionKey{"USI_Hash"}, OptionValue::integer(1)), kUnsupported);
}

TEST(OptionsTest, LaterDeclarationReplacesEarlier) {
  Options options;
  options.declare(OptionKey{"X"}, OptionKind(OptionKind::Spin{1, 0, 2}));
  options.declare(OptionKey{"X"}, OptionKind(OptionKind::Check{false}));
  EXPECT_EQ(options.size(), 1u);
  // A flag fits only the later Check declaration; had the Spin stayed, this would be InvalidValue.
  EXPECT_EQ(options.validate(OptionKey{"X"}, OptionValue::boolean(true)), std::nullopt);
}

TEST(OptionValueTest, UsiText) {
  EXPECT_EQ(OptionValue::boolean(true).to_usi_string(), "true");
  EXPECT_EQ(OptionValue::boolean(false).to_usi_string(), "false");
  EXPECT_EQ(OptionValue::integer(-5).to_usi_string(), "-5");
  EXPECT_EQ(OptionValue::integer(256).to_usi_string(), "256");
  // The lowest 32-bit value has no positive counterpart in its type, so it would catch a
  // conversion that negates the number first.
  EXPECT_EQ(OptionValue::integer(std::numeric_limits<std::int32_t>::min()).to_usi_string(), "-2147483648");
  // Blanks at the ends and double blanks are part of the value and must not be trimmed or merged.
  EXPECT_EQ(OptionValue::text(" with  blanks ").to_usi_string(), " with  blanks ");
}

// Covers the JSON form of a single value, then of maps, warnings, declarations and keys. A value
// is an object with exactly one member, whose name tells the type.
TEST(OptionValueTest, JsonForms) {
  EXPECT_EQ(*json::serialize(OptionValue::text("a")), R"({"Str":"a"})");
  EXPECT_EQ(*json::serialize(OptionValue::integer(256)), R"({"Int":256})");
  EXPECT_EQ(*json::serialize(OptionValue::boolean(true)), R"({"Bool":true})");
  EXPECT_EQ(*json::deserialize<OptionValue>(R"({"Int":256})"), OptionValue::integer(256));
  EXPECT_EQ(*json::deserialize<OptionValue>("{\n  \"Bool\" : true\n}"), OptionValue::boolean(true));
  EXPECT_EQ(*json::deserialize<OptionValue>(R"({"Str":""})"), OptionValue::text(""));
  // The lower end of the 32-bit range is still accepted; the first refused text below lies beyond
  // the upper end, 2147483647.
  EXPECT_EQ(*json::deserialize<OptionValue>(R"({"Int":-2147483648})"), OptionValue::integer(-2147483648));
  // Refused are numbers out of range or with a fraction, a payload of the wrong type, an unknown
  // variant name, a bare string or number without the wrapping object, and an object with two
  // members or none.
  for (std::string_view refused : {R"({"Int":3000000000})", R"("Int")", R"("Str")", R"("text")", R"({"Int":"5"})",
                                   R"({"Bool":1})", R"({"Str":5})", R"({"Float":1.5})", R"({"Int":1.5})",
                                   R"({"Int":1,"Bool":true})", R"({})", R"(256)"}) {
    EXPECT_FALSE(json::deserialize<OptionValue>(refused).has_value()) << refused;
  }

  // Entered with USI_Hash first but written with BookFile first: the map sorts by the bytes of the
  // name, and "B" comes before "U". Each key becomes a plain member name, with no object around
  // it.
  std::map<OptionKey, OptionValue> values = {{OptionKey{"USI_Hash"}, OptionValue::integer(256)},
                                             {OptionKey{"BookFile"}, OptionValue::text("")}};
  EXPECT_EQ(*json::serialize(values), R"({"BookFile":{"Str":""},"USI_Hash":{"Int":256}})");
  EXPECT_EQ(*json::deserialize<decltype(values)>(R"({"BookFile":{"Str":""},"USI_Hash":{"Int":256}})"), values);

  EXPECT_EQ(*json::serialize(OptionWarning::InvalidValue), R"("InvalidValue")");
  EXPECT_EQ(*json::deserialize<OptionWarning>(R"("Unsupported")"), OptionWarning::Unsupported);

  Options options;
  // The missing minimum and the Check without a default must appear as null in the JSON, not be
  // left out.
  options.declare(OptionKey{"USI_Hash"}, OptionKind(OptionKind::Spin{256, std::nullopt, 1024}));
  options.declare(OptionKey{"Ponder"}, OptionKind(OptionKind::Check{}));
  constexpr std::string_view kOptionsJson =
      R"({"Ponder":{"Check":{"default":null}},"USI_Hash":{"Spin":{"default":256,"min":null,"max":1024}}})";
  EXPECT_EQ(*json::serialize(options), kOptionsJson);
  // Reading the text back must give equal declarations, so null has to return as an absent bound
  // or default.
  EXPECT_EQ(*json::deserialize<Options>(kOptionsJson), options);
  EXPECT_EQ(*json::serialize(OptionKey{"USI_Hash"}), R"("USI_Hash")");
}

// Checks what the catalogue records about the four types: the module, the documentation and the
// shape. The documentation is compared exactly, including the blank at its start, so a changed
// text in the header has to be changed here as well.
TEST(OptionTypesTest, CatalogueEntries) {
  json::TypeCatalogue catalogue;
  struct Expected {
    json::TypeRef ref;
    std::string documentation;
  };
  const std::vector<Expected> expected = {
      {catalogue.type_reference<OptionKey>(), " USIエンジンのオプションキー\n\n オプション名を表す文字列のラッパー型です。"},
      {catalogue.type_reference<Options>(),
       " USIエンジンのオプション一覧\n\n エンジンが対応しているオプションの名前と種別のマップです。"},
      {catalogue.type_reference<OptionValue>(),
       " USIエンジンのオプション値\n\n エンジンに設定できるオプションの値を表現します。\n"
       " USIプロトコルで定義される各オプション型に対応します。"},
      {catalogue.type_reference<OptionWarning>(),
       " USIエンジンのオプション設定時の警告\n\n オプションを設定する際に発生する可能性のある警告です。"},
  };
  for (const Expected& e : expected) {
    const json::TypeEntry* entry = catalogue.find(e.ref);
    // Stops the test here, since the pointer is dereferenced in the next checks.
    ASSERT_NE(entry, nullptr) << e.ref.name;
    EXPECT_EQ(entry->identity.module, "tavum_lib::shogi::usi");
    EXPECT_EQ(entry->documentation, e.documentation);
  }
  const auto* options = catalogue.find(catalogue.type_reference<Options>());
  // The declared options appear as the map they wrap, and its key and value keep their own type
  // names instead of being expanded. The get throws, and so fails the test, if the shape is not a
  // newtype.
  EXPECT_EQ(json::to_notation(std::get<json::NewtypeShape>(options->shape).inner), "map `OptionKey` → `OptionKind`");

  const auto* value = catalogue.find(catalogue.type_reference<OptionValue>());
  // Variants come in the order the header describes them, Str, Int, Bool, and the indexes below
  // rely on it.
  const auto& variants = std::get<json::EnumShape>(value->shape).variants;
  // The count is asserted before indexing, so a missing variant ends the test instead of reading
  // past the end.
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(variants[0].name, "Str");
  EXPECT_EQ(variants[0].documentation, " 文字列値（String型、Filename型、Combo型、Button型のオプションに使用）");
  // The payload is the bare 32-bit number, not the struct around it, which matches the form
  // {"Int":256}.
  EXPECT_EQ(json::to_notation(variants[1].payload.at(0)), "integer (i32)");
  EXPECT_EQ(variants[1].documentation, " 整数値（Spin型のオプションに使用）");
  EXPECT_EQ(variants[2].name, "Bool");
  EXPECT_EQ(variants[2].documentation, " 真偽値（Check型のオプションに使用）");

  const auto* warning = catalogue.find(catalogue.type_reference<OptionWarning>());
  const auto& warnings = std::get<json::EnumShape>(warning->shape).variants;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].name, "Unsupported");
  EXPECT_EQ(warnings[0].documentation, " エンジンが対応していないオプション");
  EXPECT_EQ(warnings[1].name, "InvalidValue");
  EXPECT_EQ(warnings[1].documentation, " オプションの型や範囲に合わない無効な値");
}

}  // namespace options_test
}  // namespace
}  // namespace tavum::shogi::usi
