#!/usr/bin/env bash
# Runs one GUI test process on a virtual display of its own.
# The framework asks the window system where the pointer is, and the tests move that one pointer,
# so tests sharing a display would disturb each other and have to take turns; with a display each
# they run side by side. Xvfb picks a free display number itself (-displayfd), so parallel starts
# never collide.
set -u

dir="$(mktemp -d "${TMPDIR:-/tmp}/k507-display.XXXXXX")"
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!

# The number arrives once the server accepts connections; a loaded machine may take a while.
for _ in $(seq 1 1200); do
    if grep -q '^[0-9]' "$dir/display" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "own-display: Xvfb did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.05
done
number="$(head -n 1 "$dir/display")"
if [ -z "$number" ]; then
    echo "own-display: Xvfb gave no display number within 60 s" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
