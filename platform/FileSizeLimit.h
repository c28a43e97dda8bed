#pragma once

namespace quenbrook {

// A write past the file-size limit (ulimit -f) kills the process by default,
// with no message and the new file left behind. With the signal ignored the
// write fails with EFBIG instead, and is reported as a full disk. Call first
// thing in main.
void ReportFileSizeLimitAsDiskFull();

} // namespace quenbrook
