// What an engine reports while it searches: the search report (`SearchInfo`) with its scores
// (`EvalScore`), principal variations (`Pv`, each possibly ended by a `PvTerminal` marker), the
// conclusion a search may reach (`TerminalResult`) and a variation prepared for display with its
// moves in KI2 text (`DisplayPv`). Records store reports whole; nothing here interprets them.
//
//   usi::SearchInfo info;
//   info.depth = 12;
//   info.score = usi::EvalScore{315, usi::ScoreKind::CpExact};
//   info.timestamp = usi::UnixTime::now();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/json.hpp"
#include "shogi/moves.hpp"
#include "shogi/types.hpp"
#include "tavum_json/describe.hpp"
#include "usi/score_kind.hpp"
#include "usi/time.hpp"

namespace usi {

// An evaluation: a value and what kind of value it is.
struct EvalScore {
  std::int32_t value = 0;
  ScoreKind kind = ScoreKind::CpExact;

  friend bool operator==(const EvalScore&, const EvalScore&) = default;
};

enum class TerminalKind : std::uint8_t { Mate, Resign, DeclarationWin };
inline constexpr std::size_t kTerminalKindCount = 3;
std::string_view terminal_kind_name(TerminalKind kind);

// The end a search saw coming: who wins, how, and after how many plies.
struct TerminalResult {
  TerminalKind kind = TerminalKind::Mate;
  ::shogi::Color winner = ::shogi::Color::Black;
  std::uint32_t plies = 0;

  friend bool operator==(const TerminalResult&, const TerminalResult&) = default;
};

// A word that ends an engine's variation instead of a move ("resign", "win"): the side to move after
// the variation's moves resigns or declares an entering-king win.
enum class PvTerminal : std::uint8_t { Resign, Win };

// One principal variation (one MultiPV line).
struct Pv {
  std::vector<::shogi::Move> moves;
  std::optional<EvalScore> score;
  std::optional<std::string> text;
  std::optional<PvTerminal> terminal;

  friend bool operator==(const Pv&, const Pv&) = default;
};

// A variation for display: `move_texts` and `moves` correspond index by index (only the moves whose
// text could be made); only the first variation of a list carries the conclusion.
struct DisplayPv {
  std::vector<std::string> move_texts;
  std::vector<::shogi::Move> moves;
  std::optional<EvalScore> score;
  std::optional<std::string> text;
  std::optional<TerminalResult> terminal;

  friend bool operator==(const DisplayPv&, const DisplayPv&) = default;
};

// One search report; every measured value may be missing from the engine's line.
struct SearchInfo {
  std::optional<std::uint32_t> depth;
  std::optional<std::uint32_t> seldepth;
  std::optional<::shogi::Move> currmove;
  std::optional<std::uint64_t> nodes;
  std::optional<std::uint64_t> nps;
  std::optional<EvalScore> score;
  std::optional<DurationMS> time;
  std::optional<std::uint32_t> hashfull;  // per mille
  std::vector<Pv> pv;
  UnixTime timestamp;
  std::optional<TerminalResult> terminal;

