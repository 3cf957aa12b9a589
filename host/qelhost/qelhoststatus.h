// qelhost status: the component servers that the host would load.
#pragma once

// Tells which component servers the host would load and from where, and how many of them
// are built. 0 once COM is initialised, 1 when it cannot be.
int ShowStatus();
