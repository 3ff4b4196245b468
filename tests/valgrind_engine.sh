#!/bin/sh
# Runs the engine under memcheck from start-up to "q" against the stand-in
# shell; fails on any memory error or any byte not freed, but for what the
# libraries make once as they load (valgrind_engine.supp).
set -eu
engine=$1
tests_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
points="$scratch/points.data"
printf '0 0 0\n1 0 0\n1 1 0\n' > "$points"

STANDIN_DIR=$scratch WISH=$tests_dir/standin_shell.sh \
STANDIN_SEND="a\nG\nfxy+s\nl-3.14\nm3.14\nn-3.14\no3.14\ncblue\n10\n3.0\n30.0\n0.392\n0.196\n0.196\n302x302+0+0\nx0.5\nR100\nF$points\nred\ngrey\n30\nF/nonexistent\nred\ngrey\n30\nD0\n1\n0\n1\nq\n" \
  valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all \
    --suppressions="$tests_dir/valgrind_engine.supp" "$engine"
