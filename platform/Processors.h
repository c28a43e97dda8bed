#pragma once

namespace quenbrook {

// How many processors this process may run on: those its affinity allows
// (`taskset`, a container's CPU set), not all the machine has. At least 1.
unsigned UsableProcessors();

} // namespace quenbrook
