/*
 * Turns the JSON text of a job into a sim::JobSpec, or throws a JobFileError that names the key at
 * fault. ParseJobFile reads the file and passes its text to ParseJobText, where KeyChecker watches
 * the parser for repeated keys and deep nesting and JobParser then checks the finished tree.
 * JobParser fills the job section by section and notes each input file on the way. The order
 * matters at two points: operations come before the image, which depends on them, and the check of
 * outputs against inputs comes last. The first problem found ends the parse.
 */
#include "tools/nandprog/JobFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace nandprog {

namespace {

using json = nlohmann::json;
using G = sim::JobGeometry;
namespace fs = std::filesystem;

// Does not return, and callers rely on it: Int reads *n right after Fail on an empty n. An empty
// key stands for the file as a whole.
[[noreturn]] void Fail(const std::string& key, const std::string& text) { throw JobFileError(key, text); }

// What a message quotes of a name or text: at most kQuoteBytes, cut at a character boundary.
const size_t kQuoteBytes = 64;
std::string Cut(const std::string& s, size_t max = kQuoteBytes) {
    if (s.size() <= max) return s;
    // s[n] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx) the cut
    // moves back, so no character is split: with a two-byte character at 63 and 64 and max 64, n
    // ends at 63. The dots come on top of max.
    size_t n = max;
    while (n > 0 && (static_cast<u8>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n) + "...";
}

// A path as a message quotes it.
std::string Quoted(const std::string& path) { return "'" + Cut(path, 4 * kQuoteBytes) + "'"; }

// A key's name in a path; the empty name shows as "".
std::string Name(const std::string& name) { return name.empty() ? "\"\"" : Cut(name); }
// Builds the dotted key of an error message: "sockets" and "1" give sockets.1, and a name at the
// top level, where key is empty, stands alone.
std::string Sub(const std::string& key, const std::string& name) { return key.empty() ? Name(name) : key + "." + Name(name); }
std::string At(const std::string& key, size_t i) { return key + "[" + std::to_string(i) + "]"; }

// An integer: a JSON integer, or a string in decimal or 0x-hex. too_large: digits that
// overflow 64 bits.
std::optional<u64> ParseInt(const json& v, bool& too_large) {
    too_large = false;
    // The library stores a JSON integer without a minus sign as unsigned. is_number_integer is
    // true for those too, so this test has to come first for the next line to mean negative.
    if (v.is_number_unsigned()) return v.get<u64>();
    if (v.is_number_integer()) return std::nullopt;  // negative
    if (!v.is_string()) return std::nullopt;
    const std::string s = v.get<std::string>();
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    if (digits.empty()) return std::nullopt;
    const u64 base = hex ? 16 : 10;
    u64 value = 0;
    for (char c : digits) {
        int d = (c >= '0' && c <= '9') ? c - '0' : -1;
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        // Tested before the multiplication, which could wrap. For base 10 and value
        // 1844674407370955161, a digit 5 just fits 64 bits, while 6 lowers the limit to
        // 1844674407370955160 and sets the flag. A wrapped value is never returned.
        if (value > (~u64(0) - static_cast<u64>(d)) / base) too_large = true;
        value = value * base + static_cast<u64>(d);
    }
    if (too_large) return std::nullopt;
    return value;
}

// The value as a message quotes it: scalars in full (strings cut), lists and objects by kind.
std::string Describe(const json& v) {
    if (v.is_string()) return "\"" + Cut(v.get<std::string>()) + "\"";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return v.dump();
}

// Both limits are included. Callers cast the result to u32, u16 or u8 without a further test, so
// hi must fit the type they cast to.
u64 Int(const json& v, const std::string& key, u64 lo, u64 hi) {
    bool too_large = false;
    std::optional<u64> n = ParseInt(v, too_large);
    const std::string range = " is out of range " + std::to_string(lo) + "-" + std::to_string(hi);
    // A negative or overlong number is reported as out of range and not as a wrong type; this has
    // to precede the test of n, which is empty in both cases.
    if ((v.is_number_integer() && !v.is_number_unsigned()) || too_large) Fail(key, Describe(v) + range);
    if (!n) Fail(key, Describe(v) + " is not an integer (decimal or 0x-hex)");
    if (*n < lo || *n > hi) Fail(key, Describe(v) + range);
    return *n;
}

const json& Object(const json& v, const std::string& key) {
    if (!v.is_object()) Fail(key, "must be an object");
    return v;
}

const json& Array(const json& v, const std::string& key) {
    if (!v.is_array()) Fail(key, "must be a list");
    return v;
}

std::string String(const json& v, const std::string& key) {
    if (!v.is_string()) Fail(key, "must be a string");
    return v.get<std::string>();
}

// Refusing unknown keys turns a misspelt optional key into an error: "bad_block" in a socket would
// otherwise be ignored and the job would run without its bad blocks.
void OnlyKeys(const json& obj, const std::string& key, std::initializer_list<const char*> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) Fail(Sub(key, it.key()), "unknown key \"" + Cut(it.key()) + "\"");
    }
}

