#!/usr/bin/env bash
# What a user gets from `cmake --install`: installs the build into a temporary prefix, then
# validates the desktop entries, the metainfo, the man pages and the icons, and runs the
# installed programs from an empty folder with an empty home, finding the sample
# dictionaries only where they were installed.
#   scripts/check_install.sh BUILD_DIR LIST_PROBE_LIBRARY
# The probe (tests/install/list_probe.cpp) lets a window program write its dictionary list.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/window_lists.sh
source "$source_dir/scripts/lib/window_lists.sh"
build=$(cd "$1" && pwd)
probe=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share

# Desktop entries, metainfo, man page, completion and guide.
desktop_files=("$share"/applications/*.desktop)
((${#desktop_files[@]} == 2)) || fail "expected two desktop entries, found ${#desktop_files[@]}"
for entry in "${desktop_files[@]}"; do
  desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
  grep -q '^Name\[ja\]=' "$entry" || fail "$entry has no Japanese name"
  grep -q '^Comment\[ja\]=' "$entry" || fail "$entry has no Japanese comment"
  for icon in $(sed -n 's/^Icon=//p' "$entry"); do
    [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry: no scalable icon $icon"
    for size in 16 24 32 48 64 128 256; do
      [ -f "$share/icons/hicolor/${size}x${size}/apps/$icon.png" ] ||
        fail "$entry: no ${size}x${size} icon $icon"
    done
  done
  binary=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$prefix/bin/$binary" ] || fail "$entry: Exec $binary is not installed"
done
for metainfo in "$share"/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" >/dev/null || {
    appstreamcli validate --no-net "$metainfo" >&2 || true
    fail "appstreamcli validate $metainfo"
  }
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$share/applications/$launchable" ] || fail "$metainfo: no desktop entry $launchable"
done
for program in vornel vornelpad vornelnav; do
  page=$share/man/man1/$program.1.gz
  [ -f "$page" ] || {
    fail "no compressed manual page $program.1.gz"
    continue
  }
  man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$man_warnings" ] || fail "man --warnings $program.1: $man_warnings"
done
[ -f "$share/bash-completion/completions/vornel" ] || fail "no bash completion"
# What a program opens at run time is data; documentation folders may be left out.
[ -f "$share/vornel/vornelpad-guide.html" ] || fail "no user guide in share/vornel"
for package in vornel-data vornel vornelpad vornelnav; do
  for file in copyright changelog.gz; do
    [ -f "$share/doc/$package/$file" ] || fail "no $file in share/doc/$package"
  done
done

# The installed programs, from an empty folder with an empty home.
start=$work/start
home=$work/home
mkdir -p "$start" "$home"
run() {
  (cd "$start" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_DIRS="$share" LC_ALL=C.UTF-8 "$@")
}
samples=$(cd "$source_dir/dic" && ls -- *.dic | sed 's/\.dic$//' | LC_ALL=C sort -f)

listed=$(run "$prefix/bin/vornel" --list) || fail "vornel --list failed"
[ "$listed" = "$samples" ] || fail "vornel --list printed '$listed', expected '$samples'"
converted=$(printf 'ひらがな' | run "$prefix/bin/vornel" hiragana-katakana) || fail "vornel failed"
[ "$converted" = "ヒラガナ" ] || fail "vornel hiragana-katakana printed '$converted'"

# A user's own dictionary shows everywhere; the start folder's own of a name wins.
mkdir -p "$home/.local/share/vornel/dic" "$start/dic"
printf 'a\tmine\n' >"$home/.local/share/vornel/dic/mine.dic"
printf 'ひ\tHI\n' >"$home/.local/share/vornel/dic/hiragana-katakana.dic"
converted=$(printf 'ひら' | run "$prefix/bin/vornel" hiragana-katakana)
[ "$converted" = "HIら" ] || fail "the user's dictionary did not win over the installed one: '$converted'"
printf 'ひ\tSTART\n' >"$start/dic/hiragana-katakana.dic"
converted=$(printf 'ひら' | run "$prefix/bin/vornel" hiragana-katakana)
[ "$converted" = "STARTら" ] || fail "the start folder's dictionary did not win: '$converted'"
rm -r "$start/dic"
with_mine=$(printf '%s\nmine\n' "$samples" | LC_ALL=C sort -f)

check_window_lists "$prefix/bin" "$with_mine" installed

if ((failures > 0)); then
  echo "$failures check(s) of the installed programs failed" >&2
  exit 1
fi
echo "installed programs: all checks passed"
