#!/usr/bin/python3
"""Where the running program stands, as the page tells it: a map made from
the same build as the page's WebAssembly, written as JSON.

  {"functions": {index: name}   the program's own functions by their
                                index in the module (the linker's symbol
                                map), main's body as "main";
   "guards": [[name, [[callee, line], ...]], ...]
                                each coverage guard, in the order of the
                                guards in memory: the function it is in,
                                and the calls its block makes, each as the
                                callee's index (-1: a function the
                                optimizer dissolved into its callers) and
                                the line of the call;
   "time": index                time(), the import a clock read calls;
   "table": address             half_table's address in memory,
   "slots": count               and how many ints it holds}

The guards and their calls come from the object's disassembly with its
line table (-g); the table's address from the debug information of a
second link of the same object, which lays out memory as the page's link
does.  The page's own link, without -g, keeps no line table.

  python3 program-map.py --objdump TOOL --cxxfilt TOOL --dwarfdump TOOL
          --object palindrome.cpp.o --symbols palindrome.js.symbols
          --layout palindrome-layout.debug.wasm --source palindrome.cpp
          --source-view palindrome.cpp.json --out map.json

A map that would mark less than it should fails the build instead: no
guards, a guard without its address, guards not in one array, or a call
from one of the program's own functions to another without a line.
"""

import argparse
import json
import os
import re
import subprocess
import sys


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def demangled(cxxfilt, names):
    out = run(cxxfilt, *names).splitlines() if names else []
    return dict(zip(names, out))


# An own function's name, as the symbol map or the demangler gives it.
OWN = re.compile(r"^(?:\(anonymous namespace\)::)?(\w+)\(")


def own_name(name, own):
    if name == "__original_main":
        return "main"
    found = OWN.match(name)
    return found[1] if found and found[1] in own else None


def symbol_map(path):
    """The module's functions, index by name as demangled."""
    indices = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            index, _, name = line.rstrip("\n").partition(":")
            name = re.sub(r"\\([0-9a-f]{2})", lambda hex: chr(int(hex[1], 16)), name)
            indices.setdefault(name, int(index))
    return indices


FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
LINE = re.compile(r"^; (.+):(\d+)$")
GUARD = re.compile(r"R_WASM_MEMORY_ADDR_SLEB\s+(\.L__sancov_gen_[.\d]*)\+(\d+)$")
CALL = re.compile(r"R_WASM_FUNCTION_INDEX_LEB\s+(\S+)\+0$")
SYMBOL = re.compile(r"^([0-9a-f]+) .* (\.L__sancov_gen_[.\d]*)$")


def blocks(objdump, obj, source):
    """Each guard of the object, by its place among the guards, with its
    function (mangled) and its block's calls as (callee, line)."""
    guards_at = {}
    for line in run(objdump, "-t", obj).splitlines():
        found = SYMBOL.match(line)
        if found:
            guards_at[found[2]] = int(found[1], 16)
    if not guards_at:
        sys.exit(f"program-map: {obj} has no coverage guards")
    first = min(guards_at.values())
    found_guards = {}
    function = None
    line_number = None
    pending = None  # a guard's address, until its call
    block = None
    for text in run(objdump, "-d", "-r", "-l", "--no-show-raw-insn", obj).splitlines():
        text = text.strip()
        if found := FUNCTION.match(text):
            function, line_number, block = found[1], None, None
        elif found := LINE.match(text):
            # Lines of a header inlined here say nothing of the program's.
            line_number = int(found[2]) if same_file(found[1], source) else None
        elif found := GUARD.search(text):
            pending = guards_at[found[1]] + int(found[2])
        elif found := CALL.search(text):
            if found[1] == "__sanitizer_cov_trace_pc_guard":
                if pending is None:
                    sys.exit(f"program-map: a guard in {function} without its address")
                block = found_guards[(pending - first) // 4] = (function, [])
                pending = None
            elif block is not None:
                block[1].append((found[1], line_number))
    # (Whether the program has as many, the worker checks as it starts.)
    if sorted(found_guards) != list(range(len(found_guards))):
        sys.exit("program-map: the guards are not one array")
    return [found_guards[number] for number in range(len(found_guards))]


def same_file(named, source):
    """Whether the line table's file is the source, however it names it
    (the compiler may have mapped its folder elsewhere)."""
    return named == source or os.path.basename(named) == os.path.basename(source)


def table(dwarfdump, layout):
    """half_table's address and its number of slots, ints."""
    text = run(dwarfdump, "--name=half_table", layout)
    address = re.findall(r"DW_OP_addr 0x([0-9a-f]+)", text)
    slots = re.findall(r'DW_AT_type\s+\(0x[0-9a-f]+ "int\[(\d+)\]"\)', text)
    if len(address) != 1 or len(slots) != 1:
        sys.exit(f"program-map: half_table, an array of int, is not in {layout}:\n{text}")
    return int(address[0], 16), int(slots[0])


def main():
    options = argparse.ArgumentParser()
    for name in ("objdump", "cxxfilt", "dwarfdump", "object", "symbols", "layout", "source",
                 "source-view", "out"):
        options.add_argument("--" + name, required=True)
    options = options.parse_args()

    with open(options.source_view, encoding="utf-8") as view:
        own = json.load(view)["functions"]
    indices = symbol_map(options.symbols)
    functions = {}
    for name, index in indices.items():
        found = own_name(name, own)
        # main's body, not the wrapper that calls it, where it has one.
        if found and not (name == "main" and "__original_main" in indices):
            functions[str(index)] = found

    guards = blocks(options.objdump, options.object, options.source)
    names = demangled(options.cxxfilt, sorted({name for function, calls in guards
                                                for name in [function] + [c for c, _ in calls]}))
    guard_table = []
    for function, calls in guards:
        name = own_name(names[function], own)
        if name is None:
            sys.exit(f"program-map: a guard in {names[function]}, not one of the program's own functions")
        for callee, line in calls:
            if line is None and own_name(names[callee], own):
                sys.exit(f"program-map: {name}'s call to {names[callee]} has no line in {options.source}")
        # A function the optimizer dissolved into its callers has no index;
        # a call from a header's code inlined here, no line of the program.
        guard_table.append([name, [[indices.get(names[callee], -1), line] for callee, line in calls
                                   if line is not None]])

    result = {
        "functions": functions,
        "guards": guard_table,
        "time": indices["time"],
    }
    result["table"], result["slots"] = table(options.dwarfdump, options.layout)
    with open(options.out, "w", encoding="utf-8") as out:
        json.dump(result, out, separators=(",", ":"))


main()