// Serves one job: m_inputs grows while the sections are read and is never cleared, and
// CheckOutputs compares the outputs with what it holds by then.
class JobParser {
public:
    explicit JobParser(std::string base) : m_base(std::move(base)) {}
    sim::JobSpec Parse(const json& root);

private:
    std::string PathOf(const json& v, const std::string& key) const {
        const std::string s = String(v, key);
        if (s.empty()) Fail(key, "must not be empty");
        fs::path p(s);
        // Relative paths start at the base folder, not the working directory: with base /jobs/a,
        // "../x.bin" is /jobs/x.bin. The dots are resolved in the text alone, without looking at
        // links on disk.
        return (p.is_absolute() ? p : fs::path(m_base) / p).lexically_normal().string();
    }
    // A regular file the job reads; kept as one of the job's inputs.
    std::string ExistingFile(const json& v, const std::string& key) {
        const std::string p = PathOf(v, key);
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) Fail(key, Quoted(p) + " is not a readable file");
        // Opening it proves read access, which the file type does not; the stream is closed again
        // at the end of this function.
        std::ifstream f(p, std::ios::binary);
        if (!f) Fail(key, Quoted(p) + " is not a readable file");
        m_inputs.emplace_back(key, p);
        return p;
    }
    std::string Folder(const json& v, const std::string& key) const;
    void CheckOutputs(const sim::JobSpec& job_spec) const;
    void Operations(const json& v, sim::JobSpec& job_spec);
    void Image(const json& root, sim::JobSpec& job_spec);
    void Settings(const json& root, sim::JobSpec& job_spec);
    void Select(const json& v, sim::JobSpec& job_spec);
    std::vector<u32> Sectors(const json& v, const std::string& key, u32 lo, u32 hi);
    void Sockets(const json& v, sim::JobSpec& job_spec);
    sim::JobSocket Socket(const json& v, const std::string& key, int socket);
    sim::JobFault Fault(const json& v, const std::string& key);
    void Fpga(const json& v, sim::JobSpec& job_spec);

    std::string m_base;
    std::vector<std::pair<std::string, std::string>> m_inputs;  // key, path
};

// An output folder: it, or the nearest folder above it that exists, must be a folder this
// process can write in, so that a job never runs only to find its outputs cannot be kept.
std::string JobParser::Folder(const json& v, const std::string& key) const {
    const std::string p = PathOf(v, key);
    fs::path at(p);
    std::error_code ec;
    while (true) {
        // Climbing from a relative path ends in an empty one, which stands for the working
        // directory. For /data/out/run1 with just /data present, the loop looks at run1, out and
        // then /data.
        const fs::file_status st = fs::status(at.empty() ? fs::path(".") : at, ec);
        if (fs::exists(st)) {
            if (!fs::is_directory(st))
                Fail(key, Quoted(p) + " cannot be a folder: " + Quoted(at.empty() ? "." : at.string()) + " is not a folder");
            break;
        }
        // The parent of a root is the root itself, so without this stop the loop would not end.
        if (at.empty() || at == at.root_path()) Fail(key, Quoted(p) + " cannot be created");
        at = at.parent_path();
    }
    const std::string dir = at.empty() ? "." : at.string();
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        Fail(key, Quoted(p) + " cannot be written: no write access to " + Quoted(dir));
    return p;
}

