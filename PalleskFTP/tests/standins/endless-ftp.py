"""The server of endless-ftp.sh (see there).

Usage: endless-ftp.py ROOT PORT PASSIVE_FIRST PASSIVE_LAST LOG_FILE LISTINGS_LOG
"""
import itertools
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler
from pyftpdlib.servers import FTPServer

listings_log = None
FACTS = "type=file;size=4096;modify=20231114221320;unix.mode=0644;"


def new_names(lines_per_pause, pause):
    for start in itertools.count(0, lines_per_pause):
        if pause:
            time.sleep(pause)
        yield "".join(f"{FACTS} file-{n:09d}\r\n" for n in range(start, start + lines_per_pause)).encode()


def repeated_names():
    page = "".join(f"{FACTS} same-{n:04d}\r\n" for n in range(1000)).encode()
    while True:
        yield page


def unbroken_line():
    yield f"{FACTS} ".encode()
    while True:
        yield b"x" * 65536


def refused_names():
    page = f"{FACTS} .\r\n".encode() * 1000
    while True:
        yield page


ENDLESS = {
    "endless": lambda: new_names(1000, 0),
    "unbroken": unbroken_line,
    "refused": refused_names,
    "paced": lambda: new_names(200, 0.02),
    "repeating": repeated_names,
}


def logged(folder, pieces):
    try:
        yield from pieces
    finally:  # the data connection went, and the producer with it
        with open(listings_log, "a") as log:
            log.write(f"ended /{folder}\n")


class EndlessHandler(FTPHandler):
    def ftp_MLSD(self, path):
        folder = os.path.basename(os.path.normpath(path))
        listing = ENDLESS.get(folder)
        if listing is None:
            return super().ftp_MLSD(path)
        producer = BufferedIteratorProducer(logged(folder, listing()))
        producer.loops = 1  # each piece is a page of lines, and a paced one waits only for its own pause
        self.push_dtp_data(producer, isproducer=True, cmd="MLSD")
        return path


def main():
    global listings_log
    root, port, first, last, log_file, listings_log = sys.argv[1:7]
    logging.basicConfig(filename=log_file, level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_user("palleskpw", "pallesk-test-password", root, perm="elradfmwMT")
    handler = EndlessHandler
    handler.authorizer = authorizer
    handler.masquerade_address = "127.0.0.1"
    handler.passive_ports = range(int(first), int(last) + 1)
    handler.use_encoding = "utf8"
    FTPServer(("127.0.0.1", int(port)), handler).serve_forever()


if __name__ == "__main__":
    main()
