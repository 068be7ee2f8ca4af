// A NAND device stand-in for FPGA and hardware-layer tests: it logs every cycle that
// reaches it ("C90" command, "A05" address, "W12" data in, "R" data out) and answers
// reads from a script of words, then with a fill word.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "sim/nand/NandPort.h"

namespace testsupport {

class FakeNandPort : public sim::NandPort {
public:
    std::vector<std::string> log;
    std::vector<u16> out;  // words DataOut answers in turn (Answer starts them over)
    u16 fill = 0xFFFF;     // after the script
    bool ready = true;

    void CommandCycle(u8 cmd) override { log.push_back(Entry('C', cmd)); }
    void AddressCycle(u8 addr) override { log.push_back(Entry('A', addr)); }
    void DataIn(u16 word) override { log.push_back(Entry('W', word)); }
    u16 DataOut() override {
        log.push_back("R");
        return m_pos < out.size() ? out[m_pos++] : fill;
    }
    bool Ready() override { return ready; }

    void Answer(std::vector<u16> words) {
        out = std::move(words);
        m_pos = 0;
    }

    static std::string Entry(char kind, u32 v) {
        char b[16];
        std::snprintf(b, sizeof b, "%c%02X", kind, v);
        return b;
    }

private:
    size_t m_pos = 0;
};

}  // namespace testsupport
