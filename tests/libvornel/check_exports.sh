#!/usr/bin/env bash
# Checks that the shared library exports exactly the functions vornel.h declares, and that its
# soname is libvornel.so.VERSION with the header's VORNEL_INTERFACE_VERSION.
# Usage: check_exports.sh LIBRARY HEADER
set -euo pipefail
library=$1
header=$2
exported=$(nm -D --defined-only "$library" | awk '$2 == "T" { print $3 }' | sed 's/@.*//' | sort)
declared=$(grep -o '^VORNEL_API [^(]*(' "$header" | sed -E 's/.*[ *]([a-z_0-9]+)\($/\1/' | sort)
others=$(nm -D --defined-only "$library" | awk '$2 != "T" && $2 != "A" { print $3 }')
if [[ "$exported" != "$declared" ]]; then
  echo "exported and declared functions differ:"
  diff <(echo "$declared") <(echo "$exported") || true
  exit 1
fi
if [[ -n "$others" ]]; then
  echo "exported besides the functions: $others"
  exit 1
fi
version=$(sed -n 's/^#define VORNEL_INTERFACE_VERSION \([0-9]*\)$/\1/p' "$header")
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
if [[ "$soname" != "libvornel.so.$version" ]]; then
  echo "soname $soname, expected libvornel.so.$version"
  exit 1
fi
echo "$(echo "$exported" | wc -l) functions exported, soname $soname"
