/*
 * Turns a type's mangled name into readable form, keeping the mangled one if that fails.
 */
#include "game/shell/SceneSingleton.h"

#include <cstdlib>

namespace TernGameLibs {

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    // __cxa_demangle allocates with malloc, so the buffer is freed here, after the copy.
    std::free(name);
    return out;
}

} // namespace TernGameLibs
