"""Configured for compilers not at hand here, the build asks of them what
its docs say: options that do not fit a compiler stop at configure time,
Visual Studio links its runtime into the program, and a Mac's download
has the name the learners' text gives.  These promises reach users whose
compilers no test here can run, so they are read from what CMake itself
says of the configured build."""

import json
import subprocess
from pathlib import Path

import pytest

import target
from harness import SOURCE_DIR, skip_if

pytestmark = skip_if(target.NO_CONFIGURE_CHECKS)


def pretend(system, compiler_id, version=""):
    """A toolchain file that has CMake take a compiler not at hand here for
    granted: enough to configure, and so to see what the build asks of it."""
    return "\n".join([f"set(CMAKE_SYSTEM_NAME {system})", "set(CMAKE_CXX_COMPILER /bin/true)",
                      "set(CMAKE_CXX_COMPILER_ID_RUN TRUE)", f"set(CMAKE_CXX_COMPILER_ID {compiler_id})",
                      f"set(CMAKE_CXX_COMPILER_VERSION {version})" if version else "",
                      "set(CMAKE_SIZEOF_VOID_P 8)", "set(CMAKE_CXX_COMPILER_FORCED TRUE)", ""])


VISUAL_STUDIO = pretend("Windows", "MSVC", "19.38")
MINGW_GCC = (SOURCE_DIR / "cmake" / "mingw-w64.cmake").read_text()


def configure(folder, toolchain, *options):
    """Configures the sources in a folder of their own, with Ninja, and asks
    CMake for its model of the build (its file API)."""
    query = folder / "build" / ".cmake" / "api" / "v1" / "query"
    query.mkdir(parents=True, exist_ok=True)
    (query / "codemodel-v2").touch()
    (folder / "toolchain.cmake").write_text(toolchain)
    return subprocess.run([target.CMAKE, "-S", SOURCE_DIR, "-B", folder / "build", "-G", "Ninja", "-Wno-dev",
                           f"-DCMAKE_TOOLCHAIN_FILE={folder / 'toolchain.cmake'}", "-DBUILD_TESTING=OFF",
                           *options], capture_output=True, text=True)


# An option on a compiler it does not fit stops at configure time, saying
# so, instead of handing that compiler GCC's flags.
REFUSALS = [
    pytest.param(pretend("Linux", "NVHPC"), "PALINDROME_SANITIZE", id="sanitizers-nvhpc"),
    pytest.param(pretend("Linux", "NVHPC"), "PALINDROME_COVERAGE", id="coverage-nvhpc"),
    pytest.param(VISUAL_STUDIO, "PALINDROME_SANITIZE", id="sanitizers-visual-studio"),
    pytest.param(VISUAL_STUDIO, "PALINDROME_COVERAGE", id="coverage-visual-studio"),
    # MinGW's GCC is GCC, but without a sanitizer runtime.
    pytest.param(MINGW_GCC, "PALINDROME_SANITIZE", id="sanitizers-mingw-gcc", marks=skip_if(target.NO_MINGW)),
]


@pytest.mark.parametrize("toolchain, option", REFUSALS)
def test_option_stops_on_a_compiler_it_does_not_fit(tmp_path, toolchain, option):
    assert configure(tmp_path / "without", toolchain).returncode == 0, "the compiler alone does not configure"
    result = configure(tmp_path / "with", toolchain, f"-D{option}=ON")
    assert result.returncode != 0, f"{option} was taken"
    assert f"{option} needs GCC or Clang" in result.stderr


def compile_flags(build, name):
    """The flags CMake compiles a target's sources with, from its file API."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    (index,) = reply.glob("index-*.json")
    (model,) = (json.loads((reply / entry["jsonFile"]).read_text())
                for entry in json.loads(index.read_text())["objects"] if entry["kind"] == "codemodel")
    (about,) = (entry for entry in model["configurations"][0]["targets"] if entry["name"] == name)
    details = json.loads((reply / about["jsonFile"]).read_text())
    return [part["fragment"] for group in details["compileGroups"]
            for part in group.get("compileCommandFragments", [])]


@pytest.mark.parametrize("config, runtime", [("Release", "-MT"), ("Debug", "-MTd")])
def test_visual_studio_links_its_runtime_into_the_program(tmp_path, config, runtime):
    """The static runtime (-MT) lets the .exe run with nothing beside it;
    the DLL one (-MD, CMake's default) would need Microsoft's runtime DLLs."""
    result = configure(tmp_path, VISUAL_STUDIO, f"-DCMAKE_BUILD_TYPE={config}")
    assert result.returncode == 0, result.stderr
    flags = " ".join(compile_flags(tmp_path / "build", "palindrome")).split()
    assert runtime in flags and not {"-MD", "-MDd", "/MD", "/MDd"} & set(flags), flags


def test_mac_download_has_the_name_the_docs_give(tmp_path):
    result = configure(tmp_path, pretend("Darwin", "AppleClang", "15.0"))
    assert result.returncode == 0, result.stderr
    # The file name cpack would give, as its own configuration sets it.
    (tmp_path / "name.cmake").write_text(f'include("{tmp_path}/build/CPackConfig.cmake")\n'
                                         'message("${CPACK_PACKAGE_FILE_NAME}")\n')
    name = subprocess.run([target.CMAKE, "-P", tmp_path / "name.cmake"], capture_output=True, text=True,
                          check=True).stderr.strip() + ".tar.gz"
    for doc in (SOURCE_DIR / "doc" / "admins.md", Path(target.BUILD_DIR) / "LIESMICH"):
        assert name in doc.read_text(encoding="utf-8"), f"{doc.name} does not name {name}"
