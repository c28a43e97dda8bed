#pragma once

// A program started in a child process, with its standard output and error in
// files, its input empty, and its folder and environment as a test asks; it
// can be waited for with a time limit, or killed at any moment. On Windows
// through CreateProcessW, elsewhere through fork and exec.

#include "platform/Utf8Path.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsText.h"
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <map>
#else
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Each pair sets a variable, or unsets it when its value is nothing.
using ChildEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ChildSettings
{
    std::string folder;  // the child's current folder; empty: the test's own
    ChildEnvironment environment;
    // POSIX only: runs in the child just before the program starts (to drop
    // privileges, limit the file size...); false when it cannot do what it must.
    std::function<bool()> inChild;
};

class ChildProcess
{
public:
    // The child's status when `inChild` failed.
    static constexpr int kCannotPrepare = 125;

    // `args` begins with the program's path.
    ChildProcess(const std::vector<std::string>& args, const ChildSettings& settings, const std::string& out,
                 const std::string& err)
    {
        Start(args, settings, out, err);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        if (m_running)
            Kill();
    }

    void Kill()
    {
        if (!m_running)
            return;
#ifdef _WIN32
        TerminateProcess(m_process, 137);
        WaitForSingleObject(m_process, INFINITE);
        CloseHandle(m_process);
#else
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
#endif
        m_running = false;
    }

    // The system's id of the child's process.
    unsigned long Id() const
    {
#ifdef _WIN32
        return GetProcessId(m_process);
#else
        return static_cast<unsigned long>(m_pid);
#endif
    }

    // The exit status if the child has ended, without waiting; nothing while it runs.
    std::optional<int> Poll()
    {
        if (!m_running)
            return m_status;
#ifdef _WIN32
        if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0)
            return std::nullopt;
#else
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0)
            return std::nullopt;
        m_running = false;
        return m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        return Wait(0);
    }

    // The exit status (-1 for a POSIX child ended by a signal); nothing when it
    // still runs after `seconds`, and then it is killed.
    std::optional<int> Wait(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
#ifdef _WIN32
        (void)deadline;
        if (WaitForSingleObject(m_process, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
            Kill();
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        CloseHandle(m_process);
        m_running = false;
        return m_status = static_cast<int>(code);
#else
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                Kill();
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_running = false;
        return m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }

private:
#ifdef _WIN32
    // One argument as the child's CommandLineToArgvW reads it back.
    static std::wstring Quoted(const std::wstring& arg)
    {
        if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
            return arg;
        std::wstring out = L"\"";
        for (std::size_t i = 0;; ++i) {
            std::size_t slashes = 0;
            while (i < arg.size() && arg[i] == L'\\') {
                ++slashes;
                ++i;
            }
            if (i == arg.size()) {
                out.append(slashes * 2, L'\\');
                break;
            }
            if (arg[i] == L'"')
                out.append(slashes * 2 + 1, L'\\');
            else
                out.append(slashes, L'\\');
            out += arg[i];
        }
        return out + L"\"";
    }

    static std::wstring EnvironmentBlock(const ChildEnvironment& changes)
    {
        // Names compared without regard to case, as Windows does.
        auto upper = [](std::wstring s) {
            for (wchar_t& c : s)
                c = static_cast<wchar_t>(towupper(c));
            return s;
        };
        std::map<std::wstring, std::wstring> vars;
        wchar_t* all = GetEnvironmentStringsW();
        for (const wchar_t* at = all; *at; at += wcslen(at) + 1) {
            const std::wstring entry = at;
            const std::size_t eq = entry.find(L'=', 1);
            if (eq != std::wstring::npos)
                vars[upper(entry.substr(0, eq))] = entry;
        }
        FreeEnvironmentStringsW(all);
        for (const auto& [name, value] : changes) {
            const std::wstring wide = quenbrook::WideFromUtf8(name);
            if (value)
                vars[upper(wide)] = wide + L"=" + quenbrook::WideFromUtf8(*value);
            else
                vars.erase(upper(wide));
        }
        std::wstring block;
        for (const auto& [key, entry] : vars)
            block += entry + L'\0';
        return block + L'\0';
    }

    static HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE h = CreateFileW(quenbrook::WideFromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + path + " for a child");
        return h;
    }

    void Start(const std::vector<std::string>& args, const ChildSettings& settings, const std::string& out,
               const std::string& err)
    {
        if (settings.inChild)
            throw std::logic_error("a child cannot be prepared from inside on Windows");
        std::wstring line;
        for (const std::string& a : args)
            line += (line.empty() ? L"" : L" ") + Quoted(quenbrook::WideFromUtf8(a));
        std::wstring environment = EnvironmentBlock(settings.environment);
        const std::wstring folder = quenbrook::WideFromUtf8(settings.folder);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
        start.hStdOutput = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
        start.hStdError = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
        PROCESS_INFORMATION child{};
        const std::wstring program = quenbrook::WideFromUtf8(args.front());
        BOOL started = FALSE;
        DWORD error = 0;
        // Under Wine a start among many at once now and then fails with an
        // internal error; it is tried again.
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            if (attempt > 0)
                Sleep(100);
            started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                     environment.data(), folder.empty() ? nullptr : folder.c_str(), &start, &child);
            error = started ? 0 : GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                break;
        }
        CloseHandle(start.hStdInput);
        CloseHandle(start.hStdOutput);
        CloseHandle(start.hStdError);
        if (!started)
            throw std::runtime_error("cannot start " + args.front() + ": error " + std::to_string(error));
        CloseHandle(child.hThread);
        m_process = child.hProcess;
        m_running = true;
    }

    HANDLE m_process = nullptr;
#else
    void Start(const std::vector<std::string>& args, const ChildSettings& settings, const std::string& out,
               const std::string& err)
    {
        m_pid = ::fork();
        if (m_pid < 0)
            throw std::runtime_error("cannot fork");
        if (m_pid == 0) {
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 2);
            ::dup2(::open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
            if (!settings.folder.empty() && ::chdir(settings.folder.c_str()) != 0)
                ::_exit(kCannotPrepare);
            for (const auto& [name, value] : settings.environment)
                value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
            if (settings.inChild && !settings.inChild())
                ::_exit(kCannotPrepare);
            std::vector<char*> argv;
            std::vector<std::string> copy = args;
            for (auto& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv.front(), argv.data());
            ::_exit(127);
        }
        m_running = true;
    }

    pid_t m_pid = -1;
#endif
    bool m_running = false;
    std::optional<int> m_status;
};
