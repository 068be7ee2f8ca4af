// A registry entry that builds the 16-partition scheme unchanged.
#include "bbm/partition/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME(0x128, "MP with MX6 BCH ECC", BBMgr_QualcommMPF);
