// "Skip with Atmel BBM Largepage": builds the plain skip scheme.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME(0xb5, "Skip with Atmel BBM Largepage", BBMgr_Skip);
