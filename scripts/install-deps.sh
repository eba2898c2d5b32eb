#!/usr/bin/env bash
# Installs everything Ombrel needs to build, run and test: Debian packages by name and the
# front end's npm packages from the committed lock file. Safe to run again: it installs only
# what is missing, so a warm machine spends a second here.
set -euo pipefail

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format
  clang libclang-rt-14-dev
  nlohmann-json3-dev
  libqpdf-dev qpdf
  libpoppler-cpp-dev poppler-utils
  libtesseract-dev tesseract-ocr-eng
  libcurl4-openssl-dev libssl-dev
  libcpp-httplib-dev
  libpcre2-dev
  libminizip-dev libpugixml-dev libfreexl-dev zlib1g-dev
  libsecret-1-dev libglib2.0-dev gnome-keyring dbus dbus-x11 libsecret-tools
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-tools-dev libqt6webenginecore6-bin
  libgl-dev
  chromium fonts-dejavu-core fonts-noto-color-emoji
  nodejs npm
)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

# Node and npm may already come from elsewhere on the machine; only ask Debian for them
# when the commands are absent.
filtered=()
for pkg in "${missing[@]}"; do
  case "$pkg" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  filtered+=("$pkg")
done

if [ "${#filtered[@]}" -gt 0 ]; then
  echo "install-deps: installing ${filtered[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${filtered[@]}"
fi

# Front-end packages: npm ci from the lock file, only when the lock changed since last time.
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -f "$root/ui/package-lock.json" ]; then
  stamp="$root/ui/node_modules/.ombrel-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$root/ui/package-lock.json" "$stamp"; then
    echo "install-deps: npm ci in ui/"
    (cd "$root/ui" && npm ci --no-audit --no-fund)
    cp "$root/ui/package-lock.json" "$stamp"
  fi
fi
