#!/usr/bin/env bash
# Installs what building, running and testing need on a fresh Debian machine.
# Quick when everything is already there: apt-get runs only for missing packages,
# npm ci only when the lock file changed since the last install.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates curl
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libbrotli-dev
  nlohmann-json3-dev libnotify-dev libepoxy-dev
  libcpp-httplib-dev libsqlite3-dev libsodium-dev liblunar-date-dev
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-tidy clang-format
  xvfb xauth x11-utils xdotool dbus-x11 imagemagick
  fonts-noto-cjk fonts-noto-color-emoji
  chromium
  nodejs npm
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# nodejs/npm may come from outside Debian (a preinstalled Node); accept that.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The front-end build (Vite 8) needs Node.js 20.19 or newer.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "deps: Node.js $(node -v) is too old; the front-end build needs 20.19 or newer" >&2
  exit 1
fi

# Front-end packages, pinned by web/package-lock.json.
stamp="$ROOT/web/node_modules/.lock-stamp"
if [[ ! -f $stamp ]] || ! cmp -s "$ROOT/web/package-lock.json" "$stamp"; then
  (cd "$ROOT/web" && npm ci --no-audit --no-fund)
  cp "$ROOT/web/package-lock.json" "$stamp"
fi
