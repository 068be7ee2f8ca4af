#include "QXAlgorithm.h"

#include <cstring>

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "os.h"

QXAlgorithm::QXAlgorithm(DEVPARMS* parms, DEVPINS* pins)
    : QXAlgorithm(parms, pins, ALGO_TYPE_QXALG, PROG_API_TYPE_PROGAPI) {}

QXAlgorithm::QXAlgorithm(DEVPARMS* parms, DEVPINS* pins, ALGO_TYPE_E type, PROG_API_TYPE_E api_type)
    : m_progapi_p(nullptr), m_devparms_p(parms), m_devpins_p(pins), m_algo_type(type), m_api_type(api_type) {
    std::memset(m_bus_windows, 0, sizeof m_bus_windows);
    OsDebugPuts("QXAlgorithm Constructed\n");
}

FlashProgAPI* QXAlgorithm::HostFlashApi() const { return dynamic_cast<FlashProgAPI*>(m_progapi_p); }

void QXAlgorithm::ProgApiPtrSet(ProgAPI* api) {
    m_progapi_p = api;
    if (APITypeGet() == PROG_API_TYPE_FLASHPROGAPI) theLM_Phapi.LMRegisterAPI(HostFlashApi());
}

void QXAlgorithm::Initialize() {
    FlashProgAPI* api = HostFlashApi();
    if (api == nullptr) return;
    u32 base = api->BaseAddrGet();
    u32 gang = api->GangSktBaseAddrGet();
    u32 cmp_data = api->CompareDataAddrGet();
    u32 cmp_mask = api->CompareMaskAddrGet();
    const u32 windows[NUM_BUS_WINDOWS] = {base, gang, gang, base, gang, base, cmp_data, cmp_mask};
    std::memcpy(m_bus_windows, windows, sizeof m_bus_windows);
    OsDebugPuts("QXAlgorithm Initialized\n");
}

void QXAlgorithm::Supplies(u16 a, u16 b, u16 c) {
    FlashProgAPI* api = HostFlashApi();
    if (api == nullptr) return;
    api->SupplyASet(a, 1);
    api->SupplyBSet(b, 1);
    api->SupplyCSet(c, 1);
}

void QXAlgorithm::PowerUp() {
    if (m_devparms_p) Supplies(m_devparms_p->supply_a, m_devparms_p->supply_b, m_devparms_p->supply_c);
}

void QXAlgorithm::PowerDown() { Supplies(0, 0, 0); }

void QXAlgorithm::AlgorithmDestruct(QXAlgorithm* p) {
    if (p == nullptr) return;
    try {
        u32 type = p->AlgoTypeGet();
        switch (type) {
            case ALGO_TYPE_3:
            case ALGO_TYPE_4:
                // Such classes are deleted through the flash table's destructor.
                delete dynamic_cast<FlashAlg*>(p);
                break;
            case ALGO_TYPE_STDNAND_OLD:
            case ALGO_TYPE_STDNAND:
            case ALGO_TYPE_9: {
                FlashAlg64* full = dynamic_cast<FlashAlg64*>(p);
                if (full == nullptr) break;
                if (p->m_algo_type & ALGO_TYPE_POOL_BIT) {
                    OsDebugPuts("QXAlg Destruct: manual delete from LM_Phapi buffer\n");
                    void* block = dynamic_cast<void*>(full);
                    full->~FlashAlg64();
                    LM_Phapi::AlignedBufFree(block);
                } else {
                    delete full;
                }
                break;
            }
            case ALGO_TYPE_6:
                delete dynamic_cast<FlashAlg64*>(p);
                break;
            default:
                break;
        }
    } catch (...) {
        // No host operation is there to end in the module's own process.
        OsDebugPuts("QXAlg Destruct: error raised while destroying\n");
    }
}
