#include "codec.h"

/* Bytes a second over a window: the division comes from libgcc, whose assembler sources
   bring units of their own DWARF version. */
unsigned frame_rate(unsigned bytes, unsigned milliseconds)
{
    if (milliseconds == 0)
        return 0;
    return bytes * 1000u / milliseconds;
}
