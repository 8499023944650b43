// The S3 stand-in (see s3-standin.sh). Its answers follow the examples of the S3 API reference.
//   GET /                                  the bucket list: moved-bucket, versioned, objects
//   moved-bucket                           lives in eu-west-1: elsewhere 301 with x-amz-bucket-region
//   temporary-bucket                       lives in us-west-2: elsewhere 307 with x-amz-bucket-region
//   hinted-bucket                          lives in ap-south-1: elsewhere 400 naming the region in its body
//   redirect-bucket                        302 to the second port
//   PUT /NAME                              creates a bucket (logging its body); owned-bucket answers
//                                          BucketAlreadyOwnedByYou, taken-bucket BucketAlreadyExists
//   objects/cold.txt                       HEAD with x-amz-storage-class GLACIER_IR
//   objects/norange.bin                    3000 bytes; GET ignores Range
//   objects/ranged.bin                     2500 bytes; GET honours Range and If-Match
//   objects/changing.bin                   HEAD and the first range name the ETag of an older object than
//                                          the later ranges
//   objects/upload.bin                     multipart uploads (UploadId UPLOAD-1), aborts logged
//   versioned                              ListObjectVersions in two pages; batch deletes and DELETE logged
//   batches/many/, batches/failing/        2500 keys each, listed 1000 to a page; a batch delete logs
//                                          "objects=N" and reports failing/1500 as AccessDenied
//   history                                a versioned bucket held in memory (see historyFixture):
//                                          GetBucketVersioning "Enabled", HEAD of current objects,
//                                          ListObjectVersions with prefix,
//                                          delimiter and markers (1000 entries a page), ListObjectsV2 of the
//                                          current objects, CopyObject with versionId (logged as
//                                          "COPY source=…"), DeleteObjects with VersionId (logged as
//                                          "RESTORE-SLICE count=N ids=…"); PALLESK_STANDIN_EXIT_AT_SLICE=N
//                                          ends the stand-in when the Nth batch delete arrives
//   suspended, objects                     GetBucketVersioning "Suspended", and never set; objects lists
//                                          no versions
//   endless                                ListObjectsV2 pages that never end, each with a fresh token:
//                                          prefix "empty/" brings no keys, "same/" the key same/a every
//                                          time, "growing/" 1000 new keys every time; "sparse/" ends after
//                                          five empty pages with sparse/z; "late/" brings 99 empty pages,
//                                          then late/a.txt and late/b.txt (HEAD and GET answered, max-keys
//                                          honoured); "count-N/" lists N keys, 1000 to a page; the top
//                                          lists count-250000/, growing/ and late/ as folders
//   flaky-KIND-N                           a bucket held in memory (objects, multipart uploads, CopyObject
//                                          within the flaky buckets, ranged GETs, DeleteObjects, listings
//                                          of 3 keys to a page) that fails each distinct request the first N
//                                          times it arrives, logged as "FLAKY KIND METHOD URL": KIND 500,
//                                          502, 503 (SlowDown) or 504; 503afterS with "Retry-After: S";
//                                          reset closes the connection before any byte of the answer. The
//                                          start and completion of a multipart upload never fail there;
//                                          in flakystart-KIND-N only the start does. KIND 200internal,
//                                          200slowdown or 200denied fails only CopyObject, as S3 fails a
//                                          copy it has begun: 200, white space, then an Error document
//                                          (InternalError, SlowDown, AccessDenied)
//   stray                                  listings of "inside/" that also hold keys and prefixes outside
//                                          it and below its children; batch deletes logged with every key
//   slowcopy                               holds a.txt and c.txt; CopyObject answers after a second
//                                          ("SLOWCOPY-START key", then "SLOWCOPY-DONE key" as the copy is
//                                          made, whether or not the client still waits); HEAD and batch
//                                          deletes ("SLOWCOPY-DELETE keys") of what it holds
//   POST /pages (a browser form)           checks the POST policy's signature, expiry and every condition
//                                          as S3 does; 403 AccessDenied when one fails, else 204 ("POSTED …")
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const crypto = require("node:crypto");
const { Sha256, readBody, refuse } = require("./standin-common.cjs");

const [portText, secondPortText, folder, modules] = process.argv.slice(2);
const { SignatureV4 } = require(path.join(path.resolve(modules), "@smithy/signature-v4"));
const keys = { accessKeyId: "S3RVER", secretAccessKey: "S3RVER" };
const homes = { "moved-bucket": ["eu-west-1", 301], "temporary-bucket": ["us-west-2", 307],
                "hinted-bucket": ["ap-south-1", 400] };
const pattern = (size) => Buffer.from(Array.from({ length: size }, (_, i) => (i * 7) & 0xff));
const objects = { "norange.bin": pattern(3000), "ranged.bin": pattern(2500), "changing.bin": pattern(2500),
                  "cold.txt": Buffer.from("brrr\n") };
const etagOf = (bytes) => `"${crypto.createHash("md5").update(bytes).digest("hex")}"`;
const lastModified = "Wed, 01 May 2024 12:30:45 GMT";

function log(line) {
    fs.appendFileSync(path.join(folder, "requests.log"), line + "\n");
}

function xml(response, status, body, extra = {}) {
    response.writeHead(status, { "Content-Type": "application/xml", ...extra });
    response.end(`<?xml version="1.0" encoding="UTF-8"?>\n${body}`);
}

function error(response, status, code, message, extra = {}, more = "") {
    xml(response, status, `<Error><Code>${code}</Code><Message>${message}</Message>${more}</Error>`, extra);
}

