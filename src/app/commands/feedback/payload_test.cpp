// The request body: goldens for both kinds, absent and empty fields, the limits in characters, the
// dump's cut, and the JSON escapes.
#include "src/app/commands/feedback/payload.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/app/bug_report/environment.hpp"

namespace tavum::app::commands::feedback {
namespace {
namespace payload_test {

// `count` counts pieces, not bytes: 200 times "字" is 600 bytes.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += piece;
  return text;
}

// Runs both steps with the version "0.1.0", which the expected texts repeat. A failed
// serialization is recorded and gives an empty body, so a loop over rows carries on. The dump goes
// in uncut, since `truncate_dump` is not part of these steps.
std::string body_of(FeedbackInput input, std::optional<std::string> dump = std::nullopt,
                    std::optional<std::string> webview = std::nullopt) {
  auto body =
      payload_json(build_feedback_payload(std::move(input), std::move(dump), "0.1.0", std::move(webview)));
  EXPECT_TRUE(body.has_value());
  return body ? *body : std::string();
}

// The meta member as it looks without a webview version. The operating system's text differs
// between machines, so it is asked for and not spelled out.
const std::string kMeta =
    R"("meta":{"appVersion":"0.1.0","os":")" + std::string(app::bug_report::os_text()) + R"("})";

// Bodies are compared byte for byte, so a changed member order, an added space or a different
// escape fails the test.
TEST(PayloadJson, Goldens) {
  struct Row {
    std::string name;
    FeedbackInput input;
    std::optional<std::string> dump;
    std::optional<std::string> webview;
    std::string body;
  };
  const std::vector<Row> rows = {
      {"an opinion",
       {.kind = FeedbackKind::Opinion, .summary = "テスト"},
       std::nullopt,
       std::nullopt,
       R"({"kind":"opinion","source":"app","fields":{"summary":"テスト"},)" + kMeta + "}"},
      {"every field absent",
       {.kind = FeedbackKind::Opinion},
       std::nullopt,
       std::nullopt,
       R"({"kind":"opinion","source":"app","fields":{},)" + kMeta + "}"},
      {"empty texts stay",
       {.kind = FeedbackKind::Opinion, .summary = "", .name = ""},
       std::nullopt,
       std::nullopt,
       R"({"kind":"opinion","source":"app","fields":{"summary":"","name":""},)" + kMeta + "}"},
      {"a bug with everything",
       {.kind = FeedbackKind::Bug,
        .summary = "落ちる",
        .detail = "d",
        .steps = "1. \"開く\"\n2. \\",
        .expected = "e",
        .frequency = FeedbackFrequency::Once,
        .context = "c",
        .contact = "a@example.com",
        .name = "名前"},
       "# dump\n\t\x01",
       "2.50.4",
       R"({"kind":"bug","source":"app","fields":{"summary":"落ちる","detail":"d","steps":"1. \"開く\"\n2. \\",)"
       R"("expected":"e","frequency":"once","context":"c","contact":"a@example.com","name":"名前"},)"
       R"("meta":{"appVersion":"0.1.0","os":")" +
           std::string(app::bug_report::os_text()) + R"(","webview":"2.50.4"},"dump":"# dump\n\t\u0001"})"},
      // Every present field is sent whatever the kind.
      {"an opinion with steps",
       {.kind = FeedbackKind::Opinion, .steps = "s", .frequency = FeedbackFrequency::Always},
       std::nullopt,
       std::nullopt,
       R"({"kind":"opinion","source":"app","fields":{"steps":"s","frequency":"always"},)" + kMeta + "}"},
      {"sometimes",
       {.kind = FeedbackKind::Bug, .frequency = FeedbackFrequency::Sometimes},
       "",
       std::nullopt,
       R"({"kind":"bug","source":"app","fields":{"frequency":"sometimes"},)" + kMeta + R"(,"dump":""})"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(body_of(row.input, row.dump, row.webview), row.body) << row.name;
  EXPECT_EQ(body_of({.kind = FeedbackKind::Opinion, .summary = "テスト"}).size(),
            104 + app::bug_report::os_text().size());
}

