#pragma once

#include <array>
#include <streambuf>

namespace quenbrook {

// Buffered output to a file descriptor that keeps the cause of the first failed
// write (std::cout keeps only that something failed). After a failure the rest
// is dropped, so that a command still runs to its end.
class OutputBuffer : public std::streambuf
{
public:
    explicit OutputBuffer(int fd);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // 0, or the errno value of the first write that failed.
    int error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int m_fd;
    int m_error = 0;
    std::array<char, 1 << 16> m_buffer;
};

} // namespace quenbrook
