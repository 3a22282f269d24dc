"""Where a process tree's memory is: PSS per process and, inside each, per kind
of mapping (read from /proc/<pid>/smaps), and its own pages (every physical page
it maps, counted once). Used by tour_bench.py."""
import array
import os

from shell_startup import descendants

FONT_SUFFIXES = (".ttf", ".otf", ".ttc", ".pfb", ".woff", ".woff2")


def kind_of(name, perms):
    """The kind of memory a mapping holds, from its name and permissions."""
    if not name or name.startswith("[anon"):
        # Anonymous executable memory is code the JavaScript JIT wrote.
        return "jit code" if "x" in perms else "anonymous"
    if name == "[heap]":
        return "malloc heap"
    if name.startswith("[stack"):
        return "stacks"
    if name.startswith("/dev/dri") or "mesa" in name.lower() or "drm" in name:
        return "gl"
    if name.startswith("/memfd:") or name.startswith("/dev/shm") or name.startswith("/SYSV"):
        return "shared memory"
    if name.endswith(FONT_SUFFIXES):
        return "fonts"
    if ".so" in os.path.basename(name):
        return "libraries"
    if name.startswith("["):
        return "other"
    return "files"


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


def smaps_kinds(pid):
    """{kind: PSS in KiB} of one process, and {file: PSS in KiB} of its mapped files."""
    kinds, files = {}, {}
    kind, name = "other", ""
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                head = line.split(None, 5)
                if "-" in head[0] and len(head) >= 5 and ":" not in head[0]:
                    name = head[5].strip() if len(head) > 5 else ""
                    kind = kind_of(name, head[1])
                elif head[0] == "Pss:":
                    kinds[kind] = kinds.get(kind, 0) + int(head[1])
                    if name.startswith("/"):
                        files[name] = files.get(name, 0) + int(head[1])
    except OSError:
        pass
    return kinds, files


def breakdown(pid):
    """[(process name, pid, {kind: KiB}, {file: KiB})] for the tree under pid."""
    return [(process_name(p), p, *smaps_kinds(p)) for p in descendants(pid)]


def format_breakdown(label, rows):
    lines = []
    for name, pid, kinds, files in rows:
        total = sum(kinds.values())
        if total < 1024:
            continue
        parts = ", ".join("%s %.0f" % (k, v / 1024) for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])
                          if v >= 512)
        lines.append("  %s %-24s %6.0f MiB: %s" % (label, name[:24], total / 1024, parts))
        biggest = sorted(files.items(), key=lambda kv: -kv[1])[:6]
        lines.append("  %s %-24s   biggest files: %s" % (label, "", ", ".join(
            "%s %.0f" % (os.path.basename(f), v / 1024) for f, v in biggest if v >= 1024)))
    return "\n".join(lines)


PAGE = os.sysconf("SC_PAGE_SIZE")
PRESENT = 1 << 63
FRAME_BITS = (1 << 55) - 1
CHUNK = 1 << 28  # bytes of address space read at a time (512 KiB of page map)
ZEROS = bytes(CHUNK // PAGE * 8)


def resident_ranges(pid):
    """(start, end) of the process's mappings that hold any resident page."""
    ranges, current = [], None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split(None, 2)
            if "-" in head[0] and ":" not in head[0]:
                start, end = head[0].split("-")
                current = (int(start, 16), int(end, 16))
            elif head[0] == "Rss:" and int(head[1]) > 0:
                ranges.append(current)
    return ranges


def footprint_mib(pid):
    """The memory of the tree under pid as if nothing else on the machine ran:
    every physical page that any of its processes maps, counted once. Unlike the
    PSS it does not shrink when other programs map the same libraries. None when
    the page frames cannot be read (they read as 0 without CAP_SYS_ADMIN)."""
    frames = set()
    for p in descendants(pid):
        try:
            ranges = resident_ranges(p)
            with open("/proc/%d/pagemap" % p, "rb") as pagemap:
                for start, end in ranges:
                    pagemap.seek(start // PAGE * 8)
                    for at in range(start, end, CHUNK):
                        chunk = pagemap.read(min(CHUNK, end - at) // PAGE * 8)
                        # JavaScriptCore reserves gigabytes it never touches: skip them fast.
                        if chunk != ZEROS[:len(chunk)]:
                            frames.update(e & FRAME_BITS for e in array.array("Q", chunk) if e & PRESENT)
        except OSError:
            pass
    frames.discard(0)
    return len(frames) * PAGE / 2**20 if frames else None
