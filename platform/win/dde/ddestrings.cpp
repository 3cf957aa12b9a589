// String handles: one process-wide table of texts, blind to ASCII case as atoms are.
#include "ddeinstance.h"
#include "ddeml.h"

#include <cstring>

namespace qelwin::dde {

namespace {

// One table entry: the text as it was first made, and how many uses each instance holds; the entry
// goes once no instance holds a use.
struct Atom {
    std::string text;
    std::map<DWORD, unsigned> uses; // by instance
};

// Made with new and never deleted, so the table stays usable during static destruction; it is
// reached with Lock() held.
std::map<uintptr_t, Atom> &Atoms()
{
    static auto *atoms = new std::map<uintptr_t, Atom>;
    return *atoms;
}

// Maps the folded text to its handle id, so texts that differ only in case find the same entry.
std::map<std::string, uintptr_t> &AtomsByKey()
{
    static auto *keys = new std::map<std::string, uintptr_t>;
    return *keys;
}

// Folds only the ASCII letters A to Z; every other byte stays as it is.
std::string Folded(const std::string &text)
{
    std::string folded = text;
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

uintptr_t IdOf(HSZ string)
{
    return reinterpret_cast<uintptr_t>(string);
}

// With `all`, drops every use the instance holds, else one. Both maps lose the entry when the last
// use goes; the folded key is taken from `atom.text` before the entry is erased, since `atom`
// lives in Atoms().
void Release(uintptr_t id, Atom &atom, DWORD instance, bool all)
{
    auto use = atom.uses.find(instance);
    if (use == atom.uses.end())
        return;
    if (all || --use->second == 0)
        atom.uses.erase(use);
    if (atom.uses.empty()) {
        AtomsByKey().erase(Folded(atom.text));
        Atoms().erase(id);
    }
}

} // namespace

bool SameText(const std::string &a, const std::string &b)
{
    return Folded(a) == Folded(b);
}

HSZ UseString(DWORD instance, const std::string &text)
{
    // Ids start at 1 and only grow, so a freed handle's id is not handed out again and nullptr
    // stays the failure value.
    static uintptr_t nextId = 1;
    if (text.size() > kMaxNameLength || text.find('\0') != std::string::npos)
        return nullptr;
    std::string key = Folded(text);
    auto found = AtomsByKey().find(key);
    uintptr_t id = 0;
    if (found != AtomsByKey().end()) {
        id = found->second;
    } else {
        id = nextId++;
        AtomsByKey()[key] = id;
        Atoms()[id].text = text;
    }
    // Each create counts a use, even for a known text: "Topic" then "TOPIC" give one handle with
    // two uses, which takes two frees.
    ++Atoms()[id].uses[instance];
    return reinterpret_cast<HSZ>(id);
}

bool DropString(DWORD instance, HSZ string)
{
    auto atom = Atoms().find(IdOf(string));
    // An instance can free only a handle it holds a use of.
    if (atom == Atoms().end() || atom->second.uses.count(instance) == 0)
        return false;
    Release(atom->first, atom->second, instance, false);
    return true;
}

void DropAllStrings(DWORD instance)
{
    // The next entry is taken first because Release may erase the current one.
    for (auto atom = Atoms().begin(); atom != Atoms().end();) {
        auto next = std::next(atom);
        Release(atom->first, atom->second, instance, true);
        atom = next;
    }
}

bool StringText(HSZ string, std::string *text)
{
    auto atom = Atoms().find(IdOf(string));
    if (atom == Atoms().end())
        return false;
    *text = atom->second.text;
    return true;
}

size_t LiveStrings()
{
    return Atoms().size();
}

} // namespace qelwin::dde

using namespace qelwin::dde;

HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage)
{
    std::lock_guard<std::mutex> hold(Lock());
    if (FindInstance(instance) == nullptr)
        return nullptr;
    // A null text or a code page other than CP_WINANSI fails like a bad text, with
    // DMLERR_INVALIDPARAMETER.
    HSZ string = text != nullptr && codePage == CP_WINANSI ? UseString(instance, text) : nullptr;
    if (string == nullptr)
        SetError(instance, DMLERR_INVALIDPARAMETER);
    return string;
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ string)
{
    std::lock_guard<std::mutex> hold(Lock());
    if (FindInstance(instance) == nullptr)
        return FALSE;
    if (DropString(instance, string))
        return TRUE;
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return FALSE;
}

int DdeCmpStringHandles(HSZ string1, HSZ string2)
{
    // Texts that differ only in case share their handle.
    if (string1 == string2)
        return 0;
    return IdOf(string1) < IdOf(string2) ? -1 : 1;
}

DWORD DdeQueryStringA(DWORD instance, HSZ string, LPSTR text, DWORD size, int codePage)
{
    std::lock_guard<std::mutex> hold(Lock());
    std::string found;
    if (FindInstance(instance) == nullptr || codePage != CP_WINANSI || !StringText(string, &found)) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    // With text "Service" and size 4, copies "Ser" and a zero and returns 3; with no buffer or
    // size 0 it returns 7.
    if (text != nullptr && size > 0) {
        size_t copied = std::min<size_t>(found.size(), size - 1);
        memcpy(text, found.data(), copied);
        text[copied] = '\0';
        return static_cast<DWORD>(copied);
    }
    return static_cast<DWORD>(found.size());
}
