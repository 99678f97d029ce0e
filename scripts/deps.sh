#!/usr/bin/env bash
# Installs the Debian packages Orvane needs to build, test and run, when any is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libxcb1-dev nlohmann-json3-dev libgtest-dev
  libgmock-dev libbenchmark-dev libjpeg62-turbo-dev fonts-materialdesignicons-webfont fonts-noto-color-emoji
  fonts-comfortaa fonts-dejavu-core fonts-inter xdg-user-dirs
  # xdg-open: the share sheet's "Open in Image Viewer"
  xdg-utils
  # the windowed tests: a virtual X display, a window manager and the tools that drive them
  xvfb xdotool openbox wmctrl x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Orvane needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
