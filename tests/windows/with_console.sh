#!/usr/bin/env bash
# Runs a command on a terminal of its own (script(1)), on which wine makes the
# console that the console tests draw into; prints the command's output, not
# the console's drawing, and exits with the command's status.
log=$(mktemp)
printf -v command '%q ' "$@"
script -qec "$command >$(printf %q "$log") 2>&1" /dev/null >/dev/null </dev/null
status=$?
cat "$log"
rm -f "$log"
exit $status
