#include "platform/Leftovers.h"

#include "platform/ContainingFolder.h"
#include "platform/FileHandle.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

constexpr std::string_view kMark = "quenbrook-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kRandom = 6;  // the XXXXXX of mkostemps
// How much of a leftover's start must match: enough to tell a file of ours.
constexpr std::size_t kStartCompared = 16;

static_assert(kSuffix.size() == kNewFileSuffixLength);

std::string Prefix(const fs::path& target)
{
    return "." + target.filename().string() + "." + std::string(kMark);
}

bool IsNewFileName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + kRandom + kSuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kSuffix))
        return false;
    std::string_view random = name.substr(prefix.size(), kRandom);
    // The letters and digits mkostemps draws from, whatever the locale.
    auto drawn = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    return std::all_of(random.begin(), random.end(), drawn);
}

// A file as short as the expected start must be a piece of it (a writer killed
// before it wrote more), and a longer one must begin with all of it.
bool StartsAs(int fd, std::span<const std::uint8_t> firstBytes, std::uint64_t size)
{
    if (firstBytes.empty())
        return false;
    const auto compared = static_cast<std::size_t>(std::min<std::uint64_t>({kStartCompared, firstBytes.size(), size}));
    if (compared == 0)
        return true;
    std::vector<std::uint8_t> start(compared);
    return ::pread(fd, start.data(), compared, 0) == static_cast<ssize_t>(compared) &&
           std::memcmp(start.data(), firstBytes.data(), compared) == 0;
}

} // namespace

std::string NewFileTemplate(const std::string& target)
{
    const fs::path path(target);
    return (path.parent_path() / (Prefix(path) + std::string(kRandom, 'X') + std::string(kSuffix))).string();
}

bool NewFileNameFits(const std::string& target)
{
    long max = ::pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    if (max <= 0)
        max = NAME_MAX;
    return fs::path(NewFileTemplate(target)).filename().string().size() <= static_cast<std::size_t>(max);
}

void RemoveLeftovers(const std::string& target, std::span<const std::uint8_t> firstBytes)
{
    const std::string prefix = Prefix(target);
    std::error_code ec;
    for (auto it = fs::directory_iterator(FolderOf(target), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!IsNewFileName(it->path().filename().string(), prefix))
            continue;
        const std::string path = it->path().string();
        FileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
        struct stat held {}, named {};
        if (!fd || ::fstat(Fd(fd), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid() ||
            ::flock(Fd(fd), LOCK_EX | LOCK_NB) != 0 ||
            !StartsAs(Fd(fd), firstBytes, static_cast<std::uint64_t>(held.st_size)))
            continue;
        // Still the file examined, not one put at its name meanwhile.
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
    }
}

} // namespace quenbrook