// No output may be one of the job's inputs (compared as files: links and other spellings
// of the same path count): Read or save would overwrite what the job still reads.
void JobParser::CheckOutputs(const sim::JobSpec& job_spec) const {
    std::vector<std::pair<std::string, std::string>> outputs;  // key, path
    // Each socket adds up to three names: a .nand and an .otp file for save and a .bin file for
    // read_to.
    for (const sim::JobSocket& s : job_spec.sockets) {
        const std::string name = "socket-" + std::to_string(s.socket);
        if (!job_spec.save_dir.empty()) {
            outputs.emplace_back("save", job_spec.save_dir + "/" + name + ".nand");
            outputs.emplace_back("save", job_spec.save_dir + "/" + name + ".otp");
        }
        if (!job_spec.read_to_dir.empty()) outputs.emplace_back("read_to", job_spec.read_to_dir + "/" + name + ".bin");
    }
    for (const auto& [out_key, out] : outputs) {
        // Found only while saving, one socket's old files would already be replaced.
        std::error_code ec;
        const fs::file_status st = fs::status(out, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) Fail(out_key, Quoted(out) + " is there and is not a file");
        for (const auto& [in_key, in] : m_inputs) {
            // With an error code, equivalent returns false when the output does not exist yet, so
            // new files pass without an exception.
            if (fs::equivalent(out, in, ec))
                Fail(out_key, Quoted(out) + " would overwrite the file of " + in_key + " (" + Quoted(in) + ")");
        }
    }
}

sim::JobSpec JobParser::Parse(const json& root) {
    Object(root, "");
    OnlyKeys(root, "", {"image", "image_layout", "operations", "settings", "strings", "data", "select", "sockets",
                        "fpga", "save", "read_to", "work_space"});
    sim::JobSpec job_spec;
    if (!root.contains("operations")) Fail("operations", "missing");
    // Has to run before Image, which looks in job_spec.operations to decide whether an image is
    // needed.
    Operations(root["operations"], job_spec);
    Image(root, job_spec);
    Settings(root, job_spec);
    if (root.contains("select")) Select(root["select"], job_spec);
    if (!root.contains("sockets")) Fail("sockets", "missing");
    Sockets(root["sockets"], job_spec);
    if (root.contains("fpga")) Fpga(root["fpga"], job_spec);
    if (root.contains("work_space"))
        job_spec.work_space = static_cast<u32>(Int(root["work_space"], "work_space", 0, sim::MAX_JOB_WORK_SPACE));
    if (root.contains("save")) job_spec.save_dir = Folder(root["save"], "save");
    if (root.contains("read_to")) job_spec.read_to_dir = Folder(root["read_to"], "read_to");
    // Last, since it needs the sockets, both output folders and the inputs gathered from image,
    // data and dumps.
    CheckOutputs(job_spec);
    return job_spec;
}

void JobParser::Operations(const json& v, sim::JobSpec& job_spec) {
    Array(v, "operations");
    if (v.empty()) Fail("operations", "names no operation");
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string key = At("operations", i);
        const std::string name = String(v[i], key);
        std::optional<sim::JobOp> op = sim::JobOpFromName(name);
        if (!op)
            Fail(key, "unknown operation \"" + Cut(name) + "\" (idcheck, erase, blankcheck, program, verify, read, protect)");
        for (sim::JobOp seen : job_spec.operations)
            if (seen == *op) Fail(key, "\"" + Cut(name) + "\" is given twice");
        job_spec.operations.push_back(*op);
    }
}

