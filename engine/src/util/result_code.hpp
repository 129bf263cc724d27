// The outcomes of the engine's file operations and their names.
//
//   if (reader.open("engine_options.txt") != ResultCode::Success) return;
//   std::cerr << to_string(ResultCode::FileNotFound);   // "FileNotFound"
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum class ResultCode : int32_t {
  Success = 0,
  EndOfFile = 1,
  SomeError = 2,
  MemoryAllocationError = 3,
  FileNotFound = 4,
  FileOpenError = 5,
  FileReadError = 6,
  FileWriteError = 7,
  FileCloseError = 8,
  FileMissMatch = 9,
  CreateFolderError = 10,
  NotImplementedError = 11,
};

// The name of a failure; Success, EndOfFile and unknown values are "OtherError" (only failures are named).
std::string_view to_string(ResultCode code);

}  // namespace engine
