#!/usr/bin/env python3
"""Fails when a parameterised test case shows its parameter as raw bytes.

Usage: check_test_printers.py <test program> [<test program> ...]

GoogleTest prints a parameter it has no printer for as "N-byte object <..>", which holds
pointer values that differ from build to build and tells the reader nothing. Each program
is asked for its list of cases; every case whose parameter prints so is named, and the
check exits 1. A record used as a parameter needs a PrintTo beside it."""
import os
import subprocess
import sys


def raw_parameters(Program):
    Env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    Listing = subprocess.run([Program, '--gtest_list_tests'], capture_output=True, text=True, env=Env,
                             timeout=120, check=True).stdout
    Found = []
    Suite = ''
    for Line in Listing.splitlines():
        if not Line.startswith(' '):
            Suite = Line.split('#')[0].strip()
        elif 'byte object <' in Line:
            Found.append(Suite + Line.split('#')[0].strip())
    return Found


def main(Programs):
    Bad = []
    for Program in Programs:
        Bad += [f'{os.path.basename(Program)}: {Case}' for Case in raw_parameters(Program)]
    for Line in Bad:
        print(f'{Line}: its parameter prints as raw bytes; give the parameter type a PrintTo')
    print(f'{len(Programs)} test program(s) read, {len(Bad)} case(s) without a printer')
    return 1 if Bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
