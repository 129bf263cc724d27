/*
 * Guards the generated bindings from two sides. One test compares each generated file as a whole
 * with its committed copy under TAVUM_GENERATED_DIR, so a changed command, type or documentation
 * text fails until the copies are regenerated. The other looks for chosen signatures in the
 * TypeScript text, so the expected form is also pinned by hand and not just by a copy that the
 * generator itself wrote.
 */
#include "src/app/commands/bindings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavum::app::commands {
namespace {
namespace bindings_test {

// Binary mode keeps line endings as stored, so the comparison is of bytes. A file that cannot be
// opened reads as empty text, which is why the caller asserts that it exists first.
std::string read_committed_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where the two differ, to show instead of two whole files.
std::string first_difference(const std::string& committed, const std::string& generated) {
  std::istringstream a(committed), b(generated);
  std::string line_a, line_b;
  for (int line = 1;; ++line) {
    // Both streams advance before either result is tested, which keeps them on the same line
    // number.
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return "no difference";
    // The lines alone are not enough: for "a\n" against "a\n\n" both second lines are empty, but
    // just one text still has a line there, and the report shows "<end>" for the other.
    if (line_a != line_b || more_a != more_b) {
      return "line " + std::to_string(line) + ":\n  committed: " + (more_a ? line_a : "<end>") +
             "\n  generated: " + (more_b ? line_b : "<end>");
    }
  }
}

TEST(BindingsTest, TheCommittedBindingsAreWhatTheGeneratorWrites) {
  const std::vector<GeneratedFile> files = generate_bindings();
  ASSERT_EQ(files.size(), 2u);
  for (const GeneratedFile& file : files) {
    const std::filesystem::path committed_path = std::filesystem::path(TAVUM_GENERATED_DIR) / file.name;
    ASSERT_TRUE(std::filesystem::exists(committed_path)) << committed_path;
    const std::string committed = read_committed_file(committed_path);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both files whole.
    EXPECT_TRUE(committed == file.text) << file.name << " is out of date; regenerate it (README) — "
                                        << first_difference(committed, file.text);
  }
}

TEST(BindingsTest, EveryCommandHasItsMethod) {
  const std::vector<GeneratedFile> files = generate_bindings();
  const std::string& typescript = files.at(0).text;
  // Matched character by character, indentation included. A command whose error is already a text
  // shows plain `string`, any other error gains `| string`, and a command without a result shows
  // `null`.
  for (const char* method : {"  async getSnapshot(): Promise<CommandResult<AppSnapshot, string>>",
                             "  async navigate(nodeId: NodeId, animationMode: NavigationAnimationMode): "
                             "Promise<CommandResult<null, AppError | string>>",
                             "  async copyCurrentSfenToClipboard(): Promise<CommandResult<null, AppError | string>>",
                             "  async getBugReport(extra: string | null): Promise<CommandResult<string, AppError | string>>",
                             "    return call(\"set_child_index\", { parentId, childId, newIndex });",
                             "  async closeWindow(): Promise<CommandResult<null, string>>",
                             // An exception of the invocation is not an error result.
                             "    if (error instanceof Error) throw error;"}) {
    EXPECT_NE(typescript.find(method), std::string::npos) << method;
  }
}

}  // namespace bindings_test
}  // namespace
}  // namespace tavum::app::commands
