#!/usr/bin/env bash
# Builds the Debian packages of a build folder with `cpack -G DEB` and checks them as a
# reviewer and a user would:
#  1. `lintian --pedantic` on every package: any error or warning fails, and so does a
#     hardening-* info tag for an optimised build made with VORNEL_HARDENING; the other info
#     and pedantic tags are printed.
#  2. The command alone: vornel and vornel-data, installed with `apt-get install` (as root, on
#     a machine it may change, such as CI), pull in no Qt library, neither through the
#     packages' dependencies nor through what the installed program loads, and convert from
#     an empty folder with an empty home.
#  3. Then vornelpad and vornelnav too: the windows list the installed sample dictionaries.
# Everything installed is removed again at the end. Without root, or with --extract-only,
# the packages are unpacked with `dpkg-deb -x` into a temporary root instead and the
# unpacked programs are checked the same way.
#   scripts/check_package.sh BUILD_DIR LIST_PROBE_LIBRARY [--extract-only]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/window_lists.sh
source "$source_dir/scripts/lib/window_lists.sh"
build=$(cd "$1" && pwd)
probe=$(realpath "$2")
mode=install
if [ "${3:-}" = --extract-only ] || [ "$(id -u)" -ne 0 ]; then mode=extract; fi

packages=(vornel-data vornel vornelpad vornelnav)
work=$(mktemp -d)
installed=()
cleanup() {
  if ((${#installed[@]} > 0)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${installed[@]}" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$build" && rm -f ./*.deb && cpack -G DEB >"$work/cpack.log") || {
  cat "$work/cpack.log" >&2
  exit 1
}
declare -A file_of
for package in "${packages[@]}"; do
  file_of[$package]=$(ls "$build/${package}_"*.deb)
  echo "built $(basename "${file_of[$package]}")"
done

# 1. lintian. Tags at levels error and warning fail; info ("I:") and pedantic ("P:") are shown.
lintian_status=0
lintian --pedantic --display-info --fail-on error,warning \
  "$build"/*.deb >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^N: ' "$work/lintian.log" || true
((lintian_status == 0)) || fail "lintian found errors or warnings (status $lintian_status)"
# An optimised build carries Debian's hardening unless it was turned off: then lintian's
# hardening-* info tags mean the flags went missing.
cache=$build/CMakeCache.txt
if grep -Eq '^CMAKE_BUILD_TYPE:[A-Z]+=(Release|RelWithDebInfo|MinSizeRel)$' "$cache" &&
  ! grep -q '^VORNEL_HARDENING:BOOL=OFF$' "$cache" && grep -q ' hardening-' "$work/lintian.log"; then
  fail "the programs lack hardening flags (lintian's hardening-* tags above)"
fi

# 2. The command alone.
depends=$(dpkg-deb --field "${file_of[vornel]}" Depends)
if grep -qi 'qt' <<<"$depends"; then fail "vornel depends on Qt: $depends"; fi
# Every package the dependencies pull in, to the end.
direct=$(sed 's/([^)]*)//g; s/|/,/g; s/,/ /g' <<<"$depends" | tr -s ' ' '\n' | grep -v '^vornel-data$' || true)
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $direct 2>/dev/null | grep -v '^ ' | sort -u)
[ -n "$closure" ] || fail "apt-cache found no dependencies of: $direct"
if grep -i 'qt' <<<"$closure"; then fail "the dependencies of vornel pull in Qt (above)"; fi

if [ "$mode" = install ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${file_of[vornel-data]}" "${file_of[vornel]}" >/dev/null
  installed+=(vornel vornel-data)
  for package in vornelpad vornelnav; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
      fail "installing vornel installed $package too"
    fi
  done
  root=
  echo "installed vornel and vornel-data with apt-get"
else
  root=$work/root
  dpkg-deb -x "${file_of[vornel-data]}" "$root"
  dpkg-deb -x "${file_of[vornel]}" "$root"
  echo "unpacked vornel and vornel-data with dpkg-deb -x (no real install)"
fi
if ldd "$root/usr/bin/vornel" | grep -i 'qt'; then fail "the installed vornel loads Qt (above)"; fi

start=$work/start
home=$work/home
mkdir -p "$start" "$home"
run() {
  (cd "$start" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_DIRS="$root/usr/share" \
    LC_ALL=C.UTF-8 "$@")
}
samples=$(cd "$source_dir/dic" && ls -- *.dic | sed 's/\.dic$//' | LC_ALL=C sort -f)

listed=$(run "$root/usr/bin/vornel" --list) || fail "vornel --list failed"
[ "$listed" = "$samples" ] || fail "vornel --list printed '$listed', expected '$samples'"
converted=$(printf 'ひらがな' | run "$root/usr/bin/vornel" hiragana-katakana) || true
[ "$converted" = "ヒラガナ" ] || fail "vornel hiragana-katakana printed '$converted'"
if [ "$mode" = install ]; then
  # The first line names the program and its version; the licence follows.
  version=$(run vornel --version | head -n 1) || true
  [ "$version" = "vornel $(dpkg-deb --field "${file_of[vornel]}" Version)" ] ||
    fail "vornel --version printed '$version', the package is $(dpkg-deb --field "${file_of[vornel]}" Version)"
  run man -w vornel >/dev/null || fail "man vornel finds no page"
fi

# 3. The windows.
if [ "$mode" = install ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${file_of[vornelpad]}" "${file_of[vornelnav]}" >/dev/null
  installed+=(vornelpad vornelnav)
  echo "installed vornelpad and vornelnav with apt-get"
  for program in vornelpad vornelnav; do
    run man -w "$program" >/dev/null || fail "man $program finds no page"
  done
else
  dpkg-deb -x "${file_of[vornelpad]}" "$root"
  dpkg-deb -x "${file_of[vornelnav]}" "$root"
fi
check_window_lists "$root/usr/bin" "$samples" packaged

if ((failures > 0)); then
  echo "$failures check(s) of the packages failed" >&2
  exit 1
fi
echo "packages: all checks passed"