function parseAuthorization(header) {
    const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request, SignedHeaders=([a-z0-9;-]+), Signature=([0-9a-f]{64})$/.exec(
        header || "");
    return m && { accessKeyId: m[1], region: m[3], signedHeaders: m[4].split(";") };
}

async function signatureMatches(request, url, auth) {
    const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(request.headers["x-amz-date"] || "");
    if (!m)
        return false;
    const headers = {};
    for (const name of auth.signedHeaders)
        headers[name] = request.headers[name];
    const query = {};
    for (const [name, value] of url.searchParams)
        query[name] = value;
    const signer = new SignatureV4({ service: "s3", region: auth.region, credentials: keys, sha256: Sha256,
                                     uriEscapePath: false });
    const signed = await signer.sign(
        { method: request.method, protocol: "http:", hostname: request.headers.host.split(":")[0],
          path: request.url.split("?")[0], query, headers, body: undefined },
        { signingDate: new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6])) });
    return signed.headers.authorization === request.headers.authorization;
}

function versionPage(url) {
    const entry = (kind, key, id, latest, size) => `<${kind}><Key>${key}</Key><VersionId>${id}</VersionId>` +
        `<IsLatest>${latest}</IsLatest><LastModified>2024-05-01T12:30:45.000Z</LastModified>` +
        (size === undefined ? "" : `<Size>${size}</Size>`) + `</${kind}>`;
    const open = '<ListVersionsResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/"><Name>versioned</Name>';
    if (!url.searchParams.has("key-marker"))
        return open + "<IsTruncated>true</IsTruncated><NextKeyMarker>b.txt</NextKeyMarker>" +
            "<NextVersionIdMarker>v-b2</NextVersionIdMarker>" + entry("Version", "a.txt", "v-a1", "true", 3) +
            entry("DeleteMarker", "b.txt", "v-b3", "true") + entry("Version", "b.txt", "v-b2", "false", 4) +
            "</ListVersionsResult>";
    if (url.searchParams.get("key-marker") !== "b.txt" || url.searchParams.get("version-id-marker") !== "v-b2")
        return null;
    return open + "<IsTruncated>false</IsTruncated>" + entry("Version", "b.txt", "v-b1", "false", 5) +
        entry("Version", "c&amp;d.txt", "null", "true", 6) + "</ListVersionsResult>";
}

function objectAnswer(request, response, url, name, body, store = objects) {
    const bytes = store[name];
    if (!bytes)
        return false;
    const headers = { "Content-Type": "application/octet-stream", ETag: etagOf(bytes), "Last-Modified": lastModified };
    if (name === "cold.txt")
        headers["x-amz-storage-class"] = "GLACIER_IR";
    if (request.method === "HEAD") {
        if (name === "changing.bin")
            headers.ETag = etagOf(Buffer.from("the object before"));
        response.writeHead(200, { ...headers, "Content-Length": bytes.length });
        response.end();
        return true;
    }
    if (request.method !== "GET")
        return false;
    const ifMatch = request.headers["if-match"];
    if (ifMatch !== undefined && ifMatch !== headers.ETag) {
        error(response, 412, "PreconditionFailed", "At least one of the pre-conditions you specified did not hold");
        return true;
    }
    const range = /^bytes=(\d+)-(\d+)$/.exec(request.headers.range || "");
    if (!range || name === "norange.bin") {
        response.writeHead(200, { ...headers, "Content-Length": bytes.length });
        response.end(bytes);
        return true;
    }
    const first = +range[1];
    const last = Math.min(+range[2], bytes.length - 1);
    if (first > last) {
        error(response, 416, "InvalidRange", "The requested range is not satisfiable");
        return true;
    }
    if (name === "changing.bin" && first === 0)
        headers.ETag = etagOf(Buffer.from("the object before"));
    response.writeHead(206, { ...headers, "Content-Length": last - first + 1,
                              "Content-Range": `bytes ${first}-${last}/${bytes.length}` });
    response.end(bytes.subarray(first, last + 1));
    return true;
}

const batchKeys = (folder) => Array.from({ length: 2500 }, (_, i) => `${folder}/${String(i).padStart(4, "0")}`);

function batchesAnswer(request, response, url, body) {
    if (request.method === "GET" && url.searchParams.get("list-type") === "2") {
        const prefix = url.searchParams.get("prefix") || "";
        const keys = ["many/", "failing/"].includes(prefix) ? batchKeys(prefix.slice(0, -1)) : [];
        const start = Number(url.searchParams.get("continuation-token") || 0);
        const end = Math.min(start + Number(url.searchParams.get("max-keys") || 1000), keys.length);
        const contents = keys.slice(start, end).map((key) => `<Contents><Key>${key}</Key><Size>0</Size></Contents>`);
        const more = end < keys.length ? `<IsTruncated>true</IsTruncated><NextContinuationToken>${end}</NextContinuationToken>`
                                       : "<IsTruncated>false</IsTruncated>";
        xml(response, 200, `<ListBucketResult><Name>batches</Name>${more}${contents.join("")}</ListBucketResult>`);
        return true;
    }
    if (request.method === "HEAD") {
        response.writeHead(404);
        response.end();
        return true;
    }
    if (request.method === "POST" && url.search === "?delete=") {
        const keys = [...body.toString("utf8").matchAll(/<Key>([^<]*)<\/Key>/g)].map((m) => m[1]);
        log(`DELETE-BATCH objects=${keys.length} first=${keys[0]}`);
        const failed = keys.includes("failing/1500")
            ? "<Error><Key>failing/1500</Key><Code>AccessDenied</Code><Message>Access Denied</Message></Error>" : "";
        xml(response, 200, `<DeleteResult>${failed}</DeleteResult>`);
        return true;
    }
    return false;
}

