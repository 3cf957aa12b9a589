#!/usr/bin/env python3
# Writes the seeds of the watch window's fuzz targets: python3 make-seeds.py
#
#   *.wat        watch files as the window writes and users edit them (two comment lines,
#                an empty line, one watch text a line; one with Windows line ends)
#   watches.stg  a view's storage holding "Watches" as the window stores it: the three
#                options, "Number", "Watch%d" per entry and one entry's refresh periods
#
# The storage format is that of platform/com/internal/stgformat.h (see
# testdata/storage/make-samples.py): numbers are 4-byte little-endian streams, texts
# UTF-16 with their terminator.
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'storage'))
from storageimage import image, storage, stream  # noqa: E402

HEADER = ';qelvane - watch file\n;Tosk Development Tools\n\n'



def number(text, value):
    return stream(text, struct.pack('<i', value))


def string(text, value):
    return stream(text, (value + '\0').encode('utf-16-le'))


entries = ['counter', '?(a+b)', 'nosuch *', 'limit (global)', 'grid[1]', 'x #']
with open('entries.wat', 'w', newline='\n') as out:
    out.write(HEADER + ''.join(line + '\n' for line in entries))
with open('edited.wat', 'w', newline='\r\n') as out:
    out.write(';qelvane - watch file\n; edited by hand\n\n   counter   \n\na + b\n?("%x",g_int)\n;?(1)\n')
with open('watches.stg', 'wb') as out:
    values = [number('Hexadecimal', 1), number('ASCII', 0), number('Exponential', 0), number('Number', len(entries))]
    values += [string('Watch%d' % (n + 1), text) for n, text in enumerate(entries)]
    values += [number('RunningPeriod2', 50), number('HoldedPeriod2', 200)]
    out.write(image([storage('Watches', values)]))
