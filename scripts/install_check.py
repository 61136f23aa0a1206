#!/usr/bin/env python3
"""Installs a build and builds the README's example program against the install.

  install_check.py BUILD_DIR README WORK_DIR

installs BUILD_DIR (`cmake --install`) into a fresh folder under WORK_DIR and
checks the installed tree as a program of one's own would use it:

- every installed header compiles with the include folder that tarno.pc names
  and nothing else (an installed header includes only installed headers);
- every other C++ block of README.md (each names its file after the language,
  "```cpp text.cpp") compiles against the install and links, as a shared
  object that leaves no call unresolved, to the installed libraries alone; a
  C++ block without a file name fails the check, as it would go unbuilt;
- the example program of README.md (the code block "```cpp example.cpp") is
  built twice, with pkg-config as the README shows and with find_package(Tarno)
  from the README's CMakeLists.txt block;
- each program is linked to the installed libraries only (ldd), runs in a data
  directory of its own and writes example.eml, which Python's email parser
  reads back: a message with the document's subject whose HTML part holds the
  text the program wrote into the body.

Exit 0 when all holds; otherwise the failing step, its command and output.
"""
import email
import email.policy
import os
import re
import shutil
import subprocess
import sys
import tempfile

README_BLOCK = re.compile(r"^```\w+ (\S+)\n(.*?)^```$", re.M | re.S)
UNNAMED_CPP_BLOCK = re.compile(r"^```c(?:pp|\+\+)\s*$", re.M)
EXAMPLE_SUBJECT = "Hello from Tarno"
EXAMPLE_TEXT = "Written through the exported classes."
INSTALLED_LIBRARIES = ("libTarnoAPI64.so", "libtarno_platform.so")


class CheckFailed(Exception):
    pass


def run(command, **kwargs):
    """Runs a command; its output is shown only when it fails."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if result.returncode != 0:
        raise CheckFailed(f"{' '.join(command)} exited {result.returncode}:\n{result.stdout}")
    return result.stdout


def readme_files(readme):
    """The code blocks of the README that name a file after their language."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    if UNNAMED_CPP_BLOCK.search(text):
        line = text.count("\n", 0, UNNAMED_CPP_BLOCK.search(text).start()) + 1
        raise CheckFailed(f"{readme}:{line}: a C++ block without a file name is not built by this check")
    files = {name: block for name, block in README_BLOCK.findall(text)}
    for name in ("example.cpp", "CMakeLists.txt"):
        if name not in files:
            raise CheckFailed(f"{readme} has no code block named {name}")
    return files


def write_files(folder, files):
    os.makedirs(folder)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)


def pkg_config(prefix, *arguments):
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
    return run(["pkg-config", *arguments, "tarno"], env=env).split()


def check_headers(prefix, work):
    """Compiles one source that includes every installed header, with the
    include folder of tarno.pc alone."""
    include_dir = os.path.join(prefix, "include", "tarno")
    headers = sorted(os.path.relpath(os.path.join(root, name), include_dir)
                     for root, _, names in os.walk(include_dir) for name in names if name.endswith(".h"))
    if "tarno.h" not in headers:
        raise CheckFailed(f"tarno.h is not installed in {include_dir}")
    source = os.path.join(work, "headers.cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.writelines(f'#include "{header}"\n' for header in headers)
    run(["c++", "-std=c++20", "-fsyntax-only", *pkg_config(prefix, "--cflags"), source])


def check_snippets(prefix, files, work):
    """Each C++ block besides the example program compiles against the
    install and links to its libraries with every call resolved."""
    folder = os.path.join(work, "snippets")
    write_files(folder, {name: text for name, text in files.items() if name.endswith(".cpp")})
    for name in sorted(files):
        if not name.endswith(".cpp") or name == "example.cpp":
            continue
        run(["c++", "-std=c++20", "-shared", "-fPIC", os.path.join(folder, name),
             *pkg_config(prefix, "--cflags", "--libs"), "-Wl,--no-undefined",
             "-o", os.path.join(folder, name[:-len(".cpp")] + ".so")])
        print(f"{name}: built against {prefix} with every call resolved")


def build_with_pkg_config(prefix, source_dir):
    program = os.path.join(source_dir, "example")
    libdir = pkg_config(prefix, "--variable=libdir")[0]
    run(["c++", "-std=c++20", os.path.join(source_dir, "example.cpp"), *pkg_config(prefix, "--cflags", "--libs"),
         f"-Wl,-rpath,{libdir}", "-o", program])
    return program


def build_with_cmake(prefix, source_dir):
    build_dir = os.path.join(source_dir, "build")
    run(["cmake", "-S", source_dir, "-B", build_dir, f"-DCMAKE_PREFIX_PATH={prefix}"])
    run(["cmake", "--build", build_dir])
    return os.path.join(build_dir, "example")


def check_linked_to(program, prefix):
    """Each of the installed libraries resolves into the prefix."""
    lines = run(["ldd", program]).splitlines()
    lib_dir = os.path.realpath(os.path.join(prefix, "lib"))
    for library in INSTALLED_LIBRARIES:
        found = [line.split("=>")[1].split()[0] for line in lines if line.strip().startswith(library + " ")]
        if not found or os.path.dirname(os.path.realpath(found[0])) != lib_dir:
            raise CheckFailed(f"{program} loads {library} from {found or 'nowhere'}, not from {lib_dir}")


def html_text(message):
    for part in message.walk():
        if part.get_content_type() == "text/html":
            return part.get_content()
    raise CheckFailed("the message has no text/html part")


def check_runs(program, run_dir):
    os.makedirs(run_dir)
    env = dict(os.environ, NOTES_DATA_DIR=os.path.join(run_dir, "data"))
    run([program], cwd=run_dir, env=env)
    with open(os.path.join(run_dir, "example.eml"), "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    if message["Subject"] != EXAMPLE_SUBJECT:
        raise CheckFailed(f"example.eml: subject {message['Subject']!r}, not {EXAMPLE_SUBJECT!r}")
    # The HTML breaks its long lines.
    if EXAMPLE_TEXT not in " ".join(html_text(message).split()):
        raise CheckFailed(f"example.eml: the HTML part lacks {EXAMPLE_TEXT!r}")


def check(build_dir, readme, work):
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build_dir, "--prefix", prefix])
    check_headers(prefix, work)
    files = readme_files(readme)
    check_snippets(prefix, files, work)
    for way, build in (("pkg-config", build_with_pkg_config), ("find_package", build_with_cmake)):
        source_dir = os.path.join(work, way)
        write_files(source_dir, files)
        program = build(prefix, source_dir)
        check_linked_to(program, prefix)
        check_runs(program, os.path.join(work, way + "-run"))
        print(f"{way}: built, linked to {prefix}/lib and ran; example.eml reads as a message")


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir, readme, work_base = argv[1:]
    os.makedirs(work_base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="install-check-", dir=work_base)
    try:
        check(build_dir, readme, work)
    except CheckFailed as failure:
        print(f"install check: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
