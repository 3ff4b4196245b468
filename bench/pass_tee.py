#!/usr/bin/env python3
"""Copies standard input to standard output and to the file named, as tee
does, but in pieces as large as the pipe holds: the shell behind it then
gets each redraw in as few pieces as the engine wrote it, as it would
straight from the engine, rather than in tee's small ones."""

import fcntl
import os
import sys

PIECE = 1 << 20
# Both pipes as large as the shell makes its own input.
for fd in (0, 1):
    try:
        fcntl.fcntl(fd, getattr(fcntl, "F_SETPIPE_SZ", 1031), PIECE)
    except OSError:
        pass

with open(sys.argv[1], "wb") as log:
    while True:
        data = os.read(0, PIECE)
        if not data:
            break
        view = memoryview(data)
        while view:
            view = view[os.write(1, view):]
        log.write(data)
