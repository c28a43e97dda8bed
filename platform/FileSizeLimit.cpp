/*
 * Ignores the file-size signal for the whole process, where the platform defines it.
 */
#include "platform/FileSizeLimit.h"

#include <csignal>

namespace quenbrook {

void ReportFileSizeLimitAsDiskFull()
{
#ifdef SIGXFSZ
    // Child processes inherit this, even across exec.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace quenbrook
