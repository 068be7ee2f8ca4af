// "Skip Bad Blocks with ECC": builds the plain skip scheme; it writes no code of its own.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME(0x12b, "Skip Bad Blocks with ECC", BBMgr_Skip);
