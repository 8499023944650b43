"""An engine of API 1.45 on a Unix socket, for the client's version choice and error texts.

Answers, one request per connection, exactly these and nothing else:
  GET /_ping                                  200 "OK", Api-Version: 1.45
  GET /v1.44/system/df?type=image             200, one image (the reference's example shape) named twice,
                                              chunked
  GET /v1.44/system/df?type=container, ?type=volume, ?type=build-cache
                                              200, lists that name an object twice, once with other facts
  GET /v1.44/images/missing/json              404 {"message": "no such image: missing"}
  GET /v1.44/images/broken/json               500, empty body
  GET /v1.44/containers/plain/json            a container without a terminal
  GET .../containers/plain/logs?...&tail=1000 two lines without stamps (a driver that keeps none)
  GET .../containers/plain/logs?...&since=1700000000, ...&since=1700000001
                                              one stamped line of second 1700000001 (the engine's since is
                                              whole seconds, so both give it)
  GET /v1.44/system/df                        one of each kind, an in-use build-cache record among them
  POST /v1.44/containers/prune                SpaceReclaimed 1000
  POST /v1.44/images/prune?filters=...        409 with the engine's message
  POST /v1.44/volumes/prune?filters=...all... SpaceReclaimed 2500, after 1.5 s of silence
  POST /v1.44/build/prune?all=true            200, empty body
  POST /v1.44/build/prune?all=true&filters=... (id "huge") SpaceReclaimed 2^64 - 1 (the engine counts unsigned)
Every request line goes to the log; an unknown one is answered 599 and logged as UNEXPECTED, and the
tests check the log holds none.

Beside it, four engines that answer the ping as that one does and fail every other request, each its own
way (nothing of theirs is logged):
  closes.sock       closes the connection without a word
  bad-status.sock   "HTTP/1.1 OK" (a status line without a code)
  short-chunk.sock  a chunk of 256 bytes that ends after 13 of them
  silent.sock       keeps the connection open and says nothing
"""
import os
import socket
import struct
import sys
import threading
import time

path, log_path = sys.argv[1], sys.argv[2]
IMAGE = (b'{"Id":"sha256:4f2d1c0a9b3e5566778899aabbccddeeff00112233445566778899aabbccddee",'
         b'"ParentId":"","RepoTags":["example/app:1.0"],"RepoDigests":[],"Created":1700000000,'
         b'"Size":%d,"SharedSize":-1,"VirtualSize":7000000,"Labels":{},"Containers":2}')
IMAGES = b'{"Images":[' + IMAGE % 7000000 + b',' + IMAGE % 9 + b']}'


def container(id, name, size):
    return (b'{"Id":"%s","Names":["/%s"],"Image":"i","ImageID":"sha256:aa","State":"exited",'
            b'"Status":"Exited (0)","Created":1,"SizeRw":%d}' % (id, name, size))


def volume(name, size):
    return b'{"Name":"%s","Driver":"local","UsageData":{"Size":%d,"RefCount":0}}' % (name, size)


def cache(id, size):
    return b'{"ID":"%s","Type":"regular","InUse":false,"Shared":false,"Size":%d}' % (id, size)


REPEATS = {
    b"container": b'{"Containers":[%s,%s,%s]}' % (container(b"c1", b"web", 30), container(b"c2", b"db", 10),
                                                  container(b"c1", b"web", 99)),
    b"volume": b'{"Volumes":[%s,%s]}' % (volume(b"v1", 40), volume(b"v1", 41)),
    b"build-cache": b'{"BuildCache":[%s,%s,%s]}' % (cache(b"b1", 700), cache(b"b2", 60), cache(b"b1", 1)),
}


USAGE = (b'{"LayersSize":0,"Images":[{"Id":"sha256:aa","Created":1,"Size":500,"SharedSize":-1,"Containers":0}],'
         b'"Containers":[{"Id":"c1","Names":["/done"],"Image":"i","ImageID":"sha256:aa","State":"exited",'
         b'"Status":"Exited (0)","Created":1,"SizeRw":30}],'
         b'"Volumes":[{"Name":"v1","Driver":"local","UsageData":{"Size":40,"RefCount":0}}],'
         b'"BuildCache":[{"ID":"b1","Type":"regular","InUse":true,"Shared":false,"Size":700},'
         b'{"ID":"b2","Type":"regular","InUse":false,"Shared":true,"Size":60}]}')
