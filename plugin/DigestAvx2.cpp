// Compiled for processors with AVX2 (see plugin/CMakeLists.txt).
#define KERNEL Avx2
#include "plugin/DigestKernelBody.h"
