#include "app/MergeApp.h"

#include <QApplication>

CMergeApp theApp;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return theApp.InitInstance() ? app.exec() : 0;
}