PLAIN = (b'{"Id":"plain","State":{"Status":"running"},"Config":{"Image":"example/app:1.0"}}')
LOGS = b"GET /v1.44/containers/plain/logs?stdout=1&stderr=1&timestamps=1"
VOLUMES = b"POST /v1.44/volumes/prune?filters=%7B%22all%22%3A%5B%22true%22%5D%7D"
SLOW = {VOLUMES: 1.5}


def frame(stream, payload):
    return bytes([stream, 0, 0, 0]) + struct.pack(">I", len(payload)) + payload


STAMPED = frame(1, b"2023-11-14T22:13:21.5Z later\n")


def chunked(body):
    return b"%x;note=x\r\n%s\r\n0\r\n\r\n" % (len(body), body)


ANSWERS = {
    b"GET /_ping": (b"200 OK", [b"Api-Version: 1.45"], b"OK"),
    b"GET /v1.44/system/df?type=image": (b"200 OK", [b"Transfer-Encoding: chunked"], chunked(IMAGES)),
    b"GET /v1.44/images/missing/json": (b"404 Not Found", [], b'{"message":"no such image: missing"}'),
    b"GET /v1.44/images/broken/json": (b"500 Internal Server Error", [], b""),
    b"GET /v1.44/containers/plain/json": (b"200 OK", [], PLAIN),
    LOGS + b"&tail=1000": (b"200 OK", [], frame(1, b"no stamp one\n") + frame(2, b"no stamp two\n")),
    LOGS + b"&since=1700000000": (b"200 OK", [], STAMPED),
    LOGS + b"&since=1700000001": (b"200 OK", [], STAMPED),
    b"GET /v1.44/system/df": (b"200 OK", [], USAGE),
    **{b"GET /v1.44/system/df?type=" + kind: (b"200 OK", [], body) for kind, body in REPEATS.items()},
    b"POST /v1.44/containers/prune": (b"200 OK", [], b'{"ContainersDeleted":["c1"],"SpaceReclaimed":1000}'),
    b"POST /v1.44/images/prune?filters=%7B%22dangling%22%3A%5B%22false%22%5D%7D":
        (b"409 Conflict", [], b'{"message":"a prune operation is already running"}'),
    VOLUMES: (b"200 OK", [], b'{"VolumesDeleted":["v1"],"SpaceReclaimed":2500}'),
    b"POST /v1.44/build/prune?all=true": (b"200 OK", [], b""),
    b"POST /v1.44/build/prune?all=true&filters=%7B%22id%22%3A%5B%22huge%22%5D%7D":
        (b"200 OK", [], b'{"CachesDeleted":["huge"],"SpaceReclaimed":18446744073709551615}'),
}

FAILURES = {
    "closes.sock": b"",
    "bad-status.sock": b"HTTP/1.1 OK\r\n\r\n{}",
    "short-chunk.sock": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\n{\"Images\":[]}",
    "silent.sock": None,
}


def listening(socket_path):
    if os.path.exists(socket_path):
        os.unlink(socket_path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(socket_path)
    listener.listen(8)
    return listener


def request_of(connection):
    request = b""
    while b"\r\n\r\n" not in request:
        piece = connection.recv(65536)
        if not piece:
            break
        request += piece
    return request


def fail(connection, answer):
    with connection:
        request = request_of(connection)
        if request.startswith(b"GET /_ping "):
            status, headers, body = ANSWERS[b"GET /_ping"]
            connection.sendall(b"HTTP/1.1 " + status + b"\r\n" + b"".join(h + b"\r\n" for h in headers) +
                               b"\r\n" + body)
        elif request and answer is None:
            while connection.recv(65536):
                pass
        elif request:
            connection.sendall(answer)


def failing_engine(listener, answer):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=fail, args=(connection, answer), daemon=True).start()


folder = os.path.dirname(path)
for name, answer in FAILURES.items():
    threading.Thread(target=failing_engine, args=(listening(os.path.join(folder, name)), answer),
                     daemon=True).start()
server = listening(path)
with open(log_path, "ab", buffering=0) as log:
    while True:
        connection, _ = server.accept()
        with connection:
            request = request_of(connection)
            if not request:
                continue  # the launcher's readiness probe connects and says nothing
            line = request.split(b"\r\n", 1)[0]
            key = line.rsplit(b" ", 1)[0]
            if key in ANSWERS:
                log.write(line + b"\n")
                status, headers, body = ANSWERS[key]
                time.sleep(SLOW.get(key, 0))
            else:
                log.write(b"UNEXPECTED " + line + b"\n")
                status, headers, body = b"599 Unexpected", [], b""
            head = b"HTTP/1.1 " + status + b"\r\n" + b"".join(h + b"\r\n" for h in headers) + b"\r\n"
            connection.sendall(head + body)
