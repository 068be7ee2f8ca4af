// "Orlasquin2" revision 1 (0x41): ten runs from block 65, the address tables of blocks 80
// and 84, and "Orlasquin2 - language cnt" language regions up to the device's top.
#include "bbm/filesystem/BBMgr_Orlasquin2.h"

namespace {
using E = BBMgr_Orlasquin2Engine;
constexpr E::Config kConfig{
    "BBMgr_Orlasquin2_1",
    bbm::SchemeFileName(__FILE__),
    {{E::kRowSkipUncapped, 0, 0, 0},
     {E::kRowSkip, 1, 64, 0},
     {E::kRowRun, 65, 65, 0},
     {E::kRowRun, 66, 67, 1},
     {E::kRowRun, 68, 69, 2},
     {E::kRowRun, 70, 71, 3},
     {E::kRowRun, 72, 73, 4},
     {E::kRowRun, 74, 75, 5},
     {E::kRowRun, 76, 77, 6},
     {E::kRowRun, 78, 79, 7},
     {E::kRowRun, 80, 83, 8},
     {E::kRowRun, 84, 87, 9},
     {E::kRowShared, 88, 128, 0},
     {E::kRowSkip, 129, 384, 0},
     {E::kRowSkip, 385, 448, 0},
     {E::kRowSkip, 449, E::kBeforeRegions, 0}},
    16,
    {{65, 1}, {1, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 4}, {4, 4}},
    10,
    {{E::kEntryFirstGood, 0, 1, 0},  {E::kEntryFixed, 1, 65, 0},    {E::kEntryRun, 2, 0, 0},
     {E::kEntryRun, 3, 1, 0},        {E::kEntryRun, 4, 1, 2},       {E::kEntryRun, 5, 2, 0},
     {E::kEntryRun, 6, 2, 2},        {E::kEntryRun, 7, 3, 0},       {E::kEntryRun, 8, 3, 2},
     {E::kEntryRun, 9, 4, 0},        {E::kEntryRun, 10, 4, 2},      {E::kEntryRun, 11, 5, 0},
     {E::kEntryRun, 12, 5, 2},       {E::kEntryRun, 13, 6, 0},      {E::kEntryRun, 14, 6, 2},
     {E::kEntryRun, 15, 7, 0},       {E::kEntryRun, 16, 7, 2},      {E::kEntryRun, 17, 8, 0},
     {E::kEntryRun, 18, 8, 4},       {E::kEntryRun, 19, 9, 0},      {E::kEntryRun, 20, 9, 4},
     {E::kEntryRun, 21, 9, 4},       {E::kEntryFixed, 22, 129, 0},  {E::kEntryFirstGood, 23, 129, 0},
     {E::kEntryFixed, 24, 385, 0},   {E::kEntryFirstGood, 25, 385, 0}, {E::kEntryFixed, 26, 449, 0},
     {E::kEntryEnd, 0, 0, 0}},
    {{80, 8, 2, 0}, {84, 9, 2, 10}},
    2,
    88, 128,
    0, "Orlasquin2 - language cnt", 4, 5, 0, 449,
    20,
};
}  // namespace

BBMgr_Orlasquin2_1::BBMgr_Orlasquin2_1(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Orlasquin2Engine(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0x41, "Orlasquin2", BBMgr_Orlasquin2_1);
