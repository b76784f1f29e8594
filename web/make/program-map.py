#!/usr/bin/python3
"""Where the running program stands, as the page tells it: the map made
from the same build as the page's WebAssembly, written as JSON.  What the
map holds, and the names and numbers it uses, web/map.json describes.

The guards and their calls come from the object's disassembly with its
line table (-g); the table's address from the debug information of a
second link of the same object, which lays out memory as the page's link
does.  The page's own link, without -g, keeps no line table.

  python3 program-map.py --objdump TOOL --cxxfilt TOOL --dwarfdump TOOL
          --object palindrome.cpp.o --symbols palindrome.js.symbols
          --layout palindrome-layout.debug.wasm --source palindrome.cpp
          --source-view palindrome.cpp.json --description map.json --out map.json

A map that would mark less than it should fails the build instead: no
guards, a guard without its address, guards not in one array, a guard
outside the program's own functions, a call from one of them to another
without a line, a length compared with its limit in more blocks than one
or in none, or a builder that does not seed once and draw twice.
"""

import argparse
import json
import os
import re
import subprocess
import sys


class Unmappable(Exception):
    """The build gives no map that marks all it should."""


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


# The names that main's body has in a module: __original_main where the
# compiler wraps a main without parameters in one that takes them,
# __main_argc_argv where it renames one that has them, else main.
MAIN_BODIES = ("__original_main", "__main_argc_argv")
# A function's name, as the symbol map or the demangler gives it: its own
# namespaces before it, its parameters after it (none for extern "C").
NAMED = re.compile(r"^(?:(?:\(anonymous namespace\)|\w+)::)*(\w+)(?:\(|$)")


def own_name(name, own):
    """The name of one of the program's own functions (own) that a
    module's or an object's symbol names, else None."""
    if name in MAIN_BODIES:
        return "main"
    if name.startswith(("std::", "__")):
        return None
    found = NAMED.match(name)
    return found[1] if found and found[1] in own else None


def symbol_map(text):
    """The module's functions as the linker's symbol map lists them: index
    by name, demangled."""
    indices = {}
    for line in text.splitlines():
        index, _, name = line.partition(":")
        name = re.sub(r"\\([0-9a-f]{2})", lambda hex: chr(int(hex[1], 16)), name)
        indices.setdefault(name, int(index))
    return indices


def functions(indices, own):
    """The program's own functions by their index; main's body, not the
    wrapper that calls it, where it has one."""
    found = {}
    bodies = any(body in indices for body in MAIN_BODIES)
    for name, index in indices.items():
        if name == "main" and bodies:
            continue
        mine = own_name(name, own)
        if mine:
            found[str(index)] = mine
    return found


FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
LINE = re.compile(r"^; (.+):(\d+)$")
GUARD = re.compile(r"R_WASM_MEMORY_ADDR_SLEB\s+(\.L__sancov_gen_[.\d]*)\+(\d+)$")
CALL = re.compile(r"R_WASM_FUNCTION_INDEX_LEB\s+(\S+)\+0$")
SYMBOL = re.compile(r"^([0-9a-f]+) .* (\.L__sancov_gen_[.\d]*)$")


# The calls that trace a comparison with a constant.
CONSTANT_COMPARISON = re.compile(r"^__sanitizer_cov_trace_const_cmp\d$")


