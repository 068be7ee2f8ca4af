// Host memory held for the length of one operation. A host error leaves the operation
// by exception, so the block is given back by the destructor however the operation ends.
// A size of 0 asks for nothing.
#pragma once
#include "FlashProgAPI.h"
#include "types.h"

class HostMem {
public:
    HostMem(FlashProgAPI* api, u32 size)
        : m_api(api), m_p(api != nullptr && size != 0 ? static_cast<u8*>(api->MemAlloc(size)) : nullptr) {}
    ~HostMem() {
        if (m_p != nullptr) m_api->MemFree(m_p);
    }
    HostMem(const HostMem&) = delete;
    HostMem& operator=(const HostMem&) = delete;

    u8* Get() const { return m_p; }
    bool Valid() const { return m_p != nullptr; }

private:
    FlashProgAPI* m_api;
    u8* m_p;
};
