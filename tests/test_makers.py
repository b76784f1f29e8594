"""What the web build makes the page from, on canned input and without
emscripten: program-map.py, which maps where the running program stands
from the tools' text (as web/map.json describes the map), and
highlight.py, which finds the program's own functions in its source."""

import json
import re

import pytest

from harness import SOURCE_DIR, maker

program_map = maker("program-map")
highlight = maker("highlight")
# The page's description of its map, for a small program whose builder is
# main, which draws with step, and whose step compares the length.
DESCRIPTION = {**json.loads((SOURCE_DIR / "web" / "map.json").read_text()),
               "length": {"function": "step", "limit": "most"}, "drawing": {"function": "main", "draws": "step"}}
OWN = DESCRIPTION["dissolved"]["own"]
LIBRARY = DESCRIPTION["dissolved"]["library"]

# A small program as llvm-objdump shows its object: main's wrapper and
# body; two guards in main, one in step (one of its own functions, in an
# anonymous namespace).  main's first block reads the clock and calls
# step, and a header's code inlined there calls endl; its second block
# calls getchar twice and step again.  step compares with a constant.
GUARD_SYMBOLS = """\
00000100 l     O DATA .L__sancov_gen_
00000108 l     O DATA .L__sancov_gen_.1
00000184 l     O DATA .L.str
"""
WRAPPER = """\
00000001 <main>:
; main():
       2:      	call	1
			00000003:  R_WASM_FUNCTION_INDEX_LEB	__original_main+0
"""
MAIN = """\
0000000a <__original_main>:
; /work/src/program.cpp:10
      20:      	i32.const	256
			00000021:  R_WASM_MEMORY_ADDR_SLEB	.L__sancov_gen_+0
      26:      	call	0
			00000027:  R_WASM_FUNCTION_INDEX_LEB	__sanitizer_cov_trace_pc_guard+0
      2a:      	call	8
			0000002b:  R_WASM_FUNCTION_INDEX_LEB	time+0
; /work/src/program.cpp:11
      30:      	call	5
			00000031:  R_WASM_FUNCTION_INDEX_LEB	_ZN12_GLOBAL__N_14stepEv+0
; /usr/lib/emscripten/system/include/libcxx/ostream:99
      40:      	call	6
			00000041:  R_WASM_FUNCTION_INDEX_LEB	_ZNSt3__24endlEv+0
      48:      	i32.const	260
			00000049:  R_WASM_MEMORY_ADDR_SLEB	.L__sancov_gen_+4
      4e:      	call	0
			0000004f:  R_WASM_FUNCTION_INDEX_LEB	__sanitizer_cov_trace_pc_guard+0
; /work/src/program.cpp:12
      50:      	call	7
			00000051:  R_WASM_FUNCTION_INDEX_LEB	getchar+0
      52:      	call	7
			00000053:  R_WASM_FUNCTION_INDEX_LEB	getchar+0
; /work/src/program.cpp:13
      54:      	call	5
			00000055:  R_WASM_FUNCTION_INDEX_LEB	_ZN12_GLOBAL__N_14stepEv+0
"""
STEP = """\
00000060 <_ZN12_GLOBAL__N_14stepEv>:
; /work/src/program.cpp:5
      61:      	i32.const	264
			00000062:  R_WASM_MEMORY_ADDR_SLEB	.L__sancov_gen_.1+0
      66:      	call	0
			00000067:  R_WASM_FUNCTION_INDEX_LEB	__sanitizer_cov_trace_pc_guard+0
      70:      	call	8
			00000071:  R_WASM_FUNCTION_INDEX_LEB	time+0
      72:      	i32.const	44
			00000073:  R_WASM_FUNCTION_INDEX_LEB	__sanitizer_cov_trace_const_cmp4+0
"""
DISASSEMBLY = WRAPPER + MAIN + STEP
# The module's functions, as the linker's symbol map names them.
MODULE = "0:time\n5:main\n6:__original_main\n7:(anonymous namespace)::step()\n8:getchar\n9:std::__2::endl()\n"
DEMANGLED = {"_ZN12_GLOBAL__N_14stepEv": "(anonymous namespace)::step()", "_ZNSt3__24endlEv": "std::__2::endl()",
             "_ZN12_GLOBAL__N_14tidyEv": "(anonymous namespace)::tidy()"}
