// Initialisation of the NAND algorithm from the job settings, and the streaming latch.
#include "nand/StdNand.h"

u8 bDisable_TS = 0;

u16 default_BBmark_16bitsmallpage[DEFAULT_BBMARK_ENTRIES] = {2, 0, 0, 0, 0, 0, 15};
