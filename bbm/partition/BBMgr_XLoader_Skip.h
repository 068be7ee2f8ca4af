// "X-Loader Skip": the generic multiple-partition scheme under a class of its own.
#pragma once
#include "bbm/partition/BBMgr_GenericMPF.h"

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
public:
    using BBMgr_GenericMPF::BBMgr_GenericMPF;
    ~BBMgr_XLoader_Skip() override;
};
