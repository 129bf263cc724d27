#include "tavum_shell/answer_delta.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "tavum_json/json.hpp"
#include "tavum_shell/bridge.hpp"

namespace tavum::shell {
namespace {

// A piece of the base is found by the hash of its first `kWindow` bytes, looked up at every
// `spacing` bytes of the base: a change costs at most about `spacing` bytes of new text around it.
// The spacing grows with the base so that the look-up table stays small enough for the cache.
constexpr std::size_t kWindow = 32;
constexpr std::size_t kLeastSpacing = 256;
constexpr std::size_t kMostWindows = 32 * 1024;
// A shorter piece of the base is told as new text: its place would cost nearly as much, and a new
// record shares many short runs (keys, punctuation) with the one before.
constexpr std::size_t kShortestPiece = 128;
constexpr std::uint64_t kHashBase = 1099511628211ull;
// A call message that asks for a difference has no arguments to speak of.
constexpr std::size_t kMaxDeltaCallBytes = 4096;
constexpr std::string_view kResolvedHead = R"(,"resolved":true,"value":)";

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t byte_units(unsigned char byte) {
  return static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
}

// How many bytes of a word have their high bit set, the other bits being clear.
std::size_t high_bits(std::uint64_t word) { return static_cast<std::size_t>(((word >> 7) * 0x0101010101010101ull) >> 56); }

// UTF-16 code units of UTF-8 text: one per character, two for one beyond the basic plane; counted
// eight bytes at a time (a continuation byte is 10xxxxxx, a four-byte character's lead 11110xxx).
std::size_t utf16_units(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t units = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + at, 8);
    const std::uint64_t continuations = w & ~(w << 1) & kHigh;
    const std::uint64_t four_byte_leads = w & (w << 1) & (w << 2) & (w << 3) & kHigh;
    units += 8 - high_bits(continuations) + high_bits(four_byte_leads);
  }
  for (; at < text.size(); ++at) units += byte_units(static_cast<unsigned char>(text[at]));
  return units;
}

// How many bytes `a` and `b` have in common from their starts: blocks compared by memcmp, then bytes.
std::size_t common_length(const char* a, const char* b, std::size_t most) {
  constexpr std::size_t kBlock = 256;
  std::size_t length = 0;
  while (length + kBlock <= most && std::memcmp(a + length, b + length, kBlock) == 0) length += kBlock;
  while (length < most && a[length] == b[length]) ++length;
  return length;
}

std::uint64_t window_hash(const char* at) {
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < kWindow; ++i) hash = hash * kHashBase + static_cast<unsigned char>(at[i]);
  return hash;
}

// A text as the runs it is made of: written runs and kept texts, in order. A difference reads the
// next answer through it, so that a kept text the base holds at the same place is passed over unread.
class PiecedView {
 public:
  // `kept` is null for a written run.
  struct Run {
    std::string_view text;
    std::size_t at = 0;  // where it begins in the whole text
    const std::string* kept = nullptr;
  };

  explicit PiecedView(std::string_view text) { add(text, nullptr); }
  // The part [from, to) of a message's whole text.
  PiecedView(const json::PiecedText& message, std::size_t from, std::size_t to) {
    std::size_t written_at = 0;  // in `message.written`
    std::size_t whole_at = 0;    // in the whole message
    const auto take = [&](std::string_view text, const std::string* kept) {
      const std::size_t begin = std::max(from, whole_at);
      const std::size_t end = std::min(to, whole_at + text.size());
      if (begin < end) add(text.substr(begin - whole_at, end - begin), kept);
      whole_at += text.size();
    };
    for (const json::KeptPiece& piece : message.kept) {
      take(std::string_view(message.written).substr(written_at, piece.at - written_at), nullptr);
      take(*piece.text, piece.text.get());
      written_at = piece.at;
    }
    take(std::string_view(message.written).substr(written_at), nullptr);
  }

