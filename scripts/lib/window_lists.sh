# Sourced by the install and package checks. Starts each installed window offscreen with the
# list probe preloaded and compares the list it shows with the expected entries.
# Uses the caller's run, fail, $work and $probe.
# Usage: check_window_lists BIN_DIR "EXPECTED ENTRIES" LABEL
check_window_lists() {
  local bin_dir=$1 entries=$2 label=$3 program expected status listed
  for program in vornelpad vornelnav; do
    expected=$entries
    [ "$program" = vornelnav ] && expected=$(printf '%s\n' "$entries" | sed 's/$/.dic/')
    status=0
    run QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" VORNEL_PROBE_OUTPUT="$work/$program.list" \
      timeout 90 "$bin_dir/$program" >"$work/$program.log" 2>&1 || status=$?
    if ((status != 0)); then
      cat "$work/$program.log" >&2
      fail "$label $program ended with status $status before showing its list"
      continue
    fi
    listed=$(cat "$work/$program.list")
    [ "$listed" = "$expected" ] || fail "$label $program lists '$listed', expected '$expected'"
  done
}
