#!/usr/bin/env bash
# Makes the Ed25519 key pair with which an account service signs password-reset receipts,
# and prints the public half for the program's setting "receipt_public_key".
#
#   scripts/make_receipt_key.sh [PRIVATE_KEY_FILE]
#
# The private key is written as PEM (PKCS#8) to PRIVATE_KEY_FILE (default
# ./receipt_signing_key.pem), readable by its owner only; an existing file is never
# replaced. It belongs on the service alone. The service signs the UTF-8 bytes of
# "<email>|<machine_hash>|<verified_at>" (the receipt's own three texts) and sends the
# 64-byte signature as 128 hexadecimal digits in the receipt's "signature".
#
# Standard output carries one line: the public key as 64 lower-case hexadecimal digits.
# Put it into config.json in the data folder of every computer that uses that service:
#   "receipt_public_key": "<the 64 digits>"
# and point the program at the service with TALLOWMERE_SERVICE_BASE_URL.
set -euo pipefail

KEY_FILE="${1:-receipt_signing_key.pem}"

if ! command -v openssl >/dev/null 2>&1; then
  echo "make_receipt_key: the openssl command is needed (Debian package openssl)." >&2
  exit 1
fi
if [ -e "$KEY_FILE" ]; then
  echo "make_receipt_key: $KEY_FILE exists; it is left as it is. Choose another file name." >&2
  exit 1
fi

# Owner-only from the start: the key never exists readable by others.
umask 077
TEMP_FILE="$(mktemp "$(dirname -- "$KEY_FILE")/.receipt_key.XXXXXX")"
trap 'rm -f -- "$TEMP_FILE"' EXIT
openssl genpkey -algorithm ed25519 -out "$TEMP_FILE" 2>/dev/null
# The DER form of an Ed25519 public key ends with the raw 32 bytes.
PUBLIC_HEX="$(openssl pkey -in "$TEMP_FILE" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n')"
if [ "${#PUBLIC_HEX}" -ne 64 ]; then
  echo "make_receipt_key: openssl gave no Ed25519 public key." >&2
  exit 1
fi
# A hard link never replaces a file that appeared meanwhile.
ln -- "$TEMP_FILE" "$KEY_FILE"

echo "Private key written to $KEY_FILE (keep it on the service only)." >&2
echo "Public key for the setting receipt_public_key:" >&2
echo "$PUBLIC_HEX"