// Separates characters from the two counts they could be confused with: "字" is three bytes but one
// UTF-16 unit, and U+1F600 is four bytes and two units.
TEST(TruncateChars, CountsScalarValues) {
  struct Row {
    std::string name;
    std::string text;
    std::size_t limit;
    std::string kept;
  };
  const std::string kanji = "字";
  const std::string astral = "\xF0\x9F\x98\x80";  // U+1F600
  // The row with 99 letters is the telling one. With U+1F600 it reaches 100 characters, yet 101
  // UTF-16 units and 103 bytes, so the astral character stays and only the "b" goes.
  const std::vector<Row> rows = {
      {"200 Japanese characters", repeated(kanji, 200), 200, repeated(kanji, 200)},
      {"201 Japanese characters", repeated(kanji, 201), 200, repeated(kanji, 200)},
      {"201 ASCII", repeated("a", 201), 200, repeated("a", 200)},
      {"an astral character beyond the cut", repeated("a", 100) + astral, 100, repeated("a", 100)},
      {"an astral character at the cut counts once", repeated("a", 99) + astral + "b", 100,
       repeated("a", 99) + astral},
      {"empty", "", 5, ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(truncate_chars(row.text, row.limit), row.kept) << row.name;
  // Absent stays absent and does not become an empty text.
  EXPECT_EQ(truncate_chars(std::nullopt, 5), std::nullopt);
}

// Each text is one character longer than its field's limit, so a limit that is off by one in
// either direction shows.
TEST(BuildFeedbackPayload, EachFieldHasItsLimit) {
  FeedbackInput input{.kind = FeedbackKind::Bug,
                      .summary = repeated("字", 201),
                      .detail = repeated("d", 5001),
                      .steps = repeated("s", 5001),
                      .expected = repeated("e", 2001),
                      .context = repeated("c", 2001),
                      .contact = repeated("m", 201),
                      .name = repeated("n", 100) + "\xF0\x9F\x98\x80"};
  const FeedbackPayload payload = build_feedback_payload(input, std::nullopt, "1.0.0", std::nullopt);
  EXPECT_EQ(payload.fields.summary, repeated("字", 200));
  // `size()` counts bytes; it can stand for characters here because these texts are ASCII.
  EXPECT_EQ(payload.fields.detail->size(), 5000u);
  EXPECT_EQ(payload.fields.steps->size(), 5000u);
  EXPECT_EQ(payload.fields.expected->size(), 2000u);
  EXPECT_EQ(payload.fields.context->size(), 2000u);
  EXPECT_EQ(payload.fields.contact->size(), 200u);
  // The 101st character is four bytes long and must vanish as a whole, leaving no stray bytes
  // after the last "n".
  EXPECT_EQ(payload.fields.name, repeated("n", 100));
  EXPECT_EQ(payload.fields.frequency, std::nullopt);
}

// The interface's form counts its limits in UTF-16 code units and the cut here in characters, so
// the fullest text the form accepts, astral characters (two units each) or not, arrives whole.
TEST(BuildFeedbackPayload, TheFullestFormIsSentWhole) {
  const std::string astral = "\xF0\xA0\xAE\xB7";  // U+20BB7: two UTF-16 code units
  // `units` UTF-16 code units: astral characters (and one BMP character when the count is odd), or
  // BMP characters only.
  for (const bool with_astral : {true, false}) {
    // A text never has more characters than UTF-16 units: `fill(200)` gives 100 astral characters
    // or 200 BMP ones, both within a limit of 200 characters. The BMP round sits exactly on each
    // limit, so lowering one would fail there.
    auto fill = [&](std::size_t units) {
      return with_astral ? repeated(astral, units / 2) + (units % 2 ? "字" : "") : repeated("字", units);
    };
    FeedbackInput input{.kind = FeedbackKind::Bug,
                        .summary = fill(200),
                        .detail = fill(5000),
                        .steps = fill(5000),
                        .expected = fill(2000),
                        .context = fill(2000),
                        .contact = fill(200),
                        .name = fill(100)};
    // `input` is copied into the call, not moved, because its texts are compared with the result
    // below.
    const FeedbackPayload payload = build_feedback_payload(input, std::nullopt, "1.0.0", std::nullopt);
    EXPECT_EQ(payload.fields.summary, input.summary);
    EXPECT_EQ(payload.fields.detail, input.detail);
    EXPECT_EQ(payload.fields.steps, input.steps);
    EXPECT_EQ(payload.fields.expected, input.expected);
    EXPECT_EQ(payload.fields.context, input.context);
    EXPECT_EQ(payload.fields.contact, input.contact);
    EXPECT_EQ(payload.fields.name, input.name);
  }
}

TEST(TruncateDump, WithinFourMebibytesEndingWithTheNote) {
  // Fatal if it fails, since the sums that follow rest on it: 4,194,208 kept bytes and 96 of note
  // make 4,194,304.
  ASSERT_EQ(kDumpCutNote.size(), 96u);
  const std::string at_limit(kDumpLimitBytes, 'a');
  // A dump of exactly the limit is returned whole, without the note.
  EXPECT_EQ(truncate_dump(at_limit), at_limit);
  // One byte too many costs 97 bytes of the dump, because the note needs its room as well; the
  // result is again exactly as long as the limit.
  const std::string cut = truncate_dump(std::string(kDumpLimitBytes + 1, 'a'));
  EXPECT_EQ(cut.size(), kDumpLimitBytes);
  EXPECT_EQ(cut, std::string(kDumpKeptBytes, 'a') + std::string(kDumpCutNote));
  // A three-byte character from byte 4,194,207 on would straddle the cut: it goes whole.
  std::string straddling = std::string(4'194'207, 'a') + "字" + std::string(200, 'b');
  // The input has 4,194,410 bytes, and the cut at 4,194,208 falls on the second byte of "字". One
  // step back drops the character, so the result is 4,194,303 bytes, one short of the limit.
  const std::string before = truncate_dump(straddling);
  EXPECT_EQ(before, std::string(4'194'207, 'a') + std::string(kDumpCutNote));
  EXPECT_LE(before.size(), kDumpLimitBytes);
  // Ending exactly at the cut, it stays.
  straddling = std::string(4'194'205, 'a') + "字" + std::string(200, 'b');
  // "字" now fills bytes 4,194,205 to 4,194,207. The byte at the cut is a "b", no continuation
  // byte, so there is no step back and the result has the full 4,194,304 bytes.
  EXPECT_EQ(truncate_dump(straddling), std::string(4'194'205, 'a') + "字" + std::string(kDumpCutNote));
}

}  // namespace payload_test
}  // namespace
}  // namespace tavum::app::commands::feedback
