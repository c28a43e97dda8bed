/*
 * Sets how the file size limit is reported, then runs the application.
 */
#include "app/MergeApp.h"
#include "platform/FileSizeLimit.h"

CMergeApp theApp;

int main(int argc, char** argv)
{
    quenbrook::ReportFileSizeLimitAsDiskFull();
    return theApp.Run(argc, argv);
}
