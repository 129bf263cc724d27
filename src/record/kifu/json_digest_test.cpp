// The record JSON written for every record of the shared corpus and for random records, pinned by
// digest: a change to the JSON layer or to the record's descriptions that alters one byte of what is
// stored fails here. The text read back and written again must give the same digest.
//
// Node ids are random and the record keeps its nodes in hash maps, so the text is first made
// canonical: each id becomes its node's place in a walk of the tree (children in their stored order),
// and the members of the objects that hold maps (keyed by node ids, and the record's other header
// entries) are sorted. Every other byte is kept as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kifu_convert/src/testing/fixture_folder.hpp"
#include "kifu_convert/text_encoding.hpp"
#include "src/record/converter/import.hpp"
#include "src/record/converter/kifu_format.hpp"
#include "src/record/converter/testing/random_kifu.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::shogi::kifu {
namespace {
namespace json_digest_test {

// FNV-1a, 64 bits: stable across compilers and runs, unlike std::hash.
std::string digest(std::string_view text) {
  // Arithmetic on this type wraps modulo 2^64, which the hash depends on; a wider or signed type
  // would not give the pinned values.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    // The cast matters for Japanese text: where char is signed, a byte such as 0xE3 would
    // sign-extend and flip the upper 56 bits too, so digests would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  // Sixteen hex digits with leading zeros, then the length in bytes, as in
  // "1ecc4f74e7c04b07:1683". The length shows at a glance whether a changed record grew or shrank.
  return fmt::format("{:016x}:{}", hash, text.size());
}

// What the record JSON text was when these digests were taken, keyed by fixture file or random seed.
const std::map<std::string, std::string>& pinned() {
  // The digests are of the canonical text, not of the raw JSON. Two files in different formats can
  // share one: csa_mate_al.csa and jkf_mate_other.jkf have the same digest and length. The lookup
  // is by name, so the order of the rows has no effect.
  static const std::map<std::string, std::string> digests = {
      {"csa_2005_gps_kshogi_nov.csa", "fbb8bafce1bb9129:50753"},
      {"csa_2005_yamada_gps_eucjp.csa", "9a4049232dc7295b:31908"},
      {"csa_2006_illegal_kachi.csa", "2a75d050275c9b57:92065"},
      {"csa_aobazero_viper_kachi.csa", "6eb1641f8dce9107:116275"},
      {"csa_elmo_jishogi_dotrows.csa", "faf7429c38a68da5:75520"},
      {"csa_floodgate_2008_uchifuzume.csa", "9bdf7412b5b5e382:30532"},
      {"csa_floodgate_2009_sennichite.csa", "a326d12a9a201820:39584"},
      {"csa_floodgate_2010_toryo.csa", "77919e0e707b6a5c:46647"},
      {"csa_floodgate_2016.csa", "8979f33c16aa90a3:57234"},
      {"csa_floodgate_2017_maxmoves.csa", "c8fa9bca0697ba85:74465"},
      {"csa_floodgate_2021.csa", "c57025ee7ffc47ef:37061"},
      {"csa_handicap_8mai_kfw.csa", "21de266ae2aa7bb8:8167"},
      {"csa_mate_9fu_kfw.csa", "8cafde903b894491:18066"},
      {"csa_mate_al.csa", "1ecc4f74e7c04b07:1683"},
      {"csa_ouza2017_v22.csa", "86313fba4a5e84d2:33040"},
      {"csa_shogiwars_kachi_noboard.csa", "3cf16333da58ddaa:65883"},
      {"csa_wcsc31_illegal_sjis.csa", "16e34eb35f9d6750:15912"},
      {"csa_wcsc32_final_pi.csa", "ca17a14506ed3a50:51473"},
      {"jkf_engine_game.jkf", "8bb14d0e1e34de43:35235"},
      {"jkf_forks_sugyan.jkf", "b27f1775e3c43642:9795"},
      {"jkf_forks_tsshogi.jkf", "581838a70d1c9c82:17212"},
      {"jkf_handicap_ky.jkf", "cb63094876334006:31052"},
      {"jkf_mate_other.jkf", "1ecc4f74e7c04b07:1683"},
      {"jkf_ryuou2014_comments.jkf", "8b16b062771929ee:40169"},
      {"ki2_denou3_2014.ki2", "e45666d0a781a734:29138"},
      {"ki2_elmo_jishogi_comments.ki2", "fe100d334ca6a681:122069"},
      {"ki2_gekisashi_clipboard.ki2", "e4a1f3394e267ade:31113"},
      {"ki2_ginga2009.ki2", "6431b58a84593993:50552"},
      {"ki2_handicap_8mai_kfw.ki2", "11468e52f275fa96:7898"},
      {"ki2_handicap_left7mai_utf8.ki2", "5c363c70aa050dd6:1226"},
      {"ki2_mate_9fu_uwate_bod.ki2", "279dbbc3afdfb506:17798"},
      {"ki2_mate_kinsho1967_bod.ki2", "d6e943f541e3b87a:14860"},
      {"ki2_moves_only.ki2", "818a317e9de94b0a:48519"},
      {"ki2_oneline_gote_triangle.ki2", "bd752d79e9103721:8443"},
      {"ki2_shogidb2_ouza2017.ki2", "f7a160e8d982854c:32808"},
      {"ki2_yaneuraou_4mai_comments.ki2", "f6939d210e2f128f:72951"},
      {"kif_2000_hansoku_noeol.kif", "7d01f302919dad0c:8472"},
      {"kif_81dojo_2017_timeup.kif", "3700eb49f442a21c:56011"},
      {"kif_81dojo_2018_crlf.kif", "2fb1c2fb5df87049:24620"},
      {"kif_81dojo_2019_unpadded.kif", "2da1e786276f4a29:45976"},
      {"kif_81dojo_nimai_teaching.kif", "42846b03a4ce22eb:51394"},
      {"kif_handicap_8mai_kfw7.kif", "21de266ae2aa7bb8:8167"},
      {"kif_handicap_kyo_2008.kif", "199c15b0ae758205:42112"},
      {"kif_handicap_kyo_piyo.kif", "cb63094876334006:31052"},
      {"kif_kfw95_1999.kif", "c8414d1493872315:1532"},
      {"kif_kifukaisetsu_eiou2018.kif", "1995aac04e238d26:36118"},
      {"kif_mate_9fu_uwate_bod.kif", "ffe7079cdcfe74e7:18068"},
      {"kif_mate_everyday2021_crlf.kif", "c51aa7a223510943:8608"},
      {"kif_mate_everyday2022_solver.kif", "5c9b6593adb171ea:5665"},
      {"kif_mate_kakinoki8_59te.kif", "4779059b5551dbef:17985"},
      {"kif_mate_karolina_var.kif", "68421a312951f7b1:9045"},
      {"kif_mate_kemuri_piyo.kif", "98e4543aa69d22e3:34296"},
      {"kif_mate_kfw7_7te.kif", "c810259fe88943cd:2886"},
      {"kif_mate_kifu_for_iphone.kif", "a784ed38c5682ddb:1714"},
      {"kif_mate_shogidokoro_noeol.kifu", "ef0bdfd049d6c5ec:5888"},
      {"kif_mate_todai_bkf.kif", "6b395a798b7f7474:1966"},
      {"kif_pro_aclass2006_blanklines.kif", "e06cb44413615833:53366"},
      {"kif_pro_jt2014_kfwpro.kif", "1cd9374d5a4d2aa0:32039"},
      {"kif_pro_kiou2014_notime.kif", "69ca76a9fa4477ae:30064"},
      {"kif_pro_meijin2018_sealed.kif", "9dcc3d99dcc05749:16509"},
      {"kif_pro_oui2016_kfwpro.kif", "22d0bfda8ab2d665:100417"},
      {"kif_pro_oui2021_kfwpro_crlf.kif", "93c88cc50ef5892d:85487"},
      {"kif_pro_ryuou2005_kfwhttp.kif", "d34fa249aa1c0b61:34277"},
      {"kif_pro_ryuou2014_kfwpro.kif", "8b16b062771929ee:40169"},
      {"kif_shogidb2_kato_fujii.kifu", "bf3b735dca273070:32378"},
      {"kif_shogidokoro_gikou_elmo_bom.kif", "db00467c35a91d2a:72679"},
      {"kif_shogidokoro_hansoku_make.kifu", "b3ac04de431b15fd:15868"},
      {"kif_shogidokoro_sennichite.kif", "1ff600d9d457521f:40031"},
      {"kif_shogidroid_position_only.kif", "ab78de5c67df18a7:587"},
      {"kif_shogiextend_wars.kifu", "7cbca113dfe27899:44999"},
      {"kif_shogigui_engine_hansoku.kif", "23ff67b5eb3cc96d:106884"},
      {"kif_shogiwars_10sec_2017.kif", "5684d9c778682eb8:30689"},
      {"kif_var_kfw6_html.kif", "981e3eff68e25cd7:11178"},
      {"kif_var_kfw7_doh.kifu", "88752c0fbaa4a814:3148"},
      {"kif_var_kfw7_unaligned.kifu", "e9a7afdf09b36f88:4345"},
      {"kif_var_shogidokoro.kifu", "b27f1775e3c43642:9795"},
      {"kif_var_shogigui_bookmarks.kifu", "4aab924cda382d74:4832"},
      {"random 1", "9b0c0a7282fa7a12:11129"},
      {"random 10", "9629da4a972d1155:27011"},
      {"random 11", "cf756d2a58b6454a:30870"},
      {"random 12", "38aae92b5fd40ea4:26963"},
      {"random 2", "ca57158a9af1616a:15503"},
      {"random 3", "852e73ae4f89e62f:13045"},
      {"random 4", "c2bd3e5861b3ea61:18472"},
      {"random 5", "94c8b8252d6cffe0:18438"},
      {"random 6", "fbee368501e7e0ea:17070"},
      {"random 7", "1660bf08101bd8f6:24141"},
      {"random 8", "b36a2549ae36ec65:25460"},
      {"random 9", "63597e59d67aa812:25058"},
  };
  return digests;
}

// Accepts only the 8-4-4-4-12 form with lowercase hex digits; uppercase digits are refused. The
// length test comes first, so a slice cut short by the end of the text is simply not an id.
bool is_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Rewrites one record's JSON into the canonical form in a single pass. The constructor names the
// nodes from the record's tree, then `value`, `string`, `array` and `object` call each other while
// moving the shared position `at_` forward. They skip no whitespace, so the text must be in the
// compact form that `serialize` writes. `text` uses up the position and is meant to be called once
// per object.
class Canonical {
 public:
  // The walk keeps its own stack, so a long game, where each move is a child of the one before,
  // does not recurse deeply.
  Canonical(const Kifu& kifu, std::string_view text) : text_(text) {
    std::vector<NodeId> stack = {kifu.root_id()};
    while (!stack.empty()) {
      const NodeId id = stack.back();
      stack.pop_back();
      // The number is formatted before the insertion, so the root becomes node-00000. Five digits
      // with leading zeros make text order equal walk order up to 99999, which the sorting in
      // `object` relies on.
      names_.emplace(id.text(), fmt::format("node-{:05}", names_.size()));
      const KifuNode* node = kifu.node(id);
      // The id has its name by now; without a node there are no children to follow.
      if (node == nullptr) continue;
      // Pushed in reverse so that the first child is popped first. With children A and B, A
      // becomes node-00001 and all of A's descendants are numbered before B.
      for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) stack.push_back(*child);
    }
  }

