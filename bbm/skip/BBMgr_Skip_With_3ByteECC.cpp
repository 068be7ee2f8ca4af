// "Skip With 3 ByteECC": builds the plain skip scheme; it writes no code of its own.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME(0x116, "Skip With 3 ByteECC", BBMgr_Skip);
