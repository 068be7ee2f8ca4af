// The partition test helpers of the partition folder, built into this program too.
#include "bbm_partition/PartitionTest.cpp"
