#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quenbrook {

// The sizes of the files summed, as a guess of the work: a file that cannot be
// looked at counts nothing (its real error comes when it is read).
std::uint64_t GuessBytes(const std::vector<std::string>& paths);

// How many worker threads to start for `bytes` of reading: one for each
// `bytesPerWorker`, at most `most`, and never all the machine's cores.
unsigned WorkerThreads(std::uint64_t bytes, std::uint64_t bytesPerWorker, unsigned most);

// Starts `count` threads running `work`, or as many as the system allows: the
// readers do with fewer, down to none, when it refuses one.
std::vector<std::jthread> StartWorkers(unsigned count, const std::function<void()>& work);

} // namespace quenbrook
