#!/usr/bin/env python3
# Writes the sample storage files of this folder (seeds of the storage reader's fuzz
# target): python3 make-samples.py
#
# The format is written by storageimage.py, shared with the other folders' storage seeds.
from storageimage import image, storage, stream



with open('empty.stg', 'wb') as out:
    out.write(image([]))
with open('workspace.stg', 'wb') as out:
    out.write(image([
        stream('Version', b'\x03\0\0\0'),
        storage('BinaryFiles', [
            stream('Number', b'\x01\0\0\0'),
            storage('BinaryFile1', [
                stream('FullPath', '/work/app.elf\0'.encode('utf-16-le')),
                storage('Breakpoints', [stream('Number', b'\0\0\0\0')]),
            ]),
        ]),
    ]))
