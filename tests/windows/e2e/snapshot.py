#!/usr/bin/env python3
"""Writes what a Wine prefix holds, one line per registry key, registry value and file, sorted,
so that two snapshots compare with diff: the keys and values of its registry files (system.reg,
user.reg, userdef.reg) without the times Wine stamps on each key when it saves them, and every
file, folder and link under the prefix and the other folders named, with each file's size,
modification time and SHA-256.

Usage: snapshot.py PREFIX [FOLDER...]
"""
import hashlib
import os
import sys

REGISTRY_FILES = ("system.reg", "user.reg", "userdef.reg")

# Wine's display driver registers the display adapter again at the start of every session of
# the prefix and stamps it with that time: not the game's doing.
SESSION_STAMPS = (("System\\\\CurrentControlSet\\\\Control\\\\Class\\\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\",
                   '"DriverDateData"='),)


def registry_lines(path, name):
    """Key and value lines of one registry file, each prefixed with the file and its key."""
    lines = []
    key = None
    pending = ""
    with open(path, encoding="utf-8", errors="surrogateescape") as file:
        for raw in file:
            line = pending + raw.rstrip("\n")
            pending = ""
            # A long value goes on over lines that end in a backslash.
            if line.endswith("\\") and key is not None and not line.startswith("["):
                pending = line[:-1] + " "
                continue
            if line.startswith("["):
                # "[Key\\Name] 1797447309": the number is the time of the key's last change.
                key = line[1:line.rindex("]")]
                lines.append(f"{name} [{key}]")
            elif key is None or not line.strip():
                continue   # the file's header, blank lines between keys
            elif line.startswith("#time="):
                continue   # the key's last change again, to the 100 ns
            elif any(key.startswith(under) and line.startswith(value) for under, value in SESSION_STAMPS):
                continue
            else:
                lines.append(f"{name} [{key}] {' '.join(line.split())}")
    return lines


def file_lines(root, label, skip):
    lines = []
    for folder, folders, files in os.walk(root):
        folders.sort()
        for entry in sorted(folders + files):
            path = os.path.join(folder, entry)
            relative = os.path.relpath(path, root)
            if relative in skip:
                continue
            shown = f"{label}/{relative}"
            status = os.lstat(path)
            if os.path.islink(path):
                lines.append(f"link {shown} -> {os.readlink(path)}")
            elif os.path.isdir(path):
                lines.append(f"folder {shown}")
            else:
                digest = hashlib.sha256()
                with open(path, "rb") as file:
                    for block in iter(lambda: file.read(1 << 20), b""):
                        digest.update(block)
                lines.append(f"file {shown} {status.st_size} bytes, changed {status.st_mtime_ns}, sha256 {digest.hexdigest()}")
    return lines


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    prefix = sys.argv[1]
    lines = []
    for name in REGISTRY_FILES:
        lines += registry_lines(os.path.join(prefix, name), name)
    # The registry files are compared by their keys and values above, not byte for byte.
    lines += file_lines(prefix, "prefix", set(REGISTRY_FILES))
    for folder in sys.argv[2:]:
        lines += file_lines(folder, os.path.basename(folder.rstrip("/")), set())
    sys.stdout.buffer.write("".join(line + "\n" for line in sorted(lines)).encode("utf-8", "surrogateescape"))


if __name__ == "__main__":
    main()
