// The scheme registry: every scheme source file registers its query function from a
// static initialiser; jobs pick a scheme by its unique id.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "LM_Phapi.h"
#include "bbm/BBSchemeOrder.h"
#include "bbm/BadBlockMgr.h"
#include "os.h"

static const char* const kFile = "BadBlockMgr";

namespace {

// Zero-initialised before any static initialiser runs, so registration order is free.
BadBlockMgr::QueryFn BBQ_Ptrs[BadBlockMgr::MAX_BB_SCHEMES];
int iNumBBQEntries = 0;
// Static initialisation has no end hook: the fixed order is applied on first use after
// the last registration.
bool s_ordered = true;

bool QueryId(BadBlockMgr::QueryFn query, u32* id) {
    void* v = nullptr;
    if (query == nullptr || !query(BadBlockMgr::BB_QUERY_ID, &v)) return false;
    *id = static_cast<u32>(reinterpret_cast<std::uintptr_t>(v));
    return true;
}

bool QueryText(BadBlockMgr::QueryFn query, BadBlockMgr::BB_SUPPORT_QUERY_E q, const char** out) {
    void* v = nullptr;
    if (query == nullptr || !query(q, &v) || v == nullptr) return false;
    *out = static_cast<const char*>(v);
    return true;
}

int OrderKey(BadBlockMgr::QueryFn query) {
    u32 id = 0;
    return QueryId(query, &id) ? BBSchemeOrderKey(id) : kBBSchemeOrderCount;
}

// Stable insertion sort by order key: equal ids keep the order they registered in.
void EnsureOrder() {
    if (s_ordered) return;
    int keys[BadBlockMgr::MAX_BB_SCHEMES];
    for (int i = 0; i < iNumBBQEntries; ++i) keys[i] = OrderKey(BBQ_Ptrs[i]);
    for (int i = 1; i < iNumBBQEntries; ++i) {
        BadBlockMgr::QueryFn q = BBQ_Ptrs[i];
        int k = keys[i], j = i;
        for (; j > 0 && keys[j - 1] > k; --j) {
            BBQ_Ptrs[j] = BBQ_Ptrs[j - 1];
            keys[j] = keys[j - 1];
        }
        BBQ_Ptrs[j] = q;
        keys[j] = k;
    }
    s_ordered = true;
}

[[noreturn]] void RegistryError(FlashProgAPI* api, u32 code, u16 line, const char* text) {
    if (api != nullptr) api->ExceptionThrow(code, line, kFile, text);
    ExcErrorMsg(code, line, kFile, text);
    throw std::bad_alloc();  // no host at all: nothing to build the scheme for
}

void DebugLine(const char* text) { OsDebugPuts(text); }

}  // namespace

int BadBlockMgr::AddBBScheme(QueryFn query) {
    if (iNumBBQEntries >= MAX_BB_SCHEMES) {
        char msg[100];
        std::snprintf(msg, sizeof msg, "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
        DebugLine(msg);
        return -1;
    }
    BBQ_Ptrs[iNumBBQEntries++] = query;
    s_ordered = false;
    return iNumBBQEntries;
}

bool BadBlockMgr::BBSchemeQueryAnswer(BB_SUPPORT_QUERY_E q, void** out, const char* name, u32 id,
                                      const char* fileName, ConstructFn construct) {
    if (out == nullptr) return false;
    switch (q) {
        case BB_QUERY_NAME: *out = const_cast<char*>(name); return true;
        case BB_QUERY_ID: *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); return true;
        case BB_QUERY_FILENAME: *out = const_cast<char*>(fileName); return true;
        case BB_QUERY_CONSTRUCT: *out = reinterpret_cast<void*>(construct); return true;
    }
    return false;
}

bool BadBlockMgr::GetBBSchemeCallBack(int id, QueryFn* out) {
    EnsureOrder();
    *out = nullptr;
    for (int i = 0; i < iNumBBQEntries; ++i) {
        u32 entry_id = 0;
        if (QueryId(BBQ_Ptrs[i], &entry_id) && entry_id == static_cast<u32>(id)) {
            *out = BBQ_Ptrs[i];
            return true;
        }
    }
    return false;
}

bool BadBlockMgr::BBSchemeGetName(QueryFn query, const char** out) { return QueryText(query, BB_QUERY_NAME, out); }

bool BadBlockMgr::BBSchemeContruct(QueryFn query, BB_SCHEME_PARAMS* params, BadBlockMgr** out) {
    void* v = nullptr;
    if (query == nullptr) return false;
    bool answered = query(BB_QUERY_CONSTRUCT, &v);
    if (!answered) return false;
    if (v == nullptr) return false;
    *out = reinterpret_cast<ConstructFn>(v)(params);
    return true;
}

BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, const char* settingName) {
    FlashProgAPI* api = params->prog_api_p;
    const char* setting = settingName != nullptr ? settingName : m_spec_func_BB_type;
    u32 id = 0;
    if (api == nullptr || !api->SFValueGet(setting, &id))
        RegistryError(api, 553, __LINE__, (std::string("Missing parameter: ") + setting).c_str());

    QueryFn query = nullptr;
    if (!GetBBSchemeCallBack(static_cast<int>(id), &query)) {
        char msg[200];
        std::snprintf(msg, sizeof msg, "Unsupported %s ID=0x%2X", setting, static_cast<unsigned>(id));
        RegistryError(api, 553, __LINE__, msg);
    }
    const char* name = nullptr;
    if (!BBSchemeGetName(query, &name)) RegistryError(api, 553, __LINE__, ErrMsgQueryBBScheme);
    api->EvtLogPost((std::string("Bad blocking scheme = ") + name).c_str());

    BadBlockMgr* scheme = nullptr;
    if (!BBSchemeContruct(query, params, &scheme)) RegistryError(api, 553, __LINE__, ErrMsgConBBScheme);
    return scheme;
}

int BadBlockMgr::GetAllBBSchemes() {
    EnsureOrder();
    const size_t kFlushAt = 1024;
    std::string text = "Registered Bad Blocking schemes are:\n";
    text.reserve(2048);
    for (int i = 0; i < iNumBBQEntries; ++i) {
        QueryFn query = BBQ_Ptrs[i];
        if (query == nullptr) RegistryError(LM_Phapi::m_flashapi_p, 32, __LINE__, "assert failed: fpQuery!=NULL");
        const char* name = nullptr;
        const char* file = nullptr;
        void* construct = nullptr;
        u32 id = 0;
        if (QueryText(query, BB_QUERY_NAME, &name) && QueryId(query, &id) && QueryText(query, BB_QUERY_FILENAME, &file) &&
            query(BB_QUERY_CONSTRUCT, &construct)) {
            char line[200];
            std::snprintf(line, sizeof line, "    %-30s\tID=0x%2X  FileName=%-20s\n", name, static_cast<unsigned>(id), file);
            text += line;
        } else {
            text += "Error querying BadBlocking Scheme\n";
        }
        if (text.size() >= kFlushAt) {
            DebugLine(text.c_str());
            text.clear();
        }
    }
    if (!text.empty()) DebugLine(text.c_str());
    return iNumBBQEntries;
}

void BadBlockMgr::DeleteObj() {
    this->~BadBlockMgr();
    LM_Phapi::AlignedBufFree(this);
}

void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E) {
    void* p = LM_Phapi::AlignedBufGet(static_cast<u32>(size));
    if (p == nullptr) throw std::bad_alloc();  // only without a host, which reports nothing
    return p;
}

void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E) { LM_Phapi::AlignedBufFree(p); }

void BadBlockMgr::operator delete(void* p) { LM_Phapi::AlignedBufFree(p); }

int BadBlockMgr::NumBBSchemesGet() { return iNumBBQEntries; }

bool BadBlockMgr::BBSchemeEntryGet(int index, BBSchemeEntry* out) {
    EnsureOrder();
    if (index < 0 || index >= iNumBBQEntries || out == nullptr) return false;
    QueryFn query = BBQ_Ptrs[index];
    BBSchemeEntry e{index, 0, nullptr, nullptr};
    if (!QueryId(query, &e.id) || !QueryText(query, BB_QUERY_NAME, &e.name) || !QueryText(query, BB_QUERY_FILENAME, &e.file_name))
        return false;
    *out = e;
    return true;
}

void BadBlockMgr::BBSchemeListWrite(void (*put)(const char* line, void* ctx), void* ctx) {
    char line[200];
    std::snprintf(line, sizeof line, "%-5s  %-6s  %-45s  %s\n", "order", "id", "display name", "source file");
    put(line, ctx);
    for (int i = 0; i < NumBBSchemesGet(); ++i) {
        BBSchemeEntry e;
        if (BBSchemeEntryGet(i, &e))
            std::snprintf(line, sizeof line, "%5d  0x%-4X  %-45s  %s\n", e.order, static_cast<unsigned>(e.id), e.name, e.file_name);
        else
            std::snprintf(line, sizeof line, "%5d  %s\n", i, ErrMsgQueryBBScheme);
        put(line, ctx);
    }
}
