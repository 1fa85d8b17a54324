#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the editor and the tests need.
# When every package is already present it neither asks for sudo nor touches
# the network. List real package names only: dpkg-query never reports a
# virtual package as installed, so one would make every run install again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-workerscript
  libgl-dev libasound2-dev libsimdjson-dev libbenchmark-dev zlib1g-dev
  fonts-texgyre fonts-beteckna fonts-dejavu-extra fonts-noto-mono
  clang libclang-rt-14-dev lld
  dbus-daemon polkitd rtkit
)

# One query for them all (a query per package takes seconds on a busy
# machine): the packages installed, then those listed and not among them.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${packages[@]}" 2>/dev/null |
  sed -n 's/^\([^:]*\):install ok installed$/\1/p' | tr '\n' ' ' || true)"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
