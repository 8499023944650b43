// Sends one S3 request signed by the independent Signature Version 4 signer (@smithy/signature-v4), so tests
// can check what a server stores or answers without our own signing code.
//   node s3-request.mjs METHOD URL [BODY_FILE]
// Credentials from AWS_ACCESS_KEY_ID and AWS_SECRET_ACCESS_KEY (default: s3rver's S3RVER/S3RVER), region
// from AWS_REGION (default us-east-1); a CA file for https in PALLESK_CA_FILE. Prints the status on the
// first line and the body after it; exits 0 when the status is 2xx.
import { SignatureV4 } from "@smithy/signature-v4";
import { createHash, createHmac } from "node:crypto";
import { readFileSync } from "node:fs";
import http from "node:http";
import https from "node:https";

class Sha256 {
    constructor(secret) {
        this.hash = secret ? createHmac("sha256", secret) : createHash("sha256");
    }
    update(data) {
        this.hash.update(typeof data === "string" ? Buffer.from(data, "utf8") : data);
    }
    async digest() {
        return new Uint8Array(this.hash.digest());
    }
}

const [method, address, bodyFile] = process.argv.slice(2);
if (!method || !address) {
    console.error("usage: node s3-request.mjs METHOD URL [BODY_FILE]");
    process.exit(2);
}
const url = new URL(address);
const body = bodyFile ? readFileSync(bodyFile) : undefined;
const query = {};
for (const [key, value] of url.searchParams)
    query[key] = value;
const signer = new SignatureV4({
    service: "s3",
    region: process.env.AWS_REGION || "us-east-1",
    credentials: {
        accessKeyId: process.env.AWS_ACCESS_KEY_ID || "S3RVER",
        secretAccessKey: process.env.AWS_SECRET_ACCESS_KEY || "S3RVER",
    },
    sha256: Sha256,
    uriEscapePath: false,
    applyChecksum: true,
});
const request = await signer.sign({
    method,
    protocol: url.protocol,
    hostname: url.hostname,
    port: Number(url.port),
    path: url.pathname,
    query,
    headers: { host: url.host, ...(body ? { "content-length": String(body.length) } : {}) },
    body,
});
if (process.env.PALLESK_S3_DEBUG) console.error(request.headers);
const transport = url.protocol === "https:" ? https : http;
const ca = process.env.PALLESK_CA_FILE ? readFileSync(process.env.PALLESK_CA_FILE) : undefined;
const response = await new Promise((resolve, reject) => {
    const outgoing = transport.request(
        { method, host: url.hostname, port: url.port, path: url.pathname + url.search, headers: request.headers, ca },
        resolve);
    outgoing.on("error", reject);
    outgoing.end(body);
});
const chunks = [];
for await (const chunk of response)
    chunks.push(chunk);
process.stdout.write(`${response.statusCode}\n${Buffer.concat(chunks).toString("utf8")}`);
process.exit(response.statusCode >= 200 && response.statusCode < 300 ? 0 : 1);