def blocks(symbols, disassembly, source):
    """Each guard of the object, by its place among the guards, with its
    function (as the object names it) and its block's calls as (callee,
    line), a comparison with a constant among them as (None, line);
    symbols and disassembly are objdump's -t and -d -r -l."""
    guards_at = {}
    for line in symbols.splitlines():
        found = SYMBOL.match(line)
        if found:
            guards_at[found[2]] = int(found[1], 16)
    if not guards_at:
        raise Unmappable("the object has no coverage guards")
    first = min(guards_at.values())
    found_guards = {}
    function = None
    line_number = None
    pending = None  # a guard's address, until its call
    block = None
    for text in disassembly.splitlines():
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
                    raise Unmappable(f"a guard in {function} without its address")
                block = found_guards[(pending - first) // 4] = (function, [])
                pending = None
            elif block is not None:
                block[1].append((None if CONSTANT_COMPARISON.match(found[1]) else found[1], line_number))
    # (Whether the program has as many, the worker checks as it starts.)
    if sorted(found_guards) != list(range(len(found_guards))):
        raise Unmappable("the guards are not one array")
    return [found_guards[number] for number in range(len(found_guards))]


def same_file(named, source):
    """Whether the line table's file is the source, however it names it
    (the compiler may have mapped its folder elsewhere)."""
    return named == source or os.path.basename(named) == os.path.basename(source)


def guard_table(guards, names, indices, own, dissolved, source):
    """The map's guards: each with its function's own name, and its calls
    with the callee's index, or dissolved's mark for its kind.  A call from
    a header's code inlined here has no line of the program, and is left
    out."""
    table = []
    for function, calls in guards:
        name = own_name(names[function], own)
        if name is None:
            raise Unmappable(f"a guard in {names[function]}, not one of the program's own functions")
        mapped = []
        for callee, line in calls:
            if callee is None:
                continue
            mine = own_name(names[callee], own)
            if line is None:
                if mine:
                    raise Unmappable(f"{name}'s call to {names[callee]} has no line in {source}")
                continue
            index = indices.get(names[callee])
            if index is None:
                index = dissolved["own" if mine else "library"]
            mapped.append([index, line])
        table.append([name, mapped])
    return table


def length_guard(guards, names, own, length, source):
    """The guard whose block compares the length the program read with a
    constant: the one block of length's function that compares with one on
    a line that names length's limit."""
    first, last = own[length["function"]]
    lines = {number for number in range(first, last + 1) if length["limit"] in source[number - 1]}
    found = [number for number, (name, calls) in enumerate(guards)
             if own_name(names[name], own) == length["function"]
             and any(callee is None and line in lines for callee, line in calls)]
    if len(found) != 1:
        raise Unmappable(f"{length['function']} compares with {length['limit']} in {len(found)} blocks, not in one")
    return found[0]


def drawing_lines(table, drawing, functions, clock):
    """The builder's lines where it seeds from the clock, draws a slot
    first, and draws it again: its one call to the clock, and its two to
    its drawing function, in the order of the source."""
    builder, drawer = drawing["function"], drawing["draws"]
    index = {name: int(number) for number, name in functions.items()}
    calls = [call for name, block in table if name == builder for call in block]
    seeds = sorted({line for callee, line in calls if callee == clock})
    draws = sorted({line for callee, line in calls if callee == index.get(drawer)})
    if len(seeds) != 1 or len(draws) != 2:
        raise Unmappable(f"{builder} reads the clock on lines {seeds} and calls {drawer} on lines {draws}, "
                         "not once and twice")
    return {**drawing, "seed": seeds[0], "first": draws[0], "again": draws[1]}


def table_of(text, name):
    """A table's address and its number of slots, ints, from
    llvm-dwarfdump's --name=NAME."""
    address = re.findall(r"DW_OP_addr 0x([0-9a-f]+)", text)
    slots = re.findall(r'DW_AT_type\s+\(0x[0-9a-f]+ "int\[(\d+)\]"\)', text)
    if len(address) != 1 or len(slots) != 1:
        raise Unmappable(f"{name}, an array of int, is not in the debug information:\n{text}")
    return int(address[0], 16), int(slots[0])


def program_map(description, own, symbols, object_symbols, disassembly, demangle, dwarf, source, text):
    """The map, from the tools' text: the module's symbol map, the object's
    symbols and disassembly, the debug information of the table, and a
    demangle(names) that gives each name as the demangler does; own are
    the program's own functions with their lines, from source, whose text
    is text."""
    indices = symbol_map(symbols)
    guards = blocks(object_symbols, disassembly, source)
    names = demangle(sorted({name for function, calls in guards for name in [function] + [c for c, _ in calls]
                             if name is not None}))
    table = description["table"]
    address, slots = table_of(dwarf, table["name"])
    own_functions = functions(indices, own)
    mapped_guards = guard_table(guards, names, indices, own, description["dissolved"], source)
    clock = indices[description["clock"]]
    return {
        "functions": own_functions,
        "guards": mapped_guards,
        "clock": clock,
        "dissolved": description["dissolved"],
        "table": {**table, "address": address, "slots": slots},
        "length": length_guard(guards, names, own, description["length"], text.splitlines()),
        "drawing": drawing_lines(mapped_guards, description["drawing"], own_functions, clock),
    }


def main():
    options = argparse.ArgumentParser()
    for name in ("objdump", "cxxfilt", "dwarfdump", "object", "symbols", "layout", "source",
                 "source-view", "description", "out"):
        options.add_argument("--" + name, required=True)
    options = options.parse_args()

    with open(options.description, encoding="utf-8") as file:
        description = json.load(file)
    with open(options.source_view, encoding="utf-8") as view:
        own = json.load(view)["functions"]
    with open(options.symbols, encoding="utf-8") as symbols:
        module_symbols = symbols.read()
    with open(options.source, encoding="utf-8") as source:
        text = source.read()

    def demangle(names):
        return dict(zip(names, run(options.cxxfilt, *names).splitlines() if names else []))

    try:
        result = program_map(
            description, own, module_symbols,
            run(options.objdump, "-t", options.object),
            run(options.objdump, "-d", "-r", "-l", "--no-show-raw-insn", options.object),
            demangle, run(options.dwarfdump, f"--name={description['table']['name']}", options.layout),
            options.source, text)
    except Unmappable as fault:
        sys.exit(f"program-map: {fault}")
    with open(options.out, "w", encoding="utf-8") as out:
        json.dump(result, out, separators=(",", ":"))


if __name__ == "__main__":
    main()
