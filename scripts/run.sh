#!/usr/bin/env bash
# Starts Orvane in a window, or explains how to run it without a display.
set -u
bin=$1; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "orvane: no display found (DISPLAY and WAYLAND_DISPLAY are unset); run it headless with: $bin --automation $*" >&2
  exit 2
fi
exec "$bin" "$@"
