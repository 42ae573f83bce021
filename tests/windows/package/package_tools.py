#!/usr/bin/env python3
"""Readers the package tests share: Windows shortcuts, Wine's registry files, the resources of a
PE file, and the game's window as the X server shows it.

  package_tools.py lnk FILE.lnk
      The shortcut's target, working folder and arguments, one "name=value" a line.
  package_tools.py reg-keys FILE.reg
      The names of the keys a Wine registry file holds, sorted, one a line (no time stamps).
  package_tools.py reg-values FILE.reg KEY
      The values of one key, "name=value" a line, strings unescaped and DWORDs in decimal;
      status 1 when the file has no such key.
  package_tools.py resources FILE.exe ICON.ico
      Checks that the program holds the icon ICON.ico, image for image, as a group icon, and
      prints its version record: "FileVersion=a.b.c.d", "ProductVersion=a.b.c.d" (the fixed
      numbers) and "string:NAME=VALUE" for each string of its string table.
  package_tools.py find-process SECONDS PROGRAM PREFIX
      Waits until a process runs whose first argument is PROGRAM (a Windows path) and whose
      WINEPREFIX is PREFIX, and prints its id and its current folder, "PID DIR"; status 1 when
      none appears in time, and status 2 when more than one runs.
  package_tools.py watch-game SECONDS SHOT.ppm [PID]
      Waits until the X server shows exactly one top-level window of the game, titled
      "Pictaria - Quillmoor Studios", whose board (found by its etched frame) shows a picture
      on all eight tiles, and no other window of the game (such as an error box). Prints the
      window's id; on failure saves the last screenshot as SHOT.ppm and exits with status 1.
      With PID, the process that runs the game, it stops waiting when that process ends.
"""

import os
import re
import struct
import subprocess
import sys
import time

MAIN_TITLE = "Pictaria - Quillmoor Studios"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


# --- Shell links (the [MS-SHLLINK] format) ---------------------------------------------------

def read_lnk(path):
    data = open(path, "rb").read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        fail(f"{path}: not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    unicode = bool(flags & 0x80)
    pos = 0x4C
    target = None
    if flags & 0x01:   # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if flags & 0x02:   # HasLinkInfo: the target's local path
        info = pos
        size, header_size, info_flags, _, base_offset, _, suffix_offset = struct.unpack_from("<7I", data, info)
        if info_flags & 0x01:   # VolumeIDAndLocalBasePath
            if header_size >= 0x24:
                base_unicode, suffix_unicode = struct.unpack_from("<2I", data, info + 0x1C)
                target = utf16z(data, info + base_unicode) + utf16z(data, info + suffix_unicode)
            else:
                target = ansiz(data, info + base_offset) + ansiz(data, info + suffix_offset)
        pos += size
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"), (0x20, "args"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
            pos += count * width
    return {"target": target or "", "workdir": strings.get("workdir", ""), "args": strings.get("args", ""),
            "icon": strings.get("icon", "")}


def utf16z(data, pos):
    end = pos
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[pos:end].decode("utf-16-le")


def ansiz(data, pos):
    return data[pos:data.index(b"\0", pos)].decode("cp1252")


# --- Wine's registry files ---------------------------------------------------------------------

KEY_LINE = re.compile(r"^\[(.*)\](?: \d+)?$")


def reg_sections(path):
    """Yields (key name, value lines) for each key of a Wine registry file."""
    key, lines = None, []
    with open(path, encoding="utf-8", errors="surrogateescape") as reg:
        for line in reg:
            line = line.rstrip("\n")
            match = KEY_LINE.match(line)
            if match:
                if key is not None:
                    yield key, lines
                key, lines = match.group(1), []
            elif key is not None and line and not line.startswith("#"):
                if lines and lines[-1].endswith("\\"):   # a value continued on the next line
                    lines[-1] = lines[-1][:-1] + line.lstrip()
                else:
                    lines.append(line)
    if key is not None:
        yield key, lines


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "x":
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:]).group(0)
                out.append(chr(int(digits, 16)))
                i += 2 + len(digits)
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(nxt, nxt))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def reg_values(path, wanted):
    for key, lines in reg_sections(path):
        if key != wanted:
            continue
        values = {}
        for line in lines:
            match = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
            if not match:
                continue
            name = "" if match.group(1) == "@" else unescape(match.group(2))
            value = match.group(3)
            if value.startswith('"') and value.endswith('"'):
                values[name] = unescape(value[1:-1])
            elif value.startswith("dword:"):
                values[name] = str(int(value[6:], 16))
            else:
                values[name] = value
        return values
    return None


