"""A loopback stand-in for an SFTP server (version 3, over standard input and output, in place of ssh or of
sftp-server) whose folder listings never end, which no real server does:
  /srv            endless/, paced/, repeating/ and notes.txt (the home folder, REALPATH of ".")
  /srv/endless    READDIR answers 1000 new names a page, for ever
  /srv/paced      READDIR answers 100 new names a page, a page every 20 ms, for ever (a count that rises)
  /srv/repeating  READDIR answers the same 1000 names a page, for ever
  /srv/dots       READDIR answers "." and ".." alone, 500 of each a page, for ever (not listed in /srv)
  /srv/empty      READDIR answers a page of no names, for ever (not listed in /srv)
LSTAT and STAT know these paths; CLOSE is ok; any other request gets op-unsupported. With PALLESK_STANDIN_LOG
set, each listing that ends (its CLOSE, or the client going) adds a line "ended FOLDER" to that file.
Usage: endless-sftp-server.py [SUBSYSTEM ARGUMENTS...]   (arguments are ignored, so sshd may run it)
"""
import os
import struct
import sys
import time

INIT, VERSION, OPEN, CLOSE, READ, LSTAT, OPENDIR, READDIR, STAT, REALPATH = 1, 2, 3, 4, 5, 7, 11, 12, 17, 16
STATUS, HANDLE, NAME, ATTRS = 101, 102, 104, 105
OK, EOF, NO_SUCH_FILE, OP_UNSUPPORTED = 0, 1, 2, 8
SIZE, UIDGID, PERMISSIONS, ACMODTIME = 0x1, 0x2, 0x4, 0x8

HOME = "/srv"
FOLDERS = {"/", HOME, HOME + "/endless", HOME + "/paced", HOME + "/repeating", HOME + "/dots", HOME + "/empty"}
FILES = {HOME + "/notes.txt"}
ENDLESS = {HOME + "/endless": (1000, 0.0, True), HOME + "/paced": (100, 0.02, True),
           HOME + "/repeating": (1000, 0.0, False)}
MODIFIED = 1700000000

stdin = sys.stdin.buffer
stdout = sys.stdout.buffer
log_file = os.environ.get("PALLESK_STANDIN_LOG")


def log_end(folder):
    if log_file:
        with open(log_file, "a") as log:
            log.write(f"ended {folder}\n")


def string(data):
    return struct.pack(">I", len(data)) + data


def attributes(folder, size=0):
    mode = 0o40755 if folder else 0o100644
    return struct.pack(">IQIIIII", SIZE | UIDGID | PERMISSIONS | ACMODTIME, size, 1000, 1000, mode,
                       MODIFIED, MODIFIED)


FILE_ATTRIBUTES = attributes(False, 4096)


def send(kind, request_id, payload):
    body = bytes([kind]) + struct.pack(">I", request_id) + payload
    stdout.write(struct.pack(">I", len(body)) + body)
    stdout.flush()


def status(request_id, code, message=b""):
    send(STATUS, request_id, struct.pack(">I", code) + string(message) + string(b""))


def entry(name, folder):
    kind = "drwxr-xr-x" if folder else "-rw-r--r--"
    longname = f"{kind}    1 ann      staff        4096 Nov 14  2023 {name}".encode()
    return string(name.encode()) + string(longname) + (attributes(True) if folder else FILE_ATTRIBUTES)


def page(names_and_kinds):
    return struct.pack(">I", len(names_and_kinds)) + b"".join(entry(n, f) for n, f in names_and_kinds)


def read_exactly(count):
    data = b""
    while len(data) < count:
        piece = stdin.read(count - len(data))
        if not piece:
            raise EOFError
        data += piece
    return data


def read_string(payload, offset):
    (length,) = struct.unpack_from(">I", payload, offset)
    return payload[offset + 4:offset + 4 + length], offset + 4 + length


def main(handles):
    next_handle = 0
    repeated_page = page([(f"same-{i:04d}", False) for i in range(1000)])
    while True:
        (length,) = struct.unpack(">I", read_exactly(4))
        packet = read_exactly(length)
        kind = packet[0]
        if kind == INIT:
            stdout.write(struct.pack(">IBI", 5, VERSION, 3))
            stdout.flush()
            continue
        (request_id,) = struct.unpack_from(">I", packet, 1)
        argument, _ = read_string(packet, 5) if len(packet) >= 9 else (b"", 0)
        path = argument.decode("utf-8", "replace")
        if kind == REALPATH:
            resolved = HOME if path in (".", "") else path
            send(NAME, request_id, page([(resolved, resolved in FOLDERS)]))
        elif kind in (LSTAT, STAT):
            normal = path.rstrip("/") or "/"
            if normal in FOLDERS or normal in FILES:
                send(ATTRS, request_id, attributes(normal in FOLDERS, 4096 if normal in FILES else 0))
            else:
                status(request_id, NO_SUCH_FILE, b"No such file")
        elif kind == OPENDIR:
            normal = path.rstrip("/") or "/"
            if normal not in FOLDERS:
                status(request_id, NO_SUCH_FILE, b"No such file")
                continue
            next_handle += 1
            handle = str(next_handle).encode()
            handles[handle] = [normal, 0, 0]
            send(HANDLE, request_id, string(handle))
        elif kind == READDIR:
            state = handles.get(argument)
            if state is None:
                status(request_id, NO_SUCH_FILE, b"No such handle")
                continue
            folder, number, pages = state
            if folder == HOME + "/dots":
                send(NAME, request_id, page([(".", True), ("..", True)] * 500))
            elif folder == HOME + "/empty":
                send(NAME, request_id, page([]))
            elif folder in ENDLESS:
                count, pause, new_names = ENDLESS[folder]
                if pause:
                    time.sleep(pause)
                if new_names:
                    send(NAME, request_id, page([(f"file-{n:09d}", False) for n in range(number, number + count)]))
                    state[1] = number + count
                else:
                    send(NAME, request_id, repeated_page)
            elif pages == 0:
                names = {"/": [("srv", True)],
                         HOME: [(".", True), ("..", True), ("endless", True), ("paced", True),
                                ("repeating", True), ("notes.txt", False)]}.get(folder, [])
                send(NAME, request_id, page(names))
            else:
                status(request_id, EOF, b"End of file")
            state[2] = pages + 1
        elif kind == CLOSE:
            state = handles.pop(argument, None)
            if state:
                log_end(state[0])
            status(request_id, OK)
        else:
            status(request_id, OP_UNSUPPORTED, b"Unsupported")


if __name__ == "__main__":
    open_handles = {}  # handle -> [path, next number, pages sent]
    try:
        main(open_handles)
    except (BrokenPipeError, EOFError, KeyboardInterrupt):
        pass
    for path, _, _ in open_handles.values():
        log_end(path)
