// The module's main process: it builds the algorithm, answers the host's start signal
// with it, and then serves the host's destroy request.
#pragma once
#include "os.h"

const OsSigNo LM_SIG_START = 3;
const OsSigNo LM_SIG_DESTROY = 4;

// The start signal and its reply: word 0 the signal number, word 1 a pointer (the
// host's ProgAPI, then the algorithm's QXAlgorithm part). On the 32-bit controller
// this is 8 bytes; on a 64-bit build word 1 widens to the pointer-sized field that
// follows word 0 at pointer alignment (16 bytes).
struct LmPtrSignal {
    OsSigNo sig_no;
    void* ptr;
};
static_assert(sizeof(void*) != 4 || sizeof(LmPtrSignal) == 8, "start signal layout on the controller");

// The destroy reply carries the signal number alone.
const u32 LM_DESTROY_REPLY_BYTES = 4;

// Entry of the main process.
extern "C" void lm_alg_main();
// Builds the algorithm, serves the start signal, then destroy requests; never returns.
void LmAlgInit();
