// The root interface the host receives for every device algorithm. Virtual operations
// are declared in slot order; the host calls them by slot.
#pragma once
#include "AlgorithmTypes.h"
#include "DevRecords.h"
#include "FlashProgAPI.h"
#include "types.h"

class QXAlgorithm : public AlgorithmTypes {
public:
    static const int NUM_BUS_WINDOWS = 8;

    QXAlgorithm(DEVPARMS* parms, DEVPINS* pins);
    QXAlgorithm(DEVPARMS* parms, DEVPINS* pins, ALGO_TYPE_E type, PROG_API_TYPE_E api_type);

    // Slots 1-8.
    virtual void ProgApiPtrSet(ProgAPI* api);
    virtual void Initialize();
    virtual DEVPARMS* GetDevParms() { return m_devparms_p; }
    virtual DEVPINS* GetDevPins() { return m_devpins_p; }
    virtual ALGO_TYPE_E AlgoTypeGet() { return m_algo_type; }
    virtual PROG_API_TYPE_E APITypeGet() { return m_api_type; }
    virtual void PowerUp();
    virtual void PowerDown();

    // Destroys an algorithm by its type word (the module's destroy request). Never lets
    // a host error escape: it runs in the module's own process.
    static void AlgorithmDestruct(QXAlgorithm* p);

protected:
    // Not virtual: a plain root object has no destructor slot; the classes that are
    // deleted through the root add theirs (FlashAlg).
    ~QXAlgorithm() = default;

    // The host API as its flash interface; null before ProgApiPtrSet.
    FlashProgAPI* HostFlashApi() const;

    ProgAPI* m_progapi_p;
    DEVPARMS* m_devparms_p;
    DEVPINS* m_devpins_p;
    ALGO_TYPE_E m_algo_type;  // kind, plus ALGO_TYPE_POOL_BIT
    PROG_API_TYPE_E m_api_type;
    // Base, gang, gang, base, gang, base, compare data, compare mask; kept for the host.
    u32 m_bus_windows[NUM_BUS_WINDOWS];

private:
    void Supplies(u16 a, u16 b, u16 c);
};