  std::size_t size() const { return size_; }
  char operator[](std::size_t at) const {
    const Run& run = run_at(at);
    return run.text[at - run.at];
  }
  // The `length` bytes from `at`: in place where one run holds them, else copied into `scratch`.
  const char* bytes(std::size_t at, std::size_t length, char* scratch) const {
    const Run& run = run_at(at);
    if (at + length <= run.at + run.text.size()) return run.text.data() + (at - run.at);
    for (std::size_t i = 0; i < length; ++i) scratch[i] = (*this)[at + i];
    return scratch;
  }
  void append(std::size_t from, std::size_t to, std::string& out) const {
    while (from < to) {
      const Run& run = run_at(from);
      const std::size_t end = std::min(to, run.at + run.text.size());
      out.append(run.text.substr(from - run.at, end - from));
      from = end;
    }
  }
  const Run& run_at(std::size_t at) const {
    // Reads go forward and back a little: the run of the last read is tried first.
    if (const Run& last = runs_[last_]; at >= last.at && at < last.at + last.text.size()) return last;
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), at, [](std::size_t place, const Run& run) { return place < run.at; });
    last_ = static_cast<std::size_t>(after - runs_.begin()) - 1;
    return runs_[last_];
  }

 private:
  void add(std::string_view text, const std::string* kept) {
    if (text.empty()) return;
    runs_.push_back(Run{text, size_, kept});
    size_ += text.size();
  }

  std::vector<Run> runs_;
  std::size_t size_ = 0;
  mutable std::size_t last_ = 0;
};

// How many bytes of `next` from `from` and of `base` from `base_from` are the same, at most `most`.
// A kept text of `next` that the base holds at the very same place is the same without reading it.
std::size_t common_length(const PiecedView& next, std::size_t from, std::string_view base, std::size_t base_from,
                          std::span<const json::KeptPiece> base_kept, std::size_t most) {
  std::size_t length = 0;
  while (length < most) {
    const PiecedView::Run& run = next.run_at(from + length);
    const std::size_t into_run = from + length - run.at;
    const std::size_t chunk = std::min(run.text.size() - into_run, most - length);
    if (run.kept != nullptr) {
      const std::size_t base_run_at = base_from + length - into_run;
      const bool same_place = std::any_of(base_kept.begin(), base_kept.end(), [&](const json::KeptPiece& kept) {
        return kept.text.get() == run.kept && kept.at == base_run_at;
      });
      if (same_place) {
        length += chunk;
        continue;
      }
    }
    const std::size_t same = common_length(run.text.data() + into_run, base.data() + base_from + length, chunk);
    length += same;
    if (same < chunk) break;
  }
  return length;
}

}  // namespace

namespace detail {

// The base's looked-up windows by hash (open addressing), and where its UTF-16 units stand at each.
class BaseIndex {
 public:
  explicit BaseIndex(std::string_view base) : base_(base) {
    while (spacing_ < base.size() / kMostWindows) spacing_ *= 2;
    const std::size_t windows = base.size() < kWindow ? 0 : (base.size() - kWindow) / spacing_ + 1;
    std::size_t size = 16;
    unsigned bits = 4;
    while (size < windows * 2) size *= 2, ++bits;
    shift_down_ = 64 - bits;
    slots_.assign(size, Slot{});
    units_at_.reserve(windows + 1);
    std::size_t units = 0;
    for (std::size_t k = 0; k < windows; ++k) {
      const std::size_t at = k * spacing_;
      units_at_.push_back(units);
      units += utf16_units(base.substr(at, spacing_));
      // A window repeated (a record's text repeats its keys) is kept once: its copies would make one
      // long run of the table that every look-up landing in it walks.
      const std::uint64_t hash = window_hash(base.data() + at);
      std::size_t slot = slot_of(hash);
      bool known = false;
      for (; slots_[slot].at != kFree; slot = (slot + 1) & (size - 1)) {
        if (slots_[slot].check == check_of(hash) &&
            std::memcmp(base.data() + slots_[slot].at, base.data() + at, kWindow) == 0) {
          known = true;
          break;
        }
      }
      if (!known) slots_[slot] = Slot{check_of(hash), static_cast<std::uint32_t>(at)};
    }
  }

  // A place in the base whose window holds the same bytes as `window`, if one was indexed.
  std::optional<std::size_t> find(std::uint64_t hash, const char* window) const {
    for (std::size_t slot = slot_of(hash); slots_[slot].at != kFree; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].check == check_of(hash) && std::memcmp(base_.data() + slots_[slot].at, window, kWindow) == 0) {
        return slots_[slot].at;
      }
    }
    return std::nullopt;
  }

  // The UTF-16 units before byte `at` of the base (at a character's start).
  std::size_t units_before(std::size_t at) const {
    const std::size_t k = std::min(at / spacing_, units_at_.size() - 1);
    return units_at_[k] + utf16_units(base_.substr(k * spacing_, at - k * spacing_));
  }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  // Eight bytes a slot: the hash's low half to check, and the window's place.
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t at = kFree;
  };
  static std::uint32_t check_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }
  // The hash's high bits after a multiplication: the low bits of a polynomial hash of text that
  // differs little vary little.
  std::size_t slot_of(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_down_);
  }

  std::string_view base_;
  std::size_t spacing_ = kLeastSpacing;
  std::vector<Slot> slots_;
  std::vector<std::size_t> units_at_;
  unsigned shift_down_ = 0;
};

}  // namespace detail

