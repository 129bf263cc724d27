// The interface forms of the board design and the feedback form's input, and the snapshot's order of
// parts: each written as its exact JSON, read back by both readers and shown by its debug text; the
// settings readers' defaults and refusals.
#include "src/app/interface_types_testing.hpp"

namespace tavum::app {
namespace {
namespace interface_types_design_test {

using namespace interface_types_testing;  // NOLINT(google-build-using-namespace): the names under test

// The fresh board design, as the interface receives it.
constexpr std::string_view kFreshDesign =
    R"({"piece_image":{"source":{"BuiltIn":"HitomojiWood"},"custom_path":null,"valid":true},)"
    R"("board_image":{"path":null,"display_mode":"Stretch","valid":true,"use_default":true},)"
    R"("piece_stand_image":{"path":null,"display_mode":"Stretch","valid":true,"use_default":true},)"
    R"("background_image":{"path":null,"display_mode":"Tile","valid":true,"use_default":true},)"
    R"("builtin_levels":{"board_level":0,"piece_level":5,"stand_level":0,"box_level":0},)"
    R"("show_board_numbers":true,"show_win_rate_bar":true,"arrow":{"display_mode":"All"}})";
// The piece image shows `path: None` and `use_default: true` here, while its JSON above has
// neither member: the debug text lists the whole struct. A new field or a changed default in the
// design means editing both constants.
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

// A variant without content is written as a bare string, "Custom", and one with content as an
// object of one member, {"BuiltIn":"HitomojiWood"}. The default source is that built-in one.
TEST(AppInterfaceTypes, DesignAndFeedbackWrittenReadBackAndShown) {
  // Five of the nine fields stay unset, and the expected JSON still names them, as null; the
  // writer does not leave them out.
  FeedbackInput bug;
  bug.kind = FeedbackKind::Bug;
  bug.summary = "";
  // Non-ASCII text must appear as it is in both the JSON and the debug text, not as escapes.
  bug.steps = "手順";
  bug.frequency = FeedbackFrequency::Once;

  const tavum::testing::FormCase cases[] = {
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

// Besides objects, the readers accept arrays, whose elements fill the fields in their written
// order. Variant names are matched exactly, so "tile" and "bug" are refused. A variant without
// content may also come as an object holding null, as in {"Custom":null}, but {"Bug":1} is refused
// because of its content.
TEST(AppInterfaceTypes, DesignAndFeedbackReadersTakeDefaultsAndRefuseBadValues) {
  // The expected result of `four_images`: only the board image's mode departs from the defaults,
  // as Stretch for the stand and Tile for the background are what a fresh design has.
  BoardDesignSettings images_only;
  images_only.board_image.display_mode = ImageDisplayMode::Center;
  // All five fields differ from their defaults, which shows that `path` and `use_default` are
  // still read although the JSON of a fresh design leaves them out.
  PieceImageSetting older;
  older.source = PieceImageSource(PieceImageSource::Custom{});
  older.custom_path = "/p.png";
  older.valid = false;
  older.path = "/old.png";
  older.use_default = false;
  const std::string image = R"({"path":null,"display_mode":"Stretch"})";
  // The elements stand for the piece, board, stand and background images; the design's other four
  // fields are missing and take their defaults.
  const std::string four_images = "[{}," + std::string(R"({"path":null,"display_mode":"Center"})") + "," +
                                  image + "," + R"({"path":null,"display_mode":"Tile"})" + "]";

  // In the "invalid length" refusals of short arrays, the number is the position of the first
  // missing element that has no default, which need not be the array's length: [] gives 1 for
  // PieceImageSetting, whose `source` has a default and whose `custom_path` has none, but 0 for
  // FeedbackInput, which needs `kind` first. For an array that is too long, the value reader
  // reports the full count, 5. Its byte order also decides which error comes first: "contact" is
  // read before "kind", so the 5 is reported and not "Nope".
  const tavum::testing::FormCase cases[] = {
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
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);
}

TEST(AppInterfaceTypes, SnapshotListsItsPartsInOrder) {
  state::AppSnapshot snapshot;
  const std::string text = *tavum::json::serialize(snapshot);
  std::size_t last = 0;
  // The brace or comma before each key is part of the search text, so the match starts at a member
  // and not inside a longer name.
  for (std::string_view key :
       {R"({"session":)", R"(,"board_design":)", R"(,"engine_profiles":)", R"(,"file":)",
        R"(,"layout_prefs":)", R"(,"display_settings":)", R"(,"explorer":)", R"(,"advanced_settings":)"}) {
    // Searches from the start of the text, so a part that moved ahead of its predecessor is still
    // found and fails the order check below, not the presence check.
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GE(at, last) << key;
    last = at;
  }
  // The design inside the snapshot must have the same bytes as the design written alone; putting
  // the key in front ties the match to that part.
  EXPECT_NE(text.find(std::string(R"(,"board_design":)") + std::string(kFreshDesign)), std::string::npos);
}
}  // namespace interface_types_design_test
}  // namespace
}  // namespace tavum::app