// The top of a bucket, which connecting to the bucket lists.
function emptyListing(response, bucket) {
    xml(response, 200, `<ListBucketResult><Name>${bucket}</Name><IsTruncated>false</IsTruncated></ListBucketResult>`);
    return true;
}

const lateObjects = { "late/a.txt": Buffer.from("late a\n"), "late/b.txt": Buffer.from("late b, longer\n") };

function keyListing(response, bucket, keys, more) {
    const truncated = more !== undefined
        ? `<IsTruncated>true</IsTruncated><NextContinuationToken>${more}</NextContinuationToken>`
        : "<IsTruncated>false</IsTruncated>";
    xml(response, 200, `<ListBucketResult><Name>${bucket}</Name>${truncated}` +
        keys.map((key) => `<Contents><Key>${key}</Key><Size>1</Size>` +
                 "<LastModified>2024-05-01T12:30:45.000Z</LastModified></Contents>").join("") +
        "</ListBucketResult>");
    return true;
}

function endlessAnswer(request, response, url, key, body) {
    if (lateObjects[key])
        return objectAnswer(request, response, url, key, body, lateObjects);
    if (request.method === "HEAD") {
        response.writeHead(404);
        response.end();
        return true;
    }
    if (request.method !== "GET" || url.searchParams.get("list-type") !== "2")
        return false;
    const prefix = url.searchParams.get("prefix") || "";
    if (!prefix && url.searchParams.get("delimiter") === "/") {
        // The top shows the folders to try by hand.
        xml(response, 200, "<ListBucketResult><Name>endless</Name><IsTruncated>false</IsTruncated>" +
            ["count-250000/", "growing/", "late/"].map((p) => `<CommonPrefixes><Prefix>${p}</Prefix></CommonPrefixes>`)
                .join("") + "</ListBucketResult>");
        return true;
    }
    if (!prefix)
        return emptyListing(response, "endless");
    const page = Number(url.searchParams.get("continuation-token") || 0);
    const numbered = (first, count) =>
        Array.from({ length: count }, (_, i) => `${prefix}k${String(first + i).padStart(9, "0")}`);
    if (prefix === "growing/")
        return keyListing(response, "endless", numbered(page * 1000, 1000), page + 1);
    const counted = /^count-(\d+)\/$/.exec(prefix);
    if (counted) {
        const total = Number(counted[1]);
        const end = Math.min(page + 1000, total);
        return keyListing(response, "endless", numbered(page, end - page), end < total ? end : undefined);
    }
    if (prefix === "late/" || prefix === "late/a.txt/" || prefix === "late/b.txt/") {
        if (prefix !== "late/")
            return keyListing(response, "endless", []);
        if (page < 99)
            return keyListing(response, "endless", [], page + 1);
        const keys = Object.keys(lateObjects).slice(page - 99);
        const shown = keys.slice(0, Number(url.searchParams.get("max-keys") || 1000));
        return keyListing(response, "endless", shown, shown.length < keys.length ? page + shown.length : undefined);
    }
    let contents = "";
    if (prefix === "same/" || (prefix === "sparse/" && page === 5))
        contents = `<Contents><Key>${prefix === "same/" ? "same/a" : "sparse/z"}</Key><Size>1</Size></Contents>`;
    else if (!["empty/", "sparse/"].includes(prefix))
        return false;
    const more = prefix === "sparse/" && page === 5 ? "<IsTruncated>false</IsTruncated>"
        : `<IsTruncated>true</IsTruncated><NextContinuationToken>${page + 1}</NextContinuationToken>`;
    xml(response, 200, `<ListBucketResult><Name>endless</Name>${more}${contents}</ListBucketResult>`);
    return true;
}

function strayAnswer(request, response, url, body) {
    if (request.method === "GET" && url.searchParams.get("list-type") === "2") {
        if (!url.searchParams.get("prefix"))
            return emptyListing(response, "stray");
        if (url.searchParams.get("prefix") !== "inside/")
            return false;
        const keys = ["elsewhere.txt", "inside/a.txt", "inside/deep/y.txt", "insider.txt", "outside/x.txt"];
        const prefixes = url.searchParams.get("delimiter") === "/"
            ? ["inside/sub/", "inside/sub/deeper/", "outside/"] : [];
        xml(response, 200, "<ListBucketResult><Name>stray</Name><IsTruncated>false</IsTruncated>" +
            keys.map((key) => `<Contents><Key>${key}</Key><Size>1</Size></Contents>`).join("") +
            prefixes.map((p) => `<CommonPrefixes><Prefix>${p}</Prefix></CommonPrefixes>`).join("") +
            "</ListBucketResult>");
        return true;
    }
    if (request.method === "HEAD") {
        response.writeHead(404);
        response.end();
        return true;
    }
    if (request.method === "POST" && url.search === "?delete=") {
        const keys = [...body.toString("utf8").matchAll(/<Key>([^<]*)<\/Key>/g)].map((m) => m[1]);
        log(`STRAY-DELETE ${keys.join(",")}`);
        xml(response, 200, "<DeleteResult></DeleteResult>");
        return true;
    }
    return false;
}

const slowCopyKeys = new Set(["a.txt", "c.txt"]);