std::optional<std::uint64_t> delta_asked(std::string_view message) {
  if (message.size() > kMaxDeltaCallBytes || message.find(R"("delta")") == std::string_view::npos) return std::nullopt;
  auto parsed = json::parse(message);
  if (!parsed || parsed->kind() != json::JsonValue::Kind::Object) return std::nullopt;
  const json::JsonValue* delta = parsed->find("delta");
  if (delta == nullptr || delta->kind() != json::JsonValue::Kind::Unsigned || delta->as_unsigned() == 0) {
    return std::nullopt;
  }
  return delta->as_unsigned();
}

namespace {

// Places in the base are kept in 32 bits; an answer is far smaller (kMaxAnswerBytes).
bool can_be_indexed(std::string_view base) { return base.size() >= kWindow && base.size() < UINT32_MAX; }
bool can_be_told(std::string_view base, std::size_t next_size) { return can_be_indexed(base) && next_size >= kWindow; }

// The parts of `next` told from the base `index` was built over, whose kept texts are `base_kept`.
std::optional<std::string> parts_from(const detail::BaseIndex& index, std::string_view base,
                                      std::span<const json::KeptPiece> base_kept, const PiecedView& next) {
  std::uint64_t top_power = 1;
  for (std::size_t i = 1; i < kWindow; ++i) top_power *= kHashBase;

  std::string parts = "[";
  std::string text;
  const auto add_text = [&](std::size_t from, std::size_t to) {
    if (to <= from) return;
    if (parts.size() > 1) parts += ',';
    text.clear();
    next.append(from, to, text);
    parts += json_string(text);
  };
  std::array<char, kWindow> scratch{};
  const auto window = [&](std::size_t at) { return next.bytes(at, kWindow, scratch.data()); };

  std::size_t text_from = 0;  // where the new text not yet told begins
  std::size_t told_as_text = 0;
  // Told whole when more than an eighth would be new text: a step or an edit changes far less, and
  // a new record is found out early.
  const std::size_t most_text = next.size() / 8;
  std::size_t at = 0;
  std::uint64_t hash = window_hash(window(0));
  while (at + kWindow <= next.size()) {
    std::optional<std::size_t> found = index.find(hash, window(at));
    if (!found) {
      if (at + kWindow == next.size() || told_as_text + (at - text_from) > most_text) break;
      hash = (hash - static_cast<unsigned char>(next[at]) * top_power) * kHashBase +
             static_cast<unsigned char>(next[at + kWindow]);
      ++at;
      continue;
    }
    std::size_t start = at;
    std::size_t base_start = *found;
    while (start > text_from && base_start > 0 && next[start - 1] == base[base_start - 1]) --start, --base_start;
    const std::size_t from = at + kWindow;
    const std::size_t base_from = base_start + (at - start) + kWindow;
    std::size_t end = from + common_length(next, from, base, base_from, base_kept,
                                           std::min(next.size() - from, base.size() - base_from));
    // Pieces begin and end between characters: the page counts in UTF-16 units.
    while (start < end && continues_character(next[start])) ++start, ++base_start;
    while (end > start && end < next.size() && continues_character(next[end])) --end;
    if (end - start >= kShortestPiece) {
      told_as_text += start - text_from;
      if (told_as_text > most_text) return std::nullopt;
      add_text(text_from, start);
      const std::size_t units_start = index.units_before(base_start);
      const std::size_t units = index.units_before(base_start + (end - start)) - units_start;
      parts += fmt::format("{}[{},{}]", parts.size() > 1 ? "," : "", units_start, units);
      text_from = end;
    } else {
      end = at + 1;
    }
    at = end;
    if (at + kWindow > next.size()) break;
    hash = window_hash(window(at));
  }
  if (told_as_text + (next.size() - text_from) > most_text) return std::nullopt;
  add_text(text_from, next.size());
  parts += ']';
  if (parts.size() * 2 > next.size()) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<std::string> delta_parts(std::string_view base, std::string_view next) {
  if (!can_be_told(base, next.size())) return std::nullopt;
  return parts_from(detail::BaseIndex(base), base, {}, PiecedView(next));
}

AnswerDeltas::AnswerDeltas() = default;
AnswerDeltas::~AnswerDeltas() = default;
AnswerDeltas::AnswerDeltas(AnswerDeltas&&) noexcept = default;
AnswerDeltas& AnswerDeltas::operator=(AnswerDeltas&&) noexcept = default;

void AnswerDeltas::index_base() {
  if (!index_ && can_be_indexed(base())) {
    index_ = std::make_unique<const detail::BaseIndex>(base());
  }
}

AnswerDeltas::Telling AnswerDeltas::told(json::PiecedText& message, std::uint64_t number) {
  // The bridge writes {"id":<n>,"resolved":true,"value":<value>}, the kept texts inside the value.
  constexpr std::string_view kIdHead = R"({"id":)";
  const std::string& written = message.written;
  const bool ends_written = message.kept.empty() || message.kept.back().at < written.size();
  if (!written.starts_with(kIdHead) || !written.ends_with('}') || !ends_written) return {};
  std::size_t digits_end = kIdHead.size();
  std::uint64_t id = 0;
  while (digits_end < written.size() && written[digits_end] >= '0' && written[digits_end] <= '9') {
    id = id * 10 + static_cast<std::uint64_t>(written[digits_end] - '0');
    ++digits_end;
  }
  const std::size_t value_start = digits_end + kResolvedHead.size();
  if (digits_end == kIdHead.size() || std::string_view(written).substr(digits_end, kResolvedHead.size()) != kResolvedHead ||
      (!message.kept.empty() && message.kept.front().at < value_start)) {
    return {};
  }
  const PiecedView value(message, value_start, message.size() - 1);
  std::optional<std::string> parts;
  if (number == number_ && can_be_told(base(), value.size())) {
    index_base();
    parts = parts_from(*index_, base(), base_kept_, value);
  }
  const std::uint64_t base_id = base_id_;
  index_.reset();
  // The kept texts are held while they are the base's: a text freed could give its place to
  // another, which would then pass for it.
  base_kept_.clear();
  for (json::KeptPiece& piece : message.kept) base_kept_.push_back({piece.at - value_start, piece.text});
  if (message.kept.empty()) {
    // A whole message is kept as it is: a long session's value is megabytes, copied for nothing.
    base_message_ = std::move(message.written);
    pending_.reset();
  } else {
    // Copied together when the base is first read (after the answer has gone, where it can).
    pending_ = std::move(message);
  }
  base_value_start_ = value_start;
  base_id_ = id;
  number_ = number;
  if (!parts) return {true, std::nullopt};
  return {true, fmt::format(R"({{"id":{},"resolved":true,"delta":{{"base":{},"parts":{}}}}})", id, base_id, *parts)};
}

std::string_view AnswerDeltas::base() {
  if (pending_) {
    // Into the buffer of the base before: its pages are the process's already.
    base_message_.clear();
    base_message_.reserve(pending_->size());
    pending_->append_whole_to(base_message_);
    pending_.reset();
  }
  if (base_message_.empty()) return {};
  return std::string_view(base_message_).substr(base_value_start_, base_message_.size() - 1 - base_value_start_);
}

std::string AnswerDeltas::message_to_send(json::PiecedText message, std::uint64_t number) {
  Telling telling = told(message, number);
  if (telling.difference) return std::move(*telling.difference);
  if (!telling.took_value) return std::move(message).take_whole();
  base();
  return base_message_;
}

std::vector<SocketMessage> AnswerDeltas::messages_to_send(json::PiecedText message, std::uint64_t number) {
  std::vector<SocketMessage> messages;
  Telling telling = told(message, number);
  if (telling.difference) {
    messages.push_back({std::move(*telling.difference)});
  } else if (!telling.took_value) {
    messages.push_back({std::move(message).take_whole()});
  } else if (base().size() <= kAnswerPieceBytes) {
    messages.push_back({base_message_});
  } else {
    std::vector<std::string_view> pieces;
    std::string_view rest = base();
    while (!rest.empty()) {
      std::size_t length = std::min(rest.size(), kAnswerPieceBytes);
      while (length < rest.size() && continues_character(rest[length])) --length;
      pieces.push_back(rest.substr(0, length));
      rest.remove_prefix(length);
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      messages.push_back({fmt::format("{{\"id\":{},\"resolved\":true,\"piece\":{},\"of\":{}}}\n{}", base_id_, k + 1,
                                      pieces.size(), pieces[k]),
                          true});
    }
  }
  return messages;
}

}  // namespace tavum::shell
