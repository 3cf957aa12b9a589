/* A byte-stream codec of the kind firmware carries: run-length packing of sensor frames
   with a checksum, written for small targets. */
#ifndef CODEC_H
#define CODEC_H

#include <stddef.h>
#include <stdint.h>

struct codec_stream {
    uint8_t *buffer;
    size_t capacity;
    size_t used;
    uint32_t errors;
};

/* The hot path of every encoder and decoder: always inlined, so each caller holds its own
   copy, with its own _output_error. */
static inline __attribute__((always_inline)) int codec_put(struct codec_stream *stream, uint8_t byte)
{
    if (stream->used >= stream->capacity)
        goto _output_error;
    stream->buffer[stream->used++] = byte;
    return 0;
_output_error:
    stream->errors++;
    return -1;
}

static inline __attribute__((always_inline)) int codec_get(struct codec_stream *stream, size_t *at)
{
    if (*at >= stream->used)
        goto _output_error;
    return stream->buffer[(*at)++];
_output_error:
    stream->errors++;
    return -1;
}

int codec_pack(struct codec_stream *out, const uint8_t *in, size_t length);
int codec_unpack(struct codec_stream *out, struct codec_stream *in);
int frame_send(struct codec_stream *out, uint8_t address, const uint8_t *payload, size_t length);
int frame_receive(struct codec_stream *in, uint8_t *address, uint8_t *payload, size_t room);

#endif
