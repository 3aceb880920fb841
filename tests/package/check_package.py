#!/usr/bin/env python3
"""Checks a release archive written by scripts/package from a finished build.

    check_package.py --kind linux --version V --linux-build DIR --work DIR
    check_package.py --kind windows --version V --windows-build DIR --work DIR [--unpack DIR]

Runs scripts/package for the one archive three times: twice as a user does (the two archives
must be the same bytes) and once with SOURCE_DATE_EPOCH set (every entry must carry that time).
Then reads the archive: its name and version, its listing (names, order, kinds, modes, owners,
times, compression), its install text, and its files, which must be the built ones byte for byte.
With --unpack, the archive is unpacked into that folder (emptied first) for further checks.
Prints one line per check and closes with "N passed, N failed".
"""

import argparse
import calendar
import gzip
import os
import shutil
import subprocess
import sys
import tarfile
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = os.path.join(REPO, "scripts", "package")

# A time to ask for, in whole even seconds so that a zip can hold it exactly.
FIXED_TIME = 1700000000

results = []


def check(ok, what):
    results.append(bool(ok))
    print(("ok - " if ok else "FAIL - ") + what)
    return ok


def run_package(args, out, epoch=None):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    shutil.rmtree(out, ignore_errors=True)
    command = [PACKAGE, "--only", args.kind, "--out", out]
    command += ["--linux-build", args.linux_build] if args.kind == "linux" else ["--windows-build", args.windows_build]
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    check(run.returncode == 0, "scripts/package --only %s%s (exit %d)%s"
          % (args.kind, "" if epoch is None else " with SOURCE_DATE_EPOCH=%d" % epoch, run.returncode,
             ("\n" + run.stdout + run.stderr) if run.returncode else ""))
    return sorted(os.listdir(out)) if os.path.isdir(out) else []


def read(path):
    with open(path, "rb") as f:
        return f.read()


# What each archive holds: (name inside the top folder, kind, mode, the built file it copies).
def expected_linux(args):
    so = os.path.join(args.linux_build, "Quellmark_artefacts", "Release", "VST3", "Quellmark.vst3",
                      "Contents", "x86_64-linux", "Quellmark.so")
    return "linux-x86_64.tar.gz", [
        ("", "dir", 0o755, None),
        ("INSTALL.txt", "file", 0o644, None),
        ("Quellmark.vst3/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/x86_64-linux/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/x86_64-linux/Quellmark.so", "file", 0o755, so),
    ]


def expected_windows(args):
    d = os.path.join(args.windows_build, "deliverables")
    return "windows.zip", [
        ("", "dir", 0o755, None),
        ("INSTALL.txt", "file", 0o644, None),
        ("Quellmark (32-bit).aaxdll", "file", 0o644, os.path.join(d, "Quellmark (32-bit).aaxdll")),
        ("Quellmark.vst3/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/x86-win/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/x86-win/Quellmark.vst3", "file", 0o644,
         os.path.join(d, "Quellmark.vst3", "Contents", "x86-win", "Quellmark.vst3")),
        ("Quellmark.vst3/Contents/x86_64-win/", "dir", 0o755, None),
        ("Quellmark.vst3/Contents/x86_64-win/Quellmark.vst3", "file", 0o644,
         os.path.join(d, "Quellmark.vst3", "Contents", "x86_64-win", "Quellmark.vst3")),
    ]


def listing(path, kind):
    """[(name, kind, mode, time, data)] in archive order, plus the format's own findings."""
    entries, notes = [], []
    if kind == "linux":
        with open(path, "rb") as f:
            header = f.read(10)
        # gzip: FLG without FNAME (0x08), MTIME 0
        notes.append((header[:3] == b"\x1f\x8b\x08" and header[3] & 0x08 == 0 and header[4:8] == b"\0\0\0\0",
                      "gzip header without a file name or time (%s)" % header.hex()))
        with tarfile.open(path, "r:gz") as tar:
            owners = set()
            for info in tar.getmembers():
                owners.add((info.uid, info.gid, info.uname, info.gname))
                data = tar.extractfile(info).read() if info.isfile() else None
                name = info.name + ("/" if info.isdir() else "")
                entries.append((name, "dir" if info.isdir() else "file" if info.isfile() else "other",
                                info.mode, info.mtime, data))
            notes.append((owners == {(0, 0, "", "")}, "every entry owned by 0:0 without names: %s" % owners))
    else:
        with zipfile.ZipFile(path) as z:
            systems, methods = set(), set()
            for info in z.infolist():
                mode = info.external_attr >> 16
                is_dir = info.is_dir()
                systems.add(info.create_system)
                methods.add((is_dir, info.compress_type))
                when = calendar.timegm(info.date_time + (0, 0, 0))
                entries.append((info.filename, "dir" if is_dir else "file", mode & 0o7777, when,
                                None if is_dir else z.read(info)))
            notes.append((systems == {3}, "every entry made on Unix, so that its mode is read (%s)" % systems))
            notes.append((methods <= {(True, zipfile.ZIP_STORED), (False, zipfile.ZIP_DEFLATED)},
                          "folders stored, files deflated (%s)" % sorted(methods)))
    return entries, notes


