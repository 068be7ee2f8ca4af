// The partition tests' helpers (partition settings, selection, bad-block arrays), built
// into this test program as well.
#include "tests/bbm_partition/PartitionTest.cpp"
