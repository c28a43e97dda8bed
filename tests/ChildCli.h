#pragma once

// The command-line tool started in a child process that the test can prepare
// (its folder and environment; on POSIX systems also from inside: drop
// privileges, limit the file size), kill at any moment, or give up on when it
// hangs.

#include "tests/CliRun.h"

#include <functional>
#include <memory>

class ChildCli
{
public:
    ChildCli(std::vector<std::string> args, const ChildSettings& settings)
        : m_child(std::make_unique<ChildProcess>(CliCommand(std::move(args)), settings, m_streams.Path("out"),
                                                 m_streams.Path("err")))
    {
    }
    // `inChild` runs in the child just before the tool starts (POSIX only); it
    // returns false when it cannot do what it must, and the child then exits
    // with kCannotPrepare.
    ChildCli(std::vector<std::string> args, const std::function<bool()>& inChild = {})
        : ChildCli(std::move(args), ChildSettings{{}, {}, inChild})
    {
    }

    static constexpr int kCannotPrepare = ChildProcess::kCannotPrepare;
    static constexpr int kHung = -2;

    void Kill() { m_child->Kill(); }

    // The tool's end; a tool still running after `seconds` is killed and reported as kHung.
    CliResult Wait(int seconds = 30)
    {
        const std::optional<int> status = m_child->Wait(seconds);
        if (!status)
            return {kHung, {}, {}};
        return {*status, FileText(m_streams.Path("out")), FileText(m_streams.Path("err"))};
    }

private:
    TempDir m_streams;
    std::unique_ptr<ChildProcess> m_child;
};
