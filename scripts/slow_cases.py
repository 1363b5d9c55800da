#!/usr/bin/env python3
"""Writes tests/slow_cases.txt from the times CTest measured.

CTest keeps every case's average run time in <build>/Testing/Temporary/CTestCostData.txt.
After a whole run of the suite (`ctest --parallel $(nproc)`, as CI runs it), this script
lists the cases that took five seconds or more, so the `slow` label follows what the cases
really cost instead of a list kept by hand.

Usage: scripts/slow_cases.py [build folder] [--seconds N]
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = """# Cases that took five seconds or more in a whole run of the suite under ctest --parallel,
# as "Suite.Case"; they carry the `slow` label. Written by scripts/slow_cases.py from CTest's
# measured times: run the whole suite, then the script, instead of editing this by hand.
"""


def main() -> int:
    Parser = argparse.ArgumentParser()
    Parser.add_argument("build", nargs="?", default=str(ROOT / "build"))
    Parser.add_argument("--seconds", type=float, default=5.0)
    Args = Parser.parse_args()
    Costs = pathlib.Path(Args.build) / "Testing" / "Temporary" / "CTestCostData.txt"
    if not Costs.is_file():
        print(f"No measured times in {Costs}: run the whole suite with ctest first.", file=sys.stderr)
        return 1
    Slow = set()
    for Line in Costs.read_text().splitlines():
        Fields = Line.split()
        if Line.startswith("---") or len(Fields) != 3:
            continue
        Name, _, Seconds = Fields
        # A parameterised case "Prefix/Suite.Case/Param" is labelled by its "Suite.Case".
        Match = re.match(r"^[^/]+/([^/]+)/", Name)
        Bare = Match.group(1) if Match else Name
        if "." in Bare and float(Seconds) >= Args.seconds:
            Slow.add(Bare)
    Out = ROOT / "tests" / "slow_cases.txt"
    Out.write_text(HEADER + "".join(Case + "\n" for Case in sorted(Slow)))
    print(f"{len(Slow)} slow cases written to {Out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
