// The client against real USI engines, run as black boxes: Debian's gpsshogi and fairy-stockfish
// (installed by `./dev setup` for these tests).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/handshake.hpp"
#include "src/engine_client/testing.hpp"

namespace tavum::shogi::usi {
namespace {
namespace real_engines_test {

using testing::run;

// Real engines read their data files at start, which takes long on a loaded machine; each wait for a
// line may last this long, and a whole conversation four times that.
constexpr std::chrono::seconds kEngineTimeout{60};
constexpr std::chrono::seconds kConversation = 4 * kEngineTimeout;

const EnginePosition kRealEnginesStartpos{"startpos", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {}};

void require(const std::filesystem::path& engine) {
  if (!std::filesystem::exists(engine)) GTEST_SKIP() << engine << " is not installed (./dev setup installs it)";
}

TEST(RealEngineTest, GpsshogiProfileAndStart) {
  const std::filesystem::path gpsusi = "/usr/games/gpsusi";
  require(gpsusi);
  async::Runtime runtime;
  // gpsshogi takes about two seconds to answer "usi" and two more to answer "isready".
  auto profile = run(runtime, get_profile(runtime, gpsusi, kEngineTimeout), kConversation);
  ASSERT_TRUE(profile.has_value()) << profile.error().display_text();
  EXPECT_TRUE(profile->name.starts_with("gpsshogi")) << profile->name;
  EXPECT_EQ(profile->author, "teamgps");
  EXPECT_EQ(profile->options.size(), 9u);
  EXPECT_EQ(profile->options.entries.at(OptionKey{"CSAFile"}),
            usi_protocol::OptionKind(usi_protocol::OptionKind::String{""}));

  auto engine = run(runtime, start(runtime, gpsusi, kRealEnginesStartpos, {{OptionKey{"Thread"}, OptionValue::integer(1)}},
                                   kEngineTimeout), kConversation);
  ASSERT_TRUE(engine.has_value()) << engine.error().display_text();
  EXPECT_EQ(engine->option_values, (OptionValues{{OptionKey{"Thread"}, OptionValue::integer(1)}}));
}

TEST(RealEngineTest, FairyStockfishProfileAndStart) {
  const std::filesystem::path stockfish = "/usr/games/fairy-stockfish";
  require(stockfish);
  async::Runtime runtime;
  log::ScopedLogCapture logs;
  auto profile = run(runtime, get_profile(runtime, stockfish, kEngineTimeout), kConversation);
  ASSERT_TRUE(profile.has_value()) << profile.error().display_text();
  EXPECT_TRUE(profile->name.starts_with("Fairy-Stockfish")) << profile->name;
  EXPECT_EQ(profile->author, "Fabian Fichter");
  EXPECT_EQ(profile->options.size(), 25u);
  EXPECT_EQ(profile->options.entries.at(OptionKey{"MultiPV"}),
            usi_protocol::OptionKind(usi_protocol::OptionKind::Spin{1, 1, 500}));
  // Its banner comes before the id lines.
  EXPECT_TRUE(logs.contains(log::Level::Warn, "send_usi: ignoring unexpected command: Unknown"));

  auto engine = run(runtime, start(runtime, stockfish, kRealEnginesStartpos,
                                   {{OptionKey{"MultiPV"}, OptionValue::integer(2)},
                                    {OptionKey{"Hash"}, OptionValue::integer(16)},
                                    {OptionKey{"USI_Hash"}, OptionValue::integer(16)}},
                                   kEngineTimeout), kConversation);
  ASSERT_TRUE(engine.has_value()) << engine.error().display_text();
  EXPECT_EQ(engine->option_values, (OptionValues{{OptionKey{"Hash"}, OptionValue::integer(16)},
                                                 {OptionKey{"MultiPV"}, OptionValue::integer(2)}}));
  engine = run(runtime, set_option(std::move(*engine), OptionKey{"Skill Level"}, OptionValue::integer(-5)), kConversation);
  ASSERT_TRUE(engine.has_value());
  EXPECT_EQ(engine->option_values.at(OptionKey{"Skill Level"}), OptionValue::integer(-5));
}

}  // namespace real_engines_test
}  // namespace
}  // namespace tavum::shogi::usi
