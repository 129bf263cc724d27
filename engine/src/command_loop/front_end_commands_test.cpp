// The handlers of the command loop, in process: "position" hands the engine its SFEN and moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_loop/front_end.hpp"
#include "engine/engine.hpp"

namespace engine {
namespace {
namespace front_end_commands_test {

const std::string EVEN_START(START_SFEN);

// The common engine, keeping what the position handler hands it.
class RecordingEngine : public Engine {
 public:
  std::expected<void, std::string> set_position(const std::string& sfen,
                                                const std::vector<std::string>& moves) override {
    last_sfen = sfen;
    last_moves = moves;
    return Engine::set_position(sfen, moves);
  }
  std::string last_sfen;
  std::vector<std::string> last_moves;
};

TEST(PositionCommand, WordsBecomeTheSfenAndTheMoves) {
  struct Case {
    std::string line, sfen;
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      {"position startpos", EVEN_START, {}},
      {"position startpos moves", EVEN_START, {}},
      {"position startpos moves 7g7f 3c3d", EVEN_START, {"7g7f", "3c3d"}},
      // The word after "startpos" is dropped whatever it says.
      {"position startpos nonsense 7g7f", EVEN_START, {"7g7f"}},
      {"position sfen " + EVEN_START + " moves 7g7f", EVEN_START + " ", {"7g7f"}},
      {"position sfen " + EVEN_START, EVEN_START + " ", {}},
      // Without the word "sfen" the first word is the board.
      {"position " + EVEN_START + " moves 2g2f", EVEN_START + " ", {"2g2f"}},
  };
  for (const Case& c : cases) {
    RecordingEngine recorder;
    UsiFrontEnd front_end(&recorder);
    std::istringstream words(c.line);
    std::string first;
    words >> first;
    front_end.position(words);
    EXPECT_EQ(recorder.last_sfen, c.sfen) << c.line;
    EXPECT_EQ(recorder.last_moves, c.moves) << c.line;
  }
}

}  // namespace front_end_commands_test
}  // namespace
}  // namespace engine
