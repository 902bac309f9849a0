// The last line a test program prints, followed by its exit status, once everything it
// tears down itself is done. scripts/wine-run.sh looks for it: keep the two in step.
#pragma once

namespace testsupport {

constexpr char kCompletionLine[] = "[ COMPLETE ] exit status ";

}  // namespace testsupport
