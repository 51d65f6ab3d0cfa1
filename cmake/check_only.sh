#!/bin/sh
# Runs a compile line ("$@", ending with -c <source>) only as far as the
# compiler's checks (-fsyntax-only), and leaves an empty file where its object
# would be, by which the build knows the check done. The dependency file is
# written as for any compilation, so a changed header checks the file again.
out=
previous=
for argument in "$@"; do
    [ "$previous" = "-o" ] && out=$argument
    previous=$argument
done
"$@" -fsyntax-only || exit
: > "$out"
