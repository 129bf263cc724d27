// `BoardDesignSettings`: how the interface draws the board area. For the pieces, the board, the piece
// stands and the background: the built-in artwork or a user's image file and how an image fills its
// area; the colour level (0 to 10) of each built-in image; the board coordinates, the win-rate bar
// and the arrows of engine moves. Kept in "board_design.json"; the backend never opens an image.
//
//   BoardDesignSettings settings;  // built-in pieces (HitomojiWood), levels 0/5/0/0, arrows All
//   tavum::json::serialize(settings.piece_image.source);  // {"BuiltIn":"HitomojiWood"}
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <variant>

#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app::state::design_profiles {

inline constexpr std::string_view kDesignProfilesModule = "tavum_lib::app::state::design_profiles";

enum class ImageDisplayMode : std::uint8_t { Tile, Stretch, Center };

inline auto describe(tavum::json::type_tag<ImageDisplayMode>) {
  namespace json = tavum::json;
  return json::unit_enum<ImageDisplayMode>({"ImageDisplayMode", kDesignProfilesModule, " 画像の表示方式"},
                                           json::unit("Tile", " タイル表示（繰り返し）"),
                                           json::unit("Stretch", " 引き伸ばし"),
                                           json::unit("Center", " 中央配置"));
}

enum class BuiltInPieceDesign : std::uint8_t { HitomojiWood };

inline auto describe(tavum::json::type_tag<BuiltInPieceDesign>) {
  namespace json = tavum::json;
  return json::unit_enum<BuiltInPieceDesign>(
      {"BuiltInPieceDesign", kDesignProfilesModule, " 組み込み駒デザインの種類"},
      json::unit("HitomojiWood", " 一文字駒（木目）"));
}

// A built-in piece design, or the custom sprite sheet. Written {"BuiltIn":"HitomojiWood"} or "Custom".
struct PieceImageSourceKinds {
  struct BuiltIn {
    BuiltInPieceDesign design = BuiltInPieceDesign::HitomojiWood;
    friend bool operator==(const BuiltIn&, const BuiltIn&) = default;
  };
  struct Custom {
    friend bool operator==(const Custom&, const Custom&) = default;
  };
  using Variant = std::variant<BuiltIn, Custom>;
};

class PieceImageSource : public tavum::json::OneOf<PieceImageSource, PieceImageSourceKinds> {
 public:
  using OneOf::OneOf;

  // The one built-in design, as a fresh record has it.
  PieceImageSource() : OneOf(BuiltIn{}) {}

  bool is_built_in() const { return std::holds_alternative<BuiltIn>(variant()); }
};

inline auto describe(tavum::json::type_tag<PieceImageSource>) {
  namespace json = tavum::json;
  using S = PieceImageSource;
  return json::variants<S>(
      {"PieceImageSource", kDesignProfilesModule, " 駒画像のソース（組み込みまたはカスタム）"},
      json::newtype_variant("BuiltIn", &S::BuiltIn::design).documented(" 組み込みデザイン"),
      json::unit_variant<S::Custom>("Custom").documented(" カスタム画像（スプライトシート）"));
}

// `valid` tells whether a file exists at the path (true without a path); `path` and `use_default` are
// the older forms of `custom_path` and `source`, read from older files and never written.
struct PieceImageSetting {
  PieceImageSource source;
  std::optional<std::filesystem::path> custom_path;  // used only while `source` is Custom
  bool valid = true;
  std::optional<std::filesystem::path> path;
  bool use_default = true;

  friend bool operator==(const PieceImageSetting&, const PieceImageSetting&) = default;
};

inline auto describe(tavum::json::type_tag<PieceImageSetting>) {
  namespace json = tavum::json;
  using P = PieceImageSetting;
  return json::record<P>(
      {"PieceImageSetting", kDesignProfilesModule, " 駒画像設定（スプライトシート形式）"},
      json::field("source", &P::source)
          .optional()
          .defaulted_in_array()
          .documented(" 画像ソース（組み込みまたはカスタム）"),
      json::field("custom_path", &P::custom_path)
          .documented(" カスタム画像のパス（source=Customの場合のみ使用）"),
      json::field("valid", &P::valid)
          .optional()
          .defaulted_in_array()
          .documented(" カスタム画像ファイルが存在するか"),
      json::field("path", &P::path).skipped().documented(" 選択したパス（非推奨: custom_pathを使用）"),
      json::field("use_default", &P::use_default)
          .skipped()
          .optional()
          .defaulted_in_array()
          .documented(" デフォルトを使用するか（非推奨: sourceを使用）"));
}

