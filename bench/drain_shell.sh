#!/bin/sh
# Stands in for the shell at the far end of the engine's pipe: reads
# everything and keeps nothing.
exec cat >/dev/null
