#!/usr/bin/env bash
# The library and the Python module as a user gets them: `cmake --install` into a temporary
# prefix, then the README's C example built with pkg-config and its Python example run, each
# printing what the README says, and the Python module's tests run against the installed
# vornel command.
# Usage: check_installed.sh BUILD_DIR SOURCE_DIR PYTHON
set -euo pipefail
build_dir=$1
source_dir=$2
python=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libvornel.so' | head -n 1)")
export PKG_CONFIG_PATH=$libdir/pkgconfig
export LD_LIBRARY_PATH=$libdir
export PYTHONPATH=$prefix/lib/python3/dist-packages
# The installed sample dictionaries, and nothing of the user's.
export XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/home
export VORNEL_COMMAND=$prefix/bin/vornel
export LC_ALL=C.UTF-8
# Nothing written into the source tree (pytest and the workers import from it).
export PYTHONDONTWRITEBYTECODE=1

# The code block that follows the README's marker line.
readme_block() {
  awk -v marker="<!-- $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source_dir/README.md"
}

cd "$work"
readme_block "example: convert.c" > convert.c
readme_block "output: convert.c" > expected-c.txt
# shellcheck disable=SC2046
cc -Wall -Wextra -Werror -std=c99 convert.c $(pkg-config --cflags --libs vornel) -o convert
./convert > got-c.txt
diff -u expected-c.txt got-c.txt

readme_block "example: convert.py" > convert.py
readme_block "output: convert.py" > expected-py.txt
"$python" convert.py > got-py.txt
diff -u expected-py.txt got-py.txt

"$python" -m pytest -q -p no:cacheprovider "$source_dir/tests/python"