function slowCopyAnswer(request, response, url, key, body) {
    if (request.method === "GET" && url.searchParams.get("list-type") === "2" && !url.searchParams.get("prefix"))
        return emptyListing(response, "slowcopy");
    if (request.method === "HEAD" && key) {
        response.writeHead(slowCopyKeys.has(key) ? 200 : 404, slowCopyKeys.has(key) ? { "Content-Length": 1 } : {});
        response.end();
        return true;
    }
    if (request.method === "PUT" && key && request.headers["x-amz-copy-source"] === "/slowcopy/a.txt") {
        log(`SLOWCOPY-START ${key}`);
        setTimeout(() => {
            slowCopyKeys.add(key);
            log(`SLOWCOPY-DONE ${key}`);
            xml(response, 200, `<CopyObjectResult><LastModified>${new Date().toISOString()}</LastModified>` +
                `<ETag>"${crypto.createHash("md5").update(key).digest("hex")}"</ETag></CopyObjectResult>`);
        }, 1000);
        return true;
    }
    if (request.method === "POST" && url.search === "?delete=") {
        const keys = [...body.toString("utf8").matchAll(/<Key>([^<]*)<\/Key>/g)].map((m) => m[1]);
        keys.forEach((each) => slowCopyKeys.delete(each));
        log(`SLOWCOPY-DELETE ${keys.join(",")}`);
        xml(response, 200, "<DeleteResult></DeleteResult>");
        return true;
    }
    return false;
}

// MARK: The versioned bucket

function historyFixture() {
    const entries = [];
    const add = (key, id, marker, size, day) =>
        entries.push({ key, id, marker, size, modified: `2024-05-${String(day).padStart(2, "0")}T12:00:00.000Z` });
    add("a.txt", "v-a3", false, 30, 3); add("a.txt", "v-a2", false, 20, 2); add("a.txt", "v-a1", false, 10, 1);
    add("a.txt.bak", "v-k1", false, 5, 1);
    add("docs/alive.txt", "v-l1", false, 4, 1);
    add("docs/current/kept.txt", "v-c1", false, 1, 1);
    add("docs/current/removed.txt", "m-r2", true, 0, 2); add("docs/current/removed.txt", "v-r1", false, 3, 1);
    add("docs/gone.txt", "m-g4", true, 0, 4); add("docs/gone.txt", "m-g3", true, 0, 3);
    add("docs/gone.txt", "v-g2", false, 7, 2); add("docs/gone.txt", "v-g1", false, 5, 1);
    add("docs/old/deep/y.txt", "m-y2", true, 0, 2); add("docs/old/deep/y.txt", "v-y1", false, 2, 1);
    add("docs/old/folder-marker/", "m-f2", true, 0, 2); add("docs/old/folder-marker/", "v-f1", false, 0, 1);
    add("docs/old/x.txt", "m-x2", true, 0, 2); add("docs/old/x.txt", "v-x1", false, 9, 1);
    add("docs/only-marker.txt", "m-o1", true, 0, 1);
    // Files with 1, 10, 11 and 25 stored versions, newest first; the 25 hold one older delete marker.
    for (const [name, count] of [["one", 1], ["ten", 10], ["eleven", 11], ["many", 25]]) {
        for (let n = count; n >= 1; --n) {
            if (name === "many" && n === 20)
                add(`counts/${name}.txt`, `m-${name}${n}`, true, 0, n);
            else
                add(`counts/${name}.txt`, `v-${name}${n}`, false, n * 100, n);
        }
    }
    for (let i = 0; i < 2300; ++i) {
        const n = String(i).padStart(5, "0");
        add(`big/${n}`, `m-b${n}`, true, 0, 2);
        add(`big/${n}`, `v-b${n}`, false, 1, 1);
    }
    return entries;
}
const history = historyFixture();
let batchDeletes = 0;
let copies = 0;

const escapeXML = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// Keys below the prefix and the common prefixes the delimiter rolls them into.
function rollUp(keys, prefix, delimiter) {
    const direct = [];
    const prefixes = [];
    for (const key of keys) {
        const rest = key.slice(prefix.length);
        const cut = delimiter ? rest.indexOf(delimiter) : -1;
        if (cut < 0)
            direct.push(key);
        else if (!prefixes.includes(prefix + rest.slice(0, cut + 1)))
            prefixes.push(prefix + rest.slice(0, cut + 1));
    }
    return { direct, prefixes };
}

function listHistoryVersions(url) {
    const prefix = url.searchParams.get("prefix") || "";
    const delimiter = url.searchParams.get("delimiter");
    let below = history.filter((entry) => entry.key.startsWith(prefix));
    const { direct, prefixes } = rollUp([...new Set(below.map((entry) => entry.key))], prefix, delimiter);
    below = below.filter((entry) => direct.includes(entry.key));
    const keyMarker = url.searchParams.get("key-marker");
    const idMarker = url.searchParams.get("version-id-marker");
    let start = 0;
    if (keyMarker !== null) {
        const at = below.findIndex((entry) => entry.key === keyMarker && entry.id === idMarker);
        start = at >= 0 ? at + 1 : below.findIndex((entry) => entry.key > keyMarker);
        if (start < 0)
            start = below.length;
    }
    const page = below.slice(start, start + 1000);
    const latest = (entry) => history.find((other) => other.key === entry.key) === entry;
    const items = page.map((entry) => {
        const kind = entry.marker ? "DeleteMarker" : "Version";
        return `<${kind}><Key>${escapeXML(entry.key)}</Key><VersionId>${entry.id}</VersionId>` +
            `<IsLatest>${latest(entry)}</IsLatest><LastModified>${entry.modified}</LastModified>` +
            (entry.marker ? "" : `<Size>${entry.size}</Size>`) + `</${kind}>`;
    });
    const truncated = start + page.length < below.length;
    const last = page[page.length - 1];
    const more = truncated ? `<IsTruncated>true</IsTruncated><NextKeyMarker>${escapeXML(last.key)}</NextKeyMarker>` +
        `<NextVersionIdMarker>${last.id}</NextVersionIdMarker>` : "<IsTruncated>false</IsTruncated>";
    const common = start === 0 ? prefixes.map((p) => `<CommonPrefixes><Prefix>${escapeXML(p)}</Prefix></CommonPrefixes>`) : [];
    return '<ListVersionsResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/"><Name>history</Name>' +
        `<Prefix>${escapeXML(prefix)}</Prefix>${more}${items.join("")}${common.join("")}</ListVersionsResult>`;
}

