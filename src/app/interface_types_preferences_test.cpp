// The interface forms of the preferences (display, advanced and layout settings) and the settings files'
// value trees: each written as its exact JSON, read back by both readers and shown by its debug text;
// the settings readers' defaults and refusals.
#include "src/app/interface_types_testing.hpp"

namespace tavum::app {
namespace {
namespace interface_types_preferences_test {

using namespace interface_types_testing;  // NOLINT(google-build-using-namespace): the names under test

TEST(AppInterfaceTypes, PreferencesWrittenReadBackAndShown) {
  LayoutPrefs layout;
  layout.sidebar_ratio = 0.3F;
  layout.diagram_direction = DiagramDirection::Horizontal;
  layout.window_width = 1280.0;

  const tavum::testing::FormCase cases[] = {
      // Preferences: floats in their shortest form, a direction by its lower-case name.
      form(DisplaySettings{},
           R"({"animation_enabled":true,"animation_duration":0.15,"piece_sound_volume":5})",
           "DisplaySettings { animation_enabled: true, animation_duration: 0.15, piece_sound_volume: 5 }"),
      form(AdvancedSettings{},
           R"({"advanced_mode":false,"log_level":"Info","threshold_even":300,"threshold_advantage":800,)"
           R"("threshold_superior":1500,"win_rate_constant":600.0})",
           "AdvancedSettings { advanced_mode: false, log_level: Info, threshold_even: 300, "
           "threshold_advantage: 800, "
           "threshold_superior: 1500, win_rate_constant: 600.0 }"),
      form(AppLogLevel::Warn, R"("Warn")", "Warn"),
      form(
          layout,
          R"({"window_width":1280.0,"window_height":null,"sidebar_ratio":0.3,"board_pane_split_ratio":null,)"
          R"("graph_expanded":null,"diagram_expanded":null,"diagram_zoom":null,"diagram_direction":"horizontal",)"
          R"("graph_panel_split_ratio":null,"diagram_panel_split_ratio":null})",
          "LayoutPrefs { window_width: Some(1280.0), window_height: None, sidebar_ratio: Some(0.3), "
          "board_pane_split_ratio: None, graph_expanded: None, diagram_expanded: None, diagram_zoom: None, "
          "diagram_direction: Some(Horizontal), graph_panel_split_ratio: None, diagram_panel_split_ratio: "
          "None }"),
      form(DiagramDirection::Vertical, R"("vertical")", "Vertical"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

// Settings files hold value trees: objects list their keys in byte order and single-precision floats
// their exact double. They are compared as parsed JSON, never as text.
TEST(AppInterfaceTypes, SettingsFilesHoldValueTrees) {
  const auto fresh = tavum::json::parse(
      R"({"arrow":{"display_mode":"All"},"background_image":{"display_mode":"Tile","path":null,"use_default":true,)"
      R"("valid":true},"board_image":{"display_mode":"Stretch","path":null,"use_default":true,"valid":true},)"
      R"("builtin_levels":{"board_level":0,"box_level":0,"piece_level":5,"stand_level":0},)"
      R"("piece_image":{"custom_path":null,"source":{"BuiltIn":"HitomojiWood"},"valid":true},)"
      R"("piece_stand_image":{"display_mode":"Stretch","path":null,"use_default":true,"valid":true},)"
      R"("show_board_numbers":true,"show_win_rate_bar":true})");
  EXPECT_EQ(*tavum::json::to_value(BoardDesignSettings{}), *fresh);
  EXPECT_EQ(tavum::json::write(*tavum::json::to_value(DisplaySettings{})),
            R"({"animation_duration":0.15000000596046448,"animation_enabled":true,"piece_sound_volume":5})");
  LayoutPrefs layout;
  layout.sidebar_ratio = 0.3F;
  const auto stored = tavum::json::to_value(layout);
  EXPECT_EQ(*stored->find("sidebar_ratio"), tavum::json::JsonValue::from_double(0.30000001192092896));
  EXPECT_EQ(tavum::json::from_value<LayoutPrefs>(*stored), layout);
  EXPECT_EQ(*tavum::json::to_value(PersistedExplorer{}),
            *tavum::json::parse(R"({"working_folder":null,"display_mode":"All","sort_type":"NameAsc"})"));

  // A value that has no JSON number is stored as null and reads back as the default: one such value
  // never makes a whole settings file fall back.
  DisplaySettings broken;
  broken.animation_duration = std::numeric_limits<float>::infinity();
  broken.piece_sound_volume = 9;
  const auto broken_tree = tavum::json::to_value(broken);
  EXPECT_TRUE(broken_tree->find("animation_duration")->is_null());
  auto back = tavum::json::from_value<DisplaySettings>(*broken_tree);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_EQ(back->animation_duration, 0.15F);
  EXPECT_EQ(back->piece_sound_volume, 9);
  AdvancedSettings advanced;
  advanced.win_rate_constant = std::numeric_limits<double>::quiet_NaN();
  advanced.log_level = AppLogLevel::Debug;
  auto advanced_back = tavum::json::from_value<AdvancedSettings>(*tavum::json::to_value(advanced));
  ASSERT_TRUE(advanced_back.has_value());
  EXPECT_EQ(advanced_back->win_rate_constant, 600.0);
  EXPECT_EQ(advanced_back->log_level, AppLogLevel::Debug);
}

TEST(AppInterfaceTypes, PreferenceReadersTakeDefaultsAndRefuseBadValues) {
  AdvancedSettings debug_mode;
  debug_mode.advanced_mode = true;
  debug_mode.log_level = AppLogLevel::Debug;
  AdvancedSettings without_superior{true, AppLogLevel::Warn, 100, 200, 1500, 700.0};
  DisplaySettings loud{false, 0.15F, 11};

  const tavum::testing::FormCase cases[] = {
      // Advanced settings: the last four may be left out, also from the end of the array form.
      reads<AdvancedSettings>(R"([true,"Debug"])", debug_mode),
      reads<AdvancedSettings>(
          R"({"advanced_mode":true,"log_level":"Warn","threshold_even":100,"threshold_advantage":200,)"
          R"("win_rate_constant":700})",
          without_superior),
      reads<AdvancedSettings>(R"({"advanced_mode":true,"log_level":"Debug","win_rate_constant":null})",
                              debug_mode),
      refusal<AdvancedSettings>("[true]",
                                "invalid length 1, expected struct AdvancedSettings with 6 elements"),
      value_refusal<AdvancedSettings>(R"([true,"Debug",1,2,3,4.0,5])",
                                      "invalid length 7, expected fewer elements in array"),
      refusal<AdvancedSettings>(R"({"log_level":"Info"})", "missing field `advanced_mode`"),
      refusal<AdvancedSettings>(
          R"({"advanced_mode":false,"log_level":"info"})",
          "unknown variant `info`, expected one of `Trace`, `Debug`, `Info`, `Warn`, `Error`"),
      refusal<AdvancedSettings>(R"({"advanced_mode":false,"log_level":"Info","threshold_even":300.0})",
                                "invalid type: floating point `300.0`, expected i32"),
      // Display settings: every member required; a null duration is the default duration.
      refusal<DisplaySettings>(R"({"animation_enabled":true,"piece_sound_volume":5})",
                               "missing field `animation_duration`"),
      reads<DisplaySettings>(
          R"({"animation_enabled":false,"animation_duration":null,"piece_sound_volume":11})", loud),
      refusal<DisplaySettings>(R"([true,0.15,256])", "invalid value: integer `256`, expected u8"),
      refusal<DisplaySettings>(R"([true,0.15,5.5])", "invalid type: floating point `5.5`, expected u8"),
      refusal<DisplaySettings>(R"([true,0.15])",
                               "invalid length 2, expected struct DisplaySettings with 3 elements"),
      // Layout preferences: every member may be absent; the array form holds all ten.
      reads<LayoutPrefs>(R"({"unknown":[1],"sidebar_ratio":null})", LayoutPrefs{}),
      refusal<LayoutPrefs>("[null,null,null,null,null,null,null,null,null]",
                           "invalid length 9, expected struct LayoutPrefs with 10 elements"),
      refusal<LayoutPrefs>(R"({"diagram_direction":"Vertical"})",
                           "unknown variant `Vertical`, expected `vertical` or `horizontal`"),
      refusal<DiagramDirection>(R"({"horizontal":true})", "invalid type: boolean `true`, expected unit"),
      refusal<AppLogLevel>(
          R"("Verbose")",
          "unknown variant `Verbose`, expected one of `Trace`, `Debug`, `Info`, `Warn`, `Error`"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}
}  // namespace interface_types_preferences_test
}  // namespace
}  // namespace tavum::app
