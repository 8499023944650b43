// Opens an upload page in headless Chromium, driven over the DevTools protocol on a pipe, optionally
// chooses files through the page's file input, waits until every row has finished, and prints what the
// page shows as JSON: {title, message, messageHidden, note, chooseDisabled, rows: [{name, status}]}.
//   node upload-page-browser.cjs URL [FILE...]
// PALLESK_PAGE_SCREENSHOT=PATH keeps a screenshot of the final page (an artefact; nothing checks it).
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [url, ...files] = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pallesk-chromium-"));
const browser = spawn("chromium", ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                   "--remote-debugging-pipe", `--user-data-dir=${profile}`, "about:blank"],
                      { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true });
let browserLog = "";
browser.stderr.on("data", (data) => { browserLog += data; });

let nextID = 1;
const waiting = new Map();
let received = Buffer.alloc(0);
browser.stdio[4].on("data", (data) => {
    received = Buffer.concat([received, data]);
    for (let end = received.indexOf(0); end >= 0; end = received.indexOf(0)) {
        const message = JSON.parse(received.subarray(0, end).toString("utf8"));
        received = received.subarray(end + 1);
        const handler = message.id && waiting.get(message.id);
        if (!handler)
            continue;
        waiting.delete(message.id);
        if (message.error)
            handler.reject(new Error(`${handler.method}: ${message.error.message}`));
        else
            handler.resolve(message.result);
    }
});

function send(method, params = {}, sessionId = undefined) {
    const id = nextID++;
    browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, method }));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const stateScript = `JSON.stringify((() => {
    const text = (id) => document.getElementById(id) ? document.getElementById(id).textContent : null;
    return {
        ready: document.readyState === "complete",
        title: text("title"), message: text("message"),
        messageHidden: document.getElementById("message") ? document.getElementById("message").hidden : null,
        note: text("note"),
        chooseDisabled: document.getElementById("choose") ? document.getElementById("choose").disabled : null,
        rows: [...document.querySelectorAll("#files li")].map((row) => ({
            name: row.querySelector(".name").textContent, status: row.querySelector(".status").textContent })),
    };
})())`;

async function pageState(session) {
    const answer = await send("Runtime.evaluate", { expression: stateScript, returnByValue: true }, session);
    return JSON.parse(answer.result.value);
}

const unfinished = (status) => status === "Waiting" || status === "Starting…" || status.includes(" of ");

async function main() {
    const { targetId } = await send("Target.createTarget", { url });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    let state;
    for (let tries = 0; tries < 200; ++tries) {
        state = await pageState(sessionId);
        if (state.ready && state.note)
            break;
        await sleep(50);
    }
    if (files.length) {
        const { root } = await send("DOM.getDocument", {}, sessionId);
        const { nodeId } = await send("DOM.querySelector", { nodeId: root.nodeId, selector: "#file-input" },
                                      sessionId);
        await send("DOM.setFileInputFiles", { nodeId, files: files.map((file) => path.resolve(file)) }, sessionId);
        // A page that takes files shows a row for each at once; one that doesn't never will.
        for (let tries = 0; tries < 600; ++tries) {
            await sleep(50);
            state = await pageState(sessionId);
            if (state.rows.length === files.length && !state.rows.some((row) => unfinished(row.status)))
                break;
            if (tries >= 30 && state.rows.length === 0)
                break;
        }
    }
    if (process.env.PALLESK_PAGE_SCREENSHOT) {
        const { data } = await send("Page.captureScreenshot", { format: "png" }, sessionId);
        fs.writeFileSync(process.env.PALLESK_PAGE_SCREENSHOT, Buffer.from(data, "base64"));
    }
    delete state.ready;
    process.stdout.write(JSON.stringify(state) + "\n");
}

main().then(
    () => finishWith(0),
    (failure) => {
        process.stderr.write(`${failure.stack}\n${browserLog}\n`);
        finishWith(1);
    });

// Chromium's helper processes write into the profile too: the whole process group goes (the browser was started
// as its leader), and a profile that still can't be removed is reported without changing what the page showed.
function finishWith(status) {
    browser.once("exit", () => {
        try {
            fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        } catch (failure) {
            process.stderr.write(`The browser profile ${profile} was left: ${failure.message}\n`);
        }
        process.exit(status);
    });
    try {
        process.kill(-browser.pid, "SIGKILL");
    } catch {
        browser.kill("SIGKILL");
    }
}