DWARF = """\
0x0000002a: DW_TAG_variable
              DW_AT_name	("half_table")
              DW_AT_type	(0x0000003f "int[22]")
              DW_AT_location	(DW_OP_addr 0x4220)
"""
FUNCTIONS = {"main": [10, 14], "step": [4, 7], "tidy": [16, 18]}
# Its source, as far as the map reads it: step compares with most on line
# 5, and main compares nothing with it.
TEXT = "\n" * 4 + "    return n <= most;\n" + "\n" * 13


def mapped(module=MODULE, symbols=GUARD_SYMBOLS, disassembly=DISASSEMBLY, dwarf=DWARF, description=DESCRIPTION,
           text=TEXT):
    return program_map.program_map(description, FUNCTIONS, module, symbols, disassembly,
                                   lambda names: {name: DEMANGLED.get(name, name) for name in names},
                                   dwarf, "/build/src/program.cpp", text)


def test_the_map_of_a_small_program():
    # main's body, not its wrapper; each guard's function and the lines of
    # its block's calls, where a call from a header's code inlined there
    # has none; the clock's import; the table as the description names it.
    assert mapped() == {
        "functions": {"6": "main", "7": "step"},
        "guards": [["main", [[0, 10], [7, 11]]], ["main", [[8, 12], [8, 12], [7, 13]]], ["step", [[0, 5]]]],
        "clock": 0,
        "dissolved": DESCRIPTION["dissolved"],
        "table": {**DESCRIPTION["table"], "address": 0x4220, "slots": 22},
        "length": 2,
        "drawing": {"function": "main", "draws": "step", "seed": 10, "first": 11, "again": 13},
    }


# The names that main's body and its wrapper have in a module, and the
# index that the map gives main.
MAINS = {
    "a main without parameters, wrapped": ("5:main\n6:__original_main\n", "6"),
    "a main with parameters, renamed": ("5:main\n6:__main_argc_argv\n", "6"),
    "a main as it is": ("5:main\n", "5"),
}


@pytest.mark.parametrize("names, index", MAINS.values(), ids=MAINS.keys())
def test_main_in_its_forms(names, index):
    module = names + "0:time\n7:(anonymous namespace)::step()\n8:getchar\n"
    assert mapped(module)["functions"] == {index: "main", "7": "step"}


def test_a_callee_dissolved_into_its_caller_is_marked_by_its_kind():
    # One of the program's own (tidy) and a library's (getchar), neither in
    # the module: the page falls back on the first before the second.
    second_getchar = "      52:      	call	7\n			00000053:  R_WASM_FUNCTION_INDEX_LEB	getchar+0"
    disassembly = DISASSEMBLY.replace(second_getchar, second_getchar.replace("getchar+0", "_ZN12_GLOBAL__N_14tidyEv+0"))
    module = MODULE.replace("8:getchar\n", "")
    assert mapped(module, disassembly=disassembly)["guards"][1] == ["main", [[LIBRARY, 12], [OWN, 12], [7, 13]]]


