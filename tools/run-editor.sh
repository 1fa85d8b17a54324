#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVASKO_BUILD_TESTS=OFF
cmake --build build --target TrevaskoAdvancedEditor
exec build/TrevaskoAdvancedEditor.app/Contents/MacOS/TrevaskoAdvancedEditor "$@"
