#pragma once

// The command-line tool started in a child process that the test can prepare
// (drop privileges, limit the file size), kill at any moment, or give up on
// when it hangs.

#include "tests/CliRun.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

class ChildCli
{
public:
    // `inChild` runs in the child just before the tool starts; it returns false
    // when it cannot do what it must, and the child then exits with kCannotPrepare.
    ChildCli(std::vector<std::string> args, const std::function<bool()>& inChild = {})
    {
        const std::string out = m_streams.Path("out"), err = m_streams.Path("err");
        m_pid = ::fork();
        if (m_pid == 0) {
            RedirectStreams(out, err);
            if (inChild && !inChild())
                ::_exit(kCannotPrepare);
            ExecCli(std::move(args));
        }
    }
    ChildCli(const ChildCli&) = delete;
    ChildCli& operator=(const ChildCli&) = delete;
    ~ChildCli()
    {
        if (m_pid > 0)
            Kill();
    }

    static constexpr int kCannotPrepare = 125;
    static constexpr int kHung = -2;

    void Kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The tool's end; a tool still running after `seconds` is killed and reported as kHung.
    CliResult Wait(int seconds = 30)
    {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                Kill();
                return {kHung, {}, {}};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_pid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(m_streams.Path("out")),
                FileText(m_streams.Path("err"))};
    }

private:
    TempDir m_streams;
    pid_t m_pid = -1;
};
