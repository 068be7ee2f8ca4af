#include "bbm/partition/BBMgr_XLoader_Skip.h"

BBM_REGISTER_SCHEME(0x72, "X-Loader Skip", BBMgr_XLoader_Skip);

// No line of its own: the generic scheme's destructor writes one.
BBMgr_XLoader_Skip::~BBMgr_XLoader_Skip() {}
