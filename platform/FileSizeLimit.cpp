#include "FileSizeLimit.h"

#include <csignal>

void ReportFileSizeLimitAsDiskFull()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
