#!/usr/bin/env python3
"""Inspects a built Windows plug-in module without running it.

    check_pe.py --kind vst3 --bits 32 MODULE [--objdump i686-w64-mingw32-objdump]

Reads the PE file itself (headers, export and import directories, the version resource)
and cross-checks the exports, module name and imports against `objdump -p`. For 32-bit
modules the entry points that must "return true" are also disassembled, and their stdcall
entry points must remove their own arguments (the Wine checks run them too, but a caller there
may not notice a wrong stack); in the 64-bit VST3 module the code on AVX (ymm) and AVX-512 (zmm)
registers is looked for: the kernels of the wider instruction sets, which the module picks at
run time. Prints one line per check and closes with "N passed, N failed".
"""

import argparse
import re
import struct
import subprocess
import sys

# Expected identity of each module kind. The version block is the same for all of them.
VERSION_STRINGS = {
    "CompanyName": "Orv",
    "FileDescription": "OrvCompressor",
    "FileVersion": "1.0.1",
    "ProductName": "OrvCompressor",
    "ProductVersion": "1.0.1",
}
FIXED_VERSION = {
    "file_version": (1, 0, 1, 0),
    "product_version": (0, 0, 0, 0),
    "file_flags": 0,
    "file_os": 0x00040004,  # VOS_NT_WINDOWS32
    "file_type": 2,  # VFT_DLL
    "file_subtype": 0,
    "file_date": 0,
}

MODULES = {
    ("vst3", 32): {
        "machine": 0x14C,
        "magic": 0x10B,
        "name": "Quellmark (32-bit).dll",
        "exports": {"GetPluginFactory", "_GetPluginFactory@0", "InitDll", "ExitDll"},
        "same_function": [("GetPluginFactory", "_GetPluginFactory@0")],
        "return_true": ["InitDll", "ExitDll"],
        "callee_pops": {},
    },
    ("vst3", 64): {
        "machine": 0x8664,
        "magic": 0x20B,
        "name": "Quellmark (64-bit).dll",
        "exports": {"GetPluginFactory", "InitDll", "ExitDll"},
        "same_function": [],
        "return_true": [],
        "callee_pops": {},
        # The kernels for the wider sets, picked at run time where the CPU has them.
        "vector_registers": ["ymm", "zmm"],
    },
    ("aax", 32): {
        "machine": 0x14C,
        "magic": 0x10B,
        "name": "Quellmark (32-bit).aaxdll",
        "exports": {
            "_ACFRegisterPlugin@8",
            "_ACFRegisterComponent@12",
            "_ACFGetClassFactory@16",
            "_ACFCanUnloadNow@4",
            "_ACFStartup@4",
            "_ACFShutdown@4",
            "_ACFGetSDKVersion@4",
        },
        "same_function": [],
        "return_true": [],
        # __stdcall: the callee removes its arguments, as many bytes as the name says.
        "callee_pops": {
            "_ACFRegisterPlugin@8": 8,
            "_ACFRegisterComponent@12": 12,
            "_ACFGetClassFactory@16": 16,
            "_ACFCanUnloadNow@4": 4,
            "_ACFStartup@4": 4,
            "_ACFShutdown@4": 4,
            "_ACFGetSDKVersion@4": 4,
        },
    },
    ("aax", 64): {
        "machine": 0x8664,
        "magic": 0x20B,
        "name": "Quellmark (64-bit).aaxdll",
        "exports": {
            "ACFRegisterPlugin",
            "ACFRegisterComponent",
            "ACFGetClassFactory",
            "ACFCanUnloadNow",
            "ACFStartup",
            "ACFShutdown",
            "ACFGetSDKVersion",
        },
        "same_function": [],
        "return_true": [],
        "callee_pops": {},
    },
}

# DLLs that ship with every Windows installation. Anything else (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll, zlib1.dll, libpng16.dll, ...) would have to be
# installed next to the plug-in and is refused.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "d2d1.dll", "d3d11.dll",
    "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "opengl32.dll", "rpcrt4.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "uuid.dll", "version.dll", "winhttp.dll", "wininet.dll",
    "winmm.dll", "ws2_32.dll", "wsock32.dll",
}

RT_VERSION = 16


