#pragma once

namespace quenbrook {

// The wait cursor for as long as the object lives; an error leaving a command
// restores the previous cursor on its way out.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace quenbrook
