/*
 * Gives out message numbers by name from one process-wide map, with ASCII letters folded to upper
 * case so names that differ only in case share a number. Numbers run up from 0xC000 in the order
 * in which names are first registered.
 */
#include "registeredmessages.h"

#include "lasterror.h"
#include "winerror.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

const UINT kFirstRegisteredMessage = 0xC000;
const UINT kLastRegisteredMessage = 0xFFFF;
const size_t kMaxNameLength = 255; // Windows' limit of an atom's name

struct RegisteredMessages {
    std::mutex lock;
    std::unordered_map<std::string, UINT> numbers; // by the name in upper case
};

// Never destroyed: any module may register while the process exits.
RegisteredMessages &Registered()
{
    static RegisteredMessages *registered = new RegisteredMessages;
    return *registered;
}

} // namespace

UINT RegisterWindowMessageA(LPCSTR name)
{
    // strnlen reads no further than 256 bytes; a length of 256 marks the name as too long.
    size_t length = name != nullptr ? strnlen(name, kMaxNameLength + 1) : 0;
    if (length == 0 || length > kMaxNameLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key(name, length);
    // Only a to z are folded; all other bytes are kept as they are.
    for (char &c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    RegisteredMessages &registered = Registered();
    std::lock_guard<std::mutex> hold(registered.lock);
    auto found = registered.numbers.find(key);
    if (found != registered.numbers.end())
        return found->second;
    // Each number is 0xC000 plus the count of names, and names are never erased, so numbers stay
    // distinct; once 16384 names exist, 0xFFFF has been given out and further names are refused.
    if (registered.numbers.size() > kLastRegisteredMessage - kFirstRegisteredMessage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT number = kFirstRegisteredMessage + static_cast<UINT>(registered.numbers.size());
    registered.numbers.emplace(std::move(key), number);
    return number;
}
