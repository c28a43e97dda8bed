// Compiled for every processor the program runs on.
#define KERNEL Plain
#include "plugin/DigestKernelBody.h"
