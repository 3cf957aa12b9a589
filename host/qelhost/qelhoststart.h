// qelhost start: the symbol servers started in the host's order and released again.
#pragma once

// Loads the symbol server as the debugger does and lets it go again: the main debugger,
// a PCP debugger on its own and one bound to the main debugger, each printed with its
// outcome and version. 0 when every one started (the bound one naming the main debugger
// as its master), 1 otherwise.
int StartSymbolServers();