  std::string text() {
    std::string out = value();
    // Leftover text marks the result, so extra bytes after the record change the digest instead of
    // being dropped.
    if (at_ != text_.size()) out += "<trailing>";
    return out;
  }

 private:
  // Decides by the first character and leaves `at_` just past the value. `key` is the member name
  // with its quotes, as `string` returns it; array elements and the outermost value have none.
  std::string value(std::string_view key = {}) {
    if (at_ >= text_.size()) return "<end>";
    switch (text_[at_]) {
      case '{':
        // These entries come from a map whose keys are ordinary text, so `object` cannot recognise
        // it by its keys and has to be told.
        return object(key == "\"others\"");
      case '[':
        return array();
      case '"':
        return string();
      default: {
        // Numbers, true, false and null are copied up to the next delimiter, which keeps their
        // spelling: 1 and 1.0 would give different digests.
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != ']' && text_[at_] != '}') ++at_;
        return std::string(text_.substr(start, at_ - start));
      }
    }
  }

  // Returns the token with its quotes. A backslash skips two characters, so an escaped quote does
  // not end the string, and the escapes themselves are kept as written.
  std::string string() {
    const std::size_t start = at_++;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2u : 1u;
    ++at_;
    const std::string_view token = text_.substr(start, at_ - start);
    const std::string_view inner = token.substr(1, token.size() - 2);
    // The test looks at the content alone, so ids are replaced both as member keys and as values.
    if (!is_uuid(inner)) return std::string(token);
    const auto name = names_.find(std::string(inner));
    // An id that the walk did not reach gets one fixed marker, because its random digits would
    // otherwise change the digest on each run.
    return name == names_.end() ? "\"<unknown id>\"" : "\"" + name->second + "\"";
  }

