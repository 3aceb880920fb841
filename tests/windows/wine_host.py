#!/usr/bin/env python3
"""Runs a 64-bit module in one of the Windows test hosts under wine64.

    wine_host.py --kind vst3 --host vst3_host.exe --module Quellmark.vst3 --prefix DIR
        (the module file, or a bundle folder: the host loads its Contents/x86_64-win module)
    wine_host.py --kind aax --host aax_host.exe --module "Quellmark (64-bit).aaxdll" --prefix DIR

The host's own checks must all pass. For the VST3 module, the factory and class records,
parameters and buses that the host prints are also compared with the plug-in's identity.

The Wine prefix DIR is created on first use (headless, no Mono/Gecko prompts) and reused
afterwards. Everything runs under xvfb-run, so no display is needed. Prints one line per
check, the host's own output, and closes with "N passed, N failed".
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


def wine_env(prefix):
    env = dict(os.environ)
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


def stop_server(wineserver, env):
    """Waits for the prefix's wineserver to go away by itself, and ends it if it does not."""
    try:
        run([wineserver, "-w"], env, 120)
    except subprocess.TimeoutExpired:
        run([wineserver, "-k"], env, 60)


def ensure_prefix(wine, wineserver, xvfb, prefix):
    """Creates the prefix once. The first start of Wine can take a minute or more on a
    slow machine, so it gets a long time-out and one retry from scratch."""
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return True
    env = wine_env(prefix)
    for attempt in (1, 2):
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
        try:
            result = run([xvfb, "-a", wine, "wineboot", "--init"], env, 600)
            stop_server(wineserver, env)
            if os.path.exists(os.path.join(prefix, "system.reg")):
                return True
            print("# wineboot attempt %d failed (exit %d):\n%s" % (attempt, result.returncode, result.stdout[-2000:]))
        except subprocess.TimeoutExpired:
            print("# wineboot attempt %d timed out" % attempt)
            run([wineserver, "-k"], env, 60)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=["vst3", "aax"], required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--prefix", required=True)
    args = parser.parse_args()

    wine = find_tool(["/usr/lib/wine/wine64", "wine64"])
    wineserver = find_tool(["/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver", "wineserver"])
    xvfb = find_tool(["xvfb-run"])
    prefix = os.path.abspath(args.prefix)

    results = []

    def check(ok, what):
        results.append(bool(ok))
        print(("ok - " if ok else "FAIL - ") + what)

    def finish():
        print("%d passed, %d failed" % (results.count(True), results.count(False)))
        return 0 if results and all(results) else 1

    check(ensure_prefix(wine, wineserver, xvfb, prefix), "Wine prefix ready at %s" % prefix)
    if not all(results):
        return finish()

    env = wine_env(prefix)
    module = "Z:" + os.path.abspath(args.module).replace("/", "\\")
    try:
        host = run([xvfb, "-a", wine, os.path.abspath(args.host), module], env, 600)
    except subprocess.TimeoutExpired:
        check(False, "host finished within 10 minutes")
        run([wineserver, "-k"], env, 60)
        return finish()
    stop_server(wineserver, env)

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
            check(loaded.endswith("\\Contents\\x86_64-win\\" + os.path.basename(os.path.normpath(args.module))),
                  "host found the bundle's 64-bit module: %s" % loaded)
        check_vst3_records(lines, check)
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
