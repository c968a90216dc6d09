#!/usr/bin/env bash
# Installs with apt what building and testing need, when it is missing, and the page-test packages
# from npm. Meant for a Debian 12 machine, as root.
set -euo pipefail

# Each entry is a Debian package and a file that shows it (or an equivalent) is there, so that a
# tool installed another way (Node.js with its own npm, say) is taken as it is.
needs=(
    "cmake:/usr/bin/cmake" "ninja-build:/usr/bin/ninja" "g++:/usr/bin/g++"
    "g++-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-g++-posix"
    "googletest:/usr/src/googletest/CMakeLists.txt"
    "wine:/usr/bin/wine" "wine64:/usr/lib/wine/wine64" "xvfb:/usr/bin/Xvfb" "xauth:/usr/bin/xauth" "x11-utils:/usr/bin/xprop"
    "chromium:/usr/bin/chromium" "nodejs:node" "npm:npm"
    "fonts-noto-cjk:/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
    "clang:/usr/bin/clang++" "libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
    "python3:python3" "zopfli:/usr/bin/zopfli" "zlib1g-dev:/usr/include/zlib.h"
    "python3-yaml:/usr/lib/python3/dist-packages/yaml/__init__.py"
    "python3-jsonschema:/usr/lib/python3/dist-packages/jsonschema/__init__.py"
    "osslsigncode:/usr/bin/osslsigncode" "openssl:/usr/bin/openssl"
)
missing=()
for need in "${needs[@]}"; do
    package=${need%%:*}
    probe=${need#*:}
    if [[ "$probe" == /* ]]; then
        [ -e "$probe" ] && continue
    else
        command -v "$probe" >/dev/null 2>&1 && continue
    fi
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

root=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$root/tests/browser/package.json" ] && [ ! -d "$root/tests/browser/node_modules/playwright-core" ]; then
    (cd "$root/tests/browser" && npm ci --silent --no-audit --no-fund)
fi
