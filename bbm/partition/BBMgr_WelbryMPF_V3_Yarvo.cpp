// A registry entry that builds the 16-partition scheme unchanged.
#include "bbm/partition/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME(0x100, "Welbry Multiple Partition V3 Yarvo", BBMgr_QualcommMPF);
