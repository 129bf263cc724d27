/*
 * Maps a failure code to its enumerator's name, returned as a view of a string literal and
 * therefore valid for the whole run.
 */
#include "util/result_code.hpp"

namespace engine {

std::string_view to_string(ResultCode code) {
  switch (code) {
    case ResultCode::SomeError:
      return "SomeError";
    case ResultCode::MemoryAllocationError:
      return "MemoryAllocationError";
    case ResultCode::FileNotFound:
      return "FileNotFound";
    case ResultCode::FileOpenError:
      return "FileOpenError";
    case ResultCode::FileReadError:
      return "FileReadError";
    case ResultCode::FileWriteError:
      return "FileWriteError";
    case ResultCode::FileCloseError:
      return "FileCloseError";
    case ResultCode::FileMissMatch:
      return "FileMissMatch";
    case ResultCode::CreateFolderError:
      return "CreateFolderError";
    case ResultCode::NotImplementedError:
      return "NotImplementedError";
    // A new enumerator without a case of its own ends up here and is reported as "OtherError".
    default:
      return "OtherError";
  }
}

}  // namespace engine
