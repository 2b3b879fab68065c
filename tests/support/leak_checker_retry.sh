#!/usr/bin/env bash
# Runs a sanitizer-built test once more when the leak checker itself crashed at exit.
# Now and then, on a loaded machine, its stop-the-world tracer takes a signal after every
# test has passed ("Tracer caught signal"); that says nothing of the code under test.
# A failed test, a leak report or any other sanitizer error is never run again.
set -uo pipefail

case " $* " in
*" --gtest_list_tests "*) exec "$@" ;;
esac

log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
rc=$?
cat "$log"
if [ "$rc" -ne 0 ] &&
    grep -q "Tracer caught signal" "$log" &&
    grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
    grep -q "^\[  PASSED  \]" "$log" &&
    ! grep -q "^\[  FAILED  \]\|ERROR: \(Leak\|Address\)Sanitizer\|runtime error:" "$log"; then
    echo "The leak checker crashed after the tests passed; running them once more."
    "$@"
    exit $?
fi
exit "$rc"
