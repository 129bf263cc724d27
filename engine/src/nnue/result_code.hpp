// The outcomes of the engine's file operations and their texts, as the failure lines print them.
//
//   fmt: "Error! : failed to read nn.bin : " + to_string(ResultCode::FileMissMatch)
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

// The text of a failure; the two codes that are no failure, and unknown values, read "OtherError".
std::string_view to_string(ResultCode code);

}  // namespace engine
