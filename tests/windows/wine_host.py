#!/usr/bin/env python3
"""Runs a module in one of the Windows test hosts under Wine.

    wine_host.py --kind vst3 --bits 64 --host vst3_host.exe --module Quellmark.vst3 --prefix DIR
        (the module file, or a bundle folder: the host loads the module of its architecture,
        Contents/x86_64-win or Contents/x86-win)
    wine_host.py --kind aax --bits 64 --host aax_host.exe --module "Quellmark (64-bit).aaxdll" --prefix DIR

64-bit hosts run under the native wine64. This machine's kernel runs no 32-bit code at all, so
32-bit hosts (--bits 32) run under Debian's 32-bit Wine loader emulated by QEMU's user mode, in
a 64-bit (WoW64) prefix: the folder that scripts/windows/setup-wine32 prepared, named by
$QUELLMARK_WINE32 (scripts/test-windows sets it). $QEMU_I386_CPU, if set, names the CPU that
QEMU emulates (qemu32,-sse3: SSE2 and nothing newer).

The host's own checks must all pass. For the VST3 module, the factory and class records,
parameters, buses and programs that the host prints are also compared with the plug-in's
identity.

The Wine prefix DIR is made on first use and reused afterwards: for 64-bit hosts by wineboot
(headless, no Mono/Gecko prompts), for 32-bit ones as a copy of the prepared WoW64 prefix.
Everything runs under xvfb-run, so no display is needed. Prints one line per check, the host's
own output, and closes with "N passed, N failed".
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

FACTORY = {"vendor": "Orv", "flags": "16"}

CLASS_COMMON = {
    "name": "Quellmark",
    "vendor": "Orv",
    "version": "1.0.1",
    "sdk": "VST 3.7.8",
    "cardinality": "0x7FFFFFFF",
    "flags": "0",
}
# In factory order: category, class id, sub-categories.
CLASSES = [
    ("Audio Module Class", "01EFCDAB8291EBFA4F727673516C6D6B", "Fx|Dynamics"),
    ("Component Controller Class", "01EFCDAB3412CDAB4F727673516C6D6B", "Fx|Dynamics"),
    ("Plugin Compatibility Class", "01EFCDABDEC00DF04F727673516C6D6B", ""),
]

# The processor's 50 parameters plus the wrapper's own host bypass.
PARAMETER_COUNT = 51
# Direction and index, name, channels, type, active by default.
BUSES = [
    ("in", 0, "Input", "2", "main", "1"),
    ("in", 1, "Sidechain", "2", "aux", "1"),
    ("out", 0, "Output", "2", "main", "1"),
]
BYPASS_FLAG = 0x10000
# The controller's one program list: its programs' names, in order.
PROGRAMS = ["Default"]

RECORD = re.compile(r'(\w[\w-]*)=("(?:[^"]*)"|\S+)')


def fields(line):
    return {k: v.strip('"') for k, v in RECORD.findall(line)}


def find_tool(names):
    for name in names:
        path = name if os.path.isabs(name) else shutil.which(name)
        if path and os.access(path, os.X_OK):
            return path
    sys.exit("wine_host: none of %s found (scripts/setup-windows installs wine64)" % names)


class Wine:
    """The loader, server and environment of one architecture's Wine."""

    def __init__(self, bits):
        self.wineserver = find_tool(["/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver", "wineserver"])
        self.extra = {}
        self.template = None
        if bits == 64:
            self.wine = find_tool(["/usr/lib/wine/wine64", "wine64"])
            return
        folder = os.environ.get("QUELLMARK_WINE32", "")
        if not os.path.exists(os.path.join(folder, ".stamp")):
            sys.exit("wine_host: no 32-bit Wine prepared in %r (QUELLMARK_WINE32; scripts/setup-windows "
                     "prepares it, scripts/test-windows names it)" % folder)
        self.wine = os.path.join(folder, "bin", "wine")
        self.template = os.path.join(folder, "prefix")
        self.extra = {
            "WINELOADER": self.wine,
            "WINESERVER": self.wineserver,
            "WINEDLLPATH": os.path.join(folder, "i386root", "usr", "lib", "i386-linux-gnu", "wine"),
        }

    def env(self, prefix):
        env = dict(os.environ)
        env.update(self.extra)
        env.update({
            "WINEPREFIX": prefix,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer dialogs on the first start.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        env.pop("DISPLAY", None)
        return env


def run(command, env, timeout):
    return subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace", timeout=timeout, stdin=subprocess.DEVNULL)


def stop_server(wine, env):
    """Waits for the prefix's wineserver to go away by itself, and ends it if it does not."""
    try:
        run([wine.wineserver, "-w"], env, 120)
    except subprocess.TimeoutExpired:
        run([wine.wineserver, "-k"], env, 60)


def ensure_prefix(wine, xvfb, prefix):
    """Makes the prefix once: a copy of the prepared WoW64 prefix for 32-bit hosts; for 64-bit
    ones a new one, whose first start of Wine can take a minute or more on a slow machine, so it
    gets a long time-out and one retry from scratch."""
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return True
    os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
    shutil.rmtree(prefix, ignore_errors=True)
    if wine.template:
        partial = prefix + ".partial"
        shutil.rmtree(partial, ignore_errors=True)
        copied = subprocess.run(["cp", "-a", wine.template, partial]).returncode == 0
        if copied:
            os.rename(partial, prefix)
        return copied and os.path.exists(os.path.join(prefix, "system.reg"))
    env = wine.env(prefix)
    for attempt in (1, 2):
        shutil.rmtree(prefix, ignore_errors=True)
        try:
            result = run([xvfb, "-a", wine.wine, "wineboot", "--init"], env, 600)
            stop_server(wine, env)
            if os.path.exists(os.path.join(prefix, "system.reg")):
                return True
            print("# wineboot attempt %d failed (exit %d):\n%s" % (attempt, result.returncode, result.stdout[-2000:]))
        except subprocess.TimeoutExpired:
            print("# wineboot attempt %d timed out" % attempt)
            run([wine.wineserver, "-k"], env, 60)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=["vst3", "aax"], required=True)
    parser.add_argument("--bits", type=int, choices=[32, 64], default=64)
    parser.add_argument("--sse2-only", action="store_true",
                        help="the host must run on a CPU that reports SSE2 and no later instruction set")
    parser.add_argument("--host", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--prefix", required=True)
    args = parser.parse_args()

    wine = Wine(args.bits)
    xvfb = find_tool(["xvfb-run"])
    prefix = os.path.abspath(args.prefix)

    results = []

    def check(ok, what):
        results.append(bool(ok))
        print(("ok - " if ok else "FAIL - ") + what)

    def finish():
        print("%d passed, %d failed" % (results.count(True), results.count(False)))
        return 0 if results and all(results) else 1

    check(ensure_prefix(wine, xvfb, prefix), "Wine prefix ready at %s" % prefix)
    if not all(results):
        return finish()

    env = wine.env(prefix)
    cpu = os.environ.get("QEMU_I386_CPU")
    if args.bits == 32:
        print("# 32-bit Wine under QEMU user mode, CPU %s" % (cpu or "QEMU's default"))
    module = "Z:" + os.path.abspath(args.module).replace("/", "\\")
    try:
        host = run([xvfb, "-a", wine.wine, os.path.abspath(args.host), module], env, 600)
    except subprocess.TimeoutExpired:
        check(False, "host finished within 10 minutes")
        run([wine.wineserver, "-k"], env, 60)
        return finish()
    stop_server(wine, env)

    output = host.stdout
    lines = output.splitlines()
    print("# host output:")
    for line in lines:
        print("#   " + line)

    host_failed = [l for l in lines if l.startswith("FAIL - ")]
    host_passed = [l for l in lines if l.startswith("ok - ")]
    check(host.returncode == 0 and not host_failed and host_passed,
          "host ran its %d checks without failure (exit %d)%s"
          % (len(host_passed) + len(host_failed), host.returncode,
             "".join("\n    " + l for l in host_failed)))

    if args.kind == "vst3":
        if os.path.isdir(args.module):
            loaded = next((l[len("module "):] for l in lines if l.startswith("module ")), "")
            folder = "x86_64-win" if args.bits == 64 else "x86-win"
            check(loaded.endswith("\\Contents\\%s\\" % folder + os.path.basename(os.path.normpath(args.module))),
                  "host found the bundle's %d-bit module: %s" % (args.bits, loaded))
        check_vst3_records(lines, check)
        if args.sse2_only:
            cpu = next((fields(l) for l in lines if l.startswith("cpu ")), {})
            later = sorted(k for k, v in cpu.items() if v == "1" and k not in ("sse", "sse2"))
            check(cpu.get("sse2") == "1" and not later,
                  "host ran on a CPU with SSE2 and nothing newer (also reported: %s)" % (later or "none"))
    return finish()


def check_vst3_records(lines, check):
    factory = next((fields(l) for l in lines if l.startswith("factory vendor=")), {})
    for key, want in FACTORY.items():
        check(factory.get(key) == want, "factory %s = %r" % (key, factory.get(key)))
    for key in ("url", "email"):
        check(factory.get(key), "factory %s = %r" % (key, factory.get(key)))

    classes = [fields(l) for l in lines if l.startswith("class[")]
    check(len(classes) == len(CLASSES), "%d classes (want %d)" % (len(classes), len(CLASSES)))
    for index, (category, cid, subcategories) in enumerate(CLASSES):
        record = classes[index] if index < len(classes) else {}
        want = dict(CLASS_COMMON, category=category, cid=cid, subcategories=subcategories)
        wrong = {k: record.get(k) for k, v in want.items() if record.get(k) != v}
        check(not wrong, "class %d %s%s" % (index, category, " differs: %s" % wrong if wrong else ""))

    params = [fields(l) for l in lines if l.startswith("param[")]
    check(len(params) == PARAMETER_COUNT, "%d parameters listed (want %d)" % (len(params), PARAMETER_COUNT))
    bypass = [p.get("title") for p in params if int(p.get("flags", "0"), 16) & BYPASS_FLAG]
    check(bypass == ["Bypass"], "host bypass parameters %s" % bypass)

    seen = []
    for line in lines:
        bus = re.match(r"bus (in|out)\[(\d+)\] ", line)
        if bus:
            f = fields(line)
            seen.append((bus.group(1), int(bus.group(2)), f.get("name"), f.get("channels"),
                         f.get("type"), f.get("default-active")))
    check(seen == BUSES, "buses %s" % seen)

    programs = [fields(l).get("name") for l in lines if l.startswith("program[")]
    check(programs == PROGRAMS, "programs %s" % programs)


if __name__ == "__main__":
    sys.exit(main())
