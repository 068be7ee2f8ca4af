/*
 * Renders a finished job's report in two forms: aligned text written to a stream, and a JSON
 * document returned to the caller. Both take the verdict from the report's ExitCode(), where 0
 * reads as pass, 1 as fail and 2 as a job that could not run to its end. The text form first
 * collects its rows as strings, since a column's width is known only once all its cells are.
 * Reports are only read, and no state is kept between calls.
 */
#include "tools/nandprog/Report.h"

#include <cstdio>
#include <string>
#include <vector>

namespace nandprog {

namespace {

using json = nlohmann::json;

std::string Hex(u32 v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*X", digits, v);
    return b;
}

// Works on its own copy and strips all trailing CR and LF, because callers add their own line end;
// breaks inside the text stay.
std::string Line(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The first operation of the job that did not run on the socket, if any.
const std::string* FirstNotRun(const sim::JobSocketReport& s) {
    // The returned pointer refers into s.results, so it must not outlive the report.
    for (const auto& [name, r] : s.results)
        if (r == sim::SocketResult::NotRun) return &name;
    return nullptr;
}

// The order of the checks matters: a recorded failure wins even if the job broke off. Without one,
// a job that did not end gives "-", since an operation left undone then says nothing about the
// socket.
std::string FirstFailure(const sim::JobSocketReport& s, bool job_ended) {
    if (!s.failures.empty()) {
        const sim::JobFailure& f = s.failures.front();
        return std::string(sim::DevOpName(f.op)) + " at " + Hex(f.address, 8) + " (" + f.during + ")";
    }
    if (s.passed || !job_ended) return "-";
    if (const std::string* op = FirstNotRun(s)) return *op + " not run";
    return "taken out of the job";
}

std::string BlockList(const std::vector<u32>& blocks) {
    std::string out;
    for (u32 b : blocks) out += (out.empty() ? "" : ", ") + std::to_string(b);
    return out.empty() ? "-" : out;
}

std::string HostErrorText(const sim::HostError& e) {
    return "host error " + std::to_string(e.code) + " (" + e.file + " line " + std::to_string(e.line) + ")" +
           (e.has_text ? ": " + Line(e.text) : "");
}

// Two passes: the first finds each column's widest cell, so the subtraction in the second cannot
// go below zero. With a width of 6, the cell "0" gets 6 - 1 + 2 = 7 spaces; a row's last cell gets
// none.
void PrintTable(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
    std::vector<size_t> width;
    for (const auto& r : rows)
        for (size_t i = 0; i < r.size(); ++i) {
            if (width.size() <= i) width.push_back(0);
            width[i] = std::max(width[i], r[i].size());
        }
    for (const auto& r : rows) {
        std::string line;
        for (size_t i = 0; i < r.size(); ++i)
            line += r[i] + (i + 1 < r.size() ? std::string(width[i] - r[i].size() + 2, ' ') : "");
        out << line << "\n";
    }
}

}  // namespace

void PrintReport(const sim::JobReport& report, std::ostream& out) {
    out << "Event log:\n";
    for (const std::string& l : report.event_log) out << "  " << Line(l) << "\n";
    for (const std::string& w : report.warnings) out << "warning: " << w << "\n";
    if (!report.sockets.empty()) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> head = {"socket"};
        // Headings come from the first socket alone, so columns line up only if every socket lists
        // the same operations in the same order.
        for (const auto& [name, r] : report.sockets.front().results) head.push_back(name);
        head.insert(head.end(), {"first failure", "bad blocks"});
        rows.push_back(head);
        for (const sim::JobSocketReport& s : report.sockets) {
            std::vector<std::string> row = {std::to_string(s.socket)};
            for (const auto& [name, r] : s.results) row.push_back(sim::SocketResultName(r));
            row.push_back(FirstFailure(s, report.ExitCode() != 2));
            row.push_back(BlockList(s.bad_blocks));
            rows.push_back(row);
        }
        out << "\n";
        PrintTable(rows, out);
    }
    if (!report.ops.empty()) {
        std::vector<std::vector<std::string>> rows = {{"operation", "result", "modelled time"}};
        for (const sim::JobOpReport& op : report.ops) {
            char t[32];
            // Nanoseconds to seconds: 1500000 becomes "0.001500 s".
            std::snprintf(t, sizeof t, "%.6f s", static_cast<double>(op.modelled_ns) / 1e9);
            rows.push_back({op.name, std::to_string(op.result), t});
        }
        out << "\n";
        PrintTable(rows, out);
    }
    out << "\n";
    for (const sim::HostError& e : report.host_errors) out << "error: " << HostErrorText(e) << "\n";
    if (report.run_error) out << "error: " << *report.run_error << "\n";
    int passed = 0;
    for (const sim::JobSocketReport& s : report.sockets) passed += s.passed ? 1 : 0;
    if (report.ExitCode() == 2) {
        out << "ERROR: the job could not run to its end\n";
        return;
    }
    out << (report.ExitCode() == 0 ? "PASS" : "FAIL") << ": " << passed << " of " << report.sockets.size()
        << " sockets passed";
    // FirstFailure can be told here that the job ended, as code 2 has already returned.
    for (const sim::JobSocketReport& s : report.sockets)
        if (!s.passed)
            out << "; socket " << s.socket << (s.failures.empty() && FirstNotRun(s) ? " not passed: " : " failed: ")
                << FirstFailure(s, true);
    out << "\n";
}

json ReportJson(const sim::JobReport& report) {
    json doc;
    const int code = report.ExitCode();
    doc["result"] = code == 0 ? "pass" : code == 1 ? "fail" : "error";
    doc["exit_code"] = code;
    doc["sockets"] = json::array();
    for (const sim::JobSocketReport& s : report.sockets) {
        json js = {{"socket", s.socket}, {"passed", s.passed}, {"bad_blocks", s.bad_blocks}};
        // Set before the loop so that a socket without results yields {} and not null.
        js["results"] = json::object();
        for (const auto& [name, r] : s.results) js["results"][name] = sim::SocketResultName(r);
        js["failures"] = json::array();
        for (const sim::JobFailure& f : s.failures)
            js["failures"].push_back(
                {{"op", sim::DevOpName(f.op)}, {"address", f.address}, {"value", f.value}, {"during", f.during}});
        doc["sockets"].push_back(js);
    }
    doc["event_log"] = json::array();
    for (const std::string& l : report.event_log) doc["event_log"].push_back(Line(l));
    doc["modelled_seconds"] = json::object();
    doc["operations"] = json::array();
    for (const sim::JobOpReport& op : report.ops) {
        // Keyed by name, so a repeated operation keeps only its last time here, while the
        // "operations" array keeps each run in order.
        doc["modelled_seconds"][op.name] = static_cast<double>(op.modelled_ns) / 1e9;
        doc["operations"].push_back({{"op", op.name}, {"result", op.result}});
    }
    doc["warnings"] = report.warnings;
    // Only the first host error is reported, and it takes precedence over run_error; with neither,
    // the document has no "error" key.
    if (!report.host_errors.empty()) {
        const sim::HostError& e = report.host_errors.front();
        doc["error"] = {{"code", e.code}, {"text", Line(e.text)}, {"file", e.file}, {"line", e.line}};
    } else if (report.run_error) {
        doc["error"] = {{"text", *report.run_error}};
    }
    return doc;
}

json ErrorJson(const std::string& key, const std::string& text) {
    json doc;
    doc["result"] = "error";
    doc["exit_code"] = 2;
    doc["error"] = {{"key", key}, {"text", text}};
    return doc;
}

}  // namespace nandprog
