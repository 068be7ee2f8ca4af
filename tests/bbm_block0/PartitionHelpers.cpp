// The partition tests' helpers (settings, selection, bad-block arrays), built into this
// program from their one source.
#include "bbm_partition/PartitionTest.cpp"
