#!/usr/bin/env python3
"""The stored form of an access code, for [SYSTEM] AccessCode or AccessCodeLow.

The program compares a typed code, upper-cased, with the value in the
settings file: pbkdf2-sha256$<iterations>$<salt, hex>$<key, hex>, the key
PBKDF2-HMAC-SHA256 of 32 bytes.

    tools/access_code_hash.py CODE [iterations]    # prints the line's value
"""
import hashlib
import os
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    iterations = int(sys.argv[2]) if len(sys.argv) == 3 else 20000
    if not 1 <= iterations <= 1000000:
        sys.exit("iterations: 1 to 1000000")
    salt = os.urandom(16)
    key = hashlib.pbkdf2_hmac("sha256", sys.argv[1].upper().encode(), salt, iterations)
    print(f"pbkdf2-sha256${iterations}${salt.hex()}${key.hex()}")


if __name__ == "__main__":
    main()
