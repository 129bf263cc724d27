#!/usr/bin/env bash
# Moves the command families that sat at the top of src/app/commands/ into folders of their own,
# one folder per family module ("tavum_lib::app::commands::<family>"), and rewrites the include
# lines that name them. Run from the repository root on a clean tree.
set -euo pipefail
c=src/app/commands
move() {  # move <from> <to>: git mv, then every include of the old path names the new one
  local from="$1" to="$2"
  mkdir -p "$(dirname "$to")"
  git mv "$from" "$to"
  case "$from" in
    *.hpp) git grep -lF "\"$from\"" -- '*.cpp' '*.hpp' '*.cpp.in' | xargs -r sed -i "s|\"$from\"|\"$to\"|g" || true ;;
  esac
}
for family in advanced_settings display layout design_profiles settings_reset; do
  for suffix in .cpp .hpp _test.cpp; do
    move "$c/$family$suffix" "$c/$family/$family$suffix"
  done
done
move "$c/snapshot_commands.cpp" "$c/snapshot/snapshot_commands.cpp"
move "$c/snapshot_commands_test.cpp" "$c/snapshot/snapshot_commands_test.cpp"
