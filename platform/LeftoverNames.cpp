#include "platform/LeftoverNames.h"

#include "platform/FileError.h"
#include "platform/FileHandle.h"
#include "platform/Leftovers.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quenbrook {

namespace {

constexpr std::string_view kMark = "quenbrook-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kStartCompared = 16;

static_assert(kSuffix.size() == kNewFileSuffixLength);

} // namespace

std::string LeftoverPrefix(const std::string& target)
{
    // Appended piece by piece: GCC 12 warns, wrongly, of overlapping copies in "." + a temporary.
    std::string prefix(".");
    prefix += Utf8FromPath(PathFromUtf8(target).filename());
    prefix += '.';
    prefix += kMark;
    return prefix;
}

bool IsLeftoverName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + kNewFileRandomLength + kSuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kSuffix))
        return false;
    std::string_view random = name.substr(prefix.size(), kNewFileRandomLength);
    // The letters and digits the random part is drawn from, whatever the locale.
    auto drawn = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    return std::all_of(random.begin(), random.end(), drawn);
}

std::string NewFileTemplate(const std::string& target)
{
    const std::filesystem::path path = PathFromUtf8(target);
    return Utf8FromPath(path.parent_path() / PathFromUtf8(LeftoverPrefix(target) +
                                                          std::string(kNewFileRandomLength, 'X') +
                                                          std::string(kSuffix)));
}

bool StartsAs(const FileHandle& file, std::span<const std::uint8_t> firstBytes, std::uint64_t size)
{
    if (firstBytes.empty())
        return false;
    const auto compared = static_cast<std::size_t>(std::min<std::uint64_t>({kStartCompared, firstBytes.size(), size}));
    if (compared == 0)
        return true;
    std::vector<std::uint8_t> start(compared);
    try {
        return ReadAt(file, start.data(), compared, 0, {}) == compared &&
               std::memcmp(start.data(), firstBytes.data(), compared) == 0;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace quenbrook
