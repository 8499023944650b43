"""Recorded answers of the disc-lookup service (/ws/2/discid/ID) and the cover archive (/release/ID/front-500).

Disc identifiers: twoEditions (two releases carry it), secondDisc (medium 2 of 2), unknown (404), busy (503),
coverMissing (its release's cover answers 404), coverHops (its cover sits behind two redirects), coverToFile
(its cover redirects to a file: address), noFront ("front": false), hostileId (a release id holding "/../"),
garbage (a body that is no JSON), noDiscs (the medium has no "discs"). The store's tests use the real
identifiers of small tables of contents: STORE_FOUND (a release with a cover), STORE_OTHER (a release without),
STORE_BUSY (503) and STORE_UNKNOWN (404).
"""
import base64
import http.server
import json
import os
import ssl
import sys

port, folder = int(sys.argv[1]), sys.argv[2]
QUERY = "inc=artist-credits%20recordings&fmt=json"
JPEG = b"\xff\xd8\xff\xe0" + b"recorded cover bytes" + b"\xff\xd9"
# A picture that decodes (16 by 12 pixels), the cover of STORE_FOUND's release.
REAL_JPEG = base64.b64decode("/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYHBwcICAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAAAAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAAMABADASIAAhEAAxEA/9oADAMBAAIRAxEAPwCLAFF/f//Z")


def credit(*parts):
    return [{"name": name, "joinphrase": join, "artist": {"id": "0" * 8 + "-0000-4000-8000-" + "0" * 12,
                                                          "name": name, "sort-name": name}}
            for name, join in parts]


def track(position, title, length, artist=None):
    entry = {"id": "%08d-1111-4111-8111-111111111111" % position, "position": position, "number": str(position),
             "title": title, "length": length,
             "recording": {"id": "%08d-2222-4222-8222-222222222222" % position, "title": title,
                           "length": length, "video": False}}
    if artist is not None:
        entry["artist-credit"] = artist
    return entry


def medium(position, disc_ids, tracks, with_discs=True):
    entry = {"position": position, "format": "CD", "title": "", "track-count": len(tracks),
             "track-offset": 0, "tracks": tracks}
    if with_discs:
        entry["discs"] = [{"id": disc, "sectors": 200000, "offset-count": len(tracks),
                           "offsets": [150 + 10000 * index for index in range(len(tracks))]} for disc in disc_ids]
    return entry


def release(release_id, title, media, date="1999-03-02", front=True, artist=None):
    entry = {"id": release_id, "title": title, "status": "Official", "country": "XE", "date": date,
             "quality": "normal", "barcode": None, "packaging": None,
             "artist-credit": artist or credit(("A", " & "), ("B", "")), "media": media,
             "text-representation": {"language": "eng", "script": "Latn"}}
    if front is not None:
        entry["cover-art-archive"] = {"artwork": front, "count": 1 if front else 0, "front": front,
                                      "back": False, "darkened": False}
    return entry


FIRST = "11111111-aaaa-4aaa-8aaa-aaaaaaaaaaaa"
SECOND = "22222222-bbbb-4bbb-8bbb-bbbbbbbbbbbb"
TWO_DISCS = "33333333-cccc-4ccc-8ccc-cccccccccccc"
MISSING = "44444444-dddd-4ddd-8ddd-dddddddddddd"
HOPS = "55555555-eeee-4eee-8eee-eeeeeeeeeeee"
TO_FILE = "66666666-ffff-4fff-8fff-ffffffffffff"
STORE_RELEASE = "77777777-abab-4bab-8bab-abababababab"

# Tracks of 750 and 1500 blocks; of 825, 900 and 975 blocks, then 1500.
STORE_FOUND = "g8EDxSVzGWjSYFehP85oOuwB3g4-"
STORE_OTHER = "ncOUCQINKNDAU678AR3yGE3B.qc-"
STORE_BUSY = "7CE_gTyFlLf.dy0gPu4emsA7ycQ-"
STORE_UNKNOWN = "N2hjY_7BQcflc9HM1KXCWV8vZXc-"

