/*
 * Keeps a process-wide registry of embedded bytes, keyed by number and type and guarded by a
 * mutex. Generated code fills it through RegisterResource, and FindResource reads it.
 */
#include "dui/core/resources.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

using Key = std::pair<int, std::u16string>;

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::map<Key, ResourceData>& Table() {
    static std::map<Key, ResourceData> table;
    return table;
}

}  // namespace

bool RegisterResource(int id, const char* type, const unsigned char* data, size_t size) {
    std::u16string wideType;
    // Each byte of the type name is widened on its own, so ASCII names match the UTF-16 lookups.
    // Registering the same pair again replaces the earlier entry.
    for (const char* p = type; *p; ++p) wideType += static_cast<char16_t>(*p);
    std::lock_guard<std::mutex> guard(Lock());
    Table()[{id, wideType}] = ResourceData{data, size};
    return true;
}

bool FindResource(HINSTANCE module, int id, const std::u16string& type, ResourceData* out) {
    // Only the handle returned by ProgramModule holds resources.
    if (module != ProgramModule()) return false;
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Table().find({id, type});
    if (it == Table().end()) return false;
    *out = it->second;
    return true;
}

// The address of a static byte gives a non-null handle that is the same for the whole run.
HINSTANCE ProgramModule() {
    static char anchor;
    return reinterpret_cast<HINSTANCE>(&anchor);
}