void JobParser::Image(const json& root, sim::JobSpec& job_spec) {
    sim::ImageLayout layout = sim::ImageLayout::Raw;
    if (root.contains("image_layout")) {
        const std::string s = String(root["image_layout"], "image_layout");
        if (s == "data")
            layout = sim::ImageLayout::Data;
        else if (s != "raw")
            Fail("image_layout", "\"" + Cut(s) + "\" is neither \"raw\" nor \"data\"");
    }
    // An image is demanded just for program and verify; a job that reads or erases may do without,
    // yet its image_layout has been checked by then.
    bool needs = false;
    for (sim::JobOp op : job_spec.operations) needs = needs || op == sim::JobOp::Program || op == sim::JobOp::Verify;
    if (!root.contains("image")) {
        if (needs) Fail("image", "missing (the job programs or verifies)");
        return;
    }
    const std::string path = ExistingFile(root["image"], "image");
    const u64 size = fs::file_size(path);
    const u64 device = sim::ImageDeviceBytes(layout);
    if (size > device)
        Fail("image", Quoted(path) + " has " + std::to_string(size) + " bytes, more than the device holds in the " +
                          (layout == sim::ImageLayout::Raw ? "raw" : "data") + " layout (" + std::to_string(device) + ")");
    job_spec.image = sim::JobImage::FromFile(path, layout);
}

// The three sections are optional. The library keeps an object's members sorted by name, so
// entries reach the job in that order and not in the order of the file.
void JobParser::Settings(const json& root, sim::JobSpec& job_spec) {
    if (root.contains("settings"))
        for (auto& [name, v] : Object(root["settings"], "settings").items())
            job_spec.settings.emplace_back(name, static_cast<u32>(Int(v, Sub("settings", name), 0, 0xFFFFFFFFu)));
    if (root.contains("strings"))
        for (auto& [name, v] : Object(root["strings"], "strings").items()) {
            const std::string text = String(v, Sub("strings", name));
            // The module reads a string setting up to its first NUL: the rest would be lost.
            if (text.find('\0') != std::string::npos) Fail(Sub("strings", name), "contains a NUL character");
            job_spec.strings.emplace_back(name, text);
        }
    if (root.contains("data"))
        for (auto& [name, v] : Object(root["data"], "data").items()) {
            std::ifstream f(ExistingFile(v, Sub("data", name)), std::ios::binary);
            job_spec.data.emplace_back(name, std::vector<u8>(std::istreambuf_iterator<char>(f), {}));
        }
}

// The selected sectors, each once and in order, whatever the items; a list longer than
// there are sectors is refused.
std::vector<u32> JobParser::Sectors(const json& v, const std::string& key, u32 lo, u32 hi) {
    Array(v, key);
    if (v.size() > G::SECTORS)
        Fail(key, "has " + std::to_string(v.size()) + " items, more than the " + std::to_string(G::SECTORS) + " sectors");
    // One flag per sector removes duplicates and sorts at once: ["3-5", 4, "0x1"] gives 1, 3, 4,
    // 5. hi must be below G::SECTORS, as the items index this vector without another test.
    std::vector<bool> on(G::SECTORS, false);
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string k = At(key, i);
        const json& item = v[i];
        std::string s = item.is_string() ? item.get<std::string>() : "";
        const size_t dash = s.find('-');
        if (dash == std::string::npos) {
            on[Int(item, k, lo, hi)] = true;
            continue;
        }
        // Each end is wrapped as a JSON string so that Int reads it like a single item, hex
        // included: "0x10-0x1F" works. An open range such as "5-" leaves an empty end, which is
        // not an integer.
        const u32 first = static_cast<u32>(Int(json(s.substr(0, dash)), k, lo, hi));
        const u32 last = static_cast<u32>(Int(json(s.substr(dash + 1)), k, lo, hi));
        if (last < first) Fail(k, "range \"" + Cut(s) + "\" ends before it starts");
        for (u32 n = first; n <= last; ++n) on[n] = true;
    }
    std::vector<u32> out;
    for (u32 n = 0; n < G::SECTORS; ++n)
        if (on[n]) out.push_back(n);
    return out;
}

