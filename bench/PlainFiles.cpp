/*
 * Reads and writes whole files with bare system calls and raises an error with the system's
 * message when a file cannot be opened or written. The reading functions share one loop,
 * ReadThrough, and differ in what they do with each piece.
 */
#include "bench/PlainFiles.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace PlainFiles {

namespace {

int Open(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    return fd;
}

// The buffer's size is the size of each read and must not be zero, as a read of zero bytes looks
// like end of file. A piece is valid only until the next read.
template <typename Piece>
void ReadThrough(const std::string& path, std::vector<char>& buffer, Piece piece)
{
    int fd = Open(path, O_RDONLY);
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
        piece(buffer.data(), static_cast<std::size_t>(got));
    ::close(fd);
}

} // namespace

std::size_t Read(const std::string& path, std::vector<char>& buffer)
{
    std::size_t total = 0;
    ReadThrough(path, buffer, [&](const char*, std::size_t size) { total += size; });
    return total;
}

std::size_t ReadAndCountL(const std::string& path, std::vector<char>& buffer)
{
    std::size_t count = 0;
    ReadThrough(path, buffer, [&](const char* p, std::size_t size) {
        const char* end = p + size;
        // For "LxL" the matches are at 0 and 2; then nothing is left, memchr returns null and the
        // count is 2.
        while ((p = static_cast<const char*>(std::memchr(p, 'L', static_cast<std::size_t>(end - p))))) {
            ++count;
            ++p;
        }
    });
    return count;
}

std::size_t ReadSideBySide(const std::vector<std::string>& files, unsigned threads)
{
    // The shared counter gives each index to one thread, so threads with small files move on while
    // another reads a large one.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    {
        // The jthreads join as this block closes, so `total` is complete before it is returned.
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                std::vector<char> buffer(256 << 10);
                for (std::size_t i; (i = next++) < files.size();)
                    total += Read(files[i], buffer);
            });
    }
    return total;
}

std::vector<char> Load(const std::string& path)
{
    std::vector<char> bytes;
    std::vector<char> buffer(1 << 20);
    ReadThrough(path, buffer, [&](const char* p, std::size_t size) { bytes.insert(bytes.end(), p, p + size); });
    return bytes;
}

void WriteNew(const std::string& path, const std::vector<char>& bytes, bool flush)
{
    // O_EXCL makes the open fail when the path exists, so callers remove an old file first.
    int fd = Open(path, O_WRONLY | O_CREAT | O_EXCL);
    // write may take only part of the bytes; the loop continues from `done`.
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(put);
    }
    if (flush && ::fsync(fd) != 0)
        throw std::runtime_error("cannot flush " + path + ": " + std::strerror(errno));
    ::close(fd);
}

} // namespace PlainFiles
