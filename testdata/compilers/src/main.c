/*
 * Runs a 16-byte sample through frame_send, frame_receive and codec_unpack on one shared line
 * buffer, summing their results into the volatile outcome. It then loops forever instead of
 * returning.
 */
#include "codec.h"

static uint8_t line_buffer[64];
static uint8_t unpacked[64];
uint8_t sample[16] = {1, 1, 1, 1, 7, 0x90, 3, 3, 3, 3, 3, 3, 3, 3, 9, 9};
volatile int outcome;

int main(void)
{
    struct codec_stream line = {line_buffer, sizeof line_buffer, 0, 0};
    struct codec_stream plain = {unpacked, sizeof unpacked, 0, 0};
    uint8_t address = 0;
    outcome = frame_send(&line, 0x21, sample, sizeof sample);
    outcome += frame_receive(&line, &address, unpacked, sizeof unpacked);
    outcome += codec_unpack(&plain, &line);
    for (;;) {
    }
}