# --- PE resources ------------------------------------------------------------------------------

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def pe_resources(path):
    """Maps (type, name) to the data of the resource's first language."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail(f"{path}: not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    if not rsrc_rva:
        return {}
    table = optional + optional_size
    for i in range(sections):
        _, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if vaddr <= rsrc_rva < vaddr + max(vsize, rawsize):
            base = rawptr + rsrc_rva - vaddr
            rva_to_file = lambda rva: rawptr + rva - vaddr   # noqa: E731
            break
    else:
        fail(f"{path}: no section holds the resources")

    def entries(offset):
        named, ids = struct.unpack_from("<12xHH", data, base + offset)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", data, at)[0]
                name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, kind_target in entries(0):
        for name, name_target in entries(kind_target & 0x7FFFFFFF):
            for _, leaf in entries(name_target & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.setdefault((kind, name), data[rva_to_file(rva):rva_to_file(rva) + size])
                break
    return found


def check_icon(resources, ico_path):
    ico = open(ico_path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", ico, 0)
    if kind != 1:
        fail(f"{ico_path}: not an icon file")
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        images.append(ico[offset:offset + size])
    groups = [data for (kind, _), data in resources.items() if kind == RT_GROUP_ICON]
    if not groups:
        fail("the program holds no group icon")
    for group in groups:
        group_count = struct.unpack_from("<H", group, 4)[0]
        ids = [struct.unpack_from("<H", group, 6 + 14 * i + 12)[0] for i in range(group_count)]
        held = [resources.get((RT_ICON, icon_id)) for icon_id in ids]
        if sorted(held, key=lambda d: d or b"") == sorted(images):
            return
    fail(f"no group icon of the program holds the {count} images of {ico_path}")


def version_record(data):
    """Parses a VS_VERSIONINFO block into (fixed numbers, strings)."""
    def block(pos):
        length, value_length, kind = struct.unpack_from("<HHH", data, pos)
        end = pos + length
        key_at = pos + 6
        key_end = key_at
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[key_at:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_bytes]
        children, child = [], (value_at + value_bytes + 3) & ~3
        while child < end:
            children.append(block(child))
            child = (child + children[-1][3] + 3) & ~3
        return key, value, children, length

    key, value, children, _ = block(0)
    if key != "VS_VERSION_INFO":
        fail("the version resource is not a VS_VERSION_INFO")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value, 0)
    if signature != 0xFEEF04BD:
        fail("the version resource has no fixed file information")
    numbers = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"   # noqa: E731
    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, text, _, _ in entries:
                    strings[name] = text.decode("utf-16-le").rstrip("\0")
    return {"FileVersion": numbers(file_ms, file_ls), "ProductVersion": numbers(product_ms, product_ls)}, strings


# --- The game's window under X -------------------------------------------------------------------

WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \("([^"]*)" "([^"]*)"\)\s+(\d+)x(\d+)')
GREY, WHITE = (128, 128, 128), (255, 255, 255)
BOARD_W, BOARD_H, TILE_W, TILE_H = 321, 240, 107, 80


def game_windows():
    """The viewable top-level windows of the game's process: (id, title, width, height)."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    windows = []
    for line in tree.splitlines():
        match = WINDOW_LINE.match(line)
        if not match or match.group(4).lower() != "pictaria.exe":
            continue
        window, title = match.group(1), match.group(2) or ""
        if title == "Default IME":   # the input method's hidden helper window
            continue
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "IsViewable" in info:
            windows.append((window, title, int(match.group(5)), int(match.group(6))))
    return windows


def grab(window):
    """A screenshot of the window: (width, height, rows of RGB tuples), or None."""
    xwd = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True)
    if xwd.returncode:
        return None
    ppm = subprocess.run(["xwdtopnm"], input=xwd.stdout, capture_output=True).stdout
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
    if not match:
        return None
    width, height = int(match.group(1)), int(match.group(2))
    pixels = ppm[match.end():]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


