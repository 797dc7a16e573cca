#!/usr/bin/env bash
# Installs every Debian package Vextrel builds, tests and runs with. Safe to run again.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # geometric kernel
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev libocct-ocaf-dev libocct-visualization-dev
  # numerics
  libeigen3-dev libsuitesparse-dev libopenblas-dev libtbb-dev
  # records, text, Unicode
  nlohmann-json3-dev libfmt-dev libicu-dev
  # fonts
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core
  # images, compression, XML, hashing, devices
  libpng-dev libjpeg-dev libwebp-dev libgif-dev zlib1g-dev libpugixml-dev libssl-dev libhidapi-dev
  # SVG rasterising (icons)
  librsvg2-dev
  # window and GPU
  libimgui-dev libstb-dev libglfw3-dev libxi-dev libgl-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils xvfb xauth
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev pngcheck
  # the window tests: a pointer and keys under Xvfb, and Xlib for the close request
  xdotool libx11-dev
  # exact rationals: the reference of the mesher's predicate tests
  libgmp-dev
  # TetGen and gmsh (its program and its API): comparison peers of the volume mesher benchmark only
  tetgen gmsh libgmsh-dev
  # SolveSpace's constraint solver: a comparison peer of the sketch solve benchmark only
  libslvs1-dev
  # Embree 3: a comparison peer of the path tracer benchmark only
  libembree-dev
  # libFuzzer: clang 16 is the first Debian 12 clang that compiles libstdc++'s std::expected; its
  # symbolizer names the frames of a fuzz target's report (an older one prints bare offsets)
  clang-16 libclang-rt-16-dev llvm-16
  # CalculiX: the peer of the FEM solver's cross-check test and benchmark
  calculix-ccx
  # OpenSubdiv: the peer of the subdivision cross-check test and benchmark
  libosd-dev
  # NLopt: the peer of the topology optimisation's MMA cross-check test
  libnlopt-dev
  # the system curl that web requests go through
  curl
  # the file dialog's network places (SFTP, FTP, WebDAV), and the real local servers their tests run
  # against: OpenSSH's sshd, pyftpdlib, nginx with its DAV modules
  libcurl4-openssl-dev openssh-server openssh-client python3-pyftpdlib nginx libnginx-mod-http-dav-ext
  # real readers that check the drawing files the writers make (DXF, PDF, SVG)
  python3-ezdxf qpdf poppler-utils librsvg2-bin
  # the real reader that checks the simulation's VTU result file
  python3-meshio
  # the MCP client the control tests run against the endpoint (npm packages: tests/mcp)
  nodejs
)

# The real outside clients the tests run against our files and endpoints, each folder pinned by its
# package-lock.json: the MCP clients (tests/mcp) and the glTF validator (tests/gltf).
install_npm_peers() {
  local root dir
  root="$(cd "$(dirname "$0")/.." && pwd)"
  if ! command -v npm >/dev/null; then
    echo "install-deps: npm is missing, the MCP client and glTF validator tests cannot run" >&2
    return 0
  fi
  for dir in "$root/tests/mcp" "$root/tests/gltf"; do
    if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  install_npm_peers
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# openssh-server and nginx are here for their programs only: the network place tests start their own
# sshd and nginx on free ports from scratch folders. The system services these packages bring are
# network servers nobody asked for, so a fresh install neither starts them nor enables them at boot.
# Only the packages this run installs are touched: an sshd already there may be how the machine is reached.
servers=()
for p in "${missing[@]}"; do
  case "$p" in
    openssh-server) servers+=(ssh) ;;
    nginx) servers+=(nginx) ;;
  esac
done

# invoke-rc.d and deb-systemd-invoke ask policy-rc.d before starting a service (101: refused). One that
# is already there (a container's) is left alone; the stop below covers whatever it lets start.
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ ${#servers[@]} -gt 0 ] && [ ! -e "$policy" ]; then
  names="${servers[*]}"
  {
    echo '#!/bin/sh'
    echo '# install-deps: no network server starts while it installs (removed when it ends).'
    echo 'case "${1%.*}" in '"${names// /|}"') exit 101 ;; esac'
    echo 'exit 0'
  } | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  own_policy=1
  trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

if [ "$own_policy" -eq 1 ]; then
  "${sudo_cmd[@]}" rm -f "$policy"
  trap - EXIT
fi
for s in "${servers[@]}"; do
  units=("$s.service")
  if [ "$s" = ssh ]; then units+=(ssh.socket); fi
  if [ -d /run/systemd/system ]; then
    "${sudo_cmd[@]}" systemctl stop "${units[@]}" 2>/dev/null || true
  elif [ -x "/etc/init.d/$s" ] && "/etc/init.d/$s" status >/dev/null 2>&1; then
    "${sudo_cmd[@]}" "/etc/init.d/$s" stop >/dev/null || true
  fi
  # update-rc.d removes the init script's links and hands the systemd unit to systemctl.
  "${sudo_cmd[@]}" update-rc.d "$s" disable >/dev/null 2>&1 || true
  if command -v systemctl >/dev/null; then "${sudo_cmd[@]}" systemctl disable --quiet "${units[@]}" 2>/dev/null || true; fi
  echo "install-deps: the $s service is stopped and disabled (the tests start their own)"
done
install_npm_peers
