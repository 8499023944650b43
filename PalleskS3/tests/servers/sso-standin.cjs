// The single sign-on stand-in (see sso-standin.sh).
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const crypto = require("node:crypto");
const { readBody, refuse } = require("./standin-common.cjs");

const [portText, folder] = process.argv.slice(2);
const accessTokens = new Set((process.env.PALLESK_SSO_TOKENS || "").split(" ").filter(Boolean));
const refreshTokens = new Set((process.env.PALLESK_SSO_REFRESH_TOKENS || "").split(" ").filter(Boolean));
const clients = new Map( // clientId -> secret
    (process.env.PALLESK_SSO_CLIENTS || "").split(" ").filter(Boolean).map((pair) => pair.split(":")));
const devices = new Map(); // deviceCode -> { clientId, script: [...] }
let counter = 0;
const fresh = (prefix) => `${prefix}-${++counter}-${crypto.randomBytes(6).toString("hex")}`;

function json(response, status, object) {
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(JSON.stringify(object));
}

function oidcError(response, code, description) {
    json(response, 400, { error: code, error_description: description });
}

function issueToken(response, withRefresh) {
    const accessToken = fresh("access");
    accessTokens.add(accessToken);
    const answer = { accessToken, tokenType: "Bearer", expiresIn: 28800 };
    if (withRefresh) {
        answer.refreshToken = fresh("refresh");
        refreshTokens.add(answer.refreshToken);
    }
    json(response, 200, answer);
}

function oidc(request, response, body) {
    const route = request.url;
    if (route === "/client/register") {
        if (body.clientName !== "Pallesk" || body.clientType !== "public")
            return refuse(response, folder, `registration ${JSON.stringify(body)}`);
        const clientId = fresh("client");
        const clientSecret = fresh("secret");
        clients.set(clientId, clientSecret);
        fs.appendFileSync(path.join(folder, "registrations.log"), JSON.stringify(body) + "\n");
        return json(response, 200, { clientId, clientSecret, clientIdIssuedAt: 1700000000,
                                     clientSecretExpiresAt: Math.floor(Date.now() / 1000) + 7776000 });
    }
    if (clients.get(body.clientId) !== body.clientSecret || !body.clientSecret)
        return json(response, 401, { error: "invalid_client", error_description: "Client authentication failed." });
    if (route === "/device_authorization") {
        const start = new URL(body.startUrl);
        const deviceCode = fresh("device");
        const script = (start.searchParams.get("script") || "ok").split(",");
        devices.set(deviceCode, { clientId: body.clientId, script });
        const answer = { deviceCode, userCode: "ABCD-EFGH", verificationUri: "https://device.sso.example/",
                         expiresIn: Number(start.searchParams.get("expiresIn") || 600) };
        if (start.searchParams.get("page") === "http")
            answer.verificationUri = "http://device.sso.example/";
        else if (start.searchParams.get("complete") !== "no")
            answer.verificationUriComplete = "https://device.sso.example/?user_code=ABCD-EFGH";
        const interval = start.searchParams.get("interval");
        if (interval !== "none")
            answer.interval = Number(interval || 1);
        return json(response, 200, answer);
    }
    if (route === "/token") {
        if (body.grantType === "refresh_token") {
            if (!refreshTokens.has(body.refreshToken))
                return oidcError(response, "invalid_grant", "The refresh token isn't valid.");
            return issueToken(response, !body.refreshToken.startsWith("keep"));
        }
        if (body.grantType !== "urn:ietf:params:oauth:grant-type:device_code")
            return refuse(response, folder, `grant ${body.grantType}`);
        const device = devices.get(body.deviceCode);
        if (!device || device.clientId !== body.clientId)
            return oidcError(response, "invalid_grant", "Unknown device code.");
        const step = device.script.length > 1 ? device.script.shift() : device.script[0];
        fs.appendFileSync(path.join(folder, "polls.log"), `${step}\n`);
        switch (step) {
        case "pending": return oidcError(response, "authorization_pending", "Waiting for the user.");
        case "slow_down": return oidcError(response, "slow_down", "Poll less often.");
        case "denied": return oidcError(response, "access_denied", "The user denied the sign-in.");
        case "expired": return oidcError(response, "expired_token", "The device code has expired.");
        case "ok": devices.delete(body.deviceCode); return issueToken(response, true);
        case "ok-without-refresh": devices.delete(body.deviceCode); return issueToken(response, false);
        default: return refuse(response, folder, `script step ${step}`);
        }
    }
    refuse(response, folder, `OIDC ${route}`);
}

function portal(request, response) {
    const url = new URL(request.url, "http://portal");
    if (request.method !== "GET" || url.pathname !== "/federation/credentials")
        return refuse(response, folder, `portal ${request.method} ${request.url}`);
    const names = [...url.searchParams.keys()].join(",");
    if (names !== "role_name,account_id" || !/^\d+$/.test(url.searchParams.get("account_id")))
        return refuse(response, folder, `portal query ${url.search}`);
    const token = request.headers["x-amz-sso_bearer_token"];
    if (!accessTokens.has(token))
        return json(response, 401, { message: "Session token not found or invalid" });
    const role = url.searchParams.get("role_name");
    if (role === "Hang")
        return; // never answers; the test stops the stand-in meanwhile
    if (role === "Broken")
        return json(response, 500, { message: "The portal is having a bad day." });
    if (role === "Garbage") {
        response.writeHead(200, { "Content-Type": "text/html" });
        return response.end("<html>not keys</html>");
    }
    json(response, 200, { roleCredentials: { accessKeyId: "ASIASSOEXAMPLE", secretAccessKey: "sso-secret",
                                             sessionToken: "sso-session-token", expiration: 1900000000000 } });
}

http.createServer(async (request, response) => {
    try {
        const raw = await readBody(request);
        fs.appendFileSync(path.join(folder, "requests.log"), `${request.method} ${request.url.split("?")[0]}\n`);
        const host = (request.headers.host || "").split(":")[0];
        if (/^portal\.sso\.[a-z0-9-]+\.amazonaws\.com$/.test(host))
            return portal(request, response);
        if (!/^oidc\.[a-z0-9-]+\.amazonaws\.com$/.test(host))
            return refuse(response, folder, `host ${host}`);
        if (request.method !== "POST" || request.headers["content-type"] !== "application/json")
            return refuse(response, folder, `OIDC ${request.method} ${request.headers["content-type"]}`);
        let body;
        try {
            body = JSON.parse(raw.toString("utf8"));
        } catch {
            return refuse(response, folder, "OIDC body is no JSON");
        }
        oidc(request, response, body);
    } catch (error) {
        refuse(response, folder, `stand-in failed: ${error.stack}`);
    }
}).listen(Number(portText), "127.0.0.1");