class PeFile:
    """Just enough of the PE/COFF format for the checks."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, nsections, _, _, _, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        dirs = opt + (96 if self.magic == 0x10B else 112)
        ndirs = struct.unpack_from("<I", data, dirs - 4)[0]
        self.directories = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(ndirs)]
        self.sections = []
        table = opt + opt_size
        for i in range(nsections):
            name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), vaddr, max(vsize, rsize), raddr, rsize))

    def offset(self, rva):
        for _, vaddr, size, raddr, rsize in self.sections:
            if vaddr <= rva < vaddr + size:
                if rva - vaddr >= rsize:
                    raise ValueError("RVA 0x%x is not backed by file data" % rva)
                return raddr + rva - vaddr
        raise ValueError("RVA 0x%x is outside every section" % rva)

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def exports(self):
        """Returns (module name, {export name: function RVA})."""
        rva, size = self.directories[0]
        if size == 0:
            return None, {}
        d = self.offset(rva)
        (_, _, _, _, name_rva, _, nfuncs, nnames, funcs, names,
         ordinals) = struct.unpack_from("<IIHHIIIIIII", self.data, d)
        result = {}
        for i in range(nnames):
            name = self.cstring(struct.unpack_from("<I", self.data, self.offset(names) + 4 * i)[0])
            ordinal = struct.unpack_from("<H", self.data, self.offset(ordinals) + 2 * i)[0]
            result[name] = struct.unpack_from("<I", self.data, self.offset(funcs) + 4 * ordinal)[0]
        return self.cstring(name_rva), result

    def export_count(self):
        rva, size = self.directories[0]
        if size == 0:
            return 0
        return struct.unpack_from("<I", self.data, self.offset(rva) + 20)[0]

    def imports(self):
        rva, size = self.directories[1]
        names = []
        if size == 0:
            return names
        d = self.offset(rva)
        while True:
            lookup, _, _, name_rva, thunk = struct.unpack_from("<IIIII", self.data, d)
            if lookup == 0 and name_rva == 0 and thunk == 0:
                return names
            names.append(self.cstring(name_rva))
            d += 20

    def resource(self, type_id):
        """Returns [(name id, language id, bytes)] of one resource type."""
        base_rva, size = self.directories[2]
        if size == 0:
            return []
        base = self.offset(base_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield ident, target

        found = []
        for ident, target in entries(0):
            if ident != type_id or not target & 0x80000000:
                continue
            for name, target2 in entries(target & 0x7FFFFFFF):
                for lang, leaf in entries(target2 & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(data_rva)
                    found.append((name, lang, self.data[start:start + data_size]))
        return found


def parse_version_node(blob, at):
    """One node of a VS_VERSIONINFO tree: (key, value, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", blob, at)
    end = at + length
    key_start = at + 6
    key_end = key_start
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[key_start:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if value_type == 1:  # text, length in characters including the terminator
        raw = blob[pos:pos + 2 * value_length]
        value = raw.decode("utf-16-le").rstrip("\0")
        pos += 2 * value_length
    else:
        value = blob[pos:pos + value_length]
        pos += value_length
    pos = (pos + 3) & ~3
    children = []
    while pos < end:
        child = parse_version_node(blob, pos)
        children.append(child)
        pos = (child[3] + 3) & ~3
    return key, value, children, end


def read_version_block(blob):
    key, fixed, children, _ = parse_version_node(blob, 0)
    info = {"root_key": key, "tables": {}, "translations": []}
    (signature, _, fv_ms, fv_ls, pv_ms, pv_ls, mask, flags, os_, ftype, subtype, date_ms,
     date_ls) = struct.unpack_from("<13I", fixed)
    info["signature"] = signature
    info["fixed"] = {
        "file_version": (fv_ms >> 16, fv_ms & 0xFFFF, fv_ls >> 16, fv_ls & 0xFFFF),
        "product_version": (pv_ms >> 16, pv_ms & 0xFFFF, pv_ls >> 16, pv_ls & 0xFFFF),
        "file_flags": flags & mask,
        "file_os": os_,
        "file_type": ftype,
        "file_subtype": subtype,
        "file_date": (date_ms << 32) | date_ls,
    }
    for child_key, _, grandchildren, _ in children:
        if child_key == "StringFileInfo":
            for table_key, _, strings, _ in grandchildren:
                info["tables"][table_key] = {k: v for k, v, _, _ in strings}
        elif child_key == "VarFileInfo":
            for var_key, value, _, _ in grandchildren:
                if var_key == "Translation":
                    info["translations"] += [struct.unpack_from("<HH", value, i)
                                             for i in range(0, len(value), 4)]
    return info


def objdump_view(objdump, path):
    """Export names, module name and imported DLLs as objdump -p prints them."""
    run = subprocess.run([objdump, "-p", path], capture_output=True, text=True, errors="replace")
    if run.returncode != 0:
        return None, set(), []
    text = run.stdout
    name = re.search(r"^Name\s+[0-9a-f]+\s+(.*)$", text, re.M)
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\s+\[\s*\d+\] .*\n)*)", text)
    exports = set(re.findall(r"\]\s+(\S+)\s*$", table.group(1), re.M)) if table else set()
    dlls = re.findall(r"^\s*DLL Name: (.*)$", text, re.M)
    return (name.group(1).strip() if name else None), exports, dlls


def registers_used(objdump, path, names):
    """Which of the register kinds (ymm, zmm) the module's code uses anywhere."""
    found = set()
    with subprocess.Popen([objdump, "-d", "--no-show-raw-insn", path], stdout=subprocess.PIPE,
                          text=True, errors="replace") as disassembly:
        for line in disassembly.stdout:
            found.update(n for n in names if "%" + n in line)
            if len(found) == len(names):
                disassembly.kill()
                break
    return found