function listHistoryObjects(url) {
    const prefix = url.searchParams.get("prefix") || "";
    const current = [...new Set(history.map((entry) => entry.key))].filter(
        (key) => key.startsWith(prefix) && !history.find((entry) => entry.key === key).marker);
    const { direct, prefixes } = rollUp(current, prefix, url.searchParams.get("delimiter"));
    return `<ListBucketResult><Name>history</Name><IsTruncated>false</IsTruncated>` +
        direct.map((key) => `<Contents><Key>${escapeXML(key)}</Key><Size>1</Size></Contents>`).join("") +
        prefixes.map((p) => `<CommonPrefixes><Prefix>${escapeXML(p)}</Prefix></CommonPrefixes>`).join("") +
        "</ListBucketResult>";
}

function historyAnswer(request, response, url, key, body) {
    if (request.method === "GET" && !key && url.search === "?versioning=") {
        xml(response, 200, '<VersioningConfiguration xmlns="http://s3.amazonaws.com/doc/2006-03-01/">' +
            "<Status>Enabled</Status></VersioningConfiguration>");
        return true;
    }
    if (request.method === "GET" && !key && url.searchParams.has("versions")) {
        xml(response, 200, listHistoryVersions(url));
        return true;
    }
    if (request.method === "GET" && !key && url.searchParams.get("list-type") === "2") {
        xml(response, 200, listHistoryObjects(url));
        return true;
    }
    if (request.method === "HEAD" && key) {
        const newest = history.find((entry) => entry.key === key);
        response.writeHead(newest && !newest.marker ? 200 : 404,
                           newest && !newest.marker ? { "Content-Length": newest.size, "Last-Modified": lastModified } : {});
        response.end();
        return true;
    }
    if (request.method === "PUT" && key && request.headers["x-amz-copy-source"]) {
        const source = /^\/history\/([^?]*)\?versionId=(.+)$/.exec(request.headers["x-amz-copy-source"]);
        const from = source && history.find((entry) => entry.key === decodeURIComponent(source[1]) &&
                                                       entry.id === decodeURIComponent(source[2]) && !entry.marker);
        if (!from)
            return false;
        log(`COPY source=${request.headers["x-amz-copy-source"]} to=${key}`);
        const at = history.findIndex((entry) => entry.key === key);
        history.splice(at < 0 ? history.length : at, 0,
                       { key, id: `v-copy-${++copies}`, marker: false, size: from.size, modified: new Date().toISOString() });
        xml(response, 200, `<CopyObjectResult><LastModified>${new Date().toISOString()}</LastModified>` +
            `<ETag>"${crypto.createHash("md5").update(key).digest("hex")}"</ETag></CopyObjectResult>`);
        return true;
    }
    if (request.method === "POST" && url.search === "?delete=") {
        if (request.headers["content-md5"] !== crypto.createHash("md5").update(body).digest("base64"))
            return false;
        if (++batchDeletes === Number(process.env.PALLESK_STANDIN_EXIT_AT_SLICE))
            process.exit(1);
        const objects = [...body.toString("utf8").matchAll(/<Object><Key>([^<]*)<\/Key><VersionId>([^<]*)<\/VersionId><\/Object>/g)];
        log(`RESTORE-SLICE count=${objects.length} ids=${objects.map((m) => m[2]).join(",")}`);
        for (const [, escapedKey, id] of objects) {
            const objectKey = escapedKey.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
            const at = history.findIndex((entry) => entry.key === objectKey && entry.id === id);
            if (at >= 0)
                history.splice(at, 1);
        }
        xml(response, 200, "<DeleteResult></DeleteResult>");
        return true;
    }
    return false;
}

// MARK: Buckets that fail requests for their first tries

const flakyStores = {};
const flakyArrivals = {};
let flakyUploads = 0;

