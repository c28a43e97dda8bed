#pragma once

// The application: runs the main window and ends when it closes.
class CMergeApp
{
public:
    // Starts the window system and the program; returns its exit code.
    int Run(int argc, char** argv);
    // Returns false: the program ends when the main window has closed,
    // without a message loop of its own.
    bool InitInstance();
};

extern CMergeApp theApp;
