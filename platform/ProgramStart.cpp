#include "platform/ProgramStart.h"

#ifdef _WIN32
#include "platform/WindowsFile.h"
#include "platform/WindowsText.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <stdio.h>
#else
#include <cstdlib>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quenbrook {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 0; i < count; ++i)
            args.push_back(Utf8FromWide(wide[i]));
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

std::string ArgumentInGameText(const std::string& argument)
{
#ifdef _WIN32
    return AnsiFromUtf8(argument);
#else
    return argument;
#endif
}

std::string EnvironmentVariable(const char* name)
{
#ifdef _WIN32
    const std::wstring wide = WideFromUtf8(name);
    const wchar_t* value = _wgetenv(wide.c_str());
    return value ? Utf8FromWide(value) : "";
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

void UseBinaryStandardStreams()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void GrowHeapsInLargeSteps()
{
#ifdef __GLIBC__
    ::mallopt(M_TOP_PAD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace quenbrook
