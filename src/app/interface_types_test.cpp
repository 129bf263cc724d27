// The interface forms of the application's snapshot, event, errors, files and explorer, and of the
// settings files' contents for files and the explorer: each written as its exact JSON, read back by both
// readers and shown by its debug text; the settings readers' defaults and refusals; the catalogue of
// every family together (the application family's registration lives here: only this test asks for
// it). The other families' forms are in the interface_types_*_test.cpp beside this.
#include "src/app/interface_types_testing.hpp"

namespace tavum::app {
namespace {
namespace interface_types_test {

using namespace interface_types_testing;  // NOLINT(google-build-using-namespace): the names under test

// The comma fold calls type_reference once for each listed type, from left to right, and drops the
// results. The types must be named by the caller, while the catalogue is deduced:
// register_all<FileState, RecentFiles>(catalogue) makes two calls, FileState first.
template <class... Ts>
void register_all(tavum::json::TypeCatalogue& catalogue) {
  (catalogue.type_reference<Ts>(), ...);
}

// Every named type that describes the application as a whole, each with the types it mentions.
void register_app_interface_types(tavum::json::TypeCatalogue& catalogue) {
  // AppError wraps the session, workspace and paste errors, so types reached through it may
  // already be in the catalogue or be named again later. That is harmless only while a repeated
  // reference adds no second entry, which the catalogue test checks.
  register_all<state::AppSnapshot, StateUpdateKind, StateUpdatedEvent, AppError, PasteError>(catalogue);
  // FileSettings stays out of this list because only the settings file holds it; the catalogue
  // test fails if it gets in, here or through a type that mentions it. The same goes for
  // PersistedExplorer and PersistedEngineProfile in the lists below.
  register_all<FileState, RecentFiles>(catalogue);
  register_all<ExplorerSnapshot, ExplorerTree, ExplorerItem, ExplorerFilter, ExplorerDisplayMode,
               ExplorerSortType, ExplorerScanState, RestoreWorkingFolderResult>(catalogue);
  register_all<EngineProfilesSnapshot, EngineProfileEntry, EngineProfileId, EngineInfo>(catalogue);
  register_all<DisplaySettings, AdvancedSettings, AppLogLevel>(catalogue);
  register_all<BoardDesignSettings, PieceImageSetting, ImageSetting, BuiltInImageSettings, ArrowSettings,
               PieceImageSource, BuiltInPieceDesign, ImageDisplayMode, ArrowDisplayMode>(catalogue);
  register_all<LayoutPrefs, DiagramDirection>(catalogue);
  register_all<FeedbackKind, FeedbackFrequency, FeedbackInput>(catalogue);
}

// Each case pins member order, the handling of null and the nesting of variants. For an error,
// every wrapping layer adds an object with one key and the innermost plain variant is a bare
// string, so an illegal move comes out as {"Session":{"Workspace":{"Position":"IllegalMove"}}}.
TEST(AppInterfaceTypes, EventsErrorsFilesAndExplorerWrittenReadBackAndShown) {
  ExplorerItem file{"a.kif", "/w/a.kif", false, false, UnixTime(1700000000), {}};
  // The folder is the opposite of the file it holds: both flags true, no time, one child. One form
  // thus covers both boolean values, modified_at as null and as a number, and children both filled
  // and empty.
  ExplorerItem folder{"w", "/w", true, true, std::nullopt, {file}};

  // The update event is built from File, then Session, but is expected as Session, then File. That
  // is neither the order given nor the alphabetical one: the set puts its kinds in an order of its
  // own, so the text does not depend on how the event was filled.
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
      form(FileState{std::nullopt, RecentFiles{{"/r/b.kif", "/r/a.kif"}}, true, false, std::nullopt},
           R"({"current":null,"recent":{"recent":["/r/b.kif","/r/a.kif"]},"auto_save_enabled":true,)"
           R"("confirm_analysis_overwrite":false,"partly_read":null})",
           R"(FileState { current: None, recent: RecentFiles { recent: ["/r/b.kif", "/r/a.kif"] }, )"
           "auto_save_enabled: true, confirm_analysis_overwrite: false, partly_read: None }"),
      // A record read only in part carries where reading stopped.
      form(FileState{"/r/typo.kif", RecentFiles{{"/r/typo.kif"}}, false, false,
                     PartlyRead{UnreadPlace{14, 6}, {UnreadPlace{20, std::nullopt}}}},
           R"({"current":"/r/typo.kif","recent":{"recent":["/r/typo.kif"]},"auto_save_enabled":false,)"
           R"("confirm_analysis_overwrite":false,"partly_read":{"stopped":{"line":14,"move":6},)"
           R"("unplaced_variations":[{"line":20,"move":null}]}})",
           R"(FileState { current: Some("/r/typo.kif"), recent: RecentFiles { recent: ["/r/typo.kif"] }, )"
           "auto_save_enabled: false, confirm_analysis_overwrite: false, partly_read: Some(PartlyRead { stopped: "
           "Some(UnreadPlace { line: 14, move: Some(6) }), unplaced_variations: [UnreadPlace { line: 20, move: None }] }) }"),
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
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

// For PersistedExplorer the two JSON shapes differ in what they allow. An object may leave out
// working_folder and display_mode, and the array ["/w"] leaves the last two members at All and
// NameAsc, but the empty array is refused because the first place must be filled.
TEST(AppInterfaceTypes, FileAndExplorerReadersTakeDefaultsAndRefuseBadValues) {
  // Refusals are matched on the exact message, backticks included. Times are unsigned, so -1 is
  // refused as a value out of range and not as a wrong type, and variant names are case-sensitive:
  // `nameAsc` does not stand for `NameAsc`.
  const tavum::testing::FormCase cases[] = {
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
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

// The checks build on each other: first that registration is repeatable and names are unique, then
// which types are present, documented or absent, and last the shapes of a few chosen types. The
// later lookups rely on the registrations at the top.
TEST(AppInterfaceTypes, CatalogueOfEveryFamilyHoldsEachTypeOnce) {
  tavum::json::TypeCatalogue catalogue;
  // All four families go into one catalogue, so types shared between them, such as the session
  // errors inside AppError, meet here and must still give one entry each.
  tavum::shogi::register_shogi_interface_types(catalogue);
  state::workspace::register_workspace_interface_types(catalogue);
  state::session::register_session_interface_types(catalogue);
  register_app_interface_types(catalogue);
  // The size is taken before AppSnapshot is registered a second time; taken afterwards, the
  // comparison would hold whatever that call added.
  const std::size_t all = catalogue.size();
  catalogue.register_type<state::AppSnapshot>();  // the start-up's explicit registration
  EXPECT_EQ(catalogue.size(), all);

  // A multiset keeps repeats, which a plain set would hide. Only the bare name is counted,
  // although a lookup also needs the module path, so two types of the same name in different
  // modules fail here too.
  std::multiset<std::string> names;
  for (const tavum::json::TypeEntry* entry : catalogue.entries())
    names.insert(entry->name);
  for (const std::string& name : names)
    EXPECT_EQ(names.count(name), 1U) << name;

  // This repeats by hand the 36 types named in register_app_interface_types. A type added there
  // but not here still has its name checked for uniqueness, but its documentation goes unchecked,
  // so the two lists should change together.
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
  // These two are expected to have no documentation. The comparison below works both ways: giving
  // one of them a text fails the test just as a missing text on any other family member does,
  // until this set is changed.
  const std::set<std::string> undocumented = {"RecentFiles", "EngineInfo"};
  for (const tavum::json::TypeEntry* entry : catalogue.entries()) {
    // Entries from the shogi, workspace and session families are passed over; the documentation
    // rule is applied only to the application's own types.
    if (!family.contains(entry->name)) continue;
    EXPECT_EQ(entry->documentation.empty(), undocumented.contains(entry->name)) << entry->name;
  }
  // The loop over the entries sees only what was registered, so it cannot notice an absent type.
  // Here a listed name that never reached the catalogue has a count of 0 and fails.
  for (const std::string& name : family)
    EXPECT_EQ(names.count(name), 1U) << name;
  // What the settings files keep and the interface never sees is not in the catalogue.
  for (std::string_view name : {"FileSettings", "PersistedExplorer", "PersistedEngineProfile"})
    EXPECT_EQ(names.count(std::string(name)), 0U) << name;

  // A type is looked up by its name together with its module path, and the same pair is what a
  // field's type holds when it refers to a named type.
  const tavum::json::TypeRef item{"ExplorerItem", "tavum_lib::app::state::explorer"};
  const auto& item_fields = std::get<tavum::json::RecordShape>(catalogue.find(item)->shape).fields;
  // Counting from 0, field 5 is children, after name, path, is_dir, is_expanded and modified_at.
  // Its element type refers back to ExplorerItem by name, which is how a type that contains itself
  // can be described without end.
  EXPECT_EQ(item_fields[5].type.items[0].named, item);

  const auto& piece_image =
      std::get<tavum::json::RecordShape>(
          catalogue.find({"PieceImageSetting", "tavum_lib::app::state::design_profiles"})->shape)
          .fields;
  // This has to stop the test, not just report: the loop below uses the field index on two arrays
  // of exactly five flags and would run past them if a field were added.
  ASSERT_EQ(piece_image.size(), 5U);
  // The two flag rows are read in step and show that optional and skipped are independent: field 0
  // is optional only, field 3 is skipped only, field 4 is both and field 1 is neither.
  const bool optional[] = {true, false, true, false, true};
  const bool skipped[] = {false, false, false, true, true};
  for (std::size_t i = 0; i < piece_image.size(); ++i) {
    EXPECT_EQ(piece_image[i].optional, optional[i]) << piece_image[i].name;
    EXPECT_EQ(piece_image[i].skipped, skipped[i]) << piece_image[i].name;
  }
  // Allowing null is separate from being optional: field 1 has null in its type, yet its optional
  // flag above is false.
  EXPECT_EQ(tavum::json::to_notation(piece_image[1].type), "string | null");

  const auto& advanced =
      std::get<tavum::json::RecordShape>(
          catalogue.find({"AdvancedSettings", "tavum_lib::app::state::advanced_settings"})->shape)
          .fields;
  // Field 1 is log_level and field 5 is win_rate_constant, the last. This agrees with the settings
  // reader, which requires the first two members and fills in the other four.
  EXPECT_FALSE(advanced[1].optional);
  EXPECT_TRUE(advanced[5].optional);
  // The type is a plain number without null, although the settings reader also takes null for this
  // member and puts 600.0 in its place.
  EXPECT_EQ(tavum::json::to_notation(advanced[5].type), "number (f64)");
  const auto& layout = std::get<tavum::json::RecordShape>(
                           catalogue.find({"LayoutPrefs", "tavum_lib::app::state::layout_prefs"})->shape)
                           .fields;
  // The reader accepts layout preferences with members absent, but the writer puts out every
  // member, with null where nothing is set. The catalogue therefore marks none as optional and
  // shows the empty case in the type, as the next check does for sidebar_ratio.
  for (const auto& member : layout)
    EXPECT_FALSE(member.optional) << member.name;
  EXPECT_EQ(tavum::json::to_notation(layout[2].type), "number (f32) | null");
  const auto& directions =
      std::get<tavum::json::EnumShape>(
          catalogue.find({"DiagramDirection", "tavum_lib::app::state::layout_prefs"})->shape)
          .variants;
  // The variant is listed under the name used in JSON, in lower case, and not under the debug
  // text's Vertical.
  EXPECT_EQ(directions[0].name, "vertical");
  const auto& event = std::get<tavum::json::RecordShape>(
      catalogue.find({"StateUpdatedEvent", "tavum_lib::app::event"})->shape);
  // The JSON of a set is an ordinary array; only the notation's leading word tells it from a list.
  EXPECT_EQ(tavum::json::to_notation(event.fields[0].type), "set `StateUpdateKind`[]");
  const auto& error =
      std::get<tavum::json::EnumShape>(catalogue.find({"AppError", "tavum_lib::app::error"})->shape);
  // The count is asserted because the lines below index variants 7 and 11, the latter being the
  // last of the twelve. Adding or moving a variant means checking those indexes again.
  ASSERT_EQ(error.variants.size(), 12U);
  EXPECT_EQ(tavum::json::to_notation(error.variants[7].payload[0]), "`PasteError`");
  // The documentation is compared character for character, including the space at its start, so
  // trimming the text on registration would fail here.
  EXPECT_EQ(error.variants[11].documentation,
            " ネットワークエラー（接続失敗・タイムアウト・サーバーエラー）");
}
}  // namespace interface_types_test
}  // namespace
}  // namespace tavum::app
