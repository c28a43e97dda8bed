/*
 * Collects output in a fixed buffer and writes it to the descriptor when it is full, flushed or
 * destroyed. The first failure is kept in m_error, after which Drain discards instead of writing.
 */
#include "cli/OutputBuffer.h"

#include <cerrno>
#include <unistd.h>

namespace quenbrook {

OutputBuffer::OutputBuffer(int fd) : m_fd(fd)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

OutputBuffer::~OutputBuffer()
{
    Drain();
}

bool OutputBuffer::Drain()
{
    const char* at = pbase();
    while (m_error == 0 && at < pptr()) {
        ssize_t put = ::write(m_fd, at, static_cast<std::size_t>(pptr() - at));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and could repeat forever, so it counts as a full disk.
        if (put <= 0)
            m_error = put < 0 ? errno : ENOSPC;
        else
            at += put;
    }
    // Emptied after a failure too, so overflow always has room for its character.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c)
{
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputBuffer::sync()
{
    return Drain() ? 0 : -1;
}

} // namespace quenbrook
