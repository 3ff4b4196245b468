#!/bin/sh
# Stands in for the GUI shell: records how it was started and everything it
# receives, and sends the command lines given in STANDIN_SEND (printf %b
# escapes), then ends its output so that the engine sees end of input.
# STANDIN_READ_BYTES=N makes it read only N bytes and leave at once, as a
# shell that dies while the engine is still writing.
printf '%s\n%s\n' "$0" "$#" > "$STANDIN_DIR/args"
if [ -n "${STANDIN_READ_BYTES-}" ]; then
  printf '%b' "${STANDIN_SEND-}"
  head -c "$STANDIN_READ_BYTES" > "$STANDIN_DIR/received"
  : > "$STANDIN_DIR/done"
  exit 0
fi
exec 3<&0
cat <&3 > "$STANDIN_DIR/received" &
reader=$!
printf '%b' "${STANDIN_SEND-}"
exec 1>&-
wait "$reader"
: > "$STANDIN_DIR/done"
