/*
 * Wraps a payload in a frame. frame_send writes 0x7e, the address, the codec_pack output and a
 * 16-bit checksum, low byte first. frame_receive reads a frame back from the start of a stream.
 */
#include "codec.h"

#define FRAME_START 0x7e

/* The frame's own checksum: the same name as the codec's, another function. */
static __attribute__((noinline)) uint32_t checksum(const uint8_t *data, size_t length)
{
    /* Each byte is weighted by its position counted from 1, and the sum is cut to 16 bits, so {1,
       2} gives 1*1 + 2*2 = 5. */
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i++)
        sum += data[i] * (uint32_t)(i + 1);
    return sum & 0xffffu;
}

uint32_t frames_sent;
static uint32_t frames_dropped;

int frame_send(struct codec_stream *out, uint8_t address, const uint8_t *payload, size_t length)
{
    uint32_t sum = checksum(payload, length);
    if (codec_put(out, FRAME_START) < 0 || codec_put(out, address) < 0)
        goto _output_error;
    if (codec_pack(out, payload, length) < 0)
        goto _output_error;
    if (codec_put(out, (uint8_t)sum) < 0 || codec_put(out, (uint8_t)(sum >> 8)) < 0)
        goto _output_error;
    frames_sent++;
    return 0;
_output_error:
    frames_dropped++;
    return -1;
}

int frame_receive(struct codec_stream *in, uint8_t *address, uint8_t *payload, size_t room)
{
    size_t at = 0;
    int start = codec_get(in, &at);
    if (start != FRAME_START)
        goto _output_error;
    int from = codec_get(in, &at);
    if (from < 0)
        goto _output_error;
    *address = (uint8_t)from;
    size_t length = 0;
    /* Everything after the address, up to room bytes, is taken as payload, with its last two bytes
       holding the checksum. */
    while (length < room) {
        int byte = codec_get(in, &at);
        if (byte < 0)
            break;
        payload[length++] = (uint8_t)byte;
    }
    if (length < 2 || checksum(payload, length - 2) != (uint32_t)(payload[length - 2] | payload[length - 1] << 8))
        goto _output_error;
    return (int)length - 2;
_output_error:
    frames_dropped++;
    return -1;
}
