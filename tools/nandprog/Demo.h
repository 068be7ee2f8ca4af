// The built-in demo job: no files, four sockets with a few factory bad blocks each, an
// image of the 2008 blocks that "Skip Bad Blocks" places, erase, blank check, program
// and verify.
#pragma once
#include "sim/host/JobRunner.h"

namespace nandprog {

// Throws std::runtime_error when the registry holds no "Skip Bad Blocks".
sim::JobSpec DemoJob();

}  // namespace nandprog
