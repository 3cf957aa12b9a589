#include "systemmodule.h"

#include "crtstring.h"
#include "resources.h"

#include <cstring>
#include <initializer_list>

namespace qelwin {

bool IsSystemModuleName(const char *name)
{
    for (const char *system : {"kernel32", "user32"}) {
        size_t length = strlen(system);
        if (_strnicmp(name, system, length) == 0 && (name[length] == '\0' || _stricmp(name + length, ".dll") == 0))
            return true;
    }
    return false;
}

HMODULE SystemModule()
{
    // Registered once and never dropped: the layer lives as long as the process.
    static HMODULE module = QelRegisterModule(reinterpret_cast<const void *>(&SystemModule), nullptr);
    return module;
}

} // namespace qelwin
