#include "app/MergeApp.h"
#include "platform/FileSizeLimit.h"

#include <QApplication>

CMergeApp theApp;

int main(int argc, char** argv)
{
    quenbrook::ReportFileSizeLimitAsDiskFull();
    QApplication app(argc, argv);
    return theApp.InitInstance() ? app.exec() : 0;
}
