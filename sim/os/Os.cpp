#include "sim/os/Os.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "sim/host/SimHost.h"
#include "sim/os/DebugConsole.h"

namespace sim::os {

namespace {

const u32 kBufMagic = 0x5347424Eu;

// Bookkeeping in front of every buffer; the caller sees what follows it.
struct alignas(std::max_align_t) BufHeader {
    u32 magic;
    u32 size;
    OsPid sender;
    OsPid owner;
};

// Unwinds a process's entry; never seen outside this file.
struct StopUnwind {};
struct KillUnwind {};

struct Process {
    std::string name;
    std::deque<BufHeader*> queue;
    std::thread thread;
    ProcessStatus::State state = ProcessStatus::RUNNING;
    u32 code = 0;
    std::string text;
    bool kill_requested = false;
};

class Kernel {
public:
    static Kernel& Get() {
        static Kernel k;
        return k;
    }

    ~Kernel() {
        std::vector<OsPid> started;
        {
            std::lock_guard<std::mutex> lock(m);
            for (auto& [pid, p] : procs)
                if (p->thread.joinable()) started.push_back(pid);
        }
        for (OsPid pid : started) Kill(pid);
    }

    std::mutex m;
    std::condition_variable cv;
    std::map<OsPid, std::unique_ptr<Process>> procs;
    OsPid next_pid = 0x10001;
    // Every buffer not yet freed; a process that ends takes the ones it owns with it.
    std::set<BufHeader*> live;

    // Under the lock.
    Process* Find(OsPid pid) {
        auto it = procs.find(pid);
        return it == procs.end() ? nullptr : it->second.get();
    }
    OsPid Add(const std::string& name) {
        OsPid pid = next_pid++;
        auto p = std::make_unique<Process>();
        p->name = name;
        procs[pid] = std::move(p);
        return pid;
    }
    void FreeLocked(BufHeader* h) {
        h->magic = 0;
        live.erase(h);
        ::operator delete(h);
    }
    void DropLocked(OsPid pid) {
        procs.erase(pid);
        for (auto it = live.begin(); it != live.end();) {
            BufHeader* h = *it++;
            if (h->owner == pid) FreeLocked(h);
        }
    }
};

thread_local OsPid t_self = 0;

// A thread that is not a started process becomes one on first use; it goes with the thread.
struct AdoptedProcess {
    OsPid pid = 0;
    ~AdoptedProcess() {
        if (pid == 0) return;
        Kernel& k = Kernel::Get();
        std::lock_guard<std::mutex> lock(k.m);
        k.DropLocked(pid);
        k.cv.notify_all();
    }
};
thread_local AdoptedProcess t_adopted;

BufHeader* HeaderOf(const OsSignal* sig) {
    auto* h = reinterpret_cast<BufHeader*>(const_cast<OsSignal*>(sig)) - 1;
    if (h->magic != kBufMagic) {
        std::fprintf(stderr, "os: %p is not a live signal buffer\n", static_cast<const void*>(sig));
        std::abort();
    }
    return h;
}

OsSignal* Payload(BufHeader* h) { return reinterpret_cast<OsSignal*>(h + 1); }

bool Selected(const OsSigNo* selection, OsSigNo no) {
    if (selection == nullptr || selection[0] == 0) return true;
    for (u32 i = 1; i <= selection[0]; ++i)
        if (selection[i] == no) return true;
    return false;
}

// Takes the oldest queued buffer the selection names, under the lock.
OsSignal* TakeSelected(Process* p, OsPid self, const OsSigNo* selection) {
    for (auto it = p->queue.begin(); it != p->queue.end(); ++it) {
        if (Selected(selection, Payload(*it)->sig_no)) {
            BufHeader* h = *it;
            p->queue.erase(it);
            h->owner = self;
            return Payload(h);
        }
    }
    return nullptr;
}

// Waits for a selected buffer; until the deadline (none: for ever) and while watch runs.
OsSignal* Receive(const OsSigNo* selection, std::optional<std::chrono::steady_clock::time_point> deadline, OsPid watch) {
    OsPid self = Self();
    Kernel& k = Kernel::Get();
    std::unique_lock<std::mutex> lock(k.m);
    for (;;) {
        Process* p = k.Find(self);
        if (p->kill_requested) throw KillUnwind();
        if (OsSignal* sig = TakeSelected(p, self, selection)) return sig;
        if (watch != 0) {
            Process* w = k.Find(watch);
            if (w == nullptr || w->state != ProcessStatus::RUNNING) return nullptr;
        }
        if (!deadline) {
            k.cv.wait(lock);
        } else {
            if (std::chrono::steady_clock::now() >= *deadline) return nullptr;
            k.cv.wait_until(lock, *deadline);
        }
    }
}

void Finish(OsPid pid, ProcessStatus::State state, u32 code, std::string text) {
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    Process* p = k.Find(pid);
    p->state = state;
    p->code = code;
    p->text = std::move(text);
    k.cv.notify_all();
}

void RunProcess(OsPid pid, const std::function<void()>& entry) {
    t_self = pid;
    try {
        entry();
        Finish(pid, ProcessStatus::RETURNED, 0, "");
    } catch (const StopUnwind&) {
        Finish(pid, ProcessStatus::STOPPED, 0, "");
    } catch (const KillUnwind&) {
        Finish(pid, ProcessStatus::KILLED, 0, "");
    } catch (const sim::HostError& e) {
        // A host error raised in the module's own process: no host operation is there to
        // end, so the process ends and whoever waits on it sees why.
        Finish(pid, ProcessStatus::FAILED, e.code, e.has_text ? e.text : std::string());
    } catch (const std::exception& e) {
        Finish(pid, ProcessStatus::FAILED, 0, e.what());
    } catch (...) {
        Finish(pid, ProcessStatus::FAILED, 0, "unknown exception");
    }
}

}  // namespace

OsPid Start(const std::string& name, std::function<void()> entry) {
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    OsPid pid = k.Add(name);
    k.Find(pid)->thread = std::thread([pid, entry = std::move(entry)] { RunProcess(pid, entry); });
    return pid;
}

ProcessStatus Status(OsPid pid) {
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    ProcessStatus s;
    if (Process* p = k.Find(pid)) {
        s.state = p->state;
        s.code = p->code;
        s.text = p->text;
    }
    return s;
}

std::string Name(OsPid pid) {
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    Process* p = k.Find(pid);
    return p ? p->name : std::string();
}

void Kill(OsPid pid) {
    Kernel& k = Kernel::Get();
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(k.m);
        Process* p = k.Find(pid);
        if (p == nullptr || !p->thread.joinable()) return;
        p->kill_requested = true;
        t = std::move(p->thread);
        k.cv.notify_all();
    }
    t.join();
    std::lock_guard<std::mutex> lock(k.m);
    k.DropLocked(pid);
}

