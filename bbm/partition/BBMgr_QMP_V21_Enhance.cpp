// A registry entry that builds the v2.1 scheme unchanged.
#include "bbm/partition/BBMgr_QualcommMPF_21.h"

BBM_REGISTER_SCHEME(0x10a, "QMP v2.1 Enhance", BBMgr_QualcommMPF_21);
