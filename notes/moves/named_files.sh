#!/usr/bin/env bash
# Files named after what they hold: no mod.hpp, and fewer types.hpp, error.hpp and bodies.hpp. Each
# file of a group (header, sources, JSON seals, tests) is renamed with git mv, and every tracked text
# that names it by its path, or by its bare name inside its own folder, is rewritten. Run from the
# repository root on a clean tree, after record_and_engine_client.sh.
set -euo pipefail
rename() {  # rename <folder> <old stem> <new stem>
  local folder="$1" old="$2" new="$3" file
  for file in $(git ls-files "$folder/$old.*" "$folder/${old}_*"); do
    case "$file" in "$folder"/*/*) continue ;; esac   # not the subfolders' files
    local base="${file##*/}"
    local moved="$folder/$new${base#"$old"}"
    git mv "$file" "$moved"
    { git grep -lF -- "$file" -- . ':!ui/src/generated' || true; } | xargs -r sed -i "s|$file|$moved|g"
    # The bare name, in the folder's own files (not its subfolders'), outside include lines.
    git ls-files "$folder/*" | { grep -v "^$folder/.*/" || true; } |
      xargs -r perl -pi -e "s{(?<![/\\w])\\Q$base\\E(?![\\w.])}{${moved##*/}}g unless /^\\s*#\\s*include/"
  done
}
# The six mod.hpp, after the type each holds.
rename src/record/kifu mod kifu
rename src/app/state/workspace/legal mod legal_workspace
rename src/app/state/workspace/free mod free_workspace
rename src/app/state/file mod file_state
rename src/app/state/workspace mod workspace_snapshot
rename src/app/state/session/sessions/game mod game_session
# Errors, after the error.
rename src/engine_client error usi_error
rename src/record/kifu error kifu_error
rename src/app/state/workspace error workspace_error
rename src/app/state/session/types error session_error
rename src/app/state/session/sessions/game error game_error
# Value types, after the values.
rename src/app/commands/explorer types restore_result
rename src/app/commands/feedback types feedback_input
# The command families' bodies, after the family.
rename src/app/commands/session bodies session_commands
rename src/app/commands/file bodies file_commands
rename src/app/commands/explorer bodies explorer_commands
rename src/app/commands/bug_report bodies bug_report_commands
rename src/app/commands/bug_report commands bug_report_commands
rename src/app/commands/engine_profiles bodies engine_profile_commands
