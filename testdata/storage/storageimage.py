# Storage files in the format of platform/com/internal/stgformat.h, for the scripts that
# write this project's sample and seed storages: a 24-byte header (magic, version, body
# length, CRC-32 of the body, CRC-32 of the header) and the root's contents as records.
import struct
import zlib


def name(text):
    return bytes([len(text)]) + text.encode('utf-16-le')


def stream(text, data):
    return b'\x02' + name(text) + struct.pack('<I', len(data)) + data


def storage(text, elements):
    return b'\x01' + name(text) + struct.pack('<I', len(elements)) + b''.join(elements)


def image(elements):
    body = struct.pack('<I', len(elements)) + b''.join(elements)
    head = b'\x89QSTG\r\n\x1a' + struct.pack('<III', 1, len(body), zlib.crc32(body))
    return head + struct.pack('<I', zlib.crc32(head)) + body
