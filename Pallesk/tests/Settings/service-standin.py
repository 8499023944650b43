"""The web-service stand-in: records each request as one JSON line, then answers as answers.json says."""
import http.server
import json
import os
import ssl
import sys
import threading

folder, port = sys.argv[1], int(sys.argv[2])
expected_paths = {"/v1/feedback", "/v1/usage"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def refuse(self, why):
        sys.stderr.write("service-standin: UNEXPECTED %s %s: %s\n" % (self.command, self.path, why))
        self.send_response(400)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path not in expected_paths:
            return self.refuse("unknown path")
        record = {
            "path": self.path,
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }
        with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        answers = {}
        try:
            with open(os.path.join(folder, "answers.json"), encoding="utf-8") as file:
                answers = json.load(file)
        except FileNotFoundError:
            pass
        answer = answers.get(self.path, {})
        if answer.get("silent"):
            threading.Event().wait()
        payload = answer.get("body", "").encode("utf-8")
        self.send_response(answer.get("status", 201))
        if payload:
            self.send_header("Content-Type", answer.get("contentType", "application/json"))
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def do_GET(self):
        self.refuse("not a POST")

    do_PUT = do_DELETE = do_GET

    def log_message(self, format, *args):
        sys.stderr.write("service-standin: " + (format % args) + "\n")


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "tls", "server.pem"), os.path.join(folder, "tls", "server.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