def find_board(shot):
    """The board's top-left pixel inside its etched frame: a grey line 324 pixels wide on top
    and 243 high on the left with a white line inside it; None when there is none."""
    width, height, rows = shot
    for y in range(height - BOARD_H - 4):
        row = rows[y]
        for x in range(width - BOARD_W - 4):
            if row[x] != GREY or rows[y + 1][x + 1] != WHITE:
                continue
            if all(row[x + i] == GREY for i in range(BOARD_W + 3)) and \
               all(rows[y + i][x] == GREY for i in range(BOARD_H + 3)):
                return x + 2, y + 2
    return None


def cells_with_a_picture(shot, board):
    """How many of the nine cells show more than one colour: a picture's tile does, while the
    empty cell and a tile without a picture are plain white."""
    _, _, rows = shot
    bx, by = board
    cells = 0
    for cell in range(9):
        x0, y0 = bx + cell % 3 * TILE_W, by + cell // 3 * TILE_H
        colours = {rows[y0 + y][x0 + x] for y in range(TILE_H) for x in range(TILE_W)}
        cells += len(colours) > 1
    return cells


def save_ppm(shot, path):
    width, height, rows = shot
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in rows:
            out.write(bytes(c for pixel in row for c in pixel))


def watch_game(seconds, shot_path, pid=None):
    deadline = time.monotonic() + seconds
    state, shot = "no window of the game appeared", None
    while time.monotonic() < deadline:
        if pid and not os.path.exists(f"/proc/{pid}"):
            fail(f"the game ended: {state}")
        windows = game_windows()
        if len(windows) > 1:
            state = "more than one window of the game: " + ", ".join(f'"{w[1]}" {w[2]}x{w[3]}' for w in windows)
        elif len(windows) == 1:
            window, title, width, height = windows[0]
            if title != MAIN_TITLE:
                state = f'the one window of the game is "{title}" ({width}x{height})'
            else:
                shot = grab(window) or shot
                board = shot and find_board(shot)
                if not board:
                    state = f'no board in the window "{title}" ({width}x{height})'
                else:
                    pictures = cells_with_a_picture(shot, board)
                    if pictures == 8:
                        print(window)
                        return
                    state = f"{pictures} of the eight tiles show a picture"
        time.sleep(0.3)
    if shot:
        save_ppm(shot, shot_path)
        state += f"; the last screenshot is {shot_path}"
    fail(f"after {seconds} s: {state}")


def find_process(seconds, program, prefix):
    deadline = time.monotonic() + seconds
    while True:
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    if cmdline.read().split(b"\0")[0] != program.encode():
                        continue
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if f"WINEPREFIX={prefix}".encode() not in environ.read().split(b"\0"):
                        continue
                found.append((pid, os.readlink(f"/proc/{pid}/cwd")))
            except OSError:   # ended meanwhile, or not ours to read
                continue
        if len(found) > 1:
            print(f"{len(found)} processes of {program} run", file=sys.stderr)
            sys.exit(2)
        if found:
            print(*found[0])
            return
        if time.monotonic() > deadline:
            fail(f"no process of {program} appeared in {seconds} s")
        time.sleep(0.05)


def main(argv):
    if len(argv) == 3 and argv[1] == "lnk":
        for name, value in read_lnk(argv[2]).items():
            print(f"{name}={value}")
    elif len(argv) == 3 and argv[1] == "reg-keys":
        print("\n".join(sorted({key for key, _ in reg_sections(argv[2])})))
    elif len(argv) == 4 and argv[1] == "reg-values":
        values = reg_values(argv[2], argv[3])
        if values is None:
            sys.exit(1)
        for name, value in sorted(values.items()):
            print(f"{name}={value}")
    elif len(argv) == 4 and argv[1] == "resources":
        resources = pe_resources(argv[2])
        check_icon(resources, argv[3])
        versions = [data for (kind, _), data in resources.items() if kind == RT_VERSION]
        if len(versions) != 1:
            fail(f"the program holds {len(versions)} version records")
        fixed, strings = version_record(versions[0])
        for name, value in fixed.items():
            print(f"{name}={value}")
        for name, value in strings.items():
            print(f"string:{name}={value}")
    elif len(argv) == 5 and argv[1] == "find-process":
        find_process(float(argv[2]), argv[3], argv[4])
    elif len(argv) in (4, 5) and argv[1] == "watch-game":
        watch_game(float(argv[2]), argv[3], int(argv[4]) if len(argv) == 5 else None)
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
