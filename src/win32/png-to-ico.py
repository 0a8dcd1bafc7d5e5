#!/usr/bin/env python3
"""png-to-ico.py <in.png> <out.ico>: wraps a PNG image in an icon container (one image, PNG
compressed, as icon files allow since Windows Vista), so the program's one icon drawing serves
the Windows resources too."""
import struct, sys

png = open(sys.argv[1], 'rb').read()
if png[:8] != b'\x89PNG\r\n\x1a\n':
    sys.exit('not a PNG: ' + sys.argv[1])
width, height = struct.unpack('>II', png[16:24])
entry = struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
open(sys.argv[2], 'wb').write(struct.pack('<HHH', 0, 1, 1) + entry + png)
