#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the packaged data need,
# but only those that are missing, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev
  libfribidi-dev libunibreak-dev libthai-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libpugixml-dev
  nlohmann-json3-dev libcurl4-openssl-dev libmicrohttpd-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-core fonts-noto-cjk nodejs npm
  # the desktop file chooser that opens and saves avatar files and picks pictures
  zenity
  # the desktop clipboard's tools for pictures, on X11 and on Wayland
  xclip wl-clipboard
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth x11-apps xdotool python3-pil python3-numpy libvips-tools libvips-dev imagemagick clang-format nginx wrk)
  # The desktop checks: validators of the entry and the metadata, the file
  # type database and its lookup, the window's properties, the Debian package.
  packages+=(desktop-file-utils appstream shared-mime-info libglib2.0-bin file x11-utils dpkg-dev)
  # clang and its compiler runtime (libFuzzer, the sanitizers) for the fuzz targets.
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# nodejs/npm may come from outside Debian's packages on some machines; a working
# node and npm on PATH is all the asset build needs.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    [ "$p" = nodejs ] || [ "$p" = npm ] || filtered+=("$p")
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # Waits for another install to let go of the package lock instead of failing at once.
  lock=(-o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