  // Elements stay in their written order, since order in an array is part of the data, such as the
  // order of a node's children.
  std::string array() {
    std::string out = "[";
    ++at_;
    while (at_ < text_.size() && text_[at_] != ']') {
      if (text_[at_] == ',') out += text_[at_++];
      out += value();
    }
    ++at_;
    return out + "]";
  }

  // Members are collected before anything is written, because sorting needs all of them. Each key
  // is already replaced by its node name at that point, so the sort follows the walk and not the
  // random ids.
  std::string object(bool map) {
    std::vector<std::pair<std::string, std::string>> members;
    // Stays true only while every key is an id. An empty object keeps it true, which does no harm
    // as there is nothing to sort.
    bool keyed_by_ids = true;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '}') {
      if (text_[at_] == ',') ++at_;
      // Must run before `string`, which moves `at_` and replaces the id. The closing quote right
      // after 36 characters shows that the key is an id and nothing more. It is looked at only
      // once the id has matched, which also guarantees that the second `substr` starts inside the
      // text.
      const bool id_key = is_uuid(text_.substr(at_ + 1, 36)) && text_.substr(at_ + 37, 1) == "\"";
      std::string key = string();
      keyed_by_ids = keyed_by_ids && id_key;
      ++at_;  // ':'
      std::string member = value(key);
      members.emplace_back(std::move(key), std::move(member));
    }
    ++at_;
    // Other objects keep their written order, so reordering the fields of a type counts as a
    // change.
    if (map || keyed_by_ids) std::sort(members.begin(), members.end());
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out += ',';
      out += members[i].first + ":" + members[i].second;
    }
    return out + "}";
  }

  // A view: the JSON must outlive this object. A temporary string passed to the constructor lasts
  // until the end of the full expression, which is enough when `text` is called in the same one.
  std::string_view text_;
  std::size_t at_ = 0;
  // Node id to its name in the walk.
  std::map<std::string, std::string> names_;
};

