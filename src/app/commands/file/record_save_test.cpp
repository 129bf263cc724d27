// Writing a record file: which extensions are written, how the bytes are encoded, and that a failed
// write leaves the file it was to replace as it was.
#include "src/app/commands/file/record_save.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/commands/file/record_text.hpp"
#include "src/record/converter/kif.hpp"
#include "tavum_testing/file_size_limit.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::commands::file {
namespace {
namespace record_save_test {

namespace fs = std::filesystem;

class RecordSave : public ::testing::Test {
 protected:
  std::string bytes_of(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Sorted, because a directory is listed in no particular order; it lists the top level only, not
  // what subfolders hold.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  const tavum::testing::TempFolder scratch_;
  // Initialized from scratch_, so it must stay declared after it: members are initialized in the
  // order of their declaration.
  const fs::path folder_ = scratch_.path();
};

shogi::kifu::Kifu record_with_comment(const std::string& comment) {
  shogi::kifu::Kifu kifu{shogi::BoardSfen()};
  EXPECT_TRUE(kifu.set_comment(kifu.root_id(), comment).has_value());
  return kifu;
}

TEST_F(RecordSave, OnlyKifAndKifuAreWritten) {
  struct Row {
    std::string name;
    // None where the path is accepted, otherwise the whole message expected.
    std::optional<std::string> refusal;
  };
  // The ".ki2" and ".CSA" rows name formats that can be opened but not saved, while ".txt" is no
  // known format; both kinds get the same text with the extension in lower case. "a." has an empty
  // extension, so its message ends in a bare dot, whereas in ".kif" the only dot is the first
  // character and counts as no extension at all.
  const Row rows[] = {
      {"a.kif", std::nullopt},
      {"a.KIF", std::nullopt},
      {"a.kifu", std::nullopt},
      {"a.Kifu", std::nullopt},
      {"a.ki2", "サポートされていないファイル形式です: .ki2"},
      {"a.CSA", "サポートされていないファイル形式です: .csa"},
      {"a.txt", "サポートされていないファイル形式です: .txt"},
      {"a.", "サポートされていないファイル形式です: ."},
      {"a", "ファイルの拡張子がありません"},
      {".kif", "ファイルの拡張子がありません"},
  };
  for (const Row& row : rows) {
    auto checked = check_record_save_path(folder_ / row.name);
    if (!row.refusal) {
      EXPECT_TRUE(checked.has_value()) << row.name;
    } else {
      EXPECT_EQ(checked, std::unexpected(AppError(AppError::Parse{*row.refusal}))) << row.name;
    }
  }
}

// Nothing is written here: the "/r/" paths serve only for their extensions, and that folder need
// not exist.
TEST_F(RecordSave, KifIsShiftJisUnlessACharacterLacksOneAndKifuIsUtf8) {
  const shogi::kifu::Kifu plain = record_with_comment("初手");
  const shogi::kifu::Kifu emoji = record_with_comment("初手😀");
  const std::string plain_text = *shogi::converter::export_kif(plain);
  const std::string emoji_text = *shogi::converter::export_kif(emoji);

  auto kif = *record_file_bytes(plain, "/r/a.KIF");
  EXPECT_FALSE(kif.utf8_fallback);
  // Decoding must give back the exported text exactly, and the next check shows that the bytes
  // were not simply that text unchanged.
  EXPECT_EQ(*decode_kifu_bytes(kif.bytes, KifuFormat::Kif), plain_text);
  EXPECT_NE(kif.bytes, plain_text) << "Shift_JIS differs from UTF-8 for Japanese text";

  // One character without a Shift_JIS code turns the whole file to UTF-8; the header line in front
  // declares the encoding, and the flag reports the switch.
  auto fallback = *record_file_bytes(emoji, "/r/a.kif");
  EXPECT_TRUE(fallback.utf8_fallback);
  EXPECT_EQ(fallback.bytes, "#KIF version=2.0 encoding=UTF-8\n" + emoji_text);

  // The same record under ".kifu" is UTF-8 by its extension, so it gets neither the header line
  // nor the flag.
  auto kifu = *record_file_bytes(emoji, "/r/a.kifu");
  EXPECT_FALSE(kifu.utf8_fallback);
  EXPECT_EQ(kifu.bytes, emoji_text);
}

TEST_F(RecordSave, AWriteReplacesKeepingPermissionsAndMakesNoFolder) {
  const fs::path target = folder_ / "a.kif";
  std::ofstream(target) << "old";
  // Differs from the mode a new file usually gets (0644 under the common umask), so the check
  // below can tell kept permissions from default ones.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(write_record_file(target, "new").has_value());
  EXPECT_EQ(bytes_of(target), "new");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // record_save_target lets a path that does not exist pass as a new file, so this refusal comes
  // from the write itself, which is told to create no folders.
  EXPECT_EQ(write_record_file(folder_ / "missing" / "a.kif", "x"),
            std::unexpected(AppError(AppError::Io{"保存先のフォルダが見つかりません"})));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_EQ(names(), std::vector<std::string>{"a.kif"});
}

// Where a save goes: a link's file gets the record and the link stays; what is not a file the user
// may write is refused, and is as it was after.
TEST_F(RecordSave, ASaveWritesThroughALinkAndRefusesWhatItMayNotReplace) {
  const fs::path record = folder_ / "record.kif";
  std::ofstream(record) << "old";
  fs::create_directories(folder_ / "sub");
  fs::create_directories(folder_ / "folder.kif");
  std::ofstream(folder_ / "sub" / "inner.kif") << "old";
  std::ofstream(folder_ / "locked.kif") << "old";
  // With no write bit set the refusal follows from the mode alone, so the locked rows hold for an
  // administrator too, whom the access check would let through.
  ASSERT_EQ(::chmod((folder_ / "locked.kif").c_str(), 0444), 0);
  fs::create_symlink(record, folder_ / "absolute_link.kif");
  // A relative link is resolved from the folder that holds it, not from the working directory of
  // the test.
  fs::create_symlink("sub/inner.kif", folder_ / "relative_link.kif");
  fs::create_symlink("absolute_link.kif", folder_ / "chained_link.kif");
  // The link itself exists, so the save does not take it for a new file; resolving it then fails,
  // which gives the message about the link's target.
  fs::create_symlink("nowhere.kif", folder_ / "dangling.kif");
  fs::create_symlink("folder.kif", folder_ / "folder_link.kif");
  fs::create_symlink("locked.kif", folder_ / "locked_link.kif");
  // Opening a pipe for writing can block until a reader comes, so the save has to refuse it by its
  // type before it opens anything.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.kif").c_str(), 0600), 0);
  struct Row {
    std::string name;
    std::optional<fs::path> written;  // the file that gets the bytes, none for a refusal
    std::string refusal;
  };
  // Two rows write to record.kif, one after the other. The bytes carry the row's name, so the
  // second check cannot pass on what the first write left.
  const std::vector<Row> rows = {
      {"absolute_link.kif", record, ""},
      {"relative_link.kif", folder_ / "sub" / "inner.kif", ""},
      {"chained_link.kif", record, ""},
      {"dangling.kif", std::nullopt, "「dangling.kif」のリンク先が見つかりません"},
      {"folder_link.kif", std::nullopt, "「folder_link.kif」はフォルダのため保存できません"},
      {"folder.kif", std::nullopt, "「folder.kif」はフォルダのため保存できません"},
      {"locked.kif", std::nullopt, "「locked.kif」は読み取り専用か、書き込みできない場所にあります"},
      {"locked_link.kif", std::nullopt, "「locked_link.kif」は読み取り専用か、書き込みできない場所にあります"},
      {"fifo.kif", std::nullopt, "「fifo.kif」は通常のファイルではないため保存できません"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = folder_ / row.name;
    const auto written = write_record_file(path, "new " + row.name);
    if (row.written) {
      ASSERT_TRUE(written.has_value());
      EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
      EXPECT_EQ(bytes_of(*row.written), "new " + row.name);
      continue;
    }
    // The message names the path the user chose, not the file behind it: "locked_link.kif" is
    // reported under its own name.
    EXPECT_EQ(written, std::unexpected(AppError(AppError::Io{row.refusal})));
  }
  EXPECT_EQ(bytes_of(folder_ / "locked.kif"), "old");
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.kif"));
  EXPECT_FALSE(fs::exists(folder_ / "nowhere.kif"));
  EXPECT_TRUE(fs::is_empty(folder_ / "folder.kif"));
  // The exact list also shows that no save, done or refused, left a temporary file in this folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"absolute_link.kif", "chained_link.kif", "dangling.kif", "fifo.kif",
                                               "folder.kif", "folder_link.kif", "locked.kif", "locked_link.kif",
                                               "record.kif", "relative_link.kif", "sub"}));
}

// The temporary files that a killed save left are cleared by the next save of that record, and only
// those: a running process's (this one's) and another record's stay.
TEST_F(RecordSave, ASaveClearsTheTemporaryFilesThatKilledSavesOfItLeft) {
  // A child that has exited and been reaped gives a process number that no running process holds.
  // It leaves through _exit so that it does not run the test program's exit handlers or flush its
  // copied buffers.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string mine = std::to_string(::getpid());
  const std::string dead = std::to_string(gone);
  // The temporary names carry the record's name and the writer's process number. The first three
  // belong to a.kif and a dead process and must go, the one without a trailing counter included;
  // the fourth has a living owner and the fifth another record.
  for (const std::string& name : {"a.kif.tmp-" + dead + "-1", "a.kif.tmp-" + dead + "-2", "a.kif.tmp-" + dead,
                                  "a.kif.tmp-" + mine + "-7", "b.kif.tmp-" + dead + "-1"}) {
    std::ofstream(folder_ / name) << std::string(1024, 'x');
  }
  ASSERT_TRUE(write_record_file(folder_ / "a.kif", "new").has_value());
  EXPECT_EQ(names(), (std::vector<std::string>{"a.kif", "a.kif.tmp-" + mine + "-7", "b.kif.tmp-" + dead + "-1"}));
}

// The system refuses the write part-way (the file-size limit stands in for a full disk).
TEST_F(RecordSave, AFailedWriteLeavesTheOldRecordByteForByteAndNoTemporary) {
  const fs::path target = folder_ / "a.kif";
  const std::string old_bytes = record_file_bytes(record_with_comment("古い"), target)->bytes;
  ASSERT_TRUE(write_record_file(target, old_bytes).has_value());
  // The limit lives only inside the lambda, so it is gone before the checks run. At 1024 bytes it
  // stops the 16 KiB write after it has begun, not before.
  const auto failed = [&] {
    const tavum::testing::FileSizeLimit full_disk(1024);
    return write_record_file(target, std::string(16 * 1024, 'x'));
  }();
  // This is the general text at the end of io_error_message, for an error that matches none of the
  // conditions it names.
  EXPECT_EQ(failed, std::unexpected(AppError(AppError::Io{"「a.kif」を保存できませんでした"})));
  EXPECT_EQ(bytes_of(target), old_bytes);
  // The partly written temporary file must be gone as soon as the save fails, without waiting for
  // the next save to clear it.
  EXPECT_EQ(names(), std::vector<std::string>{"a.kif"});
}

}  // namespace record_save_test
}  // namespace
}  // namespace tavum::app::commands::file
