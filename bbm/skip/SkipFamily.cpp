#include "bbm/skip/SkipFamily.h"

namespace bbm {

const char* const kErrLargePageOnly = "Only Large page devices supportted by this BBM now";
const char* const kErrBusWidth = "device data width specified niether 16 nor 8!?";
const char* const kErrMarkArrayMemory = "Not enough memory for the special bad block mark array";

u16* SpecialMarkArrayAlloc(FlashProgAPI* api, u32 entries) {
    u16* a = static_cast<u16*>(api->MemAlloc(entries * sizeof(u16)));
    if (a == nullptr) return nullptr;
    for (u32 i = 0; i < entries; ++i) a[i] = 0;
    a[entries - 1] = kMarkEnd;
    return a;
}

void SpecialMarkArrayFree(FlashProgAPI* api, u16*& array) {
    if (array != nullptr) api->MemFree(array);
    array = nullptr;
}

}  // namespace bbm
