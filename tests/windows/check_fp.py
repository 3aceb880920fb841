#!/usr/bin/env python3
"""Checks that the 32-bit Windows DSP code does its floating point in SSE2, not on the x87 unit.

    check_fp.py --objdump i686-w64-mingw32-objdump --denormals OBJECT OBJECT...

Reads the object files of the signal path (the plug-in's engine and the framework's DSP and
audio modules), which still carry their symbols, unlike the stripped module:

  - no x87 arithmetic or comparison anywhere (loads and stores of the x87 stack remain: the
    32-bit calling convention returns float and double values there, and 64-bit integers are
    converted through it);
  - SSE arithmetic present, so that the first check is not passed by an empty reading;
  - every function that reads or writes SSE data on its stack with an instruction that needs
    16-byte alignment realigns the stack on entry (a 32-bit host may call with 4-byte alignment);
  - the denormal guard (JUCE's ScopedNoDenormals, in the object given with --denormals) sets
    the SSE control register, which it does only when JUCE is compiled for SSE.

Prints one line per check and closes with "N passed, N failed".
"""

import argparse
import re
import subprocess
import sys

X87_ARITHMETIC = re.compile(
    r"^(f(add|sub|subr|mul|div|divr)p?|fi(add|sub|subr|mul|div|divr)|fsqrt|fprem1?|frndint|fscale"
    r"|fxtract|fabs|fchs|fu?comi?p{0,2}|ficomp?|ftst|fsin|fcos|fsincos|fptan|fpatan|f2xm1|fyl2x(p1)?)[slt]?$")
SSE_ARITHMETIC = re.compile(r"^(add|sub|mul|div|min|max|sqrt)(ss|sd|ps|pd)$")
NEEDS_ALIGNED_MEMORY = re.compile(
    r"^(movaps|movapd|movdqa|movntps|movntpd|movntdq"
    r"|(add|sub|mul|div|max|min|and|andn|or|xor|sqrt|rcp|rsqrt|cmp[a-z]*|unpckl|unpckh|shuf|hadd|hsub|addsub)(ps|pd))$")
STACK_OPERAND = re.compile(r"\(%(esp|ebp)[,)]")
REALIGNMENT = re.compile(r"^\$0xfffffff0,%esp$")


def functions_of(objdump, path):
    """{function name: [(mnemonic, operands)]} from the disassembly of one object file."""
    run = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("%s -d %s failed: %s" % (objdump, path, run.stderr.strip()))
    functions = {}
    current = None
    for line in run.stdout.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if header:
            current = functions.setdefault(header.group(1), [])
            continue
        instruction = re.match(r"^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$", line)
        if instruction and current is not None:
            current.append((instruction.group(1), instruction.group(2).strip()))
    return functions


def called(operands):
    target = re.search(r"<([^>+]+)>", operands)
    return target.group(1) if target else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    parser.add_argument("--denormals", required=True, help="the object holding juce::ScopedNoDenormals")
    parser.add_argument("objects", nargs="+")
    args = parser.parse_args()

    results = []

    def check(ok, what):
        results.append(ok)
        print(("ok - " if ok else "FAIL - ") + what)

    x87 = []
    sse = 0
    unaligned = []
    for path in args.objects:
        for name, instructions in functions_of(args.objdump, path).items():
            x87 += ["%s: %s in %s" % (path.rsplit("/", 1)[-1], mnemonic, name)
                    for mnemonic, _ in instructions if X87_ARITHMETIC.match(mnemonic)]
            sse += sum(1 for mnemonic, _ in instructions if SSE_ARITHMETIC.match(mnemonic))
            needs_alignment = any(NEEDS_ALIGNED_MEMORY.match(m) and STACK_OPERAND.search(o) for m, o in instructions)
            realigns = any(m == "and" and REALIGNMENT.match(o) for m, o in instructions)
            if needs_alignment and not realigns:
                unaligned.append(name)

    check(not x87, "no x87 arithmetic in %d objects%s" % (len(args.objects), "".join("\n    " + i for i in x87[:20])))
    check(sse > 0, "SSE arithmetic: %d instructions" % sse)
    check(not unaligned, "functions with aligned SSE stack accesses realign the stack%s"
          % "".join("\n    " + f for f in unaligned[:20]))

    # ScopedNoDenormals' constructor, with the functions it calls in the same object.
    functions = functions_of(args.objdump, args.denormals)
    constructors = [n for n in functions if re.search(r"ScopedNoDenormalsC[12]E", n)]
    reached = []
    for name in constructors:
        reached += functions[name]
        for mnemonic, operands in functions[name]:
            if mnemonic.startswith("call") and called(operands) in functions:
                reached += functions[called(operands)]
    found = sorted({m for m, _ in reached} & {"stmxcsr", "ldmxcsr"})
    check(bool(constructors) and len(found) == 2,
          "ScopedNoDenormals reads and sets the SSE control register (%s)"
          % ((", ".join(found) or "neither") if constructors else "constructor not found"))

    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
