// The interface forms of the application's types (snapshot, event, errors, files, explorer, engine
// profiles, board design, preferences, feedback) and of the settings files' contents: each written as
// its exact JSON, read back by both readers and shown by its debug text; the settings readers'
// defaults and refusals; the catalogue of every family together.
#include "src/app/interface_types.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/app/commands/explorer/types.hpp"
#include "src/app/commands/feedback/types.hpp"
#include "src/app/error.hpp"
#include "src/app/event.hpp"
#include "src/app/state/session/interface_types.hpp"
#include "src/app/state/snapshot.hpp"
#include "src/app/state/workspace/interface_types.hpp"
#include "src/shogi/interface_types.hpp"
#include "src/testing/json_forms.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app {
namespace {

using namespace state::advanced_settings;  // NOLINT(google-build-using-namespace): the types under test
using namespace state::design_profiles;    // NOLINT(google-build-using-namespace)
using namespace state::display_settings;   // NOLINT(google-build-using-namespace)
using namespace state::engine_profiles;    // NOLINT(google-build-using-namespace)
using namespace state::explorer;           // NOLINT(google-build-using-namespace)
using namespace state::file;               // NOLINT(google-build-using-namespace)
using namespace state::layout_prefs;       // NOLINT(google-build-using-namespace)
using namespace commands::feedback;        // NOLINT(google-build-using-namespace)
using commands::explorer::RestoreWorkingFolderResult;
using tavum::testing::form;
using tavum::testing::reads;
using tavum::testing::refusal;
using tavum::testing::value_refusal;
using util::time::UnixTime;

// The fresh board design, as the interface receives it.
constexpr std::string_view kFreshDesign =
    R"({"piece_image":{"source":{"BuiltIn":"HitomojiWood"},"custom_path":null,"valid":true},)"
    R"("board_image":{"path":null,"display_mode":"Stretch","valid":true,"use_default":true},)"
    R"("piece_stand_image":{"path":null,"display_mode":"Stretch","valid":true,"use_default":true},)"
    R"("background_image":{"path":null,"display_mode":"Tile","valid":true,"use_default":true},)"
    R"("builtin_levels":{"board_level":0,"piece_level":5,"stand_level":0,"box_level":0},)"
    R"("show_board_numbers":true,"show_win_rate_bar":true,"arrow":{"display_mode":"All"}})";
constexpr std::string_view kFreshDesignDebug =
    "BoardDesignSettings { piece_image: PieceImageSetting { source: BuiltIn(HitomojiWood), custom_path: "
    "None, "
    "valid: true, path: None, use_default: true }, board_image: ImageSetting { path: None, display_mode: "
    "Stretch, valid: true, use_default: true }, piece_stand_image: ImageSetting { path: None, display_mode: "
    "Stretch, valid: true, use_default: true }, background_image: ImageSetting { path: None, display_mode: "
    "Tile, valid: true, use_default: true }, builtin_levels: BuiltInImageSettings { board_level: 0, "
    "piece_level: 5, stand_level: 0, box_level: 0 }, show_board_numbers: true, show_win_rate_bar: true, "
    "arrow: "
    "ArrowSettings { display_mode: All } }";

EngineProfileEntry builtin_profile() {
  return EngineProfileEntry{EngineProfileId(kBuiltinEngineId),
                            std::string(kBuiltinEngineName),
                            std::nullopt,
                            EngineInfo{},
                            {},
                            {},
                            true};
}

TEST(AppInterfaceTypes, WrittenReadBackAndShown) {
  ExplorerItem file{"a.kif", "/w/a.kif", false, false, UnixTime(1700000000), {}};
  ExplorerItem folder{"w", "/w", true, true, std::nullopt, {file}};

  EngineProfileEntry fetched = builtin_profile();
  fetched.id = EngineProfileId(std::string("4f1c2b9e-3d7a-4e5f-9a8b-0c1d2e3f4a5b"));
  fetched.name = "外部";
  fetched.path = "/usr/games/gpsusi";
  fetched.builtin = false;
  fetched.info = EngineInfo(EngineInfo::Fetched{"gpsshogi", std::nullopt, {}});
  fetched.option_values.emplace(::usi::OptionKey("USI_Hash"), ::usi::OptionValue::integer(256));
  fetched.option_warnings.emplace(::usi::OptionKey("USI_Hash"), ::usi::OptionWarning::Unsupported);

  LayoutPrefs layout;
  layout.sidebar_ratio = 0.3F;
  layout.diagram_direction = DiagramDirection::Horizontal;
  layout.window_width = 1280.0;

  FeedbackInput bug;
  bug.kind = FeedbackKind::Bug;
  bug.summary = "";
  bug.steps = "手順";
  bug.frequency = FeedbackFrequency::Once;

  const tavum::testing::FormCase cases[] = {
      form(StateUpdateKind::ReviewProgress, R"("ReviewProgress")", "ReviewProgress"),
      form(StateUpdatedEvent{{StateUpdateKind::File, StateUpdateKind::Session}},
           R"({"updates":["Session","File"]})", "StateUpdatedEvent { updates: {Session, File} }"),
      // The application error names its variant; nested errors keep their own JSON.
      form(AppError(AppError::Io{"移動できませんでした"}), R"({"Io":"移動できませんでした"})",
           R"(Io("移動できませんでした"))"),
      form(AppError(PasteError::ClipboardEmpty), R"({"Paste":"ClipboardEmpty"})", "Paste(ClipboardEmpty)"),
      form(AppError(state::session::SessionError(
               state::workspace::WorkspaceError(tavum::shogi::PositionError::IllegalMove))),
           R"({"Session":{"Workspace":{"Position":"IllegalMove"}}})",
           "Session(Workspace(Position(IllegalMove)))"),
      form(AppError(state::session::SessionError(state::session::SessionError::EditError{})),
           R"({"Session":"EditError"})", "Session(EditError)"),
      form(AppError(state::workspace::WorkspaceError(state::workspace::WorkspaceError::CannotDeleteRoot{})),
           R"({"Workspace":"CannotDeleteRoot"})", "Workspace(CannotDeleteRoot)"),
      form(AppError(AppError::FeedbackDisabled{"無効"}), R"({"FeedbackDisabled":"無効"})",
           R"(FeedbackDisabled("無効"))"),
      form(PasteError::InvalidKifu, R"("InvalidKifu")", "InvalidKifu"),
      // Files: an untitled record has no current file.
      form(FileState{std::nullopt, RecentFiles{{"/r/b.kif", "/r/a.kif"}}, true, false},
           R"({"current":null,"recent":{"recent":["/r/b.kif","/r/a.kif"]},"auto_save_enabled":true,)"
           R"("confirm_analysis_overwrite":false})",
           R"(FileState { current: None, recent: RecentFiles { recent: ["/r/b.kif", "/r/a.kif"] }, )"
           "auto_save_enabled: true, confirm_analysis_overwrite: false }"),
      form(FileSettings{false, true}, R"({"auto_save_enabled":false,"confirm_analysis_overwrite":true})",
           "FileSettings { auto_save_enabled: false, confirm_analysis_overwrite: true }"),
      // Explorer: an item's time is in whole seconds (ten digits today), unlike every other UnixTime.
      form(
          folder,
          R"({"name":"w","path":"/w","is_dir":true,"is_expanded":true,"modified_at":null,"children":[)"
          R"({"name":"a.kif","path":"/w/a.kif","is_dir":false,"is_expanded":false,"modified_at":1700000000,)"
          R"("children":[]}]})",
          R"(ExplorerItem { name: "w", path: "/w", is_dir: true, is_expanded: true, modified_at: None, children: )"
          R"([ExplorerItem { name: "a.kif", path: "/w/a.kif", is_dir: false, is_expanded: false, modified_at: )"
          "Some(UnixTime(1700000000)), children: [] }] }"),
      form(ExplorerFilter{true, UnixTime(1700000000000), std::nullopt},
           R"({"enabled":true,"date_start":1700000000000,"date_end":null})",
           "ExplorerFilter { enabled: true, date_start: Some(UnixTime(1700000000000)), date_end: None }"),
      form(
          ExplorerSnapshot{},
          R"({"root":null,"tree":{"root":null},"filter":{"enabled":false,"date_start":null,"date_end":null},)"
          R"("scan_state":"Idle","display_mode":"All","sort_type":"NameAsc"})",
          "ExplorerSnapshot { root: None, tree: ExplorerTree { root: None }, filter: ExplorerFilter { "
          "enabled: "
          "false, date_start: None, date_end: None }, scan_state: Idle, display_mode: All, sort_type: "
          "NameAsc }"),
      form(ExplorerSortType::DateDesc, R"("DateDesc")", "DateDesc"),
      form(ExplorerDisplayMode::KifuOnly, R"("KifuOnly")", "KifuOnly"),
      form(ExplorerScanState::Scanning, R"("Scanning")", "Scanning"),
      form(PersistedExplorer{"/w", ExplorerDisplayMode::KifuOnly, ExplorerSortType::DateAsc},
           R"({"working_folder":"/w","display_mode":"KifuOnly","sort_type":"DateAsc"})",
           R"(PersistedExplorer { working_folder: Some("/w"), display_mode: KifuOnly, sort_type: DateAsc })"),
      form(RestoreWorkingFolderResult{false, "/gone"}, R"({"restored":false,"failed_path":"/gone"})",
           R"(RestoreWorkingFolderResult { restored: false, failed_path: Some("/gone") })"),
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
      // Board design.
      form(BoardDesignSettings{}, kFreshDesign, kFreshDesignDebug),
      form(PieceImageSource(PieceImageSource::Custom{}), R"("Custom")", "Custom"),
      form(PieceImageSource(), R"({"BuiltIn":"HitomojiWood"})", "BuiltIn(HitomojiWood)"),
      form(
          ImageSetting{"/img/wood.png", ImageDisplayMode::Center, false, false},
          R"({"path":"/img/wood.png","display_mode":"Center","valid":false,"use_default":false})",
          R"(ImageSetting { path: Some("/img/wood.png"), display_mode: Center, valid: false, use_default: false })"),
      form(ArrowDisplayMode::PrimaryOnly, R"("PrimaryOnly")", "PrimaryOnly"),
      form(BuiltInPieceDesign::HitomojiWood, R"("HitomojiWood")", "HitomojiWood"),
      // Feedback: an empty text is present; an absent one is null.
      form(
          bug,
          R"({"kind":"Bug","summary":"","detail":null,"steps":"手順","expected":null,"frequency":"Once",)"
          R"("context":null,"contact":null,"name":null})",
          R"(FeedbackInput { kind: Bug, summary: Some(""), detail: None, steps: Some("手順"), expected: None, )"
          "frequency: Some(Once), context: None, contact: None, name: None }"),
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

TEST(AppInterfaceTypes, SettingsReadersTakeDefaultsAndRefuseBadValues) {
  AdvancedSettings debug_mode;
  debug_mode.advanced_mode = true;
  debug_mode.log_level = AppLogLevel::Debug;
  AdvancedSettings without_superior{true, AppLogLevel::Warn, 100, 200, 1500, 700.0};
  DisplaySettings loud{false, 0.15F, 11};
  BoardDesignSettings images_only;
  images_only.board_image.display_mode = ImageDisplayMode::Center;
  PieceImageSetting older;
  older.source = PieceImageSource(PieceImageSource::Custom{});
  older.custom_path = "/p.png";
  older.valid = false;
  older.path = "/old.png";
  older.use_default = false;
  const std::string image = R"({"path":null,"display_mode":"Stretch"})";
  const std::string four_images = "[{}," + std::string(R"({"path":null,"display_mode":"Center"})") + "," +
                                  image + "," + R"({"path":null,"display_mode":"Tile"})" + "]";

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
      // Board design.
      reads<BoardDesignSettings>(four_images, images_only),
      refusal<BoardDesignSettings>("[{}," + image + "]",
                                   "invalid length 2, expected struct BoardDesignSettings with 8 elements"),
      reads<ImageSetting>(R"([null,"Center"])", ImageSetting{std::nullopt, ImageDisplayMode::Center}),
      refusal<ImageSetting>("[null]", "invalid length 1, expected struct ImageSetting with 4 elements"),
      value_refusal<ImageSetting>(R"([null,"Tile",true,true,1])",
                                  "invalid length 5, expected fewer elements in array"),
      refusal<PieceImageSetting>("[]", "invalid length 1, expected struct PieceImageSetting with 5 elements"),
      reads<PieceImageSetting>(
          R"({"source":"Custom","custom_path":"/p.png","valid":false,"path":"/old.png","use_default":false})",
          older),
      reads<BuiltInImageSettings>("[]", BuiltInImageSettings{}),
      reads<PieceImageSource>(R"({"BuiltIn":{"HitomojiWood":null}})", PieceImageSource()),
      reads<PieceImageSource>(R"({"Custom":null})", PieceImageSource(PieceImageSource::Custom{})),
      refusal<PieceImageSource>(R"("BuiltIn")", "invalid type: unit variant, expected newtype variant"),
      refusal<PieceImageSource>(R"({"BuiltIn":"Wood"})", "unknown variant `Wood`, expected `HitomojiWood`"),
      refusal<PieceImageSource>(R"("Builtin")", "unknown variant `Builtin`, expected `BuiltIn` or `Custom`"),
      refusal<ImageDisplayMode>(R"("tile")",
                                "unknown variant `tile`, expected one of `Tile`, `Stretch`, `Center`"),
      // The value reader takes an object's members in byte order: "arrow" before "board_image".
      value_refusal<BoardDesignSettings>(R"({"board_image":5,"arrow":5})",
                                         "invalid type: integer `5`, expected struct ArrowSettings"),
      // Files and explorer.
      refusal<FileSettings>(R"({"auto_save_enabled":true})", "missing field `confirm_analysis_overwrite`"),
      refusal<RecentFiles>(R"({"recent":["/a",1]})", "invalid type: integer `1`, expected path string"),
      reads<PersistedExplorer>(R"(["/w"])", PersistedExplorer{"/w"}),
      reads<PersistedExplorer>(
          R"({"sort_type":"DateDesc"})",
          PersistedExplorer{std::nullopt, ExplorerDisplayMode::All, ExplorerSortType::DateDesc}),
      refusal<PersistedExplorer>("[]", "invalid length 0, expected struct PersistedExplorer with 3 elements"),
      refusal<ExplorerFilter>(R"({"enabled":true,"date_start":-1})",
                              "invalid value: integer `-1`, expected u64"),
      refusal<ExplorerFilter>(R"({"date_end":1})", "missing field `enabled`"),
      refusal<ExplorerSortType>(
          R"("nameAsc")",
          "unknown variant `nameAsc`, expected one of `NameAsc`, `NameDesc`, `DateDesc`, "
          "`DateAsc`"),
      // Stored engine profiles.
      reads<PersistedEngineProfile>(
          R"({"id":"x","name":"n","option_values":{}})",
          PersistedEngineProfile{EngineProfileId(std::string("x")), "n", std::nullopt, {}}),
      refusal<PersistedEngineProfile>(R"({"id":"x","name":"n","path":null})",
                                      "missing field `option_values`"),
      // The feedback form's input.
      reads<FeedbackInput>(R"({"kind":"Opinion"})", FeedbackInput{}),
      refusal<FeedbackInput>("{}", "missing field `kind`"),
      refusal<FeedbackInput>("[]", "invalid length 0, expected struct FeedbackInput with 9 elements"),
      refusal<FeedbackInput>(R"({"kind":"bug"})", "unknown variant `bug`, expected `Opinion` or `Bug`"),
      refusal<FeedbackInput>(R"({"kind":{"Bug":1}})", "invalid type: integer `1`, expected unit"),
      value_refusal<FeedbackInput>(R"({"kind":null})", "invalid type: null, expected string or map"),
      value_refusal<FeedbackInput>(R"({"kind":"Nope","contact":5})",
                                   "invalid type: integer `5`, expected a string"),
      refusal<FeedbackInput>(R"({"kind":"Bug","frequency":"Often"})",
                             "unknown variant `Often`, expected one of `Always`, `Sometimes`, `Once`"),
      refusal<FeedbackInput>(R"("Bug")", "invalid type: string \"Bug\", expected struct FeedbackInput"),
      refusal<AppLogLevel>(
          R"("Verbose")",
          "unknown variant `Verbose`, expected one of `Trace`, `Debug`, `Info`, `Warn`, `Error`"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

TEST(AppInterfaceTypes, SnapshotListsItsPartsInOrder) {
  state::AppSnapshot snapshot;
  const std::string text = *tavum::json::serialize(snapshot);
  std::size_t last = 0;
  for (std::string_view key :
       {R"({"session":)", R"(,"board_design":)", R"(,"engine_profiles":)", R"(,"file":)",
        R"(,"layout_prefs":)", R"(,"display_settings":)", R"(,"explorer":)", R"(,"advanced_settings":)"}) {
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GE(at, last) << key;
    last = at;
  }
  EXPECT_NE(text.find(std::string(R"(,"board_design":)") + std::string(kFreshDesign)), std::string::npos);
}

TEST(AppInterfaceTypes, CatalogueOfEveryFamilyHoldsEachTypeOnce) {
  tavum::json::TypeCatalogue catalogue;
  tavum::shogi::register_shogi_interface_types(catalogue);
  state::workspace::register_workspace_interface_types(catalogue);
  state::session::register_session_interface_types(catalogue);
  register_app_interface_types(catalogue);
  const std::size_t all = catalogue.size();
  catalogue.register_type<state::AppSnapshot>();  // the start-up's explicit registration
  EXPECT_EQ(catalogue.size(), all);

  std::multiset<std::string> names;
  for (const tavum::json::TypeEntry* entry : catalogue.entries())
    names.insert(entry->name);
  for (const std::string& name : names)
    EXPECT_EQ(names.count(name), 1U) << name;

  const std::set<std::string> family = {"AppSnapshot",
                                        "StateUpdateKind",
                                        "StateUpdatedEvent",
                                        "AppError",
                                        "PasteError",
                                        "FileState",
                                        "RecentFiles",
                                        "ExplorerSnapshot",
                                        "ExplorerTree",
                                        "ExplorerItem",
                                        "ExplorerFilter",
                                        "ExplorerDisplayMode",
                                        "ExplorerSortType",
                                        "ExplorerScanState",
                                        "RestoreWorkingFolderResult",
                                        "EngineProfilesSnapshot",
                                        "EngineProfileEntry",
                                        "EngineProfileId",
                                        "EngineInfo",
                                        "DisplaySettings",
                                        "AdvancedSettings",
                                        "AppLogLevel",
                                        "BoardDesignSettings",
                                        "PieceImageSetting",
                                        "ImageSetting",
                                        "BuiltInImageSettings",
                                        "ArrowSettings",
                                        "PieceImageSource",
                                        "BuiltInPieceDesign",
                                        "ImageDisplayMode",
                                        "ArrowDisplayMode",
                                        "LayoutPrefs",
                                        "DiagramDirection",
                                        "FeedbackKind",
                                        "FeedbackFrequency",
                                        "FeedbackInput"};
  const std::set<std::string> undocumented = {"RecentFiles", "EngineInfo"};
  for (const tavum::json::TypeEntry* entry : catalogue.entries()) {
    if (!family.contains(entry->name)) continue;
    EXPECT_EQ(entry->documentation.empty(), undocumented.contains(entry->name)) << entry->name;
  }
  for (const std::string& name : family)
    EXPECT_EQ(names.count(name), 1U) << name;
  // What the settings files keep and the interface never sees is not in the catalogue.
  for (std::string_view name : {"FileSettings", "PersistedExplorer", "PersistedEngineProfile"})
    EXPECT_EQ(names.count(std::string(name)), 0U) << name;

  const tavum::json::TypeRef item{"ExplorerItem", "tavum_lib::app::state::explorer"};
  const auto& item_fields = std::get<tavum::json::RecordShape>(catalogue.find(item)->shape).fields;
  EXPECT_EQ(item_fields[5].type.items[0].named, item);

  const auto& piece_image =
      std::get<tavum::json::RecordShape>(
          catalogue.find({"PieceImageSetting", "tavum_lib::app::state::design_profiles"})->shape)
          .fields;
  ASSERT_EQ(piece_image.size(), 5U);
  const bool optional[] = {true, false, true, false, true};
  const bool skipped[] = {false, false, false, true, true};
  for (std::size_t i = 0; i < piece_image.size(); ++i) {
    EXPECT_EQ(piece_image[i].optional, optional[i]) << piece_image[i].name;
    EXPECT_EQ(piece_image[i].skipped, skipped[i]) << piece_image[i].name;
  }
  EXPECT_EQ(tavum::json::to_notation(piece_image[1].type), "string | null");

  const auto& advanced =
      std::get<tavum::json::RecordShape>(
          catalogue.find({"AdvancedSettings", "tavum_lib::app::state::advanced_settings"})->shape)
          .fields;
  EXPECT_FALSE(advanced[1].optional);
  EXPECT_TRUE(advanced[5].optional);
  EXPECT_EQ(tavum::json::to_notation(advanced[5].type), "number (f64)");
  const auto& layout = std::get<tavum::json::RecordShape>(
                           catalogue.find({"LayoutPrefs", "tavum_lib::app::state::layout_prefs"})->shape)
                           .fields;
  for (const auto& member : layout)
    EXPECT_FALSE(member.optional) << member.name;
  EXPECT_EQ(tavum::json::to_notation(layout[2].type), "number (f32) | null");
  const auto& directions =
      std::get<tavum::json::EnumShape>(
          catalogue.find({"DiagramDirection", "tavum_lib::app::state::layout_prefs"})->shape)
          .variants;
  EXPECT_EQ(directions[0].name, "vertical");
  const auto& event = std::get<tavum::json::RecordShape>(
      catalogue.find({"StateUpdatedEvent", "tavum_lib::app::event"})->shape);
  EXPECT_EQ(tavum::json::to_notation(event.fields[0].type), "set `StateUpdateKind`[]");
  const auto& error =
      std::get<tavum::json::EnumShape>(catalogue.find({"AppError", "tavum_lib::app::error"})->shape);
  ASSERT_EQ(error.variants.size(), 12U);
  EXPECT_EQ(tavum::json::to_notation(error.variants[7].payload[0]), "`PasteError`");
  EXPECT_EQ(error.variants[11].documentation,
            " ネットワークエラー（接続失敗・タイムアウト・サーバーエラー）");
}

}  // namespace
}  // namespace tavum::app
