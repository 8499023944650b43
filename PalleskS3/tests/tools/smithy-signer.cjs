// Signs requests with @smithy/signature-v4 (the npm packages of TestSupport/servers) at a frozen time, as the
// independent Signature Version 4 signer of the tests. Reads {"rows": [...]} as JSON on standard input, the
// same rows as independent-signer.py: header rows get the Authorization header, presign rows the signature of
// the presigned URL.
//   node smithy-signer.cjs NODE_MODULES_FOLDER
const path = require("node:path");
const crypto = require("node:crypto");
const modules = path.resolve(process.argv[2]);
const { SignatureV4 } = require(path.join(modules, "@smithy/signature-v4"));

class Sha256 {
    constructor(secret) {
        this.hash = secret ? crypto.createHmac("sha256", secret) : crypto.createHash("sha256");
    }
    update(data) {
        this.hash.update(typeof data === "string" ? Buffer.from(data, "utf8") : data);
    }
    async digest() {
        return new Uint8Array(this.hash.digest());
    }
}

function signingDate(text) {
    const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(text);
    return new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]));
}

function requestOf(row, headers) {
    const url = new URL(row.url);
    const query = {};
    for (const pair of url.search.replace(/^\?/, "").split("&").filter((p) => p.length > 0)) {
        const [name, value = ""] = pair.split(/=(.*)/s);
        query[decodeURIComponent(name)] = decodeURIComponent(value);
    }
    // The path exactly as written (already encoded), "." and ".." segments and "//" kept.
    const pathname = row.url.replace(/^[a-z]+:\/\/[^/]*/, "").replace(/\?.*$/, "") || "/";
    return {
        method: row.method,
        protocol: url.protocol,
        hostname: url.hostname,
        port: url.port ? Number(url.port) : undefined,
        path: pathname,
        query,
        headers: { host: url.host, ...headers },
        body: row.body || "",
    };
}

async function answer(row) {
    const signer = new SignatureV4({
        service: row.service,
        region: row.region,
        credentials: {
            accessKeyId: row.accessKeyID,
            secretAccessKey: row.secretAccessKey,
            sessionToken: row.sessionToken,
        },
        sha256: Sha256,
        uriEscapePath: false,
        applyChecksum: false,
    });
    const date = signingDate(row.date);
    if (row.kind === "header") {
        const headers = { "x-amz-content-sha256": row.payloadHash };
        for (const [name, value] of row.headers || [])
            headers[name] = value;
        const signed = await signer.sign(requestOf(row, headers), { signingDate: date });
        return { authorization: signed.headers.authorization };
    }
    if (row.kind === "presign") {
        // As the S3 presigner does: the payload is UNSIGNED-PAYLOAD, and only the host is signed.
        const presigned = await signer.presign(requestOf(row, { "x-amz-content-sha256": "UNSIGNED-PAYLOAD" }), {
            signingDate: date,
            expiresIn: row.expires,
            unsignableHeaders: new Set(["x-amz-content-sha256"]),
            unhoistableHeaders: new Set(["x-amz-content-sha256"]),
        });
        return { signature: presigned.query["X-Amz-Signature"] };
    }
    throw new Error(`unknown row kind ${row.kind}`);
}

(async () => {
    let input = "";
    for await (const chunk of process.stdin)
        input += chunk;
    const rows = JSON.parse(input).rows;
    const answers = [];
    for (const row of rows)
        answers.push(await answer(row));
    process.stdout.write(JSON.stringify({ answers }));
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
