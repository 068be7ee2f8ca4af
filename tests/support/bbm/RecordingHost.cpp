/*
 * Wraps SimHost's operations so that a call from outside leaves one HostCall in m_calls, in the
 * order the calls began. Begin appends the record and raises m_depth, the SimHost method does the
 * work, and End stores the answer and lowers the depth. While the depth is above zero, through a
 * nested call or a Quiet guard, Begin adds nothing and returns -1.
 */
#include "support/bbm/RecordingHost.h"

#include <cstdint>

namespace bbmtest {

std::string HostCall::ToString() const {
    std::string s = op + "(";
    if (!text.empty()) s += "\"" + text + "\", ";
    s += std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) + ") -> " + std::to_string(result);
    return s;
}

std::vector<HostCall> RecordingHost::CallsOf(const std::string& op) const {
    std::vector<HostCall> out;
    for (const auto& c : m_calls)
        if (c.op == op) out.push_back(c);
    return out;
}

long RecordingHost::Begin(const char* op, const char* text, u32 a, u32 b, u32 c) {
    long index = -1;
    if (m_depth == 0) {
        HostCall call;
        call.op = op;
        call.text = text ? text : "";
        call.a = a;
        call.b = b;
        call.c = c;
        m_calls.push_back(call);
        index = static_cast<long>(m_calls.size()) - 1;
    }
    // The depth goes up even when nothing was recorded, because End lowers it on each call.
    ++m_depth;
    return index;
}

int RecordingHost::SFValueGet(const char* name, u32* value) {
    long i = Begin("SFValueGet", name);
    int r = SimHost::SFValueGet(name, value);
    // The value is known only after SimHost has answered, so it is put into the record here; for a
    // setting that was not found a stays 0.
    if (i >= 0 && r) m_calls[static_cast<size_t>(i)].a = *value;
    End(i, r);
    return r;
}

int RecordingHost::SFDataGet(const char* name, void** data) {
    long i = Begin("SFDataGet", name);
    int r = SimHost::SFDataGet(name, data);
    End(i, r);
    return r;
}

void RecordingHost::EvtLogPost(const char* text) {
    long i = Begin("EvtLogPost", text);
    SimHost::EvtLogPost(text);
    End(i, 0);
}

u8 RecordingHost::MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 value) {
    long i = Begin("MisCompare", nullptr, static_cast<u32>(op), dutMask, address);
    // Operation, mask and address take up the three number fields, so the compared value goes into
    // the text.
    if (i >= 0) m_calls[static_cast<size_t>(i)].text = "value " + std::to_string(value);
    // SimHost is called even when an answer is queued. The queued answer then replaces its result
    // and is used up, also under Quiet.
    u8 r = SimHost::MisCompare(op, dutMask, address, value);
    if (!m_answers.empty()) {
        r = m_answers.front();
        m_answers.pop_front();
    }
    End(i, r);
    return r;
}

int RecordingHost::SectorSelectGet(int kind, u32 sector) {
    long i = Begin("SectorSelectGet", nullptr, static_cast<u32>(kind), sector);
    int r = SimHost::SectorSelectGet(kind, sector);
    End(i, r);
    return r;
}

void RecordingHost::SectorSelectSet(int kind, u32 sector, int on) {
    long i = Begin("SectorSelectSet", nullptr, static_cast<u32>(kind), sector, static_cast<u32>(on));
    SimHost::SectorSelectSet(kind, sector, on);
    End(i, 0);
}

void RecordingHost::SectorSelectApply() {
    long i = Begin("SectorSelectApply", nullptr);
    SimHost::SectorSelectApply();
    End(i, 0);
}

void* RecordingHost::MemAlloc(u32 size) {
    long i = Begin("MemAlloc", nullptr, size);
    void* p = SimHost::MemAlloc(size);
    End(i, static_cast<s64>(reinterpret_cast<std::intptr_t>(p)));
    return p;
}

void RecordingHost::MemFree(void* p) {
    long i = Begin("MemFree", nullptr);
    SimHost::MemFree(p);
    // The freed pointer is kept as a number, so a test can pair this record with the MemAlloc that
    // returned it.
    End(i, static_cast<s64>(reinterpret_cast<std::intptr_t>(p)));
}

u32 RecordingHost::WorkSpaceGet(void** base) {
    long i = Begin("WorkSpaceGet", nullptr);
    u32 r = SimHost::WorkSpaceGet(base);
    End(i, r);
    return r;
}

u32 RecordingHost::ImageBufGet(u32 offset, void** dst, u32 length) {
    long i = Begin("ImageBufGet", nullptr, offset, length);
    u32 r = SimHost::ImageBufGet(offset, dst, length);
    End(i, r);
    return r;
}

const char* RecordingHost::JobStringGet(int index) {
    long i = Begin("JobStringGet", nullptr, static_cast<u32>(index));
    const char* r = SimHost::JobStringGet(index);
    if (i >= 0) m_calls[static_cast<size_t>(i)].text = r ? r : "";
    End(i, 0);
    return r;
}

u8 RecordingHost::OptionFlagGet(int index) {
    long i = Begin("OptionFlagGet", nullptr, static_cast<u32>(index));
    u8 r = SimHost::OptionFlagGet(index);
    End(i, r);
    return r;
}

u32* RecordingHost::OpInfoGet() {
    long i = Begin("OpInfoGet", nullptr);
    u32* r = SimHost::OpInfoGet();
    End(i, r ? r[0] : 0);
    return r;
}

int RecordingHost::SocketStateGet(u16 socket) {
    long i = Begin("SocketStateGet", nullptr, socket);
    int r = SimHost::SocketStateGet(socket);
    End(i, r);
    return r;
}

// This call does not return, so an End after it would not run. The record is therefore written
// without raising m_depth, and calls made after the error is caught are still recorded.
void RecordingHost::ExceptionThrow(u32 code, u16 line, const char* file, const char* message) {
    if (m_depth == 0) {
        HostCall call;
        call.op = "ExceptionThrow";
        call.text = message ? message : "";
        call.a = code;
        call.b = line;
        m_calls.push_back(call);
    }
    SimHost::ExceptionThrow(code, line, file, message);
}

}  // namespace bbmtest