DISCS = {
    STORE_FOUND: [release(STORE_RELEASE, "Store Album", [medium(1, [STORE_FOUND], [track(1, "Intro", 10000),
                                                                            track(2, "Outro", 20000)])],
                          artist=credit(("AC/DC", "")))],
    STORE_OTHER: [release(SECOND, "Other Album", [medium(1, [STORE_OTHER], [track(1, "One", 1)])], front=False)],
    "twoEditions": [release(FIRST, "First Edition",
                            [medium(1, ["otherDisc"], [track(1, "Wrong", 1000)]),
                             medium(2, ["twoEditions"], [track(1, "Opening", 500, credit(("Guest", ""))),
                                                        track(2, "Closing", None)])]),
                    release(SECOND, "Second Edition", [medium(1, ["twoEditions"], [track(1, "Other", 1)])])],
    "secondDisc": [release(TWO_DISCS, "Double", [medium(1, ["firstDisc"], [track(1, "One", 1000)]),
                                                 medium(2, ["secondDisc"], [track(1, "Two-One", 2000),
                                                                            track(2, "Two-Two", 3000)])],
                           date="1999")],
    "coverMissing": [release(MISSING, "No Cover Here", [medium(1, ["coverMissing"], [track(1, "T", 1)])])],
    "coverHops": [release(HOPS, "Hops", [medium(1, ["coverHops"], [track(1, "T", 1)])], date="199")],
    "coverToFile": [release(TO_FILE, "To File", [medium(1, ["coverToFile"], [track(1, "T", 1)])], date="")],
    "noFront": [release(FIRST, "No Front", [medium(1, ["noFront"], [track(1, "T", 1)])], front=False)],
    "hostileId": [release("1/../../etc/passwd", "Hostile", [medium(1, ["hostileId"], [track(1, "T", 1)])])],
    "noDiscs": [release(FIRST, "No Discs", [medium(1, [], [track(1, "T", 1)], with_discs=False)])],
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body=b"", content_type="application/json", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def unexpected(self):
        with open(os.path.join(folder, "unexpected.log"), "a") as log:
            log.write("%s %s\n" % (self.command, self.path))
        self.answer(500, b"unexpected request")

    def do_GET(self):
        path, _, query = self.path.partition("?")
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write("%s?%s User-Agent=%s Accept=%s\n" % (path, query, self.headers.get("User-Agent"),
                                                           self.headers.get("Accept")))
        if path.startswith("/ws/2/discid/") and query == QUERY:
            disc = path[len("/ws/2/discid/"):]
            if disc in ("unknown", STORE_UNKNOWN):
                return self.answer(404, b'{"error": "Not Found", "help": "For usage, please see: ..."}')
            if disc in ("busy", STORE_BUSY):
                return self.answer(503, b'{"error": "Your requests are exceeding the allowable rate limit."}')
            if disc == "garbage":
                return self.answer(200, b"<html>not json</html>", "text/html")
            if disc in DISCS:
                return self.answer(200, json.dumps({"id": disc, "sectors": 200000, "offset-count": 1,
                                                    "releases": DISCS[disc]}).encode())
        elif not query:
            if path in ("/release/%s/front-500" % FIRST, "/images/cover.jpg"):
                return self.answer(200, JPEG, "image/jpeg")
            if path == "/release/%s/front-500" % STORE_RELEASE:
                return self.answer(200, REAL_JPEG, "image/jpeg")
            if path == "/release/%s/front-500" % MISSING:
                return self.answer(404, b"", "text/plain")
            if path == "/release/%s/front-500" % HOPS:
                return self.answer(307, b"", "text/plain", [("Location", "/images/hop")])
            if path == "/images/hop":
                return self.answer(302, b"", "text/plain", [("Location", "/images/cover.jpg")])
            if path == "/release/%s/front-500" % TO_FILE:
                return self.answer(302, b"", "text/plain", [("Location", "file:///etc/passwd")])
        self.unexpected()

    do_POST = do_PUT = do_DELETE = do_HEAD = unexpected

    def log_message(self, format, *args):
        sys.stderr.write("musicbrainz-standin: " + (format % args) + "\n")


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "tls", "server.pem"), os.path.join(folder, "tls", "server.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
