# The answers of endless-webdav.sh (see there).
import http.server
import itertools
import sys
import time

port = int(sys.argv[1])
listings_log = sys.argv[2]

ENDLESS = ("endless", "paced", "repeating")


def response(href, collection):
    kind = "<D:collection/>" if collection else ""
    size = "" if collection else "<D:getcontentlength>4096</D:getcontentlength>"
    return (f"<D:response><D:href>{href}</D:href><D:propstat><D:prop><D:resourcetype>{kind}"
            f"</D:resourcetype>{size}<D:getlastmodified>Tue, 14 Nov 2023 22:13:20 GMT</D:getlastmodified>"
            "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>")


HEAD = '<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">'


def multistatus(*responses):
    return (HEAD + "".join(responses) + "</D:multistatus>").encode()


def pieces(folder):
    yield (HEAD + response(f"/dav/{folder}/", True)).encode()
    if folder == "repeating":
        piece = ("".join(response("/dav/repeating/same.txt", False) for _ in range(1000))).encode()
        while True:
            yield piece
    count, pause = (200, 0.02) if folder == "paced" else (1000, 0)
    for start in itertools.count(0, count):
        if pause:
            time.sleep(pause)
        yield "".join(response(f"/dav/{folder}/file-{n:09d}", False)
                      for n in range(start, start + count)).encode()


ANSWERS = {("/dav/", "0"): multistatus(response("/dav/", True)),
           ("/dav/", "1"): multistatus(response("/dav/", True),
                                       *(response(f"/dav/{name}/", True) for name in ENDLESS),
                                       response("/dav/notes.txt", False))}
for name in ENDLESS:
    ANSWERS[(f"/dav/{name}", "0")] = ANSWERS[(f"/dav/{name}/", "0")] = multistatus(
        response(f"/dav/{name}/", True))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_PROPFIND(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length:
            self.rfile.read(length)
        depth = self.headers.get("Depth")
        folder = self.path.strip("/").split("/")[-1]
        if depth == "1" and self.path == f"/dav/{folder}/" and folder in ENDLESS:
            self.send_endless(folder)
            return
        body = ANSWERS.get((self.path, depth))
        if body is None:
            self.refuse()
            return
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_endless(self, folder):
        # No length: the answer ends when the connection does.
        self.close_connection = True
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            for piece in pieces(folder):
                self.wfile.write(piece)
        except (BrokenPipeError, ConnectionResetError):
            with open(listings_log, "a") as log:  # the client gave up, as it should
                log.write(f"ended {self.path}\n")

    def refuse(self):
        self.close_connection = True
        self.send_response(500)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.refuse
        raise AttributeError(name)

    def log_message(self, *arguments):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
