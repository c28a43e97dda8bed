#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The whole content of one file, read in one go; the file is closed again
// before this is returned.
struct FileBytes
{
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;

    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

// Raises FileError (with the full path) when the file cannot be opened or read,
// is not a regular file, or changes size while it is read.
FileBytes ReadWholeFile(const std::string& path);
