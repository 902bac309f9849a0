#!/usr/bin/env bash
# Usage: check-wine-run.sh WINE-RUN-SCRIPT FAULT-AFTER-PASS-EXE
# The runner forgives a status above 128 only after the completion line with status 0.
# First against a stand-in `wine` that prints a given output and ends with a given status,
# then against a real program that faults after its tests passed.
set -u
runner=${1:?wine-run.sh}
program=${2:?FaultAfterPass.exe}
failures=0
passed='[  PASSED  ] 1 test.'
complete='[ COMPLETE ] exit status'

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cat >"$fake/wine" <<'FAKE'
#!/bin/sh
printf '%b' "$FAKE_OUTPUT"
exit "$FAKE_STATUS"
FAKE
chmod +x "$fake/wine"

# status printed, the program's status, the status the runner must give
check_fake() {
  local label=$1 output=$2 status=$3 expected=$4 rc
  FAKE_OUTPUT=$output FAKE_STATUS=$status PATH="$fake:$PATH" bash "$runner" fake.exe --gtest_filter='*' >/dev/null 2>&1
  rc=$?
  if [ "$rc" -ne "$expected" ]; then
    echo "FAIL (stand-in) $label: runner gave $rc, expected $expected"
    failures=$((failures + 1))
  else
    echo "ok (stand-in) $label: $rc"
  fi
}
check_fake "completed, Wine killed by a signal" "$passed\n$complete 0\r\n" 139 0
check_fake "passed, then divide by zero" "$passed\n" 148 148
check_fake "passed, then stack overflow" "$passed\n" 253 253
check_fake "passed, then exit(-1)" "$passed\n" 255 255
check_fake "completed with failures, then a signal" "$complete 1\n" 139 139
check_fake "completion line not on a line of its own" "echo $complete 0\n" 139 139
check_fake "completed, failing status" "$complete 1\n" 1 1
check_fake "completed" "$passed\n$complete 0\n" 0 0

# The heap checks' warning lines are left out of the output; the program's own lines stay.
out=$(FAKE_OUTPUT="0104:warn:heap:RtlFreeHeap bad block\n$passed\n" FAKE_STATUS=0 PATH="$fake:$PATH" \
      bash "$runner" fake.exe --gtest_filter='*' 2>&1)
if grep -q ':warn:heap:' <<<"$out" || ! grep -qF "$passed" <<<"$out"; then
  echo "FAIL (stand-in) heap warning lines: output was: $out"
  failures=$((failures + 1))
else
  echo "ok (stand-in) heap warning lines left out"
fi

# status the runner must not give (0 for a fault), TM_FAULT
check_real() {
  local fault=$1 rc out
  out=$(TM_FAULT=$fault bash "$runner" "$program" --gtest_filter='*' 2>&1)
  rc=$?
  if ! grep -qF "$passed" <<<"$out"; then
    echo "FAIL (program) TM_FAULT=$fault: the tests did not pass first"
    failures=$((failures + 1))
  elif [ -n "$fault" ] && [ "$rc" -eq 0 ]; then
    echo "FAIL (program) TM_FAULT=$fault: a fault after the tests passed was reported as a pass"
    failures=$((failures + 1))
  elif [ -z "$fault" ] && [ "$rc" -ne 0 ]; then
    echo "FAIL (program) no fault: runner gave $rc"
    failures=$((failures + 1))
  else
    echo "ok (program) TM_FAULT=${fault:-none}: $rc"
  fi
}
for fault in divide access overflow exit ""; do check_real "$fault"; done
# A read through a pointer kept in a freed block faults under the heap checks.
WINEDEBUG=warn+heap check_real freed

# An exception nothing handles goes to Wine's debugger. With the prefix's crash dialog off it
# prints a backtrace into the program's output and the process ends with the exception's
# code within seconds, instead of waiting on a dialog nobody sees.
start=$SECONDS
out=$(TM_FAULT=unhandled timeout -k 5 90 bash "$runner" "$program" --gtest_filter='*' 2>&1 </dev/null)
rc=$?
took=$((SECONDS - start))
if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ] || [ "$took" -gt 60 ]; then
  echo "FAIL (program) TM_FAULT=unhandled: runner gave $rc after $took s"
  failures=$((failures + 1))
elif ! grep -q 'Backtrace' <<<"$out"; then
  echo "FAIL (program) TM_FAULT=unhandled: no backtrace in the output:"
  echo "$out"
  failures=$((failures + 1))
else
  echo "ok (program) TM_FAULT=unhandled: $rc after $took s, with a backtrace"
fi

[ "$failures" -eq 0 ]
