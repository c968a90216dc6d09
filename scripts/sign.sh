#!/usr/bin/env bash
# Signs a build of Tessarine.exe with Authenticode (SHA-256), through osslsigncode.
#
#   scripts/sign.sh [IN [OUT]]     IN defaults to build/windows/Tessarine.exe, OUT to
#                                  build/windows/signed/Tessarine.exe
#
# The certificate (PEM, with its chain) and its private key (PEM) are given by path in
# TESSARINE_SIGN_CERT and TESSARINE_SIGN_KEY; TESSARINE_SIGN_KEY_PASSWORD_FILE names a file that
# holds the key's password, and TESSARINE_SIGN_TIMESTAMP a timestamp server (RFC 3161) whose
# countersignature keeps the signature valid after the certificate expires. The unsigned input is
# left as it is: it is what a rebuild gives byte for byte (scripts/reproduce.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
in=${1:-$root/build/windows/Tessarine.exe}
out=${2:-$root/build/windows/signed/Tessarine.exe}
: "${TESSARINE_SIGN_CERT:?give the certificate's path in TESSARINE_SIGN_CERT}"
: "${TESSARINE_SIGN_KEY:?give the private key's path in TESSARINE_SIGN_KEY}"

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
options=(-certs "$TESSARINE_SIGN_CERT" -key "$TESSARINE_SIGN_KEY" -h sha256
         -n "Tessarine Setup $version")
if [ -n "${TESSARINE_SIGN_KEY_PASSWORD_FILE:-}" ]; then
    options+=(-readpass "$TESSARINE_SIGN_KEY_PASSWORD_FILE")
fi
if [ -n "${TESSARINE_SIGN_TIMESTAMP:-}" ]; then
    options+=(-ts "$TESSARINE_SIGN_TIMESTAMP")
fi
mkdir -p "$(dirname "$out")"
rm -f "$out"
osslsigncode sign "${options[@]}" -in "$in" -out "$out" >/dev/null
echo "signed: $out"
