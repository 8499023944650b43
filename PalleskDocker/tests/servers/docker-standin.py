"""An engine of API 1.45 on a Unix socket, for the client's version choice and error texts.

Answers, one request per connection, exactly these and nothing else:
  GET /_ping                                  200 "OK", Api-Version: 1.45
  GET /v1.44/system/df?type=image             200, one image (the reference's example shape), chunked
  GET /v1.44/images/missing/json              404 {"message": "no such image: missing"}
  GET /v1.44/images/broken/json               500, empty body
Every request line goes to the log; an unknown one is answered 599 and logged as UNEXPECTED, and the
tests check the log holds none.
"""
import os
import socket
import sys

path, log_path = sys.argv[1], sys.argv[2]
IMAGES = (b'{"Images":[{"Id":"sha256:4f2d1c0a9b3e5566778899aabbccddeeff00112233445566778899aabbccddee",'
          b'"ParentId":"","RepoTags":["example/app:1.0"],"RepoDigests":[],"Created":1700000000,'
          b'"Size":7000000,"SharedSize":-1,"VirtualSize":7000000,"Labels":{},"Containers":2}]}')


def chunked(body):
    return b"%x;note=x\r\n%s\r\n0\r\n\r\n" % (len(body), body)


ANSWERS = {
    b"GET /_ping": (b"200 OK", [b"Api-Version: 1.45"], b"OK"),
    b"GET /v1.44/system/df?type=image": (b"200 OK", [b"Transfer-Encoding: chunked"], chunked(IMAGES)),
    b"GET /v1.44/images/missing/json": (b"404 Not Found", [], b'{"message":"no such image: missing"}'),
    b"GET /v1.44/images/broken/json": (b"500 Internal Server Error", [], b""),
}

if os.path.exists(path):
    os.unlink(path)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(8)
with open(log_path, "ab", buffering=0) as log:
    while True:
        connection, _ = server.accept()
        with connection:
            request = b""
            while b"\r\n\r\n" not in request:
                piece = connection.recv(65536)
                if not piece:
                    break
                request += piece
            if not request:
                continue  # the launcher's readiness probe connects and says nothing
            line = request.split(b"\r\n", 1)[0]
            key = line.rsplit(b" ", 1)[0]
            if key in ANSWERS:
                log.write(line + b"\n")
                status, headers, body = ANSWERS[key]
            else:
                log.write(b"UNEXPECTED " + line + b"\n")
                status, headers, body = b"599 Unexpected", [], b""
            head = b"HTTP/1.1 " + status + b"\r\n" + b"".join(h + b"\r\n" for h in headers) + b"\r\n"
            connection.sendall(head + body)
