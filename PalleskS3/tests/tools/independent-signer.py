#!/usr/bin/python3
"""Signs requests with botocore (Debian's python3-botocore) at a frozen time, as an independent Signature
Version 4 signer for the tests. Reads {"rows": [...]} as JSON on standard input and prints one answer per row:
header rows (S3 hashes the row's body itself) get the Authorization header, presign rows the presigned URL, post rows the signature of the
policy recomputed with this script's own HMAC chain (and the policy's decoded JSON)."""

import base64
import datetime
import hashlib
import hmac
import json
import sys

import botocore.auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


def frozen_clock(moment):
    class Frozen(datetime.datetime):
        @classmethod
        def utcnow(cls):
            return moment

    class Module:
        pass

    Module.datetime = Frozen
    Module.timedelta = datetime.timedelta

    botocore.auth.datetime = Module


def credentials(row):
    return Credentials(row["accessKeyID"], row["secretAccessKey"], row.get("sessionToken"))


def header_row(row):
    body = row.get("body", "").encode("utf-8")
    request = AWSRequest(method=row["method"], url=row["url"], headers=dict(row.get("headers", [])), data=body)
    if row["service"] != "s3":
        request.headers["X-Amz-Content-SHA256"] = row["payloadHash"]
    if row["service"] == "s3":
        signer = botocore.auth.S3SigV4Auth(credentials(row), row["service"], row["region"])
    else:
        signer = botocore.auth.SigV4Auth(credentials(row), row["service"], row["region"])
    signer.add_auth(request)
    return {"authorization": request.headers["Authorization"]}


def presign_row(row):
    request = AWSRequest(method=row["method"], url=row["url"], headers={}, data=b"")
    signer = botocore.auth.S3SigV4QueryAuth(credentials(row), row["service"], row["region"],
                                            expires=row["expires"])
    signer.add_auth(request)
    return {"url": request.url}


def post_row(row):
    def step(key, text):
        return hmac.new(key, text.encode("utf-8"), hashlib.sha256).digest()

    key = ("AWS4" + row["secretAccessKey"]).encode("utf-8")
    for part in (row["date"][:8], row["region"], row["service"], "aws4_request"):
        key = step(key, part)
    policy = row["policy"]
    return {"signature": hmac.new(key, policy.encode("ascii"), hashlib.sha256).hexdigest(),
            "policy": json.loads(base64.b64decode(policy))}


def main():
    rows = json.load(sys.stdin)["rows"]
    answers = []
    for row in rows:
        frozen_clock(datetime.datetime.strptime(row["date"], "%Y%m%dT%H%M%SZ"))
        kind = row["kind"]
        answers.append({"header": header_row, "presign": presign_row, "post": post_row}[kind](row))
    json.dump({"answers": answers}, sys.stdout)


if __name__ == "__main__":
    main()
