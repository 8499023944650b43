"""An FTP server with MLSD for tests: pyftpdlib on 127.0.0.1 with one read-write user.

Usage: pyftpdlib-server.py ROOT PORT PASSIVE_FIRST PASSIVE_LAST LOG_FILE
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port, first, last, log_file = sys.argv[1:6]
    logging.basicConfig(filename=log_file, level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_user("palleskpw", "pallesk-test-password", root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.masquerade_address = "127.0.0.1"
    handler.passive_ports = range(int(first), int(last) + 1)
    handler.use_encoding = "utf8"
    server = FTPServer(("127.0.0.1", int(port)), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