function flakyFailure(request, response, url, body, [, family, kind, count]) {
    const starts = request.method === "POST" && url.search === "?uploads=";
    const completes = request.method === "POST" && url.searchParams.has("uploadId");
    if (family === "flakystart" ? !starts : starts || completes)
        return false;
    const insideSuccess = kind.startsWith("200");
    if (insideSuccess && !(request.method === "PUT" && request.headers["x-amz-copy-source"]))
        return false;
    const identity = `${request.method} ${request.url} ${request.headers["x-amz-copy-source"] || ""} ` +
        `${request.headers.range || ""} ` +
        crypto.createHash("md5").update(body).digest("hex");
    flakyArrivals[identity] = (flakyArrivals[identity] || 0) + 1;
    if (flakyArrivals[identity] > Number(count))
        return false;
    log(`FLAKY ${kind} ${request.method} ${request.url}`);
    if (kind === "reset") {
        request.socket.destroy();
        return true;
    }
    if (insideSuccess) {
        const [code, message] = { "200internal": ["InternalError", "We encountered an internal error. Please try again."],
                                  "200slowdown": ["SlowDown", "Please reduce your request rate."],
                                  "200denied": ["AccessDenied", "Access Denied"] }[kind];
        response.writeHead(200, { "Content-Type": "application/xml" });
        response.write("  \n  ");
        response.end(`<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>${code}</Code><Message>${message}</Message>` +
                     "<RequestId>4442587FB7D0A2F9</RequestId></Error>");
        return true;
    }
    const status = Number(kind.slice(0, 3));
    const extra = kind.startsWith("503after") ? { "Retry-After": kind.slice(8) } : {};
    const [code, message] = { 500: ["InternalError", "We encountered an internal error. Please try again."],
                              502: ["BadGateway", "Bad Gateway"],
                              503: ["SlowDown", "Please reduce your request rate."],
                              504: ["GatewayTimeout", "Gateway Timeout"] }[status];
    if (request.method === "HEAD") {
        response.writeHead(status, extra);
        response.end();
    } else {
        error(response, status, code, message, extra);
    }
    return true;
}

function flakyAnswer(request, response, url, bucket, key, body, flaky) {
    if (flakyFailure(request, response, url, body, flaky))
        return true;
    const store = (flakyStores[bucket] = flakyStores[bucket] || { objects: {}, uploads: {} });
    const ok = (status = 200, headers = {}) => {
        response.writeHead(status, headers);
        response.end();
        return true;
    };
    if (request.method === "GET" && !key && url.searchParams.get("list-type") === "2") {
        const prefix = url.searchParams.get("prefix") || "";
        const delimiter = url.searchParams.get("delimiter");
        const rows = [];
        for (const name of Object.keys(store.objects).sort()) {
            if (!name.startsWith(prefix))
                continue;
            const cut = delimiter ? name.indexOf(delimiter, prefix.length) : -1;
            const row = cut < 0 ? { key: name } : { prefix: name.slice(0, cut + 1) };
            if (row.prefix && rows.some((each) => each.prefix === row.prefix))
                continue;
            rows.push(row);
        }
        const start = Number(url.searchParams.get("continuation-token") || 0);
        const end = Math.min(start + Math.min(3, Number(url.searchParams.get("max-keys") || 1000)), rows.length);
        const more = end < rows.length ? `<IsTruncated>true</IsTruncated><NextContinuationToken>${end}</NextContinuationToken>`
                                       : "<IsTruncated>false</IsTruncated>";
        xml(response, 200, `<ListBucketResult><Name>${bucket}</Name>${more}` + rows.slice(start, end).map((row) =>
            row.key !== undefined ? `<Contents><Key>${row.key}</Key><Size>${store.objects[row.key].length}</Size>` +
                                    "<LastModified>2024-05-01T12:30:45.000Z</LastModified></Contents>"
                                  : `<CommonPrefixes><Prefix>${row.prefix}</Prefix></CommonPrefixes>`).join("") +
            "</ListBucketResult>");
        return true;
    }
    if (request.method === "POST" && url.search === "?delete=") {
        for (const [, name] of body.toString("utf8").matchAll(/<Key>([^<]*)<\/Key>/g))
            delete store.objects[name.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&")];
        xml(response, 200, "<DeleteResult></DeleteResult>");
        return true;
    }
    if (!key)
        return false;
    if (request.method === "POST" && url.search === "?uploads=") {
        const id = `UPLOAD-${++flakyUploads}`;
        store.uploads[id] = {};
        xml(response, 200, `<InitiateMultipartUploadResult><Bucket>${bucket}</Bucket><Key>${key}</Key>` +
            `<UploadId>${id}</UploadId></InitiateMultipartUploadResult>`);
        return true;
    }
    const uploadID = url.searchParams.get("uploadId");
    if (uploadID && !store.uploads[uploadID])
        return false;
    if (request.method === "PUT" && uploadID) {
        store.uploads[uploadID][Number(url.searchParams.get("partNumber"))] = body;
        return ok(200, { ETag: etagOf(body) });
    }
    if (request.method === "POST" && uploadID) {
        const numbers = [...body.toString("utf8").matchAll(/<PartNumber>(\d+)<\/PartNumber>/g)].map((m) => Number(m[1]));
        store.objects[key] = Buffer.concat(numbers.map((n) => store.uploads[uploadID][n]));
        delete store.uploads[uploadID];
        xml(response, 200, `<CompleteMultipartUploadResult><Key>${key}</Key><ETag>${etagOf(store.objects[key])}</ETag>` +
            "</CompleteMultipartUploadResult>");
        return true;
    }
    if (request.method === "DELETE" && uploadID) {
        delete store.uploads[uploadID];
        return ok(204);
    }
    if (request.method === "PUT" && request.headers["x-amz-copy-source"]) {
        const source = /^\/([^/]+)\/(.+)$/.exec(request.headers["x-amz-copy-source"]);
        const from = source && flakyStores[source[1]] &&
            flakyStores[source[1]].objects[source[2].split("/").map(decodeURIComponent).join("/")];
        if (!from)
            return error(response, 404, "NoSuchKey", "The specified key does not exist."), true;
        store.objects[key] = from;
        xml(response, 200, `<CopyObjectResult><LastModified>2024-05-01T12:30:45.000Z</LastModified>` +
            `<ETag>${etagOf(from)}</ETag></CopyObjectResult>`);
        return true;
    }
    if (request.method === "PUT" && !url.search) {
        if (request.headers["if-none-match"] === "*" && store.objects[key])
            return error(response, 412, "PreconditionFailed", "At least one of the pre-conditions you specified did not hold"), true;
        store.objects[key] = body;
        return ok(200, { ETag: etagOf(body) });
    }
    if (request.method === "DELETE" && !url.search) {
        delete store.objects[key];
        return ok(204);
    }
    if ((request.method === "GET" || request.method === "HEAD") && !url.search) {
        if (!store.objects[key]) {
            if (request.method === "HEAD")
                return ok(404);
            return error(response, 404, "NoSuchKey", "The specified key does not exist."), true;
        }
        return objectAnswer(request, response, url, key, body, store.objects);
    }
    return false;
}

// MARK: Browser POST forms

function formFields(request, body) {
    const boundary = /boundary=(?:"([^"]+)"|([^;]+))/.exec(request.headers["content-type"] || "");
    if (!boundary)
        return null;
    const separator = Buffer.from(`--${boundary[1] || boundary[2]}`);
    const fields = [];
    let at = body.indexOf(separator);
    while (at >= 0) {
        const next = body.indexOf(separator, at + separator.length);
        if (next < 0)
            break;
        const part = body.subarray(at + separator.length + 2, next - 2);
        const split = part.indexOf("\r\n\r\n");
        const head = part.subarray(0, split).toString("utf8");
        const name = /name="([^"]*)"/.exec(head);
        if (name)
            fields.push({ name: name[1], value: part.subarray(split + 4), isFile: /filename="/.test(head) });
        at = next;
    }
    return fields;
}

