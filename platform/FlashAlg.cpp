#include "FlashAlg.h"

#include "LM_Phapi.h"

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors)
    : QXAlgorithm(parms, pins, ALGO_TYPE_FLASHALG, PROG_API_TYPE_FLASHPROGAPI),
      m_flashapi_p(nullptr),
      m_devsectors_p(sectors) {}

void FlashAlg::ProgApiPtrSet(ProgAPI* api) {
    QXAlgorithm::ProgApiPtrSet(api);
    m_flashapi_p = HostFlashApi();
}

void FlashAlg::Unsupported(u16 line, const char* file) {
    if (m_flashapi_p != nullptr) m_flashapi_p->ExceptionThrow(33, line, file, nullptr);
    theLM_Phapi.ExceptionThrow(33, line, file, nullptr);
}
