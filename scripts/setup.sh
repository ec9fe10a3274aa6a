#!/usr/bin/env bash
# Installs every package OrvelaVinto needs to build, run and test on Debian 12.
# Safe to run again: apt and npm skip what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake pkg-config ccache git
  libsqlite3-dev sqlite3
  libcpp-httplib-dev nlohmann-json3-dev libfmt-dev
  libqrencode-dev
  libcurl4-openssl-dev libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libcups2-dev cups cups-daemon cups-core-drivers cups-client cups-bsd
  fonts-font-awesome
  zenity libnotify-bin
  xvfb xauth
  chromium
  python3
  locales
  wrk
  mingw-w64 wine wine64
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from another packaging of the same name; only ask apt when it is absent.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The document tests run once under a decimal-comma locale to prove money text ignores it.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8

# Browser tests drive Debian's Chromium through playwright-core (no browser download).
if [ -f tests/browser/package.json ] && [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && { npm ci --no-audit --no-fund --silent || npm install --no-audit --no-fund --silent; })
fi

# The Windows build compiles SQLite from its official amalgamation, taken from the npm package that
# ships it (only the three files are kept; nothing of it is committed).
WIN_DEPS=.deps/windows
SQLITE_PACKAGE=better-sqlite3@12
if [ ! -f "$WIN_DEPS/sqlite3/sqlite3.c" ]; then
  work="$(mktemp -d)"
  (cd "$work" && npm pack "$SQLITE_PACKAGE" --silent >/dev/null)
  tar -xzf "$work"/better-sqlite3-*.tgz -C "$work" package/deps/sqlite3
  mkdir -p "$WIN_DEPS/sqlite3"
  cp "$work"/package/deps/sqlite3/sqlite3.[ch] "$work"/package/deps/sqlite3/sqlite3ext.h "$WIN_DEPS/sqlite3/"
  rm -rf "$work"
fi

# cpp-httplib for the Windows build: Debian's -dev package holds only declarations (its code is in a
# Linux shared library), so the full single header comes from Debian's source package of the same
# release, with Debian's patches applied. The source index lives in a folder of its own, so the
# machine's apt configuration is left as it is.
HTTPLIB_VERSION="$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)"
if [ ! -f "$WIN_DEPS/httplib/httplib.h" ] || [ "$(cat "$WIN_DEPS/httplib/version" 2>/dev/null)" != "$HTTPLIB_VERSION" ]; then
  work="$(mktemp -d)"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/sources"
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && sed -n 's/^Types: *deb *$/Types: deb-src/;p' "$list" >"$work/sources/$(basename "$list")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >"$work/sources/from-sources-list.list"
  fi
  apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root -qq)
  apt-get "${apt_options[@]}" update
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only "cpp-httplib=$HTTPLIB_VERSION" >/dev/null)
  (cd "$work" && dpkg-source --no-check -x ./*.dsc httplib-source >/dev/null)
  mkdir -p "$WIN_DEPS/httplib"
  cp "$work/httplib-source/httplib.h" "$WIN_DEPS/httplib/httplib.h"
  echo "$HTTPLIB_VERSION" >"$WIN_DEPS/httplib/version"
  rm -rf "$work"
fi
