#!/usr/bin/env bash
# Builds the Debian package of a build folder with `cpack -G DEB` and checks it as a user
# would: installed with `apt-get install ./vornel_*.deb` (as root, on a machine it may
# change, such as CI), its programs run from an empty folder with an empty home and list
# the installed sample dictionaries; then it is removed again. Without root, or with
# --extract-only, the package is unpacked with `dpkg-deb -x` into a temporary root instead
# and the unpacked programs are checked the same way.
#   scripts/check_package.sh BUILD_DIR LIST_PROBE_LIBRARY [--extract-only]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/window_lists.sh
source "$source_dir/scripts/lib/window_lists.sh"
build=$(cd "$1" && pwd)
probe=$(realpath "$2")
mode=install
if [ "${3:-}" = --extract-only ] || [ "$(id -u)" -ne 0 ]; then mode=extract; fi

work=$(mktemp -d)
cleanup() {
  if [ "$mode" = install ] && dpkg-query -W -f='${Status}' vornel 2>/dev/null | grep -q 'ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vornel >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && rm -f vornel_*.deb && cpack -G DEB >/dev/null)
package=$(ls "$build"/vornel_*.deb)
echo "built $(basename "$package")"
dpkg-deb --field "$package" Depends | grep -q libqt6widgets6 ||
  { echo "FAIL: the package does not depend on the Qt libraries it links" >&2; exit 1; }

if [ "$mode" = install ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null
  root=
  echo "installed with apt-get"
else
  root=$work/root
  dpkg-deb -x "$package" "$root"
  echo "unpacked with dpkg-deb -x (no real install)"
fi

start=$work/start
home=$work/home
mkdir -p "$start" "$home"
run() {
  (cd "$start" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_DIRS="$root/usr/share" \
    LC_ALL=C.UTF-8 "$@")
}
samples=$(cd "$source_dir/dic" && ls -- *.dic | sed 's/\.dic$//' | LC_ALL=C sort -f)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

listed=$(run "$root/usr/bin/vornel" --list) || fail "vornel --list failed"
[ "$listed" = "$samples" ] || fail "vornel --list printed '$listed', expected '$samples'"
converted=$(printf 'ひらがな' | run "$root/usr/bin/vornel" hiragana-katakana) || true
[ "$converted" = "ヒラガナ" ] || fail "vornel hiragana-katakana printed '$converted'"
if [ "$mode" = install ]; then
  # The first line names the program and its version; the licence follows.
  version=$(run vornel --version | head -n 1) || true
  [ "$version" = "vornel $(dpkg-deb --field "$package" Version)" ] ||
    fail "vornel --version printed '$version', the package is $(dpkg-deb --field "$package" Version)"
fi

check_window_lists "$root/usr/bin" "$samples" packaged

if ((failures > 0)); then
  echo "$failures check(s) of the package failed" >&2
  exit 1
fi
echo "package: all checks passed"
