#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev libgl-dev
  fonts-noto-cjk xvfb xauth imagemagick
  python3 perl time locales parallel
  pybind11-dev python3-dev python3-pytest python3-distributed
  clang libclang-rt-14-dev
  qt6-translations-l10n
  desktop-file-utils appstream man-db groff-base bash-completion dpkg-dev file lintian
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# Locales the tests run vornel under: Japanese in UTF-8 and EUC-JP, a Latin-1 locale and one
# whose character set only the C library converts (ARMSCII-8).
# Only the missing ones are generated (into the system's locale archive).
locales_wanted=(
  "ja_JP UTF-8 ja_JP.UTF-8"
  "ja_JP EUC-JP ja_JP.eucJP"
  "en_US UTF-8 en_US.UTF-8"
  "en_US ISO-8859-1 en_US.ISO-8859-1"
  "hy_AM ARMSCII-8 hy_AM.ARMSCII-8"
)
for wanted in "${locales_wanted[@]}"; do
  read -r source charmap name <<<"$wanted"
  if ! LC_ALL="$name" locale charmap 2>/dev/null | grep -qx "$charmap"; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    echo "Generating locale $name"
    "${sudo_cmd[@]}" localedef -i "$source" -f "$charmap" "$name"
  fi
done
