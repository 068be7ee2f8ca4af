/*
 * Scans a page for FFh and stops at the first other byte; a null operation record, another
 * operation or null data gives false, while a program with zero bytes gives true.
 */
#include "bbm/BlankProgramPage.h"

#include <cstdio>

#include "os.h"

namespace {
const u32 kOpProgram = 3;  // host operation word 0 of a program
}

bool BlankProgramPage(FlashProgAPI* api, u32 blk, u32 page, const u8* data, u32 bytes) {
    const u32* op = api->OpInfoGet();
    if (op == nullptr || op[0] != kOpProgram || data == nullptr) return false;
    for (u32 i = 0; i < bytes; ++i)
        if (data[i] != 0xFF) return false;
    char line[64];
    std::snprintf(line, sizeof line, "Page Skip on Blk = %d, Page = %d\n", static_cast<int>(blk), static_cast<int>(page));
    OsDebugPuts(line);
    return true;
}