// The board, the piece stands and the background.
struct ImageSetting {
  std::optional<std::filesystem::path> path;
  ImageDisplayMode display_mode = ImageDisplayMode::Stretch;
  bool valid = true;
  bool use_default = true;  // true: the built-in image is drawn; false: the file at `path`

  friend bool operator==(const ImageSetting&, const ImageSetting&) = default;
};

inline auto describe(tavum::json::type_tag<ImageSetting>) {
  namespace json = tavum::json;
  using I = ImageSetting;
  return json::record<I>(
      {"ImageSetting", kDesignProfilesModule, " 画像設定（パス + 表示モード + 有効性）"},
      json::field("path", &I::path).documented(" 選択したパス（なければNone）"),
      json::field("display_mode", &I::display_mode).documented(" 表示モード"),
      json::field("valid", &I::valid).optional().defaulted_in_array().documented(" ファイルが存在するか"),
      json::field("use_default", &I::use_default)
          .optional()
          .defaulted_in_array()
          .documented(" デフォルトを使用するか"));
}

// Colour levels of the built-in images, 0 to 10; a stored level is taken as it is.
struct BuiltInImageSettings {
  std::uint8_t board_level = 0;
  std::uint8_t piece_level = 5;
  std::uint8_t stand_level = 0;
  std::uint8_t box_level = 0;  // the spare pieces of start-position editing

  friend bool operator==(const BuiltInImageSettings&, const BuiltInImageSettings&) = default;
};

inline auto describe(tavum::json::type_tag<BuiltInImageSettings>) {
  namespace json = tavum::json;
  using B = BuiltInImageSettings;
  return json::record<B>(
      {"BuiltInImageSettings", kDesignProfilesModule, " 組み込み画像の色レベル設定（0-10の11段階）"},
      json::field("board_level", &B::board_level)
          .optional()
          .defaulted_in_array()
          .documented(" 盤の色レベル（0-10）"),
      json::field("piece_level", &B::piece_level)
          .optional()
          .defaulted_in_array()
          .documented(" 駒の色レベル（0-10）"),
      json::field("stand_level", &B::stand_level)
          .optional()
          .defaulted_in_array()
          .documented(" 駒台の色レベル（0-10）"),
      json::field("box_level", &B::box_level)
          .optional()
          .defaulted_in_array()
          .documented(" 駒箱の色レベル（0-10）"));
}

enum class ArrowDisplayMode : std::uint8_t { Off, PrimaryOnly, All };

inline auto describe(tavum::json::type_tag<ArrowDisplayMode>) {
  namespace json = tavum::json;
  return json::unit_enum<ArrowDisplayMode>(
      {"ArrowDisplayMode", kDesignProfilesModule, " 矢印表示モード"}, json::unit("Off", " 表示しない"),
      json::unit("PrimaryOnly", " 最善手のみ"), json::unit("All", " 全ての候補手 (デフォルト)"));
}

struct ArrowSettings {
  ArrowDisplayMode display_mode = ArrowDisplayMode::All;

  friend bool operator==(const ArrowSettings&, const ArrowSettings&) = default;
};

inline auto describe(tavum::json::type_tag<ArrowSettings>) {
  namespace json = tavum::json;
  return json::record<ArrowSettings>({"ArrowSettings", kDesignProfilesModule, " 矢印表示の設定"},
                                     json::field("display_mode", &ArrowSettings::display_mode)
                                         .optional()
                                         .defaulted_in_array()
                                         .documented(" 表示モード"));
}

// Whether a file-system entry exists at the path, following links: a file and a folder both count,
// and any failure of the query (nothing there, no access, a bad name) counts as missing. True
// without a path. Nothing is opened or logged.
bool image_path_exists(const std::optional<std::filesystem::path>& path);

struct BoardDesignSettings {
  using OptionalPath = std::optional<std::filesystem::path>;

  PieceImageSetting piece_image;
  ImageSetting board_image{std::nullopt, ImageDisplayMode::Stretch};
  ImageSetting piece_stand_image{std::nullopt, ImageDisplayMode::Stretch};
  ImageSetting background_image{std::nullopt, ImageDisplayMode::Tile};
  BuiltInImageSettings builtin_levels;
  bool show_board_numbers = true;
  bool show_win_rate_bar = true;  // false: only the evaluation text in the centre
  ArrowSettings arrow;