void JobParser::Select(const json& v, sim::JobSpec& job_spec) {
    Object(v, "select");
    OnlyKeys(v, "select", {"0", "1", "2"});
    for (int kind = 0; kind < 3; ++kind) {
        const std::string k = std::to_string(kind);
        if (!v.contains(k)) continue;
        // Kind 2 locks the OTP area: it names OTP sectors only.
        const u32 lo = kind == 2 ? G::FIRST_OTP_SECTOR : 0;
        job_spec.select[kind] = Sectors(v[k], Sub("select", k), lo, G::SECTORS - 1);
    }
}

void JobParser::Sockets(const json& v, sim::JobSpec& job_spec) {
    Object(v, "sockets");
    OnlyKeys(v, "sockets", {"1", "2", "3", "4"});
    if (v.empty()) Fail("sockets", "names no socket");
    // Walks the numbers rather than the object, so sockets enter the job in ascending order.
    for (int socket = 1; socket <= static_cast<int>(G::SOCKETS); ++socket) {
        const std::string k = std::to_string(socket);
        if (v.contains(k)) job_spec.sockets.push_back(Socket(v[k], Sub("sockets", k), socket));
    }
}

sim::JobSocket JobParser::Socket(const json& v, const std::string& key, int socket) {
    Object(v, key);
    OnlyKeys(v, key, {"dump", "bad_blocks", "extra_id", "faults"});
    sim::JobSocket s;
    s.socket = socket;
    if (v.contains("dump")) {
        const std::string k = Sub(key, "dump");
        s.dump = ExistingFile(v["dump"], k);
        const u64 want = u64(G::BLOCKS) * G::PAGES_PER_BLOCK * G::PAGE_BYTES;
        if (fs::file_size(s.dump) != want)
            Fail(k, Quoted(s.dump) + " has " + std::to_string(fs::file_size(s.dump)) + " bytes; a dump has " +
                        std::to_string(want));
        // The OTP file is found by name beside the dump: chip.nand goes with chip.otp, the same
        // pairing that save uses for socket-1. A dump without such a file is accepted.
        const std::string otp = fs::path(s.dump).replace_extension(".otp").string();
        std::error_code ec;
        if (fs::exists(otp, ec)) {
            if (!fs::is_regular_file(otp, ec) || !std::ifstream(otp, std::ios::binary))
                Fail(k, "its OTP dump " + Quoted(otp) + " is not a readable file");
            const u64 otp_size = fs::file_size(otp);
            if (otp_size != u64(G::OTP_PAGES) * G::PAGE_BYTES)
                Fail(k, "its OTP dump " + Quoted(otp) + " has " + std::to_string(otp_size) + " bytes; an OTP dump has " +
                            std::to_string(u64(G::OTP_PAGES) * G::PAGE_BYTES));
            // Recorded although the job file does not name it; otherwise save could overwrite it
            // unnoticed. The key is that of the dump, the entry a reader can change.
            m_inputs.emplace_back(k, otp);
        }
    }
    if (v.contains("bad_blocks")) {
        const std::string k = Sub(key, "bad_blocks");
        const json& list = Array(v["bad_blocks"], k);
        for (size_t i = 0; i < list.size(); ++i) s.bad_blocks.push_back(static_cast<u32>(Int(list[i], At(k, i), 0, G::BLOCKS - 1)));
    }
    if (v.contains("extra_id")) {
        const std::string k = Sub(key, "extra_id");
        const json& list = Array(v["extra_id"], k);
        for (size_t i = 0; i < list.size(); ++i) s.extra_id.push_back(static_cast<u8>(Int(list[i], At(k, i), 0, 0xFF)));
    }
    if (v.contains("faults")) {
        const std::string k = Sub(key, "faults");
        const json& list = Array(v["faults"], k);
        for (size_t i = 0; i < list.size(); ++i) s.faults.push_back(Fault(list[i], At(k, i)));
    }
    return s;
}

