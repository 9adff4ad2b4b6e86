#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, when run as root and
# something is missing. Otherwise only reports what is missing.
set -euo pipefail

packages=(clang libclang-rt-dev cmake ninja-build g++-multilib libgtest-dev
          libbenchmark-dev binutils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "missing packages (run as root to install them): ${missing[*]}" >&2
  exit 1
fi
