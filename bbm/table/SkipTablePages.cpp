#include "bbm/table/SkipTablePages.h"

#include <cstring>

namespace bbm {

u8* HostBufferFilled(FlashProgAPI* api, u32 bytes, u8 fill, u16 line, const char* file) {
    u8* p = static_cast<u8*>(api->MemAlloc(bytes));
    if (p == nullptr) api->ExceptionThrow(553, line, file, "Malloc is not successful.");
    std::memset(p, fill, bytes);
    return p;
}

}  // namespace bbm
