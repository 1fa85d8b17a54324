#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. A start with
# nothing changed configures nothing and builds nothing: the build folder is
# configured only when it is new or was configured with other settings (ninja
# runs CMake again by itself when a CMakeLists.txt changes), and ninja's own
# check finds the editor and its factory files up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
settings=(CMAKE_BUILD_TYPE=RelWithDebInfo TREVASKO_BUILD_TESTS=OFF)
configured() {
  [ -f build/build.ninja ] || return 1
  local setting
  for setting in "${settings[@]}"; do
    # The cache keeps NAME=VALUE as NAME:TYPE=VALUE.
    grep -qxE "${setting%%=*}:[A-Z]+=${setting#*=}" build/CMakeCache.txt || return 1
  done
}
if ! configured; then
  cmake -S . -B build -G Ninja "${settings[@]/#/-D}"
fi
cmake --build build --target TrevaskoAdvancedEditor
exec build/TrevaskoAdvancedEditor.app/Contents/MacOS/TrevaskoAdvancedEditor "$@"
