// Finding and loading "nn.bin": the path from the "EvalDir" value and the program's folder, the loading
// lines, the parse, the installation and the storage line, and the loaded flag that the "EvalDir"
// handler clears. The report is a value; load_eval_file prints it and ends the process on failure.
//
//   loader.on_eval_dir_changed(options["EvalDir"].text());   // the option's handler
//   load_eval_file(options["EvalDir"].text(), loader, storage);   // prints the lines; exits with code 1
//                                                                  // after 3 s on failure
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nnue/network_storage.hpp"
#include "util/result_code.hpp"

namespace engine {

inline constexpr std::string_view EVAL_FILE_NAME = "nn.bin";
inline constexpr std::string_view INTERNAL_EVAL_DIR = "<internal>";

// The folder of the running program, ending in '/'.
std::string program_folder();

// The file named by an "EvalDir" value: an absolute folder (one starting with '/') alone, any other
// relative to the program's folder, never to the working directory; an empty value names nn.bin beside
// the program.
std::string eval_file_path(std::string_view program_folder, std::string_view eval_dir);

struct EvalLoadReport {
  ResultCode code = ResultCode::FileNotFound;
  // Every line to print, in order, the failure line included.
  std::vector<std::string> lines;
};

// One load: reads the file of `eval_dir`, parses it and on success installs it into `storage`.
EvalLoadReport load_network(std::string_view eval_dir, std::string_view program_folder, NetworkStorage& storage,
                            const SharingSettings& sharing);

class EvalFileLoader {
 public:
  bool loaded() const { return loaded_; }
  // The value the "EvalDir" handler stored last ("None" before its first call).
  const std::string& last_eval_dir() const { return last_eval_dir_; }
  // Loads unless loaded already (then the report is empty with Success).
  EvalLoadReport load(std::string_view eval_dir, std::string_view program_folder, NetworkStorage& storage,
                      const SharingSettings& sharing);
  // The "EvalDir" handler: a value other than the one stored last clears the loaded flag. The stored value
  // starts as "None", so the first call clears it for any other value.
  void on_eval_dir_changed(std::string_view value);

 private:
  bool loaded_ = false;
  std::string last_eval_dir_ = "None";
};

// Loads the network from `eval_dir` into `storage` unless `loader` has loaded it; prints each line
// under the output lock; on failure ends the process through delayed_exit (no "readyok" follows).
void load_eval_file(std::string_view eval_dir, EvalFileLoader& loader, NetworkStorage& storage);

}  // namespace engine
