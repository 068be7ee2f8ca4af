// Pieces shared by the skip schemes that write a table page of their own.
#pragma once
#include "FlashProgAPI.h"
#include "types.h"

namespace bbm {

// bytes of host memory, every byte fill; a refusal stops the job with 553
// "Malloc is not successful." under line and file.
u8* HostBufferFilled(FlashProgAPI* api, u32 bytes, u8 fill, u16 line, const char* file);
// Returns the buffer to the host (when set) and clears the pointer.
template <class T>
void HostBufferFree(FlashProgAPI* api, T*& p) {
    if (p != nullptr) api->MemFree(p);
    p = nullptr;
}

inline void PutLE16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline void PutLE32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace bbm
