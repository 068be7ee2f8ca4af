// A registry entry that builds the 16-partition scheme unchanged.
#include "bbm/partition/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME(0x126, "Welbry Multiple Partition v4.1", BBMgr_QualcommMPF);
