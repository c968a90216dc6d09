#!/usr/bin/env bash
# The signing step with a throw-away certificate: signs the build's Tessarine.exe, verifies the
# signature, shows that a changed byte breaks it, and that the signed file without its signature
# is the unsigned build byte for byte (so a rebuild checks a signed release). Leaves the signed
# program in BUILD/signing/Tessarine.exe for the test that installs with it.
#
#   signing_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
work="$build/signing"
rm -rf "$work"
mkdir -p "$work"
unsigned="$build/Tessarine.exe"
# Inverts one byte of the code (.text begins at 1024 and is far longer).
flip() { python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[2048] ^= 0xFF; open(sys.argv[1], "wb").write(b)' "$1"; }

# A self-signed code-signing certificate that lives as long as this run.
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tessarine Test Signing" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

TESSARINE_SIGN_CERT="$work/cert.pem" TESSARINE_SIGN_KEY="$work/key.pem" \
    "$source_dir/scripts/sign.sh" "$unsigned" "$work/Tessarine.exe"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/Tessarine.exe" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; echo "FAIL: the signed program does not verify"; exit 1; }
grep -q "Signature verification: ok" "$work/verify.log" ||
    { cat "$work/verify.log"; echo "FAIL: no verified signature"; exit 1; }

# One byte of the code changed after signing: the signature no longer verifies.
cp "$work/Tessarine.exe" "$work/tampered.exe"
flip "$work/tampered.exe"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/tampered.exe" >/dev/null 2>&1; then
    echo "FAIL: a changed program still verifies"; exit 1
fi

# Without its signature, the signed program is the build's own bytes.
osslsigncode remove-signature -in "$work/Tessarine.exe" -out "$work/unsigned.exe" >/dev/null
python3 "$source_dir/packaging/release/pe_compare.py" "$unsigned" "$work/unsigned.exe"

# And the comparison names where two builds differ: a byte of the code changed.
cp "$unsigned" "$work/changed.exe"
flip "$work/changed.exe"
if python3 "$source_dir/packaging/release/pe_compare.py" "$unsigned" "$work/changed.exe" \
        >"$work/compare.log"; then
    echo "FAIL: the comparison found no difference"; exit 1
fi
grep -q "in section .text$" "$work/compare.log" || { cat "$work/compare.log"; exit 1; }
echo "signed, verified and detached: $(sha256sum "$work/Tessarine.exe")"
