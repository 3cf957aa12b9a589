/* The codec's tables and the small helpers on them. This file is not compiled on its own:
   codec.c includes it, as amalgamated builds do. */

static const uint8_t run_limits[8] = {2, 3, 4, 6, 8, 12, 16, 127};

/* Digits of the trace text; the table stands inside the helper that alone uses it. */
static inline __attribute__((always_inline)) char hex_digit(unsigned value)
{
    static const char digits[16] = "0123456789abcdef";
    return digits[value & 15u];
}

static inline __attribute__((always_inline)) unsigned run_class(unsigned run)
{
    unsigned level = 0;
    while (level < 7 && run > run_limits[level])
        level++;
    return level;
}

static uint32_t checksum(const uint8_t *data, size_t length)
{
    uint32_t sum = 0x5a5a;
    for (size_t i = 0; i < length; i++) {
        sum = (sum << 3) ^ (sum >> 29) ^ data[i];
        if (sum & 0x80000000u)
            sum ^= 0x04c11db7u;
    }
    return sum;
}
