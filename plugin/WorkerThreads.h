#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quenbrook {

// The sizes of the files summed, as a guess of the work: a file that cannot be
// looked at counts nothing (its real error comes when it is read). Stops
// once the sum reaches `enough`, which spares looking at every file of a long
// load order.
std::uint64_t GuessBytes(const std::vector<std::string>& paths, std::uint64_t enough = UINT64_MAX);

// How many worker threads to start for `bytes` of reading: one for each 8 MiB
// (below that, starting one costs more than it saves), at most `most`, and at
// most the processors this process may run on; none when that is one.
unsigned WorkerCount(std::uint64_t bytes, unsigned most);

// As WorkerCount, for work that the calling thread shares: one processor
// fewer, since that thread is one of them.
unsigned HelperCount(std::uint64_t bytes, unsigned most);
// The fewest bytes for which HelperCount gives its most.
std::uint64_t BytesForMostHelpers(unsigned most);

// Starts `count` threads running `work`, or as many as the system allows: the
// readers do with fewer, down to none, when it refuses one.
std::vector<std::jthread> StartWorkers(unsigned count, const std::function<void()>& work);

// Runs `work(begin, end)` on every part of `part` items of [0, count), side by
// side on the processors this process may use, the calling thread among them;
// returns once every part is done.
void InParts(std::size_t count, std::size_t part, const std::function<void(std::size_t begin, std::size_t end)>& work);

// Runs `first` on the calling thread while `beside` runs on a thread of its
// own (or after `first`, when no thread can be had); returns once both are
// done. The error of `first` is raised before that of `beside`, as if they had
// run in turn.
void SideBySide(const std::function<void()>& first, const std::function<void()>& beside);

} // namespace quenbrook
