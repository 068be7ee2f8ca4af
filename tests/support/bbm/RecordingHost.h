// A host stand-in that records, in order, every call a bad-block scheme makes on it:
// settings, sector selection, memory, work space, image reads, event log, MisCompare
// (with the answer given) and errors. Calls the host makes on itself and calls made under
// Quiet (the algorithm's own, played by SchemeJob) are not recorded.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "sim/host/SimHost.h"

namespace bbmtest {

struct HostCall {
    std::string op;    // the FlashProgAPI operation, e.g. "SFValueGet", "EvtLogPost", "MisCompare"
    std::string text;  // setting name, event-log line or error text
    u32 a = 0, b = 0, c = 0;  // numeric arguments in call order
    s64 result = 0;    // the host's answer (found flag, count, pointer as integer, MisCompare answer)
    std::string ToString() const;
};

class RecordingHost : public sim::SimHost {
public:
    const std::vector<HostCall>& Calls() const { return m_calls; }
    std::vector<HostCall> CallsOf(const std::string& op) const;
    void ClearCalls() { m_calls.clear(); }
    // The next MisCompare answers come from this queue (1 go on, 0 stop); empty: SimHost's rule.
    void AnswerMisCompares(std::vector<u8> answers) { m_answers.assign(answers.begin(), answers.end()); }

    // While alive, calls on the host are not recorded.
    class Quiet {
    public:
        explicit Quiet(RecordingHost& h) : m_h(h) { ++m_h.m_depth; }
        ~Quiet() { --m_h.m_depth; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        RecordingHost& m_h;
    };

    int SFValueGet(const char* name, u32* value) override;
    int SFDataGet(const char* name, void** data) override;
    void EvtLogPost(const char* text) override;
    u8 MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 value) override;
    int SectorSelectGet(int kind, u32 sector) override;
    void SectorSelectSet(int kind, u32 sector, int on) override;
    void SectorSelectApply() override;
    void* MemAlloc(u32 size) override;
    void MemFree(void* p) override;
    u32 WorkSpaceGet(void** base) override;
    u32 ImageBufGet(u32 offset, void** dst, u32 length) override;
    const char* JobStringGet(int index) override;
    u8 OptionFlagGet(int index) override;
    u32* OpInfoGet() override;
    int SocketStateGet(u16 socket) override;
    [[noreturn]] void ExceptionThrow(u32 code, u16 line, const char* file, const char* message) override;

private:
    // Starts a record when the call comes from outside; returns its index or -1.
    long Begin(const char* op, const char* text, u32 a = 0, u32 b = 0, u32 c = 0);
    void End(long index, s64 result) {
        if (index >= 0) m_calls[static_cast<size_t>(index)].result = result;
        --m_depth;
    }

    std::vector<HostCall> m_calls;
    std::deque<u8> m_answers;
    int m_depth = 0;
};

}  // namespace bbmtest
