/*
 * Parses the words of the `easycode` command into an EcDebugScriptCommand. The bare command lists
 * the calls; on, off and noiface2 take no more words; fail takes a slot and an HRESULT; event
 * takes a dispid and up to kMostArguments values. Slots and dispids go through ParseNumber, which
 * strips an optional "2:" to choose the second interface and checks the number against that
 * interface's last. Errors go out through Fail, which returns false, so each branch can return its
 * answer directly.
 */
#include "hostecdebugscript.h"

namespace QelHost {

namespace {

// The interfaces' highest slots, and the events' highest dispids.
constexpr long long kLastSlot[] = {32, 10};
// Index 0 belongs to the first interface and index 1 to the second, since ParseNumber reads them
// at iface - 1.
constexpr long long kLastDispid[] = {23, 8};
// As many arguments as an event sink takes.
constexpr size_t kMostArguments = 8;

// A null `error` just drops the reason, and the result is still false.
bool Fail(std::string *error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return false;
}

// "N" of the first interface or "2:N" of the second, N in [first, last of the interface].
bool ParseNumber(const std::string &word, long long first, const long long last[2], int *iface, LONG *number)
{
    std::string text = word;
    *iface = 1;
    // A search that starts at position 0 matches only a prefix, so "2:7" gives interface 2 and
    // text "7", while "12:7" stays with the first interface and fails as a number.
    if (text.rfind("2:", 0) == 0) {
        *iface = 2;
        text = text.substr(2);
    }
    long long value = 0;
    // The upper bound follows the interface: "2:12" is refused as a slot because the second
    // interface's last slot is 10, while "12" passes against 32.
    if (!ParseScriptNumber(text, first, last[*iface - 1], &value))
        return false;
    *number = static_cast<LONG>(value);
    return true;
}

} // namespace

// Each call starts from a default command, so fields from an earlier parse never carry over into
// this one.
bool ParseEcDebugCommand(const std::vector<ScriptWord> &words, EcDebugScriptCommand *command, std::string *error)
{
    *command = EcDebugScriptCommand();
    // words[0] is "easycode" itself, so a single word leaves the default kind, List.
    if (words.size() == 1)
        return true;
    const std::string &verb = words[1].text;
    if (verb == "on" || verb == "off" || verb == "noiface2") {
        if (words.size() != 2)
            return Fail(error, "easycode " + verb + " takes nothing");
        command->kind = verb == "on" ? EcDebugScriptCommand::On
                        : verb == "off" ? EcDebugScriptCommand::Off
                                        : EcDebugScriptCommand::NoSecond;
        return true;
    }
    if (verb == "fail") {
        long long hr = 0;
        // Exactly four words are needed: "easycode fail SLOT HR".
        if (words.size() != 4 || !ParseNumber(words[2].text, 3, kLastSlot, &command->iface, &command->number) ||
            !ParseScriptNumber(words[3].text, 0, 0xFFFFFFFFLL, &hr))
            return Fail(error, "easycode fail takes a slot ([2:]3-32, 3-10 of the second) and an HRESULT");
        command->kind = EcDebugScriptCommand::Fail;
        // The value passes through unsigned long so that a value above 0x7FFFFFFF, such as
        // 0x80004005, keeps its bit pattern as a failing HRESULT.
        command->failure = static_cast<HRESULT>(static_cast<unsigned long>(hr));
        return true;
    }
    if (verb == "event") {
        // Between 3 and 11 words: the verb, the dispid and zero to eight values.
        if (words.size() < 3 || words.size() > 3 + kMostArguments ||
            !ParseNumber(words[2].text, 1, kLastDispid, &command->iface, &command->number))
            return Fail(error, "easycode event takes a dispid ([2:]1-23, 1-8 of the second) and up to 8 values");
        command->kind = EcDebugScriptCommand::Event;
        for (size_t i = 3; i < words.size(); ++i) {
            // The element is added first so ParseValue fills it in place; if a value fails, the
            // command is left holding the values parsed so far.
            command->values.emplace_back();
            if (!ParseValue(words[i], command->values.back(), error))
                return false;
        }
        return true;
    }
    return Fail(error, "easycode takes on, off, noiface2, fail, event or nothing");
}

} // namespace QelHost
