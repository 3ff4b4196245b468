#!/bin/sh
# Stands in for the GUI shell: records how it was started and everything it
# receives, and sends the command lines given in STANDIN_SEND (printf %b
# escapes), then ends its output so that the engine sees end of input.
printf '%s\n%s\n' "$0" "$#" > "$STANDIN_DIR/args"
exec 3<&0
cat <&3 > "$STANDIN_DIR/received" &
reader=$!
printf '%b' "${STANDIN_SEND-}"
exec 1>&-
wait "$reader"
: > "$STANDIN_DIR/done"
