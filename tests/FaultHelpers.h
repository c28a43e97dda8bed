#pragma once

// Small pieces the fault tests share: what a folder holds, a lock that stands
// for another process of this program, and a writer killed half-way.

#include "platform/FileError.h"
#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "platform/Utf8Path.h"
#include "tests/ChildProcess.h"
#include "tests/TempDir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsText.h"

#include <windows.h>
#else
#include <unistd.h>
#endif

// The names in a folder, hidden ones included, in order.
inline std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(quenbrook::PathFromUtf8(folder)))
        names.insert(quenbrook::Utf8FromPath(e.path().filename()));
    return names;
}

inline std::string SharingViolationText(const std::string& path)
{
    return "A sharing violation occurred while accessing " + path + ".";
}

// A lock taken through a handle of its own, as a reader (Shared) or a writer
// (Exclusive) of this program takes it: to the system that is another process,
// whatever this process holds.
class ForeignLock
{
public:
    ForeignLock(const std::string& path, quenbrook::LockMode mode) : m_file(quenbrook::OpenForReading(path, path))
    {
        if (!quenbrook::TryLock(m_file, mode))
            throw std::runtime_error("cannot lock " + path);
    }

private:
    quenbrook::FileHandle m_file;
};

// Whether another process of this program holds the file, reading or writing.
inline bool LockedElsewhere(const std::string& path)
{
    try {
        quenbrook::FileHandle file = quenbrook::OpenForReading(path, path);
        return !quenbrook::TryLock(file, quenbrook::LockMode::Shared);
    } catch (const quenbrook::FileError& e) {
        // On Windows a writer's file is shared with no one.
        return e.cause() == quenbrook::FileError::Cause::SharingViolation;
    }
}

// The test program itself, to start it again as a helper.
inline std::string ThisProgram()
{
#ifdef _WIN32
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    return quenbrook::Utf8FromWide({self, length});
#else
    return quenbrook::Utf8FromPath(std::filesystem::read_symlink("/proc/self/exe"));
#endif
}

// The helper's mode: `--write-until-killed PATH BYTES READY` hands the bytes of
// the file BYTES to a SaveFile of PATH, followed by enough filler that they
// reach the file (the writer gathers what it is given), makes the file READY,
// and waits to be killed. See RunWriterUntilKilled.
constexpr const char* kWriterMode = "--write-until-killed";

inline int RunWriterUntilKilled(const std::string& path, const std::string& bytesFile, const std::string& ready)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(bytesFile);
    quenbrook::FileLock lock(path, quenbrook::FileLock::Missing::Allow);
    quenbrook::SaveFile file(lock);
    file.Write(bytes.data(), bytes.size());
    const std::vector<std::uint8_t> filler(4 << 20, 'f');
    file.Write(filler.data(), filler.size());
    std::ofstream(quenbrook::PathFromUtf8(ready)) << "ready";
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Waits until the helper made `ready`; false when it ended or took too long.
inline bool WaitUntilReady(ChildProcess& helper, const std::string& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(quenbrook::PathFromUtf8(ready))) {
        if (helper.Poll() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

#ifdef _WIN32
// The helper's mode on Windows: `--hold-unshared PATH READY` opens PATH for
// reading and writing, shared with no one (as another program may), makes the
// file READY, and waits to be killed.
constexpr const char* kHolderMode = "--hold-unshared";

inline int HoldUnshared(const std::string& path, const std::string& ready)
{
    HANDLE held = CreateFileW(quenbrook::WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    std::ofstream(quenbrook::PathFromUtf8(ready)) << "ready";
    for (;;)
        Sleep(1000);
}

// Another program holding a file open without sharing it, for as long as it lives.
class HeldUnshared
{
public:
    explicit HeldUnshared(const std::string& path)
        : m_holder({ThisProgram(), kHolderMode, path, m_helper.Path("ready")}, {}, m_helper.Path("out"),
                   m_helper.Path("err"))
    {
        if (!WaitUntilReady(m_holder, m_helper.Path("ready")))
            throw std::runtime_error("no other program could hold " + path);
    }

private:
    TempDir m_helper;
    ChildProcess m_holder;
};
#endif

// A writer of this program killed before it commits: a helper process hands
// `bytes` to a SaveFile of `path` and is killed there.
inline void KillWriterMidWay(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    TempDir helper;
    const std::string ready = helper.Path("ready");
    ChildProcess writer({ThisProgram(), kWriterMode, path, helper.Write("bytes", bytes), ready}, {},
                        helper.Path("out"), helper.Path("err"));
    const bool reached = WaitUntilReady(writer, ready);
    writer.Kill();
    if (!reached)
        throw std::runtime_error("the writer of " + path + " failed before it was killed: " +
                                 FileText(helper.Path("err")));
}
