// Pieces shared by the skip variants: a BBMgr_Skip-style class that differs only in its
// name, a family engine built with one id's constant description, the special
// bad-block-mark arrays in host memory, and the texts several variants raise.
#pragma once
#include "bbm/BBSchemeGlue.h"
#include "bbm/BadBlockMgr.h"

namespace bbm {

// Base under its own class name (the destructor's debug line), nothing else changed.
template <class Base, const char* kClassName>
class Named : public Base {
public:
    using Base::Base;
    ~Named() override { BadBlockMgr::DebugPrint("%s: dtor\n", kClassName); }
};

// One registered id of a family: the family's engine with that id's description.
template <class Engine, const typename Engine::Config& kConfig>
class Configured : public Engine {
public:
    Configured(BBM_SCHEME_CTOR_PARAMS) : Engine(kConfig, BBM_SCHEME_CTOR_ARGS) {}
};

// A special bad-block-mark array of n u16 entries from the host: all 0 (not compared)
// but the last, 15 (end). Null when the host gives no memory.
u16* SpecialMarkArrayAlloc(FlashProgAPI* api, u32 entries);
// Returns the array to the host (when set) and clears the pointer.
void SpecialMarkArrayFree(FlashProgAPI* api, u16*& array);

// Codes of the scan's special-mark comparison: what a spare word is compared under, and
// whether its mismatching DUTs are ANDed or ORed into the result.
const u16 kMarkWordAnd = 1;
const u16 kMarkLowByteAnd = 3;
const u16 kMarkLowByteOr = 4;
const u16 kMarkHighByteAnd = 5;
const u16 kMarkEnd = 15;

// Spare words per page of the large-page parts some variants require.
const u32 kLargePageSpareWords = 64;

extern const char* const kErrLargePageOnly;
extern const char* const kErrBusWidth;
extern const char* const kErrMarkArrayMemory;

}  // namespace bbm
