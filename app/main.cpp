#include "FileSizeLimit.h"
#include "MergeApp.h"

#include <QApplication>

CMergeApp theApp;

int main(int argc, char** argv)
{
    ReportFileSizeLimitAsDiskFull();
    QApplication app(argc, argv);
    return theApp.InitInstance() ? app.exec() : 0;
}
