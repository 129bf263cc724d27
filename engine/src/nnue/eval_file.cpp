/*
 * Turns an "EvalDir" value into an installed network and the lines that tell of it. load_eval_file
 * asks the loader, which calls load_network unless its flag is set; load_network picks a byte
 * source and hands it to parse_and_install. Nothing is printed on the way down: lines gather in a
 * report, whose last one on failure is the failure line, and load_eval_file relies on that place.
 * The network in storage is replaced only after a parse that succeeded.
 */
#include "nnue/eval_file.hpp"

#include "nnue/byte_source.hpp"
#include "nnue/network_file.hpp"
#include "usi/output_lines.hpp"
#include "util/process.hpp"

namespace engine {

namespace {

// What "EvalDir" "<internal>" reads: no network is built into the program, so it is one byte.
constexpr std::byte BUILT_IN_IMAGE[1] = {std::byte{0}};

std::string storage_line(NetworkStorage::Kind kind) {
  return kind == NetworkStorage::Kind::SharedMapping ? "info string NNUE shared memory: using shared memory"
                                                     : "info string NNUE shared memory: fallback to local memory";
}

std::string failure_line(ResultCode code) {
  return "Error! : failed to read " + std::string(EVAL_FILE_NAME) + " : " + std::string(to_string(code));
}

// Parses and installs; the parse lines, then the storage line on success.
ResultCode parse_and_install(ByteSource& source, NetworkStorage& storage, const SharingSettings& sharing,
                             std::vector<std::string>& lines, bool& read_failed) {
  ParsedNetwork parsed = parse_network(source);
  read_failed = parsed.read_failed;
  // A failed system read counts as no file: the parse lines are dropped here and load_network
  // reports "[not found]".
  if (read_failed) return ResultCode::FileNotFound;
  lines.insert(lines.end(), parsed.lines.begin(), parsed.lines.end());
  if (parsed.code != ResultCode::Success) return parsed.code;
  storage.install(std::move(parsed.image), sharing);
  // The kind is asked after install(), since only then does it describe this network.
  lines.push_back(storage_line(storage.kind()));
  return ResultCode::Success;
}

}  // namespace

std::string program_folder() {
  const std::string path = running_program_path();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

namespace {

// The network file's name under the folder, joined with '/' as the file is opened.
std::string in_eval_dir(std::string_view eval_dir) {
  std::string path(eval_dir);
  // An empty value gets no slash, so the result is the bare "nn.bin" and not "/nn.bin", which
  // would name the root folder.
  if (!path.empty() && !path.ends_with('/')) path += '/';
  return path + std::string(EVAL_FILE_NAME);
}

}  // namespace

std::string eval_file_path(std::string_view program_folder, std::string_view eval_dir) {
  const bool absolute = !eval_dir.empty() && eval_dir.front() == '/';
  // The program folder is put in front as it stands, so it must already end in '/'.
  return (absolute ? std::string() : std::string(program_folder)) + in_eval_dir(eval_dir);
}

EvalLoadReport load_network(std::string_view eval_dir, std::string_view program_folder, NetworkStorage& storage,
                            const SharingSettings& sharing) {
  EvalLoadReport report;
  bool read_failed = false;
  if (eval_dir == INTERNAL_EVAL_DIR) {
    report.lines.push_back("info string loading eval file : " + std::string(INTERNAL_EVAL_DIR));
    MemoryByteSource source(BUILT_IN_IMAGE);
    report.code = parse_and_install(source, storage, sharing, report.lines, read_failed);
  } else {
    const std::string loading = "info string loading eval file (wide) : " + in_eval_dir(eval_dir);
    // Kept apart because the loading line comes first in the report, yet its ending is known only
    // after the parse.
    std::vector<std::string> parse_lines;
    auto source = FileByteSource::open(eval_file_path(program_folder, eval_dir));
    if (source) report.code = parse_and_install(*source, storage, sharing, parse_lines, read_failed);
    if (source && !read_failed) {
      // "[ok]" means the file could be read, not that it was accepted: a wrong version still gives
      // "[ok]", then the parse lines and the failure line.
      report.lines.push_back(loading + " [ok]");
      report.lines.insert(report.lines.end(), parse_lines.begin(), parse_lines.end());
    } else {
      report.lines.push_back(loading + " [not found]");
      report.code = ResultCode::FileNotFound;
    }
  }
  if (report.code != ResultCode::Success) report.lines.push_back(failure_line(report.code));
  return report;
}

EvalLoadReport EvalFileLoader::load(std::string_view eval_dir, std::string_view program_folder,
                                    NetworkStorage& storage, const SharingSettings& sharing) {
  // The folder is not compared here; a new one takes effect only once on_eval_dir_changed has
  // cleared the flag.
  if (loaded_) return {ResultCode::Success, {}};
  EvalLoadReport report = load_network(eval_dir, program_folder, storage, sharing);
  loaded_ = report.code == ResultCode::Success;
  return report;
}

void EvalFileLoader::on_eval_dir_changed(std::string_view value) {
  // Values are compared as text, so going from "eval" to "eval/" loads the same file again.
  if (value == last_eval_dir_) return;
  last_eval_dir_ = value;
  loaded_ = false;
}

void load_eval_file(std::string_view eval_dir, EvalFileLoader& loader, NetworkStorage& storage) {
  const EvalLoadReport report = loader.load(eval_dir, program_folder(), storage, SharingSettings::from_environment());
  const bool failed = report.code != ResultCode::Success;
  // On failure the last line is held back: of two lines only the first is printed here. Adding 1
  // on the left, not subtracting it from size(), keeps an empty report from wrapping around.
  for (size_t i = 0; i + (failed ? 1 : 0) < report.lines.size(); ++i) write_line(report.lines[i]);
  // The failure line goes out on the fatal path, which first stops the keep-alive lines; it comes first
  // as an "info string" line too, which a GUI shows.
  if (failed) {
    prepare_fatal_exit();
    write_line("info string " + report.lines.back());
    fatal_line(report.lines.back());
  }
}

}  // namespace engine
