// A registry entry that builds the 16-partition scheme unchanged.
#include "bbm/partition/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME(0xa7, "Welbry Multiple Partition V2.1", BBMgr_QualcommMPF);
