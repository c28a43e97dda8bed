#include "app/MergeApp.h"
#include "platform/FileSizeLimit.h"
#include "platform/ProgramStart.h"

CMergeApp theApp;

int main(int argc, char** argv)
{
    quenbrook::ReportFileSizeLimitAsDiskFull();
    quenbrook::GrowHeapsInLargeSteps();
    return theApp.Run(argc, argv);
}
