// Shared by the loopback stand-ins: the independent signer, request bodies and loud refusals.
const path = require("node:path");
const crypto = require("node:crypto");
const fs = require("node:fs");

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

function readBody(request) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        request.on("data", (chunk) => chunks.push(chunk));
        request.on("end", () => resolve(Buffer.concat(chunks)));
        request.on("error", reject);
    });
}

// Writes a line to the stand-in's log; "UNEXPECTED" lines make the tests fail.
function refuse(response, folder, reason) {
    fs.appendFileSync(path.join(folder, "unexpected.log"), `UNEXPECTED ${reason}\n`);
    console.error(`UNEXPECTED ${reason}`);
    response.writeHead(400, { "Content-Type": "text/plain" });
    response.end(`unexpected request: ${reason}\n`);
}

module.exports = { Sha256, readBody, refuse };
