// "Qualcomm Multiple Partition style": 16 partitions from "QMP Partition N Start/End/Length",
// the partition engine's reference configuration. Five more registry entries build this
// class; further schemes derive from it.
#pragma once
#include "bbm/partition/BBMgr_PartitionEngine.h"

// The reference layout naming its own error file, for the classes that derive from this one.
constexpr PartitionLayout QualcommMPFLayout(const char* file) {
    PartitionLayout l;
    l.file = file;
    return l;
}

class BBMgr_QualcommMPF : public BBMgr_PartitionEngine<BBMgr_Qualcomm> {
public:
    BBMgr_QualcommMPF(BBM_SCHEME_CTOR_PARAMS);
    ~BBMgr_QualcommMPF() override;

protected:
    BBMgr_QualcommMPF(const PartitionLayout& layout, BBM_SCHEME_CTOR_PARAMS)
        : BBMgr_PartitionEngine(layout, BBM_SCHEME_CTOR_ARGS) {}
};
