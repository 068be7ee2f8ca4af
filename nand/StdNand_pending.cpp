// Operations of StdNand whose implementation is not in yet. Each raises 33 (not
// supported) so that the module links and a host call fails clearly. An operation
// leaves this file when its own source file implements it.
#include "hardware/NANDHardwareAPI.h"
#include "nand/StdNand.h"

#define PENDING() Unsupported(__LINE__, FILE_NAME)
