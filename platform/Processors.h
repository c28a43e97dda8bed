#pragma once

namespace quenbrook {

// How many processors this process may run on: those its affinity allows
// (`taskset`, a container's CPU set), not all the machine has. At least 1.
unsigned UsableProcessors();

// The processor the calling thread runs on now; -1 where the system does not tell.
int CurrentProcessor();

// Moves the calling thread off `processor` (from CurrentProcessor()) to
// another it may run on, if there is one; the thread stays free to run on any
// of them afterwards. A new thread starts on the processor of the thread that
// made it, and the system may leave two threads that never sleep sharing it
// for many milliseconds while another processor idles.
void LeaveProcessor(int processor);

} // namespace quenbrook