  // Whether anything a viewer shows changed: `currmove`, `time` and `timestamp` move on with every
  // line and are not compared, so a report that only aged counts as unchanged.
  friend bool operator==(const SearchInfo& a, const SearchInfo& b) {
    return a.depth == b.depth && a.seldepth == b.seldepth && a.nodes == b.nodes && a.nps == b.nps &&
           a.score == b.score && a.hashfull == b.hashfull && a.pv == b.pv && a.terminal == b.terminal;
  }
};

// JSON forms. A report is written with every key, an absent value as null; reading needs "pv" and
// "timestamp" and takes a missing key of the others as absent.
inline constexpr std::string_view kSearchInfoModule = "tavum_lib::shogi::usi";

// Written as the array [value, kind].
inline auto describe(tavum::json::type_tag<EvalScore>) {
  return tavum::json::tuple_struct<EvalScore>(
      {"EvalScore", kSearchInfoModule,
       " 局面の評価値\n\n 評価値の数値と種別（CP（センチポーン）またはMate（詰み））を保持します。"},
      &EvalScore::value, &EvalScore::kind);
}

inline auto describe(tavum::json::type_tag<TerminalKind>) {
  namespace json = tavum::json;
  return json::unit_enum<TerminalKind>({"TerminalKind", kSearchInfoModule, " 終局の種別"},
                                       json::unit("Mate", " 詰み"), json::unit("Resign", " 投了"),
                                       json::unit("DeclarationWin", " 入玉勝ち"));
}

inline auto describe(tavum::json::type_tag<TerminalResult>) {
  namespace json = tavum::json;
  return json::record<TerminalResult>(
      {"TerminalResult", kSearchInfoModule,
       " エンジンの探索が到達した終局の結論\n\n"
       " 「詰み(N手)」「投了(N手)」「入玉勝ち(N手)」の表示と、評価バー・グラフの決定的表示に使う。"},
      json::field("kind", &TerminalResult::kind).documented(" 終局の種別"),
      json::field("winner", &TerminalResult::winner)
          .documented(" 勝者（絶対色。先手視点への正規化に依存しないよう色そのものを持つ）"),
      json::field("plies", &TerminalResult::plies)
          .documented(" 終局までの手数。0 なら手数を表示しない（＝この局面で即終局）"));
}

inline auto describe(tavum::json::type_tag<PvTerminal>) {
  namespace json = tavum::json;
  return json::unit_enum<PvTerminal>(
      {"PvTerminal", kSearchInfoModule,
       " 読み筋に現れる終局マーカー\n\n"
       " USIエンジンは指し手ではないトークンを読み筋に混ぜてくることがある。\n"
       " 実測: Mikazenta は詰み局面で `info ... score mate -1 ... pv resign` → `bestmove resign` を返す。\n"
       " これを指し手としてパースすると失敗し、探索全体がエラーになるため、マーカーとして切り出す。"},
      json::unit("Resign", " 投了（読み筋をその手数だけ進めた時点の手番側が投了する）"),
      json::unit("Win", " 入玉勝ち宣言（読み筋をその手数だけ進めた時点の手番側が宣言して勝つ）"));
}

inline auto describe(tavum::json::type_tag<Pv>) {
  namespace json = tavum::json;
  return json::record<Pv>(
      {"Pv", kSearchInfoModule,
       " エンジンの読み筋（PV: Principal Variation）\n\n エンジンが推奨する指し手の順序と評価値を表します。"},
      json::field("moves", &Pv::moves).documented(" 読み筋の指し手列"),
      json::field("score", &Pv::score).documented(" この読み筋の評価値"),
      json::field("text", &Pv::text).documented(" エンジンからの追加テキスト情報"),
      json::field("terminal", &Pv::terminal)
          .optional()
          .documented(" 読み筋末尾の終局マーカー（`pv ... resign` / `pv ... win`）"));
}

inline auto describe(tavum::json::type_tag<DisplayPv>) {
  namespace json = tavum::json;
  return json::record<DisplayPv>(
      {"DisplayPv", kSearchInfoModule,
       " フロントエンド表示用の読み筋（Ki2形式テキスト付き）\n\n"
       " エンジンの読み筋をKi2形式の日本語表記に変換したものを保持します。"},
      json::field("move_texts", &DisplayPv::move_texts)
          .documented(
              " 読み筋の指し手テキスト列（Ki2形式）\n 例: [\"☗７六歩\", \"☖３四歩\", \"☗２六歩\", ...]"),
      json::field("moves", &DisplayPv::moves)
          .documented(" 読み筋の座標付き指し手列（move_texts と同じインデックスで対応）\n"
                      " テキスト変換に成功した手のみ。エラーで途中中断した場合は move_texts と同じ要素数。"),
      json::field("score", &DisplayPv::score).documented(" この読み筋の評価値"),
      json::field("text", &DisplayPv::text).documented(" エンジンからの追加テキスト情報（将来用）"),
      json::field("terminal", &DisplayPv::terminal)
          .optional()
          .documented(" 終局の結論（詰み／投了／入玉勝ち）。先頭の読み筋にのみ設定される"));
}

inline auto describe(tavum::json::type_tag<SearchInfo>) {
  namespace json = tavum::json;
  using S = SearchInfo;
  return json::record<S>(
      {"SearchInfo", kSearchInfoModule,
       " エンジンの探索中の情報\n\n エンジンが`info`コマンドで送信する探索状況の情報を保持します。"},
      json::field("depth", &S::depth).documented(" 探索深さ"),
      json::field("seldepth", &S::seldepth).documented(" 選択的探索の深さ"),
      json::field("currmove", &S::currmove).documented(" 現在探索中の指し手"),
      json::field("nodes", &S::nodes).documented(" 探索したノード数"),
      json::field("nps", &S::nps).documented(" 毎秒の探索ノード数（Nodes Per Second）"),
      json::field("score", &S::score).documented(" 現在の評価値"),
      json::field("time", &S::time).documented(" 探索時間"),
      json::field("hashfull", &S::hashfull).documented(" ハッシュテーブルの使用率（千分率）"),
      json::field("pv", &S::pv).documented(" 読み筋のリスト（MultiPV対応）"),
      json::field("timestamp", &S::timestamp).documented(" この情報が生成されたタイムスタンプ"),
      json::field("terminal", &S::terminal)
          .optional()
          .documented(" 終局の結論（詰み／投了／入玉勝ち）。`resolve_terminal` が設定する"));
}

}  // namespace usi

// Converters compiled once, in search_info_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(::usi::TerminalResult);
TAVUM_JSON_SEALED(::usi::Pv);
TAVUM_JSON_SEALED(::usi::DisplayPv);
TAVUM_JSON_SEALED(::usi::SearchInfo);