  // The setters, called with the part's write lock held. Each first writes one Debug record,
  // "BoardDesignSettings::<setter>: <argument>" (a path as its debug text, a level as received), and
  // then changes only the fields it names. None fails.

  // The image's `valid` from the existence test, its `path`, and `use_default` false; the display
  // mode is kept.
  void set_board_image(OptionalPath path);
  void set_piece_stand_image(OptionalPath path);
  void set_background_image(OptionalPath path);
  // The piece image's `valid`, `custom_path` and older `path`; the source Custom (also without a
  // path) and the older `use_default` false.
  void set_piece_custom_path(OptionalPath path);
  // The older name of set_piece_custom_path: its own record, then that setter whole.
  void set_piece_image(OptionalPath path);

  // The piece source and its older flag move together: the flag is true exactly for BuiltIn. The
  // custom path and its `valid` are kept, so the custom sheet comes back when the source does.
  void set_piece_source(PieceImageSource source);
  void set_piece_builtin_design(BuiltInPieceDesign design);
  void set_piece_use_default(bool use_default);

  // The use-default flags keep the path and its `valid`: the file chosen earlier is used again.
  void set_board_use_default(bool use_default);
  void set_piece_stand_use_default(bool use_default);
  void set_background_use_default(bool use_default);

  void set_board_display_mode(ImageDisplayMode mode);
  void set_piece_stand_display_mode(ImageDisplayMode mode);
  void set_background_display_mode(ImageDisplayMode mode);
  void set_arrow_display_mode(ArrowDisplayMode mode);

  // Stored as at most 10; the record shows the level received.
  void set_builtin_board_level(std::uint8_t level);
  void set_builtin_piece_level(std::uint8_t level);
  void set_builtin_stand_level(std::uint8_t level);
  void set_builtin_box_level(std::uint8_t level);

  void set_show_board_numbers(bool show);
  void set_show_win_rate_bar(bool show);

  // The existence test again for the piece image's custom path (whatever the source), then the
  // board, the piece stands and the background; only the four `valid` flags change. No record.
  void refresh_validity();

  friend bool operator==(const BoardDesignSettings&, const BoardDesignSettings&) = default;
};

inline auto describe(tavum::json::type_tag<BoardDesignSettings>) {
  namespace json = tavum::json;
  using B = BoardDesignSettings;
  return json::record<B>(
      {"BoardDesignSettings", kDesignProfilesModule,
       " 盤駒デザイン設定\n\n "
       "駒、盤、駒台、背景の4項目について、それぞれデフォルトまたは画像指定を管理する。"},
      json::field("piece_image", &B::piece_image).documented(" 駒画像（スプライトシート）"),
      json::field("board_image", &B::board_image).documented(" 盤画像設定"),
      json::field("piece_stand_image", &B::piece_stand_image).documented(" 駒台画像設定"),
      json::field("background_image", &B::background_image).documented(" 背景画像設定"),
      json::field("builtin_levels", &B::builtin_levels)
          .optional()
          .defaulted_in_array()
          .documented(" 組み込み画像の色レベル設定"),
      json::field("show_board_numbers", &B::show_board_numbers)
          .optional()
          .defaulted_in_array()
          .documented(" 盤の数字（筋・段）を表示するか"),
      json::field("show_win_rate_bar", &B::show_win_rate_bar)
          .optional()
          .defaulted_in_array()
          .documented(" 勝率バーを表示するか（オフ時は中央の評価値テキストのみ）"),
      json::field("arrow", &B::arrow).optional().defaulted_in_array().documented(" 矢印表示の設定"));
}

}  // namespace tavum::app::state::design_profiles

// Converters compiled once, in design_profiles.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::design_profiles::PieceImageSource);
TAVUM_JSON_SEALED(tavum::app::state::design_profiles::PieceImageSetting);
TAVUM_JSON_SEALED(tavum::app::state::design_profiles::ImageSetting);
TAVUM_JSON_SEALED(tavum::app::state::design_profiles::BuiltInImageSettings);
TAVUM_JSON_SEALED(tavum::app::state::design_profiles::ArrowSettings);
TAVUM_JSON_SEALED(tavum::app::state::design_profiles::BoardDesignSettings);
