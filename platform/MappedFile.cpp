#include "platform/MappedFile.h"

#include "platform/FileError.h"
#include "platform/InputFile.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace quenbrook {

// Where one live mapping lies, for the fault handler to look up. Guards are
// never freed, only used again: the handler may walk them at any moment,
// and they are few (one a mapping alive at once) and small.
struct MappedFile::Guard
{
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};  // 0 while free
    std::atomic<bool> cut{false};
    std::atomic<bool> taken{false};
    Guard* next = nullptr;  // set once, before it is published
};

namespace {

std::atomic<MappedFile::Guard*> g_guards{nullptr};
// Guards free to be used again: while there are none, as mostly (a run maps
// its files and keeps them), none is looked for.
std::atomic<std::size_t> g_free{0};
struct sigaction g_before {};
std::uintptr_t g_pageSize = 4096;

// Async-signal-safe: atomics, mmap, sigaction and raise only.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (MappedFile::Guard* g = g_guards.load(std::memory_order_acquire); g; g = g->next) {
        if (at < g->begin.load(std::memory_order_acquire) || at >= g->end.load(std::memory_order_acquire))
            continue;
        // The file was cut short under the mapping: the read goes on over zeros.
        void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
        if (::mmap(page, g_pageSize, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED)
            break;
        g->cut.store(true, std::memory_order_release);
        return;
    }
    // Not ours: as it would have gone without this handler.
    if (g_before.sa_flags & SA_SIGINFO) {
        if (g_before.sa_sigaction) {
            g_before.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_before.sa_handler == SIG_IGN) {
        return;
    } else if (g_before.sa_handler != SIG_DFL) {
        g_before.sa_handler(signal);
        return;
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGBUS, &plain, nullptr);
    ::raise(SIGBUS);  // taken once this handler returns, the signal being blocked till then
}

bool InstallHandler()
{
    g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction handler {};
    handler.sa_sigaction = OnBusError;
    handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&handler.sa_mask);
    return ::sigaction(SIGBUS, &handler, &g_before) == 0;
}

MappedFile::Guard* TakeGuard()
{
    static const bool installed = InstallHandler();
    if (!installed)
        return nullptr;
    for (MappedFile::Guard* g = g_guards.load(std::memory_order_acquire); g && g_free.load() > 0; g = g->next) {
        bool free = false;
        if (!g->taken.load(std::memory_order_relaxed) && g->taken.compare_exchange_strong(free, true)) {
            --g_free;
            return g;
        }
    }
    auto* fresh = new MappedFile::Guard;  // kept for good, see Guard
    fresh->taken = true;
    fresh->next = g_guards.load(std::memory_order_relaxed);
    while (!g_guards.compare_exchange_weak(fresh->next, fresh, std::memory_order_release)) {
    }
    return fresh;
}

void Release(MappedFile::Guard* guard)
{
    guard->taken.store(false, std::memory_order_release);
    ++g_free;
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::Map(const InputFile& file)
{
    const std::uint64_t size = file.size();
    if (size == 0 || size > SIZE_MAX)
        return nullptr;
    Guard* guard = TakeGuard();
    if (!guard)
        return nullptr;
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE,
                      static_cast<int>(file.m_file.native()), 0);
    if (at == MAP_FAILED) {
        Release(guard);
        return nullptr;
    }
    guard->cut.store(false);
    guard->begin.store(reinterpret_cast<std::uintptr_t>(at));
    guard->end.store(reinterpret_cast<std::uintptr_t>(at) + static_cast<std::size_t>(size), std::memory_order_release);
    try {
        return std::unique_ptr<MappedFile>(
            new MappedFile(file, static_cast<const std::uint8_t*>(at), static_cast<std::size_t>(size), guard));
    } catch (...) {
        guard->end.store(0);
        ::munmap(at, static_cast<std::size_t>(size));
        Release(guard);
        throw;
    }
}

MappedFile::MappedFile(const InputFile& file, const std::uint8_t* bytes, std::size_t size, Guard* guard)
    : m_path(file.path()), m_identity(file.identity()), m_bytes(bytes),
      m_size(size), m_guard(guard)
{
}

MappedFile::~MappedFile()
{
    // Unguarded only once gone: a fault in between is the program's own.
    ::munmap(const_cast<std::uint8_t*>(m_bytes), m_size);
    m_guard->end.store(0, std::memory_order_release);
    m_guard->begin.store(0);
    Release(m_guard);
}

void MappedFile::CheckUnchanged() const
{
    if (m_guard->cut.load(std::memory_order_acquire) || !(CurrentIdentity(m_path) == m_identity))
        throw FileError(FileError::Cause::Changed, m_path);
}

} // namespace quenbrook
