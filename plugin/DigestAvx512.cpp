// Compiled for processors with AVX-512 (see plugin/CMakeLists.txt).
#define KERNEL Avx512
#include "plugin/DigestKernelBody.h"
