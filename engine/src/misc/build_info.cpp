/*
 * Composes the two build reports as plain strings. The compiler report is chosen by preprocessor
 * macros, so it describes how this source file was compiled, while the config report lists fixed
 * values. Each line of the latter goes through config_line, whose overloads turn their value into
 * text and end in the string_view one.
 */
#include "misc/build_info.hpp"

namespace engine {
namespace {

// The network the loader reads: HalfKP features, a transformer of 768 per perspective, hidden layers of
// 16 and 32.
constexpr std::string_view network_architecture = "halfkp_768x2_16_32";

// Clang defines __GNUC__ too, so it has to be tested first.
std::string compiler_name_and_version() {
#if defined(__clang__)
  return "clang++ " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "(unknown compiler)";
#endif
}

constexpr std::string_view platform() {
#if defined(__linux__) && defined(__x86_64__)
  return "Linux x86-64";
#elif defined(__linux__) && defined(__aarch64__)
  return "Linux AArch64";
#elif defined(__linux__)
  return "Linux";
#else
  return "(unknown platform)";
#endif
}

constexpr std::string_view architecture() {
#if defined(TAVUM_ENGINE_AVX2)
  return "avx2";
#else
  return "portable";
#endif
}

// Each extension brings its own leading blank, so any subset joins up cleanly.
std::string settings() {
  std::string text = sizeof(void*) == 8 ? "64bit" : "32bit";
#if defined(__AVX2__)
  text += " AVX2";
#endif
#if defined(__SSE4_1__)
  text += " SSE41";
#endif
#if defined(__SSSE3__)
  text += " SSSE3";
#endif
#if defined(__SSE2__)
  text += " SSE2";
#endif
  return text;
}

}  // namespace

std::string compiler_text() {
  std::string text = "\nCompiled by " + compiler_name_and_version() + " on " + std::string(platform());
  text += "\nCompilation architecture   : " + std::string(architecture());
  text += "\nCompilation settings       : " + settings();
  text += "\nCompiler __VERSION__ macro : " __VERSION__;
  text += "\n";
  return text;
}

std::string config_line(std::string_view name, std::string_view value) {
  constexpr size_t name_width = 20;
  std::string line = "\n";
  line += name.substr(0, name_width);
  // The 1 counts the leading line end: "EVAL" makes 5 characters and is padded to 21.
  line.resize(1 + name_width, ' ');
  line += " : ";
  line += value;
  return line;
}

// Without this overload a string literal would pick the bool one, because pointer to bool is a
// built-in conversion and string_view needs a user-defined one.
std::string config_line(std::string_view name, const char* value) {
  return config_line(name, std::string_view(value));
}

std::string config_line(std::string_view name, uint64_t value) {
  return config_line(name, std::to_string(value));
}

std::string config_line(std::string_view name, bool value) {
  return config_line(name, value ? "true" : "false");
}

std::string config_text() {
  std::string text = "\nconfigured by config";
  text += config_line("EVAL", network_architecture);
  // The explicit type is needed: a plain 0 converts equally well to uint64_t, bool and a null
  // pointer, so the call would be ambiguous.
  text += config_line("ASSERT_LV", uint64_t{0});
  text += config_line("HASH_KEY_BITS", uint64_t{64});
  text += config_line("TT_CLUSTER_SIZE", uint64_t{3});
  text += config_line("PRETTY_JP", true);
  text += config_line("FOR_TOURNAMENT", true);
  text += config_line("ENABLE_TEST_CMD", false);
  text += config_line("ENABLE_MAKEBOOK_CMD", true);
  text += config_line("EVAL_LEARN", false);
  text += config_line("USE_MATE_DFPN", true);
  return text;
}

}  // namespace engine
