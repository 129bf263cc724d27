/*
 * Checks that an answer told as a difference rebuilds to exactly the new text, and that an answer
 * sharing too little with its base goes whole. The helpers as_utf16 and applied play the receiver:
 * they cut ranges out of the old text, counted in UTF-16 units, and join them with the new
 * strings. Some tests give two texts to delta_parts directly; others drive one AnswerDeltas
 * through a sequence, where order matters because each resolved answer becomes the base of the
 * next. Sequences run with and without index_base between answers, and kept texts are compared
 * with the same text written out.
 */
#include "tavum_shell/answer_delta.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "tavum_json/json.hpp"

namespace tavum::shell {
namespace {
namespace answer_delta_test {

// UTF-8 text as the page's strings hold it.
std::u16string as_utf16(std::string_view text) {
  // Expects well-formed UTF-8: the length comes from the lead byte alone and the bytes after it
  // are read unchecked, so a text cut inside a character would be read past its end.
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lead of 0xE2 gives length 3 and the mask 0xFF >> 4 = 0x0F. For "▲" (E2 96 B2) the code
    // grows from 0x2 to 0x96 and then to 0x25B2, six bits for each continuation byte.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : static_cast<char32_t>(lead & (0xFF >> (length + 1)));
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // Characters beyond the basic plane take two units. "𠮷" is 0x20BB7: less 0x10000 that leaves
    // 0x10BB7, whose upper bits 0x42 give 0xD842 and whose low ten bits 0x3B7 give 0xDFB7.
    // Counting it as one unit would shift each range after it.
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

// What the page does with the parts.
std::u16string applied(std::string_view base, std::string_view parts_json) {
  // The base is converted before any range is cut, because starts and lengths in the parts count
  // UTF-16 units, not bytes.
  const std::u16string held = as_utf16(base);
  auto parts = json::parse(parts_json);
  EXPECT_TRUE(parts.has_value()) << parts_json;
  std::u16string out;
  for (const json::JsonValue& part : parts->as_array()) {
    if (part.kind() == json::JsonValue::Kind::String) {
      out += as_utf16(part.as_string());
    } else {
      // A range is [start, length], not [start, end], and always points into the base, never into
      // the text rebuilt so far.
      const auto& range = part.as_array();
      const std::size_t start = range.at(0).as_unsigned();
      const std::size_t length = range.at(1).as_unsigned();
      // substr shortens a range that runs over the end without complaint, so an overlong length is
      // caught here.
      EXPECT_LE(start + length, held.size());
      out += held.substr(start, length);
    }
  }
  return out;
}

// A session-like text: a long list that stays, with a few values around it that change.
std::string session(int current, std::string_view moves_of = "▲７六歩", int count = 400) {
  // With the default 400 items the list runs to many kilobytes, while `current` appears only
  // before and after it. Two sessions differing in `current` alone therefore share one long run,
  // and "𠮷" in the tail adds a character of two units.
  std::string items;
  for (int i = 0; i < count; ++i) {
    items += fmt::format(R"({}{{"node_id":"n{}","move":"{}{}","ply":{}}})", i ? "," : "", i, moves_of, i, i);
  }
  return fmt::format(R"({{"board":{{"current":{},"piece":"金"}},"items":[{}],"current_index":{},"tail":"𠮷{}"}})",
                     current, items, current, current);
}

TEST(AnswerDelta, PartsRebuildTheNewTextFromTheOldAndAreSmallWhereLittleChanged) {
  struct Case {
    std::string name;
    std::string base;
    std::string next;
    std::size_t at_most;  // bytes of parts
  };
  const std::string long_ascii(20'000, 'a');
  std::string marks;
  // Three-byte and four-byte characters are mixed so that character boundaries do not fall at a
  // regular step. "☗" and "☖" differ only in their last byte, so a bytewise match stops inside the
  // character and must be drawn back to its start.
  for (int i = 0; i < 3'000; ++i) marks += i % 7 ? "☗" : "𠮷";
  // In the last case repeated windows are indexed once, the run of b at byte 20224, the first
  // multiple of 256 wholly inside it. The first match stops at the base's end after 19779 bytes, a
  // second takes the 221 left, and the run of a follows: [20224,19779], [20224,221], [0,20000].
  const Case cases[] = {
      {"a step: the board, the index and the tail change", session(3), session(4), 2'000},
      {"the same text again", session(3), session(3), 100},
      {"a move added at the end of the list", session(3, "▲７六歩", 400), session(3, "▲７六歩", 401), 2'000},
      {"a change inside a run of many-byte characters", marks + "☗" + marks, marks + "☖" + marks, 2'000},
      {"text moved back and forth", long_ascii + "xyz" + std::string(20'000, 'b'), std::string(20'000, 'b') + long_ascii, 1'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parts = delta_parts(c.base, c.next);
    ASSERT_TRUE(parts.has_value());
    // Compared in UTF-16, so a range that began or ended inside a character, or was counted in
    // bytes, would show up here.
    EXPECT_EQ(applied(c.base, *parts), as_utf16(c.next));
    EXPECT_LE(parts->size(), c.at_most);
  }
}

TEST(AnswerDelta, TextsWithLittleInCommonAreToldWhole) {
  // Each case fails for its own reason. The sessions share only the short runs between moves, each
  // under the 128 bytes a piece needs; "short" is below the 32-byte window, so even equal texts
  // give nothing; the last two have no window in common.
  const std::pair<std::string, std::string> cases[] = {
      {session(3, "▲７六歩"), session(3, "△３四歩")},
      {"short", "short"},
      {std::string(10'000, 'a'), std::string(10'000, 'b')},
  };
  for (const auto& [base, next] : cases) {
    EXPECT_FALSE(delta_parts(base, next).has_value()) << next.substr(0, 40);
  }
}

// Whether the shell readies each base once its answer went out (index_base) or leaves it to the next
// answer, the same answers go out.
TEST(AnswerDelta, AConnectionTellsEachResolvedAnswerFromTheOneBeforeOfTheSameNumber) {
  for (const bool indexed_ahead : {false, true}) {
    SCOPED_TRACE(indexed_ahead ? "each base indexed once its answer went" : "each base indexed by the next answer");
    AnswerDeltas deltas;
    const auto one = [](std::string message) { return std::vector<SocketMessage>{{std::move(message)}}; };
    const auto messages_of = [&](const std::string& message, std::uint64_t number) {
      auto messages = deltas.messages_to_send(message, number);
      // Called after the messages are made, as it prepares the base for the next answer. It may
      // only move work forward in time, never change what is sent.
      if (indexed_ahead) deltas.index_base();
      return messages;
    };
    const auto send = [&](const std::string& message, std::uint64_t number) {
      const auto messages = messages_of(message, number);
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_FALSE(!messages.empty() && messages.front().binary);
      return messages.empty() ? std::string{} : messages.front().text;
    };
    const auto answer = [](int id, const std::string& value) {
      return fmt::format(R"({{"id":{},"resolved":true,"value":{}}})", id, value);
    };
    // The first goes whole; a refusal goes as it is and leaves the base; the next is told from the first.
    EXPECT_EQ(messages_of(answer(7, session(1)), 1), one(answer(7, session(1))));
    // Without "resolved":true after the id the message does not match the expected head, so it is
    // passed on before the base, its id or the number is touched.
    const std::string refusal = R"({"id":8,"resolved":false,"value":"not now"})";
    EXPECT_EQ(messages_of(refusal, 1), one(refusal));
    const std::string told = send(answer(9, session(2)), 1);
    auto message = json::parse(told);
    ASSERT_TRUE(message.has_value()) << told;
    EXPECT_EQ(message->find("id")->as_unsigned(), 9u);
    const json::JsonValue* delta = message->find("delta");
    ASSERT_NE(delta, nullptr) << told;
    // The base named is 7, not 8: the refusal between them was never taken as a base.
    EXPECT_EQ(delta->find("base")->as_unsigned(), 7u);
    EXPECT_EQ(applied(session(1), json::write(*delta->find("parts"))), as_utf16(session(2)));
    // An answer with little in common goes whole and still becomes the base.
    const auto other = [&](bool flag) {
      // The padding keeps the value far above the 32-byte window and makes the flag a small share
      // of it, so two of these differ by much less than an eighth.
      return fmt::format(R"({{"other":{},"padding":"{}"}})", flag, std::string(5'000, 'x'));
    };
    EXPECT_EQ(send(answer(10, other(true)), 1), answer(10, other(true)));
    // Naming 10 as the base proves that an answer sent whole still replaced the session before it.
    EXPECT_NE(send(answer(11, other(false)), 1).find(R"("delta":{"base":10,)"), std::string::npos);
    // A page that lost its base asks with the next number: that answer goes whole, the next is told.
    EXPECT_EQ(send(answer(12, other(true)), 2), answer(12, other(true)));
    EXPECT_NE(send(answer(13, other(false)), 2).find(R"("delta":{"base":12,)"), std::string::npos);
    // A base too short to be looked up in is no base to tell from.
    EXPECT_EQ(send(answer(14, "1"), 2), answer(14, "1"));
    // The base is now the single byte "1", under the 32 bytes needed for one window. In the run
    // that indexes ahead, index_base builds nothing for it, and the answer must still go whole.
    EXPECT_EQ(send(answer(15, other(true)), 2), answer(15, other(true)));
  }
}

// A long whole answer goes in binary pieces that split no character; the next is told from all of it.
TEST(AnswerDelta, ALongWholeAnswerGoesInPiecesOfWholeCharacters) {
  // The loop ends just past two full pieces, so a third, very short one is needed even after the
  // first two are shortened to end between characters.
  std::string value = R"({"text":")";
  while (value.size() < 2 * kAnswerPieceBytes + 10) value += "▲７六歩";
  value += R"("})";
  AnswerDeltas deltas;
  const auto messages = deltas.messages_to_send(fmt::format(R"({{"id":4,"resolved":true,"value":{}}})", value), 1);
  ASSERT_EQ(messages.size(), 3u);
  std::string joined;
  for (std::size_t k = 0; k < messages.size(); ++k) {
    // Pieces count from 1, and a newline ends the head. What follows is a raw slice of the value,
    // not a JSON string, so it can only be parsed once all pieces are joined.
    const std::string head = fmt::format("{{\"id\":4,\"resolved\":true,\"piece\":{},\"of\":3}}\n", k + 1);
    ASSERT_TRUE(messages[k].text.starts_with(head)) << messages[k].text.substr(0, 60);
    EXPECT_TRUE(messages[k].binary) << "piece " << k + 1;
    const std::string piece = messages[k].text.substr(head.size());
    EXPECT_LE(piece.size(), kAnswerPieceBytes);
    // A byte of the form 10xxxxxx continues a character, so a piece starting with one would have
    // been cut inside it.
    EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80u) << "piece " << k + 1 << " begins inside a character";
    joined += piece;
  }
  // Only the value travels in the pieces; the closing brace of the message around it must not
  // appear in the last one.
  EXPECT_EQ(joined, value);
  std::string changed = value;
  changed.replace(20, 3, "☖");
  // The base is the whole value although it left in pieces, so this answer names id 4 and fits in
  // one text message.
  const auto next = deltas.messages_to_send(fmt::format(R"({{"id":5,"resolved":true,"value":{}}})", changed), 1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_FALSE(next[0].binary);
  EXPECT_TRUE(next[0].text.starts_with(R"({"id":5,"resolved":true,"delta":{"base":4,)")) << next[0].text.substr(0, 60);
  // A shell whose reply is one message (the desktop window) sends the long answer whole, and the
  // next as its difference from it.
  AnswerDeltas replies;
  const std::string whole = fmt::format(R"({{"id":4,"resolved":true,"value":{}}})", value);
  EXPECT_EQ(replies.message_to_send(whole, 1), whole);
  EXPECT_TRUE(replies.message_to_send(fmt::format(R"({{"id":5,"resolved":true,"value":{}}})", changed), 1)
                  .starts_with(R"({"id":5,"resolved":true,"delta":{"base":4,)"));
}

// An answer as the bridge hands it on: written text around kept texts shared with the backend.
struct PiecedAnswer {
  std::vector<std::variant<std::string, std::shared_ptr<const std::string>>> runs;

  // A kept text's place is its offset in `written`, not in the whole text. The runs "ab", K, "cd"
  // give written "abcd" with K at 2, however long K is.
  json::PiecedText pieced() const {
    json::PiecedText text;
    for (const auto& run : runs) {
      if (const auto* written = std::get_if<std::string>(&run)) text.written += *written;
      else text.kept.push_back({text.written.size(), std::get<std::shared_ptr<const std::string>>(run)});
    }
    return text;
  }
};

// Each call makes a new object, even for equal text. That matters because kept texts are
// recognised by address, not by content.
std::shared_ptr<const std::string> kept_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

std::string items_of(int count, std::string_view move = "▲７六歩") {
  std::string items;
  for (int i = 0; i < count; ++i) items += fmt::format(R"({}{{"node_id":"n{}","move":"{}{}"}})", i ? "," : "", i, move, i);
  return "[" + items + "]";
}

// The kept texts passed over unread must change nothing of what goes out: each answer of a
// connection's sequence gives the very messages its whole text gives, whatever the edit from the
// answer before.
TEST(AnswerDelta, AnAnswerInPiecesIsToldAsItsWholeTextIs) {
  const auto items = kept_text(items_of(400));
  const auto nodes = kept_text(items_of(300, "△３四歩"));
  const auto longer_items = kept_text(items_of(401));
  const auto items_again = kept_text(*items);  // the same text at another address
  const auto other_record = kept_text(items_of(400, "▲２六歩"));
  const auto head = [](int id) { return fmt::format(R"({{"id":{},"resolved":true,"value":)", id); };
  // The written runs open with the message head and end with the two braces that close the value
  // and the message. An answer ending in a kept text would not be taken as a base.
  const auto answer_at = [&](int id, int current, std::shared_ptr<const std::string> list,
                             std::shared_ptr<const std::string> tree, std::string board = "金") {
    return PiecedAnswer{{fmt::format(R"({}{{"board":{{"current":{},"piece":"{}"}},"items":)", head(id), current, board),
                         std::move(list), fmt::format(R"(,"current_index":{},"nodes":)", current), std::move(tree),
                         fmt::format(R"(,"tail":"𠮷{}"}}}})", current)}};
  };
  struct Step {
    std::string name;
    PiecedAnswer answer;
  };
  // The order is part of the test, as each answer is told from the last resolved one before it.
  // Swapping the list and the tree checks that a known address is not enough: the text must also
  // stand at the matching place in the base.
  const Step steps[] = {
      {"the first answer", answer_at(1, 3, items, nodes)},
      {"a step: the board and the index change around the same kept texts", answer_at(2, 4, items, nodes)},
      {"the same answer again", answer_at(3, 4, items, nodes)},
      {"the kept texts moved: the text before them grew", answer_at(4, 4, items, nodes, std::string(300, 'x'))},
      {"the kept texts moved back", answer_at(5, 5, items, nodes)},
      {"a move added: the list is a new kept text", answer_at(6, 5, longer_items, nodes)},
      {"the same list written again at another address", answer_at(7, 5, items_again, nodes)},
      {"the list back, at the tree's place and the tree at the list's", answer_at(8, 5, nodes, items)},
      {"one kept text in both places", answer_at(9, 5, items, items)},
      {"a new record: little in common", answer_at(10, 5, other_record, other_record)},
      {"the list and tree of the record before", answer_at(11, 6, items, nodes)},
      {"a refusal, which leaves the base", PiecedAnswer{{R"({"id":12,"resolved":false,"value":"not now"})"}}},
      {"kept texts side by side, at the value's start and end",
       PiecedAnswer{{head(13) + "[", items, ",", nodes, "]}"}}},
      {"the same with the board written in", PiecedAnswer{{head(14) + "[", items, ",", nodes, R"(,"金"]})"}}},
      {"the whole text written, no kept text", PiecedAnswer{{answer_at(15, 6, items, nodes).pieced().whole()}}},
      {"kept texts again after the written one", answer_at(16, 7, items, nodes)},
  };
  for (const bool indexed_ahead : {false, true}) {
    SCOPED_TRACE(indexed_ahead ? "each base indexed once its answer went" : "each base indexed by the next answer");
    // Each keeps a base of its own. If two calls shared one, the second would be told from the
    // very answer just sent.
    AnswerDeltas from_whole;
    AnswerDeltas from_pieces;
    AnswerDeltas replies_from_whole;
    AnswerDeltas replies_from_pieces;
    std::string before;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      // The same pieced answer is passed to two connections, so each must receive its own copy:
      // sending moves the text out of the message it is given.
      const json::PiecedText pieced = step.answer.pieced();
      const std::string whole = pieced.whole();
      const auto told = from_pieces.messages_to_send(pieced, 1);
      EXPECT_EQ(told, from_whole.messages_to_send(whole, 1));
      EXPECT_EQ(replies_from_pieces.message_to_send(pieced, 1), replies_from_whole.message_to_send(whole, 1));
      if (indexed_ahead) {
        for (AnswerDeltas* deltas : {&from_whole, &from_pieces, &replies_from_whole, &replies_from_pieces}) {
          deltas->index_base();
        }
      }
      // These answers are short enough to go as one message even when sent whole; a longer list
      // could split them and would stop the test here.
      ASSERT_EQ(told.size(), 1u);
      if (auto message = json::parse(told.front().text); message && message->find("delta") != nullptr) {
        // The 8 is the length of "value": with its quotes and colon. The value then still ends
        // with the message's closing brace, which is dropped in the comparison below.
        const std::string value = whole.substr(whole.find(R"("value":)") + 8, std::string::npos);
        EXPECT_EQ(applied(before, json::write(*message->find("delta")->find("parts"))),
                  as_utf16(std::string_view(value).substr(0, value.size() - 1)));
      }
      // `before` follows the rule of the base: a refusal leaves it alone, so the answer after the
      // refusal is rebuilt from the resolved one before it.
      if (whole.find(R"("resolved":true)") != std::string::npos) {
        const std::size_t value_at = whole.find(R"("value":)") + 8;
        before = whole.substr(value_at, whole.size() - 1 - value_at);
      }
    }
  }
}

TEST(AnswerDelta, ACallAsksForOneWithANumberAboveZero) {
  // Only an unsigned number in the message's own "delta" counts. Zero, true and "3" are turned
  // down by value or kind, a "delta" inside args is not looked at, and the last message lacks its
  // closing brace, so it does not parse.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {R"({"id":1,"cmd":"get_session_snapshot","args":{},"delta":3})", 3},
      {R"({"id":1,"cmd":"get_session_snapshot","args":{}})", std::nullopt},
      {R"({"id":1,"cmd":"get_session_snapshot","args":{},"delta":0})", std::nullopt},
      {R"({"id":1,"cmd":"get_session_snapshot","args":{},"delta":true})", std::nullopt},
      {R"({"id":1,"cmd":"get_session_snapshot","args":{"delta":3}})", std::nullopt},
      {R"({"id":1,"cmd":"get_session_snapshot","args":{},"delta":"3"})", std::nullopt},
      {R"({"id":1,"delta":3)", std::nullopt},
  };
  for (const auto& [message, asked] : cases) EXPECT_EQ(delta_asked(message), asked) << message;
}

}  // namespace answer_delta_test
}  // namespace
}  // namespace tavum::shell
