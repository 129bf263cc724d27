// The interface forms of the engine profiles and of their settings file's contents: each written as its
// exact JSON, read back by both readers and shown by its debug text; the settings reader's refusals.
#include "src/app/interface_types_testing.hpp"

namespace tavum::app {
namespace {
namespace interface_types_engine_profiles_test {

using namespace interface_types_testing;  // NOLINT(google-build-using-namespace): the names under test

// The members are given by position, in the order the JSON lists them: id, name, path, info,
// option values, option warnings, builtin. A default-made EngineInfo is the "PathNotSet" state,
// which goes with the missing path. Each call returns a fresh entry, so a test may change its
// copy.
EngineProfileEntry builtin_profile() {
  return EngineProfileEntry{EngineProfileId(kBuiltinEngineId),
                            std::string(kBuiltinEngineName),
                            std::nullopt,
                            EngineInfo{},
                            {},
                            {},
                            true};
}

// The interface form carries info, warnings and the builtin flag; the stored form has none of
// these and keeps only id, name, path and option values. A member added to one of them must be
// added to that type's JSON and debug text here.
TEST(AppInterfaceTypes, EngineProfilesWrittenReadBackAndShown) {
  // Starting from the built-in entry and replacing each member in turn gives a second case that
  // differs from the first everywhere, so a member that is always written with its default cannot
  // pass both.
  EngineProfileEntry fetched = builtin_profile();
  fetched.id = EngineProfileId(std::string("4f1c2b9e-3d7a-4e5f-9a8b-0c1d2e3f4a5b"));
  fetched.name = "外部";
  fetched.path = "/usr/games/gpsusi";
  fetched.builtin = false;
  // A variant with contents is written as an object under its name, {"Fetched":{...}}, whereas
  // "PathNotSet" is a bare string. The empty author must still appear, as null.
  fetched.info = EngineInfo(EngineInfo::Fetched{"gpsshogi", std::nullopt, {}});
  namespace engine_usi = tavum::shogi::usi;
  // The key becomes a JSON member name and the value keeps its kind: 256 is written {"Int":256}
  // and shown as Int(256).
  fetched.option_values.emplace(engine_usi::OptionKey("USI_Hash"), engine_usi::OptionValue::integer(256));
  // The warning sits in a map of its own under the same key and does not displace the value: both
  // appear in the expected JSON.
  fetched.option_warnings.emplace(engine_usi::OptionKey("USI_Hash"), engine_usi::OptionWarning::Unsupported);

  const tavum::testing::FormCase cases[] = {
      // Engine profiles: the built-in profile first, without a path.
      form(
          EngineProfilesSnapshot{{builtin_profile()}},
          R"({"profiles":[{"id":"tavum-builtin","name":"Tavum Engine v1","path":null,"info":"PathNotSet",)"
          R"("option_values":{},"option_warnings":{},"builtin":true}]})",
          R"(EngineProfilesSnapshot { profiles: [EngineProfileEntry { id: EngineProfileId("tavum-builtin"), )"
          R"(name: EngineProfileName("Tavum Engine v1"), path: None, info: PathNotSet, option_values: {}, )"
          "option_warnings: {}, builtin: true }] }"),
      // An engine that sent no author line: author null.
      form(
          fetched,
          R"({"id":"4f1c2b9e-3d7a-4e5f-9a8b-0c1d2e3f4a5b","name":"外部","path":"/usr/games/gpsusi",)"
          R"("info":{"Fetched":{"engine_name":"gpsshogi","author":null,"options":{}}},)"
          R"("option_values":{"USI_Hash":{"Int":256}},"option_warnings":{"USI_Hash":"Unsupported"},"builtin":false})",
          R"(EngineProfileEntry { id: EngineProfileId("4f1c2b9e-3d7a-4e5f-9a8b-0c1d2e3f4a5b"), name: )"
          R"(EngineProfileName("外部"), path: Some("/usr/games/gpsusi"), info: Fetched { engine_name: "gpsshogi", )"
          R"(author: None, options: Options({}) }, option_values: {OptionKey("USI_Hash"): Int(256)}, )"
          R"(option_warnings: {OptionKey("USI_Hash"): Unsupported}, builtin: false })"),
      form(
          PersistedEngineProfiles{{PersistedEngineProfile{
              EngineProfileId(kBuiltinEngineId), "Tavum Engine v1", std::nullopt, {}}}},
          R"({"profiles":[{"id":"tavum-builtin","name":"Tavum Engine v1","path":null,"option_values":{}}]})",
          R"(PersistedEngineProfiles { profiles: [PersistedEngineProfile { id: EngineProfileId("tavum-builtin"), )"
          R"(name: EngineProfileName("Tavum Engine v1"), path: None, option_values: {} }] })"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

// The two cases differ in what may be absent: a profile without path reads as having none, while
// one without option_values is refused even though its path is given. An empty map therefore has
// to be written as {}.
TEST(AppInterfaceTypes, EngineProfileReadersRefuseBadValues) {
  const tavum::testing::FormCase cases[] = {
      // Stored engine profiles.
      reads<PersistedEngineProfile>(
          R"({"id":"x","name":"n","option_values":{}})",
          PersistedEngineProfile{EngineProfileId(std::string("x")), "n", std::nullopt, {}}),
      refusal<PersistedEngineProfile>(R"({"id":"x","name":"n","path":null})",
                                      "missing field `option_values`"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}
}  // namespace interface_types_engine_profiles_test
}  // namespace
}  // namespace tavum::app
