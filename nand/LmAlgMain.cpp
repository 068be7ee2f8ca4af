/*
 * Runs the signal exchange that hands the algorithm to the host and later takes it back. One start
 * is served first, then an endless loop handles destroy requests.
 */
#include "nand/LmAlgMain.h"

#include "QXAlgorithm.h"
#include "nand/DevEntry.h"

namespace {

// A null ptr leaves word 1 unwritten; the destroy reply depends on this, as its 4 bytes have no
// room for a pointer.
void Reply(OsSigNo sig_no, u32 size, void* ptr, const OsSignal* to) {
    OsSignal* sig = OsSigAlloc(size, sig_no);
    if (ptr != nullptr) reinterpret_cast<LmPtrSignal*>(sig)->ptr = ptr;
    OsSigSend(&sig, OsSigSender(to));
}

}  // namespace

void LmAlgInit() {
    QXAlgorithm* alg = AlgoCreate();
    if (alg == nullptr) {
        OsDebugPuts("LmAlgInit():  Unable to create algorithm.\n");
    } else {
        // A destroy that comes first waits in the queue until the start is served.
        static const OsSigNo kStartOnly[] = {1, LM_SIG_START};
        OsSignal* start = OsSigReceive(kStartOnly);
        OsDebugPuts("LmAlgInit():  Received ptr to ProgAPI\n");
        // The API goes in before the reply, because the host may call the algorithm once it has
        // the pointer.
        alg->ProgApiPtrSet(static_cast<ProgAPI*>(reinterpret_cast<LmPtrSignal*>(start)->ptr));
        Reply(LM_SIG_START, sizeof(LmPtrSignal), alg, start);
        OsDebugPuts("LmAlgInit():  Sent ptr to QXAlgorithm.\n");
        OsSigFree(&start);
    }
    static const OsSigNo kAny[] = {0};
    for (;;) {
        OsSignal* sig = OsSigReceive(kAny);
        if (sig->sig_no == LM_SIG_DESTROY) {
            // A repeated destroy finds null here, skips the destruction and is still answered.
            if (alg != nullptr) {
                QXAlgorithm::AlgorithmDestruct(alg);
                alg = nullptr;
            }
            Reply(LM_SIG_DESTROY, LM_DESTROY_REPLY_BYTES, nullptr, sig);
        } else {
            OsDebugPuts("LmAlgInit(): Received unknown signal\n");
        }
        OsSigFree(&sig);
    }
}

extern "C" void lm_alg_main() {
    LmAlgInit();
    OsProcessStopSelf();
}
