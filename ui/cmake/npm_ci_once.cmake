# Run as a build step (cmake -P): `npm ci` in UI_DIR unless its node_modules is already the install
# of this very lock file. Every build folder (dev, asan, release) shares the one node_modules of the
# source tree, so without this check each new build folder would delete and reinstall the same
# packages. After a successful install the lock file and npm's record of what it installed
# (node_modules/.package-lock.json) are copied aside; a changed lock file, or packages added or
# removed by hand since (which rewrite npm's record), install again.
#
# Input: UI_DIR, NPM.
cmake_minimum_required(VERSION 3.25)

set(lock "${UI_DIR}/package-lock.json")
set(installed "${UI_DIR}/node_modules/.package-lock.json")
set(lock_copy "${UI_DIR}/node_modules/.tavum-installed-lock.json")
set(installed_copy "${UI_DIR}/node_modules/.tavum-installed-tree.json")

# Builds of several presets may start at once on a fresh clone (CI builds two side by side), and
# node_modules is the source tree's: one install at a time, the others then finding it current.
file(LOCK "${UI_DIR}/.npm-install.lock" GUARD PROCESS TIMEOUT 1800)

set(current TRUE)
foreach(pair "${lock};${lock_copy}" "${installed};${installed_copy}")
  list(GET pair 0 file)
  list(GET pair 1 copy)
  if(NOT EXISTS "${file}" OR NOT EXISTS "${copy}")
    set(current FALSE)
    break()
  endif()
  file(SHA256 "${file}" file_hash)
  file(SHA256 "${copy}" copy_hash)
  if(NOT file_hash STREQUAL copy_hash)
    set(current FALSE)
    break()
  endif()
endforeach()
if(current)
  return()
endif()

execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --prefer-offline --loglevel=error
                WORKING_DIRECTORY "${UI_DIR}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${result})")
endif()
# An npm that keeps no record of its install leaves nothing to compare: every build installs again.
if(EXISTS "${installed}")
  file(COPY_FILE "${lock}" "${lock_copy}")
  file(COPY_FILE "${installed}" "${installed_copy}")
endif()