def disassemble(objdump, path, image_base, rva, count=4, length=16):
    out = subprocess.run(
        [objdump, "-d", "--no-show-raw-insn", "--start-address=0x%x" % (image_base + rva),
         "--stop-address=0x%x" % (image_base + rva + length), path],
        capture_output=True, text=True).stdout
    lines = re.findall(r"^\s*[0-9a-f]+:\s+(.*)$", out, re.M)
    return [re.sub(r"\s+", " ", l).strip() for l in lines[:count]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=["vst3", "aax"], required=True)
    parser.add_argument("--bits", type=int, choices=[32, 64], required=True)
    parser.add_argument("--objdump", default=None)
    parser.add_argument("module")
    args = parser.parse_args()
    expected = MODULES[(args.kind, args.bits)]
    objdump = args.objdump or ("i686" if args.bits == 32 else "x86_64") + "-w64-mingw32-objdump"

    results = []

    def check(ok, what):
        results.append(ok)
        print(("ok - " if ok else "FAIL - ") + what)

    with open(args.module, "rb") as f:
        pe = PeFile(f.read())

    print("module %s" % args.module)
    check(pe.machine == expected["machine"] and pe.magic == expected["magic"],
          "machine 0x%x, optional header 0x%x (want 0x%x, 0x%x)"
          % (pe.machine, pe.magic, expected["machine"], expected["magic"]))
    check(pe.characteristics & 0x2000 != 0, "file is a DLL (characteristics 0x%04x)" % pe.characteristics)

    name, exports = pe.exports()
    check(name == expected["name"], "module name %r" % name)
    check(set(exports) == expected["exports"] and pe.export_count() == len(expected["exports"]),
          "exports exactly %s (found %s, %d address entries)"
          % (sorted(expected["exports"]), sorted(exports), pe.export_count()))
    for a, b in expected["same_function"]:
        check(a in exports and exports.get(a) == exports.get(b),
              "%s and %s name the same function (RVA 0x%x)" % (a, b, exports.get(a, 0)))

    dlls = pe.imports()
    foreign = [d for d in dlls if d.lower() not in SYSTEM_DLLS]
    check(dlls and not foreign, "imports system DLLs only: %s%s"
          % (", ".join(dlls), "; not system: %s" % foreign if foreign else ""))

    od_name, od_exports, od_dlls = objdump_view(objdump, args.module)
    check(od_name == name and od_exports == set(exports) and od_dlls == dlls,
          "objdump -p agrees on module name, exports and imports")

    # What a caller of the 32-bit entry points relies on, read from the instructions.
    image_base = struct.unpack_from("<I", pe.data, struct.unpack_from("<I", pe.data, 0x3C)[0] + 24 + 28)[0]
    for entry in expected["return_true"]:
        code = disassemble(objdump, args.module, image_base, exports.get(entry, 0), 2)
        check(code[:2] == ["mov $0x1,%eax", "ret"], "%s is `return true`: %s" % (entry, " ; ".join(code)))
    for entry, pops in sorted(expected["callee_pops"].items()):
        code = disassemble(objdump, args.module, image_base, exports.get(entry, 0), 64, 128)
        first_ret = next((c for c in code if c.startswith("ret")), None)
        check(first_ret == "ret $0x%x" % pops,
              "%s returns with `ret $0x%x` (first return: %s)" % (entry, pops, first_ret))

    if expected.get("vector_registers"):
        wanted = expected["vector_registers"]
        found = registers_used(objdump, args.module, wanted)
        check(found == set(wanted), "code on %s registers: %s" % (", ".join(wanted), sorted(found)))

    versions = pe.resource(RT_VERSION)
    check(len(versions) == 1, "one version resource (found %d)" % len(versions))
    if versions:
        _, language, blob = versions[0]
        info = read_version_block(blob)
        print("version resource language 0x%04x" % language)
        check(info["root_key"] == "VS_VERSION_INFO" and info["signature"] == 0xFEEF04BD,
              "VS_VERSION_INFO with fixed-info signature 0x%08x" % info["signature"])
        for field, want in FIXED_VERSION.items():
            got = info["fixed"][field]
            check(got == want, "fixed %s = %s" % (field, "0x%x" % got if isinstance(got, int) else got))
        check(list(info["tables"]) == ["040904E4"], "string tables %s" % list(info["tables"]))
        table = info["tables"].get("040904E4", {})
        for key, want in VERSION_STRINGS.items():
            check(table.get(key) == want, "%s = %r" % (key, table.get(key)))
        check(bool(table.get("LegalCopyright")), "LegalCopyright = %r" % table.get("LegalCopyright"))
        check(set(table) == set(VERSION_STRINGS) | {"LegalCopyright"}, "string keys %s" % sorted(table))
        check(info["translations"] == [(0x0409, 1252)],
              "translation %s" % ["0x%04x/%d" % t for t in info["translations"]])

    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
