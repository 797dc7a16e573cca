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
  # libFuzzer: clang 16 is the first Debian 12 clang that compiles libstdc++'s std::expected
  clang-16 libclang-rt-16-dev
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

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_npm_peers