function policyAnswer(request, response, bucket, body) {
    const fields = formFields(request, body) || [];
    const value = (name) => {
        const field = fields.find((f) => f.name.toLowerCase() === name.toLowerCase() && !f.isFile);
        return field ? field.value.toString("utf8") : undefined;
    };
    const file = fields.find((f) => f.name === "file");
    const deny = (why) => error(response, 403, "AccessDenied", `Invalid according to Policy: ${why}`);
    const policyText = value("policy");
    const credential = /^([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request$/.exec(value("x-amz-credential") || "");
    if (!policyText || !credential || credential[1] !== keys.accessKeyId || !file)
        return deny("Policy missing or incomplete");
    let signingKey = crypto.createHmac("sha256", `AWS4${keys.secretAccessKey}`).update(credential[2]).digest();
    for (const step of [credential[3], "s3", "aws4_request"])
        signingKey = crypto.createHmac("sha256", signingKey).update(step).digest();
    if (crypto.createHmac("sha256", signingKey).update(policyText).digest("hex") !== value("x-amz-signature"))
        return error(response, 403, "SignatureDoesNotMatch", "The request signature we calculated does not match the signature you provided.");
    const policy = JSON.parse(Buffer.from(policyText, "base64").toString("utf8"));
    if (!(new Date(policy.expiration) > new Date()))
        return deny("Policy expired.");
    const covered = new Set(["policy", "x-amz-signature", "file"]);
    for (const condition of policy.conditions) {
        let [operator, name, expected] = ["eq", null, null];
        if (Array.isArray(condition))
            [operator, name, expected] = condition;
        else
            [[name, expected]] = Object.entries(condition).map(([n, v]) => [`$${n}`, v]);
        if (operator === "content-length-range") {
            if (file.value.length < name || file.value.length > expected)
                return deny(`Policy Condition failed: ${JSON.stringify(condition)}`);
            continue;
        }
        const field = name.slice(1);
        covered.add(field.toLowerCase());
        const actual = field === "bucket" ? bucket : value(field);
        const holds = operator === "starts-with" ? actual !== undefined && actual.startsWith(expected) : actual === expected;
        if (!holds)
            return deny(`Policy Condition failed: ${JSON.stringify(condition)}`);
    }
    const extra = fields.find((f) => !covered.has(f.name.toLowerCase()) && !f.name.toLowerCase().startsWith("x-ignore-"));
    if (extra)
        return deny(`Extra input fields: ${extra.name}`);
    log(`POSTED key=${value("key")} content-disposition=${value("Content-Disposition")}`);
    response.writeHead(204);
    response.end();
}

async function answer(request, response, url, auth, body) {
    const parts = url.pathname.split("/").slice(1);
    const bucket = decodeURIComponent(parts[0] || "");
    const key = parts.slice(1).map(decodeURIComponent).join("/");
    const query = url.search;
    if (!bucket) {
        if (request.method !== "GET")
            return false;
        xml(response, 200, "<ListAllMyBucketsResult><Buckets><Bucket><Name>moved-bucket</Name></Bucket>" +
            "<Bucket><Name>versioned</Name></Bucket><Bucket><Name>objects</Name></Bucket></Buckets></ListAllMyBucketsResult>");
        return true;
    }
    if (homes[bucket]) {
        const [home, status] = homes[bucket];
        if (auth.region !== home) {
            if (status === 400)
                error(response, 400, "AuthorizationHeaderMalformed", "the region is wrong", {},
                      `<Region>${home}</Region>`);
            else
                error(response, status, status === 301 ? "PermanentRedirect" : "TemporaryRedirect",
                      "The bucket is in this region", { "x-amz-bucket-region": home });
            return true;
        }
        if (request.method === "GET" && url.searchParams.get("list-type") === "2") {
            xml(response, 200, `<ListBucketResult><Name>${bucket}</Name><IsTruncated>false</IsTruncated></ListBucketResult>`);
            return true;
        }
        return false;
    }
    if (bucket === "redirect-bucket") {
        response.writeHead(302, { Location: `http://127.0.0.1:${secondPortText}/elsewhere${url.pathname}` });
        response.end();
        return true;
    }
    if (request.method === "PUT" && !key && !query) {
        if (bucket === "owned-bucket")
            error(response, 409, "BucketAlreadyOwnedByYou", "Your previous request to create the named bucket succeeded and you already own it.");
        else if (bucket === "taken-bucket")
            error(response, 409, "BucketAlreadyExists", "The requested bucket name is not available.");
        else {
            response.writeHead(200, { Location: `/${bucket}` });
            response.end();
        }
        return true;
    }
    if (bucket === "batches")
        return batchesAnswer(request, response, url, body);
    if (bucket === "history")
        return historyAnswer(request, response, url, key, body);
    if (bucket === "endless")
        return endlessAnswer(request, response, url, key, body);
    const flaky = /^(flaky|flakystart)-(500|502|503|504|503after\d+|reset|200internal|200slowdown|200denied)-(\d+)$/.exec(bucket);
    if (flaky)
        return flakyAnswer(request, response, url, bucket, key, body, flaky);
    if (bucket === "stray")
        return strayAnswer(request, response, url, body);
    if (bucket === "slowcopy")
        return slowCopyAnswer(request, response, url, key, body);
    if (request.method === "GET" && !key && query === "?versioning=" && ["suspended", "objects"].includes(bucket)) {
        xml(response, 200, '<VersioningConfiguration xmlns="http://s3.amazonaws.com/doc/2006-03-01/">' +
            (bucket === "suspended" ? "<Status>Suspended</Status>" : "") + "</VersioningConfiguration>");
        return true;
    }
    if (bucket === "objects") {
        if (key === "upload.bin") {
            if (request.method === "POST" && query === "?uploads=") {
                xml(response, 200, "<InitiateMultipartUploadResult><Bucket>objects</Bucket><Key>upload.bin</Key>" +
                    "<UploadId>UPLOAD-1</UploadId></InitiateMultipartUploadResult>");
                return true;
            }
            if (request.method === "PUT" && url.searchParams.get("uploadId") === "UPLOAD-1") {
                response.writeHead(200, { ETag: etagOf(body) });
                response.end();
                return true;
            }
            if (request.method === "DELETE" && query === "?uploadId=UPLOAD-1") {
                response.writeHead(204);
                response.end();
                return true;
            }
            return false;
        }
        if (request.method === "GET" && url.searchParams.get("list-type") === "2") {
            xml(response, 200, "<ListBucketResult><Name>objects</Name><IsTruncated>false</IsTruncated></ListBucketResult>");
            return true;
        }
        if (request.method === "GET" && !key && url.searchParams.has("versions")) {
            xml(response, 200, "<ListVersionsResult><Name>objects</Name><IsTruncated>false</IsTruncated></ListVersionsResult>");
            return true;
        }
        if (request.method === "HEAD" && !objects[key]) {
            response.writeHead(404);
            response.end();
            return true;
        }
        return objectAnswer(request, response, url, key, body);
    }
    if (bucket === "versioned") {
        if (request.method === "GET" && url.searchParams.has("versions")) {
            const page = versionPage(url);
            if (!page)
                return false;
            xml(response, 200, page);
            return true;
        }
        if (request.method === "POST" && query === "?delete=") {
            const md5 = crypto.createHash("md5").update(body).digest("base64");
            if (request.headers["content-md5"] !== md5)
                return false;
            xml(response, 200, "<DeleteResult></DeleteResult>");
            return true;
        }
        if (request.method === "DELETE" && !key && !query) {
            response.writeHead(204);
            response.end();
            return true;
        }
    }
    return false;
}

http.createServer(async (request, response) => {
    try {
        const body = await readBody(request);
        const url = new URL(request.url, "http://127.0.0.1");
        // A browser form carries its signature in its policy fields, not in a header.
        if (request.method === "POST" && /^multipart\/form-data/.test(request.headers["content-type"] || "") &&
            url.pathname.split("/").length === 2)
            return policyAnswer(request, response, decodeURIComponent(url.pathname.slice(1)), body);
        const auth = parseAuthorization(request.headers.authorization);
        if (!auth || auth.accessKeyId !== keys.accessKeyId)
            return refuse(response, folder, `${request.method} ${request.url} without the known key`);
        for (const needed of ["host", "x-amz-date", "x-amz-content-sha256"])
            if (!auth.signedHeaders.includes(needed))
                return refuse(response, folder, `${needed} is not signed`);
        if (request.headers["x-amz-content-sha256"] !== crypto.createHash("sha256").update(body).digest("hex"))
            return refuse(response, folder, "payload hash does not match the body");
        if (!(await signatureMatches(request, url, auth)))
            return error(response, 403, "SignatureDoesNotMatch",
                         "The request signature we calculated does not match the signature you provided. " +
                         "Check your key and signing method.");
        const range = request.headers.range ? ` range=${request.headers.range}` : "";
        const shown = body.length && body.length < 2000 ? ` body=${body.toString("utf8")}` : "";
        log(`${request.method} ${request.url} region=${auth.region}${range}${shown}`);
        if (!(await answer(request, response, url, auth, body)))
            refuse(response, folder, `${request.method} ${request.url}`);
    } catch (failure) {
        refuse(response, folder, `stand-in failed: ${failure.stack}`);
    }
}).listen(Number(portText), "127.0.0.1");

http.createServer((request, response) => {
    fs.appendFileSync(path.join(folder, "second.log"), `${request.method} ${request.url}\n`);
    response.writeHead(200);
    response.end("not S3");
}).listen(Number(secondPortText), "127.0.0.1");
