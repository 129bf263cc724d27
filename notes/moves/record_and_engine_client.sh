#!/usr/bin/env bash
# The record domain and the engine client get folders whose names say their layer:
#   src/shogi/usi/        -> src/engine_client/            (the USI engine client)
#   src/shogi/catalogue/  -> src/engine_client/catalogue/  (the interface types of both: it includes both)
#   src/shogi/            -> src/record/                   (the record domain, apart from the rules library shogi/)
# and the application error leaves src/app/core/ (the bottom of the application) for the commands:
#   src/app/core/error.hpp, error_json.cpp -> src/app/commands/internal/app_error.hpp, app_error_json.cpp
# Every path that names a moved file or folder (include lines, CMake lists, comments, documents) is
# rewritten. Run from the repository root on a clean tree.
set -euo pipefail
rewrite() {  # rewrite <old text> <new text>: in every tracked text file but the generated bindings
  { git grep -lF -- "$1" -- . ':!ui/src/generated' ':!tools/folder_layers_test.py' ':!notes' || true; } |
    xargs -r sed -i "s|$1|$2|g"
}
git mv src/shogi/usi src/engine_client
git mv src/shogi/catalogue src/engine_client/catalogue
rewrite "src/shogi/usi/" "src/engine_client/"
rewrite "src/shogi/usi\`" "src/engine_client\`"
rewrite "src/shogi/catalogue/" "src/engine_client/catalogue/"
git mv src/shogi src/record
rewrite "src/shogi/" "src/record/"
rewrite "src/shogi\`" "src/record\`"
git mv src/app/core/error.hpp src/app/commands/internal/app_error.hpp
git mv src/app/core/error_json.cpp src/app/commands/internal/app_error_json.cpp
rewrite "src/app/core/error.hpp" "src/app/commands/internal/app_error.hpp"
rewrite "src/app/core/error_json.cpp" "src/app/commands/internal/app_error_json.cpp"
# The two files' own mentions of each other.
sed -i "s|in error_json.cpp (|in app_error_json.cpp (|" src/app/commands/internal/app_error.hpp
sed -i "s|of error.hpp's types|of app_error.hpp's types|" src/app/commands/internal/app_error_json.cpp
