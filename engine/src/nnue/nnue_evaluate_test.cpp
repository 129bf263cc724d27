/*
 * Checks the network evaluation, from the final scaling step back to the score cached with a
 * position. Many tests build a network that is zero except for a few hand-set weights, so the
 * expected score can be worked out by hand; others use the material network, whose score is the
 * piece balance. The orientation fixture plays moves on one position and compares the updated
 * score with a recomputed one. Tests of the evaluator object depend on call order, because a score
 * stays in the position's current state record.
 */
#include "nnue/nnue_evaluate.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "board_test_support.hpp"
#include "nnue/feature_transformer.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {
namespace nnue_evaluate_test {

using namespace nnue_testing;
using core_testing::HIRATE;
using core_testing::TestPosition;

// The evaluation with every implementation the build has, which must agree.
std::vector<int32_t> evaluations(const ZeroedBlock& net, std::string_view sfen, const EvaluationParameters& parameters) {
  std::vector<int32_t> values;
  TestPosition t(sfen);
  // Both runs pass true to force a computation: they share one position, and a score cached by the
  // first could otherwise hide a difference in the second.
  values.push_back(nnue::evaluate_with<nnue::Simd::Scalar>(ConstNetworkImage{net.data()}, t.pos, true, parameters));
  if constexpr (nnue::HAS_AVX2)
    values.push_back(nnue::evaluate_with<nnue::NATIVE_SIMD>(ConstNetworkImage{net.data()}, t.pos, true, parameters));
  return values;
}

int32_t evaluation(const ZeroedBlock& net, std::string_view sfen, const EvaluationParameters& parameters = {}) {
  const std::vector<int32_t> values = evaluations(net, sfen, parameters);
  for (int32_t v : values) EXPECT_EQ(v, values.front()) << "the implementations disagree";
  return values.front();
}

// The raw output is divided by fv_scale, rounding toward zero (-17 / 16 gives -1), the part beyond
// gtail_t is multiplied by gtail_gain percent, and the result is held within 31753 either side.
// For {8016, 16, 500, 150}: 8016 / 16 = 501, then 500 + 1 * 1.5 = 501.5, cut to 501.
TEST(NnueScale, OutputScaleTailAndClamp) {
  struct ScaleCase {
    int32_t raw, fv_scale, gtail_t, gtail_gain, expected;
  };
  const ScaleCase cases[] = {
      {1600, 16, 400, 100, 100},      {-17, 16, 400, 100, -1},       {17, 16, 400, 100, 1},
      {-15, 16, 400, 100, 0},         {8000, 16, 400, 100, 500},     {8000, 16, 400, 200, 600},
      {-8000, 16, 400, 200, -600},    {6400, 16, 400, 200, 400},     {6416, 16, 400, 200, 402},
      {8000, 16, 0, 100, 500},        {8000, 1, 8000, 2000, 8000},   {8016, 16, 500, 150, 501},
      {16 * 40000, 16, 400, 100, 31753}, {-16 * 40000, 16, 400, 100, -31753},
      {2000000, 1, 0, 2000, 31753},   {-2000000, 1, 0, 2000, -31753}, {1000, 128, 400, 100, 7},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(nnue::scale_output(c.raw, {c.fv_scale, c.gtail_t, c.gtail_gain}), c.expected)
        << c.raw << " / " << c.fv_scale << " tail " << c.gtail_t << " x" << c.gtail_gain;
  }
}

// With no weights set, the bias itself is the raw output, so the scaling cases above apply
// unchanged.
TEST(NnueEvaluate, OutputBiasOfAZeroNetwork) {
  struct BiasCase {
    int64_t bias;
    int32_t gtail_gain;
    int32_t expected;
  };
  const BiasCase cases[] = {{1600, 100, 100}, {-17, 100, -1}, {8000, 100, 500}, {8000, 200, 600},
                            {-8000, 200, -600}, {16 * 40000, 100, 31753}};
  for (const BiasCase& c : cases) {
    const ZeroedBlock net = testing_network(probe({output_bias(c.bias)}));
    EXPECT_EQ(evaluation(net, HIRATE, {16, 400, c.gtail_gain}), c.expected) << c.bias;
  }
}

// x = input 0 (the side to move's first transformer output) reaches the output as floor(x / 2):
// weight 64 in the first layer halves it, the second layer passes it on, the output weight is 1.
std::vector<Parameter> first_input_path() {
  // The first layer divides its sum by 128 and the second by 64: x = 100 gives 6400 / 128 = 50,
  // then 50 * 64 / 64 = 50.
  return {l1_weight(0, 0, 64), l2_weight(0, 0, 64), output_weight(0, 1)};
}

// Each layer's output is floored and held to 0..127 before the next layer reads it. A transformer
// bias of 300 is cut to 127, and 127 * 64 / 128 = 63.5 floors to 63. A first-layer bias of 40000
// exceeds a signed 16-bit value and must reach 127, not wrap to a negative sum.
TEST(NnueEvaluate, ActivationClamps) {
  struct ClampCase {
    std::string name;
    std::vector<Parameter> parameters;
    int32_t expected;
  };
  // A later parameter replaces an earlier one at the same place: the extra output weight -3
  // overrides the path's 1, so 50 becomes -150, not -100.
  auto with_path = [](std::vector<Parameter> extra) {
    std::vector<Parameter> p = first_input_path();
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
  };
  const ClampCase cases[] = {
      {"transform inside", with_path({ft_bias(0, 100)}), 50},
      {"transform above 127", with_path({ft_bias(0, 300)}), 63},
      {"transform below 0", with_path({ft_bias(0, -50)}), 0},
      {"first layer floors", with_path({l1_bias(0, 255)}), 1},
      {"first layer below 0", with_path({l1_bias(0, -1)}), 0},
      {"first layer above 127", with_path({l1_bias(0, 127 * 128 * 3)}), 127},
      {"first layer beyond 16 bits", with_path({l1_bias(0, 40000)}), 127},
      {"second layer floors", {l2_bias(0, 130), output_weight(0, 1)}, 2},
      {"second layer below 0", {l2_bias(0, -1), output_weight(0, 1)}, 0},
      {"second layer above 127", {l2_bias(0, 64 * 1000), output_weight(0, 1)}, 127},
      {"second layer ignores inputs 16 to 31", {l1_bias(0, 128 * 10), l2_weight(0, 0, 64), l2_weight(0, 16, 100),
                                                l2_weight(0, 31, 100), output_weight(0, 1)}, 10},
      {"negative output weight", with_path({ft_bias(0, 100), output_weight(0, -3)}), -150},
      {"last output weight", {l2_bias(31, 64 * 5), output_weight(31, 2)}, 10},
  };
  const EvaluationParameters unscaled{1};
  for (const ClampCase& c : cases) {
    const ZeroedBlock net = testing_network(probe(c.parameters));
    EXPECT_EQ(evaluation(net, HIRATE, unscaled), c.expected) << c.name;
  }
}

// Weight w on dimension 0 of one feature: Black's pawn on 7f with Black's king on 5i, seen from Black.
// The network reads the side to move's dimension 0 minus the other side's: output x(stm) - x(other).
constexpr int W = 40;
// Activations cannot be negative, so each side keeps its own neuron through both layers and the
// difference is taken only by the output weights 2 and -2. With W = 40: 40 * 64 / 128 = 20, and 20
// * 2 = 40. An odd W would lose its half in the floor.
std::vector<Parameter> orientation_network() {
  constexpr int king = SQ_59;
  const int piece = static_cast<int>(FEATURE_BASE_BOARD[B_PAWN].black_view) + SQ_76;
  return {ft_weight(feature(king, piece), 0, W), l1_weight(0, 0, 64), l1_weight(1, nnue::HALF_DIMENSIONS, 64),
          l2_weight(0, 0, 64), l2_weight(1, 1, 64), output_weight(0, 2), output_weight(1, -2)};
}

class NnueOrientation : public ::testing::Test {
 protected:
  int32_t incremental(TestPosition& t) {
    return nnue::evaluate_with<nnue::NATIVE_SIMD>(ConstNetworkImage{net.data()}, t.pos, false, parameters);
  }
  int32_t refreshed(TestPosition& t) {
    // The forced run works on a copy of the record, so that its sums and score do not become the
    // starting point of later updates and hide an error there. The pointer goes back before the
    // copy's lifetime ends.
    StateInfo copy = *t.pos.st;
    StateInfo* kept = t.pos.st;
    t.pos.st = &copy;
    const int32_t v = nnue::evaluate_with<nnue::Simd::Scalar>(ConstNetworkImage{net.data()}, t.pos, true, parameters);
    t.pos.st = kept;
    return v;
  }
  void expect(TestPosition& t, int32_t expected, std::string_view what) {
    EXPECT_EQ(incremental(t), expected) << what;
    EXPECT_EQ(refreshed(t), expected) << what;
  }

