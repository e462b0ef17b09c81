#!/usr/bin/env bash
# Installs, with apt-get, whatever is missing: what building and running needs,
# and with --test also the tools the tests check our outputs with.
# A second run finds everything in place and does nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  flex bison libfl-dev
  libfltk1.3-dev
)

# real tools that read what we write, and the test framework itself
test_packages=(
  libgtest-dev
  xvfb xauth xdotool imagemagick x11-apps
  z3 python3
  berkeley-abc yosys ghdl mono-mcs mono-runtime libsystemc-dev
  texlive-latex-base texlive-latex-recommended texlive-lang-french texlive-fonts-recommended
  libbdd-dev
  gcc ghdl berkeley-abc
  mono-mcs mono-runtime
  fig2dev
  qpdf poppler-utils ghostscript
)

[ "${1:-}" = "--test" ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
