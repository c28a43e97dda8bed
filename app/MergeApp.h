#pragma once

// The application: runs the main window and ends when it closes.
class CMergeApp
{
public:
    // Expects the QApplication to exist. Returns false: the program ends when
    // the main window has closed, without a message loop of its own.
    bool InitInstance();
};

extern CMergeApp theApp;