OsPid Self() {
    if (t_self == 0) {
        Kernel& k = Kernel::Get();
        std::lock_guard<std::mutex> lock(k.m);
        t_self = k.Add("host");
        t_adopted.pid = t_self;
    }
    return t_self;
}

OsSignal* ReceiveWithin(u32 ms, const OsSigNo* selection, OsPid watch) {
    return Receive(selection, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), watch);
}

u32 SigSize(const OsSignal* sig) { return HeaderOf(sig)->size; }

int LiveSignals() {
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    return static_cast<int>(k.live.size());
}

int QueuedSignals(OsPid pid) {
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    Process* p = k.Find(pid);
    return p ? static_cast<int>(p->queue.size()) : 0;
}

}  // namespace sim::os

using sim::os::BufHeader;
using sim::os::HeaderOf;
using sim::os::Kernel;

OsSignal* OsSigAlloc(u32 size, OsSigNo sig_no) {
    OsPid self = sim::os::Self();
    // Room for the signal number even when less is asked for.
    std::size_t bytes = sizeof(BufHeader) + (size < sizeof(OsSigNo) ? sizeof(OsSigNo) : size);
    auto* h = static_cast<BufHeader*>(::operator new(bytes));
    h->magic = sim::os::kBufMagic;
    h->size = size;
    h->sender = self;
    h->owner = self;
    OsSignal* sig = sim::os::Payload(h);
    sig->sig_no = sig_no;
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    k.live.insert(h);
    return sig;
}

void OsSigSend(OsSignal** sig, OsPid to) {
    BufHeader* h = HeaderOf(*sig);
    *sig = nullptr;
    OsPid self = sim::os::Self();
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    h->sender = self;
    sim::os::Process* p = k.Find(to);
    if (p == nullptr || p->state != sim::os::ProcessStatus::RUNNING) {
        // Nobody to receive it: the buffer is lost, as on the target.
        k.FreeLocked(h);
        return;
    }
    h->owner = to;
    p->queue.push_back(h);
    k.cv.notify_all();
}

OsSignal* OsSigReceive(const OsSigNo* selection) { return sim::os::Receive(selection, std::nullopt, 0); }

OsPid OsSigSender(const OsSignal* sig) { return HeaderOf(sig)->sender; }

void OsSigFree(OsSignal** sig) {
    BufHeader* h = HeaderOf(*sig);
    *sig = nullptr;
    Kernel& k = Kernel::Get();
    std::lock_guard<std::mutex> lock(k.m);
    k.FreeLocked(h);
}

void OsDelayMs(u32 ms) {
    // Modelled time: the platform's clock moves on, the test does not wait.
    sim::ModelClock::Get().Advance(static_cast<u64>(ms) * 1000000u);
    std::this_thread::yield();
}

void OsProcessStopSelf() { throw sim::os::StopUnwind(); }
