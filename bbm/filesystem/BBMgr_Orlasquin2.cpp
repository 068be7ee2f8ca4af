// "Orlasquin2" (0x33): eight runs from block 65, three language regions below a skip area
// of the device's top 330 blocks.
#include "bbm/filesystem/BBMgr_Orlasquin2.h"

namespace {
using E = BBMgr_Orlasquin2Engine;
constexpr E::Config kConfig{
    "BBMgr_Orlasquin2",
    bbm::SchemeFileName(__FILE__),
    {{E::kRowSkipUncapped, 0, 0, 0},
     {E::kRowSkip, 1, 64, 0},
     {E::kRowRun, 65, 66, 0},
     {E::kRowRun, 67, 68, 1},
     {E::kRowRun, 69, 70, 2},
     {E::kRowRun, 71, 72, 3},
     {E::kRowRun, 73, 74, 4},
     {E::kRowRun, 75, 76, 5},
     {E::kRowRun, 77, 78, 6},
     {E::kRowRun, 79, 81, 7},
     {E::kRowShared, 82, 192, 0},
     {E::kRowSkip, 193, 448, 0},
     {E::kRowSkip, 449, 512, 0},
     {E::kRowSkip, 513, E::kBeforeRegions, 0},
     // The top area keeps its logical blocks on the device like the others.
     {E::kRowSkip, E::Top(330), E::Top(1), 0}},
    15,
    {{65, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 3}},
    8,
    {{E::kEntryFirstGood, 0, 1, 0},  {E::kEntryFixed, 1, 65, 0},    {E::kEntryRun, 2, 0, 0},
     {E::kEntryRun, 3, 0, 2},        {E::kEntryRun, 4, 1, 0},       {E::kEntryRun, 5, 1, 2},
     {E::kEntryRun, 6, 2, 0},        {E::kEntryRun, 7, 2, 2},       {E::kEntryRun, 8, 3, 0},
     {E::kEntryRun, 9, 3, 2},        {E::kEntryRun, 10, 4, 0},      {E::kEntryRun, 11, 4, 2},
     {E::kEntryRun, 12, 5, 0},       {E::kEntryRun, 13, 5, 2},      {E::kEntryRun, 14, 6, 0},
     {E::kEntryRun, 15, 6, 2},       {E::kEntryRun, 16, 7, 0},      {E::kEntryRun, 17, 7, 3},
     {E::kEntryRun, 18, 7, 3},       {E::kEntryFixed, 19, 193, 0},  {E::kEntryFirstGood, 20, 193, 0},
     {E::kEntryFixed, 21, 449, 0},   {E::kEntryFirstGood, 22, 449, 0}, {E::kEntryFixed, 23, 513, 0},
     {E::kEntryFixed, 24, E::Top(330), 0}, {E::kEntryFixed, 25, E::Top(0), 0}, {E::kEntryEnd, 0, 0, 0}},
    {{79, 7, 2, 90}},
    1,
    82, 192,
    3, nullptr, 3, 3, 330, 0,
    0,
};
}  // namespace

BBMgr_Orlasquin2::BBMgr_Orlasquin2(BBM_SCHEME_CTOR_PARAMS) : BBMgr_Orlasquin2Engine(kConfig, BBM_SCHEME_CTOR_ARGS) {}

BBM_REGISTER_SCHEME(0x33, "Orlasquin2", BBMgr_Orlasquin2);
