/*
 * Compares the config lines and the config report with exact text, and the compiler report with a
 * pattern, since compiler and platform vary between builds. One check also ties a reported number
 * to the type it describes.
 */
#include "misc/build_info.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "tt/transposition_table.hpp"

namespace engine {
namespace {
namespace build_info_test {

// The names cover padding, exactly 20 characters, a cut after 20 and no name at all; the values go
// through each overload, up to the largest uint64_t.
TEST(BuildInfo, ConfigLines) {
  const struct {
    std::string line, expected;
  } cases[] = {
      {config_line("EVAL", "x"), "\nEVAL                 : x"},
      {config_line("ENABLE_MAKEBOOK_CMD", true), "\nENABLE_MAKEBOOK_CMD  : true"},
      {config_line("EXACTLY_TWENTY_CHARS", false), "\nEXACTLY_TWENTY_CHARS : false"},
      {config_line("A_NAME_LONGER_THAN_TWENTY", uint64_t{7}), "\nA_NAME_LONGER_THAN_T : 7"},
      {config_line("HASH_KEY_BITS", uint64_t{18446744073709551615u}), "\nHASH_KEY_BITS        : 18446744073709551615"},
      {config_line("", std::string_view("v")), "\n                     : v"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(BuildInfo, ConfigTextNamesTheNetworkTheLoaderReads) {
  EXPECT_EQ(config_text(),
            "\nconfigured by config"
            "\nEVAL                 : halfkp_768x2_16_32"
            "\nASSERT_LV            : 0"
            "\nHASH_KEY_BITS        : 64"
            "\nTT_CLUSTER_SIZE      : 3"
            "\nPRETTY_JP            : true"
            "\nFOR_TOURNAMENT       : true"
            "\nENABLE_TEST_CMD      : false"
            "\nENABLE_MAKEBOOK_CMD  : true"
            "\nEVAL_LEARN           : false"
            "\nUSE_MATE_DFPN        : true");
  // The report holds a literal 3, so this fails if the cluster's size changes without it.
  EXPECT_EQ(std::size(TTCluster{}.entry), 3u);  // TT_CLUSTER_SIZE
}

TEST(BuildInfo, CompilerText) {
  const std::string text = compiler_text();
  // Extensions are optional but their order is fixed. regex_match must cover the whole text, so
  // extra lines fail too.
  const std::regex shape(
      "\nCompiled by (g\\+\\+|clang\\+\\+) [0-9]+\\.[0-9]+\\.[0-9]+ on [^\n]+"
      "\nCompilation architecture   : (avx2|portable)"
      "\nCompilation settings       : 64bit( AVX2)?( SSE41)?( SSSE3)?( SSE2)?"
      "\nCompiler __VERSION__ macro : [^\n]+\n");
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
  EXPECT_NE(text.find(__VERSION__), std::string::npos);
#if defined(TAVUM_ENGINE_AVX2)
  // An AVX2 build has to list the older extensions as well.
  EXPECT_NE(text.find(": avx2\nCompilation settings       : 64bit AVX2 SSE41 SSSE3 SSE2\n"), std::string::npos);
#endif
}

}  // namespace build_info_test
}  // namespace
}  // namespace engine