# Builds that give no map that marks all it should: what is changed, and
# what the maker says of it.
UNMAPPABLE = {
    "no guards": (dict(symbols=".L.str\n"), "no coverage guards"),
    "guards not one array": (dict(symbols=GUARD_SYMBOLS.replace("00000108", "0000010c")), "not one array"),
    "a guard without its address": (
        dict(disassembly=DISASSEMBLY.replace("00000062:  R_WASM_MEMORY_ADDR_SLEB	.L__sancov_gen_.1+0", "")),
        "a guard in _ZN12_GLOBAL__N_14stepEv without its address"),
    "a guard outside the program's own functions": (
        dict(disassembly=DISASSEMBLY.replace("<_ZN12_GLOBAL__N_14stepEv>", "<_ZNSt3__24endlEv>")),
        "a guard in std::__2::endl(), not one of the program's own"),
    "a call to its own function from a header's line": (
        dict(disassembly=DISASSEMBLY.replace("_ZNSt3__24endlEv+0", "_ZN12_GLOBAL__N_14stepEv+0")),
        "main's call to (anonymous namespace)::step() has no line"),
    "a table that is no array of int": (dict(dwarf=DWARF.replace("int[22]", "char[22]")),
                                        "half_table, an array of int"),
    "a length compared in two blocks": (
        dict(description={**DESCRIPTION, "length": {"function": "main", "limit": "most"}},
             text="\n" * 9 + "most\n" * 5 + "\n" * 5,
             disassembly=DISASSEMBLY.replace("getchar+0\n", "getchar+0\n      53:      	call	9\n"
                                             "			00000053:  R_WASM_FUNCTION_INDEX_LEB	__sanitizer_cov_trace_const_cmp4+0\n", 1)
             .replace("time+0\n; /work/src/program.cpp:11", "time+0\n      2c:      	call	9\n"
                      "			0000002c:  R_WASM_FUNCTION_INDEX_LEB	__sanitizer_cov_trace_const_cmp4+0\n"
                      "; /work/src/program.cpp:11")),
        "main compares with most in 2 blocks, not in one"),
    "a length compared with another constant": (dict(text=TEXT.replace("most", "least")),
                                                "step compares with most in 0 blocks, not in one"),
    "a builder that draws once": (dict(disassembly=DISASSEMBLY.replace("; /work/src/program.cpp:13\n", "").replace(
        "      54:      	call	5\n			00000055:  R_WASM_FUNCTION_INDEX_LEB	_ZN12_GLOBAL__N_14stepEv+0\n", "")),
        "main reads the clock on lines [10] and calls step on lines [11], not once and twice"),
}


@pytest.mark.parametrize("changed, said", UNMAPPABLE.values(), ids=UNMAPPABLE.keys())
def test_a_build_that_gives_no_whole_map_fails(changed, said):
    with pytest.raises(program_map.Unmappable, match=re.escape(said)):
        mapped(**changed)


# Sources, and the functions found in them with their first and last
# lines, counted from 1.
SOURCES = {
    "after comments": ("// int not_this() {\n/* { ( } */\nint f() {\n    return 0;\n}\n", {"f": (3, 5)}),
    "in a namespace": ("namespace {\n\nint f(int a) {\n    return a;\n}\n\n} // namespace\n"
                       "int g() { return f(1); }\n", {"f": (3, 5), "g": (8, 8)}),
    "in an extern \"C\" block": ('extern "C" {\nvoid f(int *p) {\n    *p = 0;\n}\n}\nint g() {\n}\n',
                                 {"f": (2, 4), "g": (6, 7)}),
    "declared extern \"C\"": ('extern "C" void f(int *p) {\n}\n', {"f": (1, 2)}),
    "main without parameters": ("#include <cstdio>\nint main() {\n    return 0;\n}\n", {"main": (2, 4)}),
    "main with parameters": ("int main(int argc, char *argv[]) {\n    return argc;\n}\n", {"main": (1, 3)}),
    "main with its type behind": ("auto main() -> int {\n    return 0;\n}\n", {"main": (1, 3)}),
    "declarations alone": ("int f();\nstruct s { int g(); };\n", {}),
}


@pytest.mark.parametrize("source, found", SOURCES.values(), ids=SOURCES.keys())
def test_the_programs_functions_are_found_in_its_source(source, found):
    assert highlight.functions(source) == found


def test_each_line_of_the_view_is_the_sources_own_and_names_its_function(tmp_path):
    source = '// A program.\nnamespace {\nint f() {\n    return 1; // "one"\n}\n}\nint main() {\n    return f();\n}\n'
    (tmp_path / "program.cpp").write_text(source)
    highlight.main([str(tmp_path / "program.cpp"), str(tmp_path / "view.json")])
    made = json.loads((tmp_path / "view.json").read_text())
    assert made["functions"] == {"f": [3, 5], "main": [7, 9]}
    assert made["view"].count('class="zeile"') == source.count("\n")
    assert made["view"].count('data-funktion="f"') == 3 and made["view"].count('data-funktion="main"') == 3
