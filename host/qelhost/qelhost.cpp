// qelhost: the command-line debugger host. It loads the component servers as the
// debugger would and runs the main job with what the system offers.
#include "qelhostdump.h"
#include "qelhosteval.h"
#include "qelhostformat.h"
#include "qelhostload.h"
#include "qelhostparse.h"
#include "qelhostquery.h"
#include "qelhostregister.h"
#include "qelhostsessionscript.h"
#include "qelhostsfr.h"
#include "qelhoststart.h"
#include "qelhoststatus.h"
#include "qelhosttarget.h"
#include "qelhostwatch.h"

#include <ole2.h>
#include <qelsymbol.h>
#include <qelsymbsrv.h>
#include <progfilestrings.h>
#include <symdbstrings.h>
#include <varnodestrings.h>
#include <windowsresources.h>

#include <vector>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The strings of the symbol database, which qelhost load reads when the server has let
// go of it, of the readers, with which it reads the modules, and of the variable nodes,
// which qelhost format and qelhost watch show; and the templates of the symbol server's
// dialogs, which qelhost session opens.
const QEL_MODULE_RESOURCES &HostResources()
{
    static const std::vector<QEL_STRING_ENTRY> strings = [] {
        std::vector<QEL_STRING_ENTRY> all(g_SymdbStrings, g_SymdbStrings + g_SymdbStringCount);
        all.insert(all.end(), g_ProgfilesStrings, g_ProgfilesStrings + g_ProgfilesStringCount);
        all.insert(all.end(), g_VarNodeStrings, g_VarNodeStrings + g_VarNodeStringCount);
        return all;
    }();
    static const QEL_MODULE_RESOURCES resources = {strings.data(), strings.size(), g_WindowsResources,
                                                   g_WindowsResourceCount};
    return resources;
}

} // namespace

QEL_DEFINE_MODULE_RESOURCES(HostResources())

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qelhost [status | start | dump [FILE [TARGET]] | load FILE [--id N] [--autoload-elf] "
                         "[--elf-dialog PATH|cancel] [--dbdir DIR] [--rows TABLE] [--modules] [--idle SECONDS] | "
                         "query PROGRAM|- [--modules] [--dbdir DIR] [--time] [--event|--sync] [CODE ARG...] | "
                         "parse [--type NAME]... [--mode 1] [--normalise] TEXT... | "
                         "target FILE [--core CORE] [--preset arm|c16x|tricore] [--pc ADDR] [ADDR LEN]... | "
                         "eval FILE [--core CORE] [--pc ADDR] [--scope NAME] EXPR... | "
                         "sfr NAME|PATH [--controller-directory DIR] [--address VALUE SPACE] [--bit VALUE BIT SPACE] | "
                         "format [--class C] [--base B] [--layout W,OFF,S] [--mode M] [--swapped] [--format N|NAME] "
                         "[--parse TEXT] HEXBYTES | "
                         "watch FILE [--core CORE] [--pc ADDR] [--format NAME] [--expand N] [--location] [--locals] "
                         "[--dbdir DIR] TEXT... | session SCRIPT|- | register [--remove] NAME...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "status") == 0))
        return ShowStatus();
    // qelhost dump [FILE [TARGET]]: the sample ARM program to standard output by default.
    if (argc <= 4 && std::strcmp(argv[1], "dump") == 0)
        return DumpProgramFile(argc >= 3 ? argv[2] : kQelSampleProgram, argc == 4 ? argv[3] : "stdout");
    if (argc == 2 && std::strcmp(argv[1], "start") == 0)
        return StartSymbolServers();
    if (argc >= 3 && std::strcmp(argv[1], "load") == 0)
        return LoadProgramFile(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "query") == 0)
        return QueryProgramFile(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "parse") == 0)
        return ParseWatchTexts(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "target") == 0)
        return ShowTarget(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "eval") == 0)
        return EvaluateWatchTexts(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "sfr") == 0)
        return ShowControllerRegisters(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "format") == 0)
        return FormatValue(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "watch") == 0)
        return WatchTexts(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "register") == 0)
        return RegisterServers(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "session") == 0)
        return QelHost::RunSessionScript(argc - 2, argv + 2);
    return Usage();
}
