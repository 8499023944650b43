// The STS stand-in (see sts-standin.sh).
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const { Sha256, readBody, refuse } = require("./standin-common.cjs");

const [portText, folder, modules, dataFolder] = process.argv.slice(2);
const { SignatureV4 } = require(path.join(path.resolve(modules), "@smithy/signature-v4"));
const published = fs.readFileSync(path.join(dataFolder, "sts-assume-role-response.xml"), "utf8");
const errorForm = fs.readFileSync(path.join(dataFolder, "sts-error-response.xml"), "utf8");

const signatureMismatch = "The request signature we calculated does not match the signature you provided. Check " +
    "your AWS Secret Access Key and signing method. Consult the service documentation for details.";
const issued = {
    accessKeyId: /<AccessKeyId>([^<]*)</.exec(published)[1],
    secretAccessKey: /<SecretAccessKey>([^<]*)</.exec(published)[1],
    sessionToken: /<SessionToken>([^<]*)</.exec(published)[1],
};
const known = new Map([
    ["STANDIN-BASE", { accessKeyId: "STANDIN-BASE", secretAccessKey: "standin-base-secret" }],
    [issued.accessKeyId, issued],
]);

function parseAuthorization(header) {
    const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/sts\/aws4_request, SignedHeaders=([a-z0-9;-]+), Signature=([0-9a-f]{64})$/.exec(
        header || "");
    return m && { accessKeyId: m[1], date: m[2], region: m[3], signedHeaders: m[4].split(";"), signature: m[5] };
}

async function expectedAuthorization(request, body, auth, keys) {
    const signer = new SignatureV4({ service: "sts", region: auth.region, credentials: keys, sha256: Sha256 });
    const headers = {};
    for (const name of auth.signedHeaders)
        headers[name] = request.headers[name];
    const amzDate = request.headers["x-amz-date"];
    const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(amzDate || "");
    if (!m)
        return null;
    const signingDate = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]));
    const signed = await signer.sign(
        { method: request.method, protocol: "http:", hostname: request.headers.host.split(":")[0], path: "/",
          query: {}, headers, body: body.toString("utf8") },
        { signingDate });
    return signed.headers.authorization;
}

http.createServer(async (request, response) => {
    try {
        const body = await readBody(request);
        if (request.method !== "POST" || request.url !== "/")
            return refuse(response, folder, `${request.method} ${request.url}`);
        if (request.headers["content-type"] !== "application/x-www-form-urlencoded; charset=utf-8")
            return refuse(response, folder, `content type ${request.headers["content-type"]}`);
        const auth = parseAuthorization(request.headers.authorization);
        if (!auth)
            return refuse(response, folder, "no Signature Version 4 authorization");
        const keys = known.get(auth.accessKeyId);
        if (!keys)
            return refuse(response, folder, `unknown access key ${auth.accessKeyId}`);
        for (const needed of ["host", "x-amz-date", "x-amz-content-sha256", "content-type"])
            if (!auth.signedHeaders.includes(needed))
                return refuse(response, folder, `${needed} is not signed`);
        if (keys.sessionToken && request.headers["x-amz-security-token"] !== keys.sessionToken)
            return refuse(response, folder, "temporary keys without their session token");
        const hash = require("node:crypto").createHash("sha256").update(body).digest("hex");
        if (request.headers["x-amz-content-sha256"] !== hash)
            return refuse(response, folder, "payload hash does not match the body");
        if ((await expectedAuthorization(request, body, auth, keys)) !== request.headers.authorization) {
            // As STS answers a request signed with the wrong secret.
            response.writeHead(403, { "Content-Type": "text/xml" });
            return response.end(errorForm.replace("<Code>AccessDenied</Code>", "<Code>SignatureDoesNotMatch</Code>")
                                    .replace(/<Message>[^<]*<\/Message>/, `<Message>${signatureMismatch}</Message>`));
        }
        if (request.headers.host !== `sts.${auth.region}.amazonaws.com`)
            return refuse(response, folder, `host ${request.headers.host} for region ${auth.region}`);

        const form = new URLSearchParams(body.toString("utf8"));
        const names = [...form.keys()];
        const allowed = ["Action", "Version", "RoleArn", "RoleSessionName", "ExternalId", "DurationSeconds"];
        if (form.get("Action") !== "AssumeRole" || form.get("Version") !== "2011-06-15" || !form.get("RoleArn") ||
            !form.get("RoleSessionName") || names.some((name) => !allowed.includes(name)))
            return refuse(response, folder, `form ${names.join(",")}`);
        fs.appendFileSync(path.join(folder, "calls.log"),
                          `${form.get("RoleArn")} ${auth.accessKeyId} ${names.length}\n`);

        const role = form.get("RoleArn");
        if (role.endsWith(":role/denied")) {
            response.writeHead(403, { "Content-Type": "text/xml" });
            return response.end(errorForm);
        }
        if (role.endsWith(":role/unavailable")) {
            response.writeHead(503, { "Content-Type": "text/html" });
            return response.end("<html><body><h1>Service Unavailable</h1></body></html>");
        }
        response.writeHead(200, { "Content-Type": "text/xml" });
        response.end(published);
    } catch (error) {
        refuse(response, folder, `stand-in failed: ${error.stack}`);
    }
}).listen(Number(portText), "127.0.0.1");