sim::JobFault JobParser::Fault(const json& v, const std::string& key) {
    using Kind = sim::JobFault::Kind;
    struct KindEntry {
        const char* name;
        Kind kind;
        std::initializer_list<const char*> keys;
        bool page_required;
    };
    // Both the allowed and the required fields of a kind come from this table, so a new kind needs
    // a row here, and a new field also a branch in the loop below.
    static const KindEntry kinds[] = {
        {"program_fail", Kind::ProgramFail, {"kind", "block", "page"}, false},
        {"erase_fail", Kind::EraseFail, {"kind", "block"}, false},
        {"bit_flips", Kind::BitFlips, {"kind", "block", "page", "bits"}, true},
        {"grows_bad", Kind::GrowsBad, {"kind", "block"}, false},
        {"stuck_busy", Kind::StuckBusy, {"kind", "op"}, false},
        {"wrong_id", Kind::WrongId, {"kind"}, false},
        {"empty", Kind::Empty, {"kind"}, false},
    };
    Object(v, key);
    if (!v.contains("kind")) Fail(Sub(key, "kind"), "missing");
    const std::string name = String(v["kind"], Sub(key, "kind"));
    const KindEntry* e = nullptr;
    for (const KindEntry& k : kinds)
        if (name == k.name) e = &k;
    if (e == nullptr)
        Fail(Sub(key, "kind"), "unknown fault \"" + Cut(name) +
                                   "\" (program_fail, erase_fail, bit_flips, grows_bad, stuck_busy, wrong_id, empty)");
    OnlyKeys(v, key, e->keys);
    sim::JobFault f;
    f.kind = e->kind;
    for (const char* k : e->keys) {
        const std::string field = k;
        if (field == "kind") continue;
        // Listed fields are mandatory except page: program_fail may omit it and then keeps the
        // default of JobFault, bit_flips may not.
        const bool required = field != "page" || e->page_required;
        if (!v.contains(field)) {
            if (required) Fail(Sub(key, field), "missing");
            continue;
        }
        const std::string fk = Sub(key, field);
        if (field == "block") f.block = static_cast<u32>(Int(v[field], fk, 0, G::BLOCKS - 1));
        if (field == "page") f.page = static_cast<u32>(Int(v[field], fk, 0, G::PAGES_PER_BLOCK - 1));
        if (field == "bits") f.bits = static_cast<u32>(Int(v[field], fk, 1, G::PAGE_BYTES));
        if (field == "op") {
            const std::string op = String(v[field], fk);
            if (op == "program")
                f.busy_op = sim::JobFault::BusyOp::Program;
            else if (op == "erase")
                f.busy_op = sim::JobFault::BusyOp::Erase;
            else if (op == "read")
                f.busy_op = sim::JobFault::BusyOp::Read;
            else
                Fail(fk, "\"" + Cut(op) + "\" is not program, erase or read");
        }
    }
    return f;
}

void JobParser::Fpga(const json& v, sim::JobSpec& job_spec) {
    Object(v, "fpga");
    OnlyKeys(v, "fpga", {"version", "revision", "stop_at"});
    // The limits match the casts: FFFFh for u16, FFh for u8, and for stop_at a value that fits a
    // long of 32 bits too. Keys not given leave the job's defaults.
    if (v.contains("version")) job_spec.fpga_version = static_cast<u16>(Int(v["version"], "fpga.version", 0, 0xFFFF));
    if (v.contains("revision")) job_spec.fpga_revision = static_cast<u8>(Int(v["revision"], "fpga.revision", 0, 0xFF));
    if (v.contains("stop_at")) job_spec.stop_at = static_cast<long>(Int(v["stop_at"], "fpga.stop_at", 1, 0x7FFFFFFF));
}