  const EvaluationParameters parameters{1};
  ZeroedBlock net = testing_network(probe(orientation_network()));
};

TEST_F(NnueOrientation, WeightFollowsTheMoveAndMirrorsForWhite) {
  TestPosition t(HIRATE);
  expect(t, 0, "start");
  t.play("7g7f");
  expect(t, -W, "Black's view gains w; White to move");
  t.play("3c3d");
  expect(t, 0, "White's mirrored pawn gains w for White");
  t.play("5i4h");
  expect(t, W, "Black's king left 5i: Black's view is refreshed without the feature");
  // This moves a gold, so White's king is still on 5a and White's view still holds w. With Black
  // to move it counts for the other side: 0 - 40.
  t.play("4a3b");
  expect(t, -W, "White's king left 5a");

  TestPosition mirrored("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  mirrored.play("3c3d");
  expect(mirrored, -W, "the mirror of 7g7f for White");
}

TEST_F(NnueOrientation, NullMoveSwapsTheHalvesWithoutTouchingTheSums) {
  TestPosition t(HIRATE);
  t.play("7g7f");
  EXPECT_EQ(incremental(t), -W);
  StateInfo null_state;
  t.pos.do_null_move(null_state);
  // No piece moved, so the sums stay valid; the score does not, since it is seen from the side to
  // move: -40 for White becomes 40 for Black.
  EXPECT_EQ(null_state.accumulator.sums_valid, 1);
  EXPECT_EQ(null_state.accumulator.value_valid, 0);
  EXPECT_EQ(incremental(t), W);
  EXPECT_EQ(0, std::memcmp(null_state.accumulator.sums, null_state.previous->accumulator.sums,
                           sizeof null_state.accumulator.sums));
}

TEST(NnueEvaluate, AbsentPiecesAddTheRowOfFeatureZero) {
  // Two of Black's pieces missing (a rook and a bishop) leave two piece numbers with feature number 0.
  std::vector<Parameter> p = first_input_path();
  // Each absent piece adds this row once: 30 without the rook, 60 without rook and bishop, which
  // the path halves to 15 and 30.
  p.push_back(ft_weight(feature(SQ_59, 0), 0, 30));
  const ZeroedBlock net = testing_network(probe(p));
  const EvaluationParameters unscaled{1};
  EXPECT_EQ(evaluation(net, HIRATE, unscaled), 0);
  EXPECT_EQ(evaluation(net, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b - 1", unscaled), 15);
  EXPECT_EQ(evaluation(net, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL b - 1", unscaled), 30);
}

TEST(NnueEvaluate, MaterialNetworkFollowsTheBalance) {
  const ZeroedBlock net = testing_network(material_network());
  struct MaterialCase {
    std::string_view sfen;
    int32_t expected;
  };
  const MaterialCase cases[] = {
      {HIRATE, 0},
      {"4k4/9/4g4/9/4p4/9/9/9/4K4 w R 1", -(990 - 540 - 90)},  // for White, to move
      {"4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1", 990 - 540 - 90},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", 2 * 990 + 2 * 855 + 4 * (540 + 495 + 405 + 315) + 18 * 90},
      {"4k4/9/9/9/9/9/9/9/4K4 w 2R2B4G4S4N4L18P 1", -(2 * 990 + 2 * 855 + 4 * (540 + 495 + 405 + 315) + 18 * 90)},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL w - 1", 990 + 855},  // a two-piece handicap
      {"4k4/9/9/9/9/9/9/+P+P7/4K4 b - 1", 2 * 540},
      {"4k4/9/9/9/9/9/9/+R+B7/4K4 b - 1", 1395 + 945},
  };
  for (const MaterialCase& c : cases) EXPECT_EQ(evaluation(net, c.sfen), c.expected) << c.sfen;
  // Beyond about 15,200 the network saturates on the balance's side.
  const int32_t far = evaluation(
      net, "+P+P+P+P+P+P+P+P+P/+P+P+P+P+P+P+P+P+P/+R+R+B+BGGGG1/+S+S+S+S+N+N+N+N1/+L+L+L+L5/9/9/9/4K4 b - 1");
  // The promoted pawns, rooks, bishops and golds alone make 9720 + 2790 + 1890 + 2160 = 16560,
  // already past the point where the score stops following the balance.
  EXPECT_GT(far, 15000);
  EXPECT_LT(far, 15300);
}

TEST(NnueEvaluate, EntryCachesTheScoreAndForceRecomputes) {
  const TestEvaluator evaluator(material_network());
  TestPosition t("4k4/9/4g4/9/4p4/9/9/9/4K4 w R 1");
  EXPECT_EQ(t.root.accumulator.value_valid, 0);
  EXPECT_EQ(evaluator.evaluate(t.pos), -(990 - 540 - 90));
  EXPECT_EQ(t.root.accumulator.value_valid, 1);
  EXPECT_EQ(t.root.accumulator.cached_value, -(990 - 540 - 90));
  // The planted 7 shows where a score comes from: it is returned while the record is marked valid,
  // unless a computation is forced.
  t.root.accumulator.cached_value = 7;
  EXPECT_EQ(evaluator.evaluate(t.pos), 7);
  EXPECT_EQ(evaluator.evaluate_nnue(t.pos, false), 7);
  EXPECT_EQ(evaluator.evaluate_nnue(t.pos, true), -(990 - 540 - 90));
  t.play("5a4a");
  EXPECT_EQ(t.line.back().accumulator.value_valid, 0);
  EXPECT_EQ(evaluator.evaluate(t.pos), 990 - 540 - 90);
  EXPECT_EQ(t.line.back().accumulator.value_valid, 1);
}

TEST(NnueEvaluate, EachEvaluatorHasItsOwnNetworkAndParameters) {
  TestEvaluator scaled(material_network());
  const TestEvaluator plain(material_network());
  const Evaluator without_network;
  scaled.set_parameter(EvaluationParameter::FvScale, 32);
  const std::string_view sfen = "4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1";
  // One position per evaluator: the score is cached in the position's record, so on a shared one
  // the second evaluator would return the first one's score.
  TestPosition a(sfen), b(sfen), c(sfen);
  EXPECT_EQ(scaled.evaluate(a.pos), (990 - 540 - 90) / 2);
  EXPECT_EQ(plain.evaluate(b.pos), 990 - 540 - 90);
  EXPECT_EQ(without_network.evaluate(c.pos), 0);
  EXPECT_EQ(plain.parameter(EvaluationParameter::FvScale), 16);
}

TEST(NnueEvaluate, WithoutANetworkTheEvaluationIsZeroAndNothingIsCached) {
  const Evaluator evaluator;
  ASSERT_EQ(evaluator.network().kind(), NetworkStorage::Kind::None);
  TestPosition t(HIRATE);
  EXPECT_EQ(t.root.accumulator.sums_valid, 0);
  EXPECT_EQ(t.root.accumulator.value_valid, 0);
  t.play("7g7f");
  // The 0 stands for no network, not for a computed score, so even a forced call must leave both
  // flags clear.
  EXPECT_EQ(evaluator.evaluate(t.pos), 0);
  EXPECT_EQ(evaluator.evaluate_nnue(t.pos, true), 0);
  EXPECT_EQ(t.line.back().accumulator.sums_valid, 0);
  EXPECT_EQ(t.line.back().accumulator.value_valid, 0);
}

TEST(NnueEvaluate, OptionTextsOfTheParameters) {
  // With true the text is read as a number; with false only the exact text "true" gives 1, so
  // "True" gives 0.
  EXPECT_EQ(evaluation_parameter_value(true, "20"), 20);
  EXPECT_EQ(evaluation_parameter_value(true, "-5"), -5);
  EXPECT_EQ(evaluation_parameter_value(false, "true"), 1);
  EXPECT_EQ(evaluation_parameter_value(false, "false"), 0);
  EXPECT_EQ(evaluation_parameter_value(false, "True"), 0);
  Evaluator evaluator;
  evaluator.set_parameter(EvaluationParameter::GtailT, 123);
  EXPECT_EQ(evaluator.parameter(EvaluationParameter::GtailT), 123);
  EXPECT_EQ(evaluator.parameter(EvaluationParameter::FvScale), 16);
}

}  // namespace nnue_evaluate_test
}  // namespace
}  // namespace engine