def check_install_text(text, kind, version):
    if kind == "windows":
        check("\r\n" in text and "\n" not in text.replace("\r\n", ""), "install text has Windows line ends")
        wanted = ["Quellmark %s for Windows" % version, r"C:\Program Files\Common Files\VST3",
                  r"C:\Program Files (x86)\Common Files\VST3", r"Contents\x86_64-win\Quellmark.vst3",
                  r"Contents\x86-win\Quellmark.vst3", "Quellmark (32-bit).aaxdll", "no 64-bit AAX module"]
    else:
        check("\r" not in text, "install text has Unix line ends")
        wanted = ["Quellmark %s for Linux" % version, "~/.vst3", "/usr/lib/vst3", "cp -R Quellmark.vst3"]
    words = " ".join(text.split())
    for phrase in wanted:
        check(phrase in words, "install text says %r" % phrase)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=["linux", "windows"], required=True)
    parser.add_argument("--version", required=True, help="the CMake project version")
    parser.add_argument("--linux-build")
    parser.add_argument("--windows-build")
    parser.add_argument("--work", required=True)
    parser.add_argument("--unpack")
    args = parser.parse_args()

    suffix, expected = expected_linux(args) if args.kind == "linux" else expected_windows(args)
    top = "Quellmark-%s-%s" % (args.version, suffix.split(".")[0])
    name = "Quellmark-%s-%s" % (args.version, suffix)

    first = run_package(args, os.path.join(args.work, "first"))
    second = run_package(args, os.path.join(args.work, "second"))
    dated = run_package(args, os.path.join(args.work, "dated"), FIXED_TIME)
    if not check(first == second == dated == [name], "each run writes exactly %s: %s" % (name, first)):
        return finish()

    path = os.path.join(args.work, "first", name)
    check(read(path) == read(os.path.join(args.work, "second", name)),
          "two runs write the same bytes (%d)" % os.path.getsize(path))

    entries, notes = listing(path, args.kind)
    for ok, what in notes:
        check(ok, what)

    want_names = [top + "/" + e[0] for e in expected]
    names = [e[0] for e in entries]
    check(names == want_names, "entries in this order: %s%s"
          % (want_names, "" if names == want_names else "; found %s" % names))

    found = {e[0]: e for e in entries}
    for rel, kind, mode, source in expected:
        entry = found.get(top + "/" + rel)
        if entry is None:
            continue
        check(entry[1] == kind and entry[2] == mode,
              "%s is a %s of mode %o (found %s %o)" % (rel or top + "/", kind, mode, entry[1], entry[2]))
        if source is not None:
            check(entry[4] == read(source), "%s holds the built %s" % (rel, source))

    times = {e[3] for e in entries}
    check(len(times) == 1, "every entry carries one time: %s" % sorted(times))
    dated_entries, _ = listing(os.path.join(args.work, "dated", name), args.kind)
    dated_times = {e[3] for e in dated_entries}
    check(dated_times == {FIXED_TIME}, "with SOURCE_DATE_EPOCH=%d every entry carries it: %s"
          % (FIXED_TIME, sorted(dated_times)))

    install = found.get(top + "/INSTALL.txt")
    if install is not None:
        check_install_text(install[4].decode("utf-8"), args.kind, args.version)

    if args.unpack:
        shutil.rmtree(args.unpack, ignore_errors=True)
        os.makedirs(args.unpack)
        if args.kind == "windows":
            with zipfile.ZipFile(path) as z:
                z.extractall(args.unpack)
        else:
            with tarfile.open(path, "r:gz") as tar:
                tar.extractall(args.unpack)
        check(os.path.isdir(os.path.join(args.unpack, top)), "unpacked into %s" % args.unpack)

    return finish()


def finish():
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