// Sees the parser's events to refuse a key given twice in one object, at any depth, and
// nesting deeper than any job needs.
class KeyChecker {
public:
    static constexpr int kMaxDepth = 32;

    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                // depth is 0 for the outermost value, so 32 levels pass and the 33rd fails. The
                // test precedes the push, so Path names the place where the new level would begin.
                if (depth >= kMaxDepth) Fail(Path(), "nested more than " + std::to_string(kMaxDepth) + " deep");
                m_frames.push_back(Frame{event == E::array_start, 0, "", {}});
                break;
            case E::key: {
                Frame& f = m_frames.back();
                f.key = parsed.get<std::string>();
                // The library would accept a repeated key and keep one value. f.key is set first
                // so that Path names the repeated key.
                if (!f.keys.insert(f.key).second) Fail(Path(), "is given twice");
                break;
            }
            case E::object_end:
            case E::array_end:
                m_frames.pop_back();
                // A closed object or list is itself an item of the list around it, so it is
                // counted after its own frame is gone.
                Next();
                break;
            case E::value: Next(); break;
        }
        return true;
    }

    // Where the parser stands: the key or list item being read.
    std::string Path() const {
        std::string path;
        // Goes from the outermost frame inwards: object key sockets, object key 1, object key
        // bad_blocks, list index 2 give sockets.1.bad_blocks[2].
        for (const Frame& f : m_frames) path = f.array ? At(path, f.index) : Sub(path, f.key);
        return path;
    }

private:
    // One open object or list. A list uses index, an object key and keys; keys holds the names
    // seen so far in this object alone, so the same name may recur in another.
    struct Frame {
        bool array;
        size_t index;
        std::string key;
        std::set<std::string> keys;
    };
    // One item of the enclosing list is complete.
    void Next() {
        if (!m_frames.empty() && m_frames.back().array) ++m_frames.back().index;
    }
    std::vector<Frame> m_frames;
};

// The job file is read only from a regular file of at most this size.
const u64 kMaxJobBytes = 1 << 20;

}  // namespace

sim::JobSpec ParseJobText(const std::string& text, const std::string& base_dir) {
    json root;
    KeyChecker checker;
    try {
        // std::ref matters: the library takes the callback by value, and on a copy the checker
        // here would stay empty and Path in the handler below would name nothing.
        root = json::parse(text, std::ref(checker));
    } catch (const json::exception& e) {
        // The library quotes the whole token it stopped at: cut its message like any quote.
        Fail(checker.Path(), std::string("not valid JSON: ") + Cut(e.what(), 4 * kQuoteBytes));
    }
    return JobParser(base_dir).Parse(root);
}

sim::JobSpec ParseJobFile(const std::string& path) {
    // Non-blocking, so that a FIFO does not wait for a writer; only a regular file is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail("", "cannot read the job file " + Quoted(path));
    struct stat st {};
    std::string text;
    // Problems are noted and thrown after close, so the descriptor is released on the failing
    // paths too.
    std::string problem;
    // fstat asks about the open descriptor, so the file tested is the very file that is read, even
    // if the path changes meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "the job file " + Quoted(path) + " is not a regular file";
    } else if (static_cast<u64>(st.st_size) > kMaxJobBytes) {
        problem = "the job file " + Quoted(path) + " has " + std::to_string(st.st_size) + " bytes, more than the " +
                  std::to_string(kMaxJobBytes) + " a job file may have";
    } else {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // read may deliver fewer bytes than asked for, so it is repeated until the size from fstat
        // is reached. A file that shrank meanwhile ends the loop early and is reported as a read
        // error.
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != text.size()) problem = "read error in the job file " + Quoted(path);
    }
    close(fd);
    if (!problem.empty()) Fail("", problem);
    // Paths in the job count from the folder of the job file. For a bare name such as job.json
    // that folder is empty, which means the working directory.
    return ParseJobText(text, fs::path(path).parent_path().string());
}

}  // namespace nandprog
