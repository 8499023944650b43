"""The push stand-in: records each request as one JSON line, then answers as answers.json says."""
import http.server
import json
import os
import sys

folder, port = sys.argv[1], int(sys.argv[2])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        record = {
            "method": self.command,
            "path": self.path,
            "host": self.headers.get("Host"),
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
        answer = answers.get(self.path.split("?")[0], {})
        payload = answer.get("body", "{}").encode("utf-8")
        self.send_response(answer.get("status", 200))
        for name, value in answer.get("headers", {"Content-Type": "application/json"}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    do_GET = do_POST = do_PUT = handle_any

    def log_message(self, format, *args):
        sys.stderr.write("push-standin: " + (format % args) + "\n")


http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