// Binary mode keeps CRLF line ends and all other bytes as stored. A file that cannot be opened
// gives an empty string.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The order matters: the second decoder returns text for whatever it is given, so it can only be
// the fallback once the bytes have not been accepted as UTF-8.
std::string decoded(std::string_view bytes) {
  if (auto text = kifu_convert::decode_with_bom(bytes, kifu_convert::Encoding::Utf8)) return *text;
  return kifu_convert::decode_replacing(bytes, kifu_convert::Encoding::ShiftJis);
}

// The extension alone decides, and case counts. No value means that the corpus test passes over
// the file.
std::optional<converter::KifuFormat> format_of(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".kif" || extension == ".kifu") return converter::KifuFormat::Kif;
  if (extension == ".ki2") return converter::KifuFormat::Ki2;
  if (extension == ".csa") return converter::KifuFormat::Csa;
  if (extension == ".jkf") return converter::KifuFormat::Jkf;
  return std::nullopt;
}

// Checks the record's text against its pin and that reading it back writes it again unchanged; a
// missing or different pin prints the line to pin.
void expect_pinned(const std::string& name, const Kifu& kifu, std::size_t& missing) {
  const std::string text = kifu.serialize();
  const auto again = Kifu::from_json(text);
  // ASSERT leaves only this function, so the caller goes on with its next record while the test is
  // still marked as failed.
  ASSERT_TRUE(again.has_value()) << name << ": " << again.error();
  const std::string canonical = Canonical(kifu, text).text();
  // The names are built afresh from the tree that was read back, so a changed order of children
  // shows up as a difference too.
  EXPECT_EQ(Canonical(*again, again->serialize()).text(), canonical) << name;
  const auto pin = pinned().find(name);
  const std::string actual = digest(canonical);
  if (pin == pinned().end() || pin->second != actual) {
    ++missing;
    // Printed as a finished row of `pinned`, with doubled braces giving single ones, so that an
    // intended change can be copied into the table.
    ADD_FAILURE() << fmt::format("      {{\"{}\", \"{}\"}},", name, actual);
  }
}

// The files found drive the lookups, in whatever order the directory lists them.
TEST(RecordJsonDigest, EveryCorpusRecordWritesThePinnedText) {
  TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
  std::size_t records = 0;
  std::size_t missing = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const auto format = format_of(item.path());
    if (!format) continue;
    auto kifu = converter::import_kifu(decoded(read_bytes(item.path())), *format);
    if (!kifu) continue;  // the records import refuses are pinned by the import tests
    expect_pinned(item.path().filename().string(), *kifu, missing);
    ++records;
  }
  // Without this floor, an almost empty folder would pass, since nothing would be compared.
  EXPECT_GE(records, 70u);
  EXPECT_EQ(missing, 0u);
}

TEST(RecordJsonDigest, RandomRecordsWriteThePinnedText) {
  std::size_t missing = 0;
  // The seeds match the names "random 1" to "random 12" in the table.
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    // The seed also sets the shape, so the records differ in size and branching: seed 7 gives a
    // main line of 55, 2 branches of length 5 and visible_only false, while seeds 5 and 10 have no
    // branches. Changing a formula here changes the records and so needs new pins.
    const converter::testing::RandomKifuShape shape{
        .main_length = 20 + seed * 5, .branches = seed % 5, .branch_length = 4 + seed % 3, .visible_only = seed % 3 == 0};
    // The pins hold only while the generator returns the same record for the same seed and shape.
    expect_pinned(fmt::format("random {}", seed), converter::testing::random_kifu(seed, shape), missing);
  }
  EXPECT_EQ(missing, 0u);
}

}  // namespace json_digest_test
}  // namespace
}  // namespace tavum::shogi::kifu
