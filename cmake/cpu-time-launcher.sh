#!/bin/sh
# A compiler launcher for measuring a build on a shared machine, where wall time says little: runs the
# compile and appends its CPU seconds (user, system) and its output file to $CPUTIME_LOG.
#   cmake -B build/cold -DCCACHE_PROGRAM="$PWD/cmake/cpu-time-launcher.sh" ...
out=""
prev=""
for argument in "$@"; do
  [ "$prev" = "-o" ] && out="$argument"
  prev="$argument"
done
exec /usr/bin/time -a -o "${CPUTIME_LOG:-/tmp/cputime.log}" -f "%U %S $out" "$@"
