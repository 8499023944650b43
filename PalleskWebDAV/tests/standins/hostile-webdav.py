# The answers of hostile-webdav.sh (see there).
import http.server
import sys

port = int(sys.argv[1])
unexpected_log = sys.argv[2]
requests_log = sys.argv[3]


def response(href, collection):
    kind = "<D:collection/>" if collection else ""
    return (f"<D:response><D:href>{href}</D:href><D:propstat><D:prop><D:resourcetype>{kind}"
            "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>")


def multistatus(*responses):
    return ('<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">' + "".join(responses) +
            "</D:multistatus>").encode()


ANSWERS = {
    ("/dav/", "0"): multistatus(response("/dav/", True)),
    # The top, for a person trying the other answers in the program.
    ("/dav/", "1"): multistatus(response("/dav/", True), response("/dav/portal/", True),
                                response("relative/", True)),
    ("/dav/loop/", "1"): multistatus(
        response("/dav/loop/", True),
        response("/dav/loop/inner/", True),
        response("/dav/loop/file.txt", False),
        response("/dav/loop/../", True),
        response("/dav/loop/%2e%2e/", True),
        response("/dav/loop/./", True),
        response("/dav/loop/inner/../", True),
        response("/dav/", True),
        response("/dav/loop/inner/deeper.txt", False),
        response("/dav/normal/x", False),
        response("http://evil.example/dav/loop/x", False),
        response(f"http://127.0.0.1:{port}/dav/loop/absolute.txt", False),
    ),
    # A listing that names children twice: x once as a folder and then as a file, y three times in two
    # forms of its href.
    ("/dav/dup", "0"): multistatus(response("/dav/dup/", True)),
    ("/dav/dup/", "1"): multistatus(
        response("/dav/dup/", True),
        response("/dav/dup/x/", True),
        response("/dav/dup/y", False),
        response("/dav/dup/x", False),
        response("/dav/dup/%79", False),
        response("/dav/dup/y", False),
    ),
    ("/dav/dup/x/", "1"): multistatus(response("/dav/dup/x/", True)),
    ("/dav/dup/y", "0"): multistatus(response("/dav/dup/y", False)),
    # A listing whose hrefs are references relative to the folder asked for, as RFC 4918 allows.
    ("/dav/relative/", "1"): multistatus(
        response("", True),
        response("file.txt", False),
        response("sub/", True),
        response("./dot.txt", False),
        response("a%20b.txt", False),
        response("../", True),
        response("sub/deeper.txt", False),
    ),
}

# Answers to a PROPFIND that are no multistatus: (path, Depth) -> (status, content type, body).
NOT_LISTINGS = {
    # A login portal (or a proxy that does not pass PROPFIND on) answering with a page of its own.
    ("/dav/portal/", "1"): (200, "text/html; charset=utf-8",
                            b"<!DOCTYPE html><html><head><title>Sign in</title></head>"
                            b"<body><form method=\"post\"><input name=\"user\"></form></body></html>"),
    ("/dav/portal", "0"): (200, "text/html; charset=utf-8", b"<html><body>Sign in</body></html>"),
    # A 207 whose document breaks off.
    ("/dav/garbled/", "1"): (207, "application/xml; charset=utf-8",
                             multistatus(response("/dav/garbled/a.txt", False))[:-40]),
    # A 207 whose document is a page, not a multistatus.
    ("/dav/page207/", "1"): (207, "text/html", b"<html><body><p>Sign in</p></body></html>"),
}

# Files of the listings above, for GET.
FILES = {"/dav/dup/y": b"the file y\n"}


# /dav/huge/: 600 MB of one text, inside a response of an element no client asked for.
HUGE_HEAD = multistatus()[:-len("</D:multistatus>")] + b'<D:response><x:blob xmlns:x="urn:x">'
HUGE_TAIL = b"</x:blob></D:response></D:multistatus>"
HUGE_PIECE = b"a" * (1024 * 1024)
HUGE_PIECES = 600


# A COPY that the server answers with 207 (a member failed; the rest was copied), and what the client then
# asks: (method, path, Depth) -> (status, body).
OTHER_ANSWERS = {
    ("PROPFIND", "/dav/partial", "0"): (207, multistatus(response("/dav/partial/", True))),
    ("PROPFIND", "/dav/partial%20copy", "0"): (404, b""),
    ("COPY", "/dav/partial/", "infinity"): (207, multistatus(
        '<D:response><D:href>/dav/partial%20copy/locked.txt</D:href>'
        '<D:status>HTTP/1.1 423 Locked</D:status></D:response>')),
    ("DELETE", "/dav/partial%20copy/", None): (204, b""),
    # A DELETE answered with 300 MB of text.
    ("PROPFIND", "/dav/chatty", "0"): (207, multistatus(response("/dav/chatty", False))),
    ("DELETE", "/dav/chatty", None): (200, None),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer_other(self, body_read=False):
        if not body_read:
            self.read_body()
        key = (self.command, self.path, self.headers.get("Depth"))
        if key not in OTHER_ANSWERS:
            self.refuse()
            return
        status, body = OTHER_ANSWERS[key]
        with open(requests_log, "a") as log:
            log.write(f"{self.command} {self.path} {status}\n")
        if body is None:
            self.send_text(status, 300)
            return
        self.send_response(status)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_COPY = answer_other
    do_DELETE = answer_other

    def do_GET(self):
        body = FILES.get(self.path)
        if body is None:
            self.refuse()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length:
            self.rfile.read(length)

    def do_PROPFIND(self):
        self.read_body()
        if (self.path, self.headers.get("Depth")) == ("/dav/huge/", "1"):
            self.send_huge()
            return
        if (self.path, self.headers.get("Depth")) in NOT_LISTINGS:
            status, content_type, body = NOT_LISTINGS[(self.path, self.headers.get("Depth"))]
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        body = ANSWERS.get((self.path, self.headers.get("Depth")))
        if body is None:
            self.answer_other(body_read=True)
            return
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_huge(self):
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length",
                         str(len(HUGE_HEAD) + HUGE_PIECES * len(HUGE_PIECE) + len(HUGE_TAIL)))
        self.end_headers()
        try:
            self.wfile.write(HUGE_HEAD)
            for _ in range(HUGE_PIECES):
                self.wfile.write(HUGE_PIECE)
            self.wfile.write(HUGE_TAIL)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up, as it should

    def send_text(self, status, mebibytes):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(mebibytes * len(HUGE_PIECE)))
        self.end_headers()
        try:
            for _ in range(mebibytes):
                self.wfile.write(HUGE_PIECE)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def refuse(self):
        with open(unexpected_log, "a") as log:
            log.write(f"{self.command} {self.path} Depth={self.headers.get('Depth')}\n")
        # Its body, if any, was not read: the connection can't carry another request.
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
