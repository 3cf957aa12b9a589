/*
 * Run-length packs bytes into a codec_stream and unpacks them back. It then writes the output's
 * checksum, or on failure the error count, into codec_trace as eight hex digits. A run longer than
 * two becomes a head byte with the high bit set and the count below it, then the value, so four 1s
 * give 0x84 0x01. A single byte from 0x80 up gets 0x81 ahead of it, so unpack reads it as a run of
 * one.
 */
#include "codec.h"
#include "codec_tables.c"

char codec_trace[9];

/* Filling from the last digit backward puts the highest nibble first: 0x1a2b3c4d gives "1a2b3c4d". */
static void trace_word(uint32_t word)
{
    for (int i = 7; i >= 0; i--) {
        codec_trace[i] = hex_digit(word);
        word >>= 4;
    }
    codec_trace[8] = 0;
}

int codec_pack(struct codec_stream *out, const uint8_t *in, size_t length)
{
    size_t i = 0;
    while (i < length) {
        uint8_t value = in[i];
        size_t run = 1;
        /* The 127 cap keeps the count within the head's seven low bits. */
        while (i + run < length && in[i + run] == value && run < 127)
            run++;
        if (run_class(run) > 0) {
            if (codec_put(out, (uint8_t)(0x80u | run)) < 0)
                goto _output_error;
            if (codec_put(out, value) < 0)
                goto _output_error;
        } else {
            if (value & 0x80u) {
                if (codec_put(out, 0x81u) < 0)
                    goto _output_error;
            }
            if (codec_put(out, value) < 0)
                goto _output_error;
        }
        i += run;
    }
    trace_word(checksum(out->buffer, out->used));
    return (int)out->used;
_output_error:
    trace_word(out->errors);
    return -1;
}

int codec_unpack(struct codec_stream *out, struct codec_stream *in)
{
    size_t at = 0;
    for (;;) {
        int head = codec_get(in, &at);
        if (head < 0)
            break;
        if (head & 0x80) {
            int value = codec_get(in, &at);
            if (value < 0)
                goto _output_error;
            for (int run = head & 0x7f; run > 0; run--) {
                if (codec_put(out, (uint8_t)value) < 0)
                    goto _output_error;
            }
        } else if (codec_put(out, (uint8_t)head) < 0) {
            goto _output_error;
        }
    }
    trace_word(checksum(out->buffer, out->used));
    return (int)out->used;
_output_error:
    trace_word(0xdead0000u | out->errors);
    return -1;
}
