/*
 * Builds a standalone HTML upload page by placing one JSON object into a fixed template.
 * uploadPageHTML gathers the form, folder name and message, uploadPageConfigurationJSON turns them
 * into text that can't end the script element, and the result replaces the placeholder in a copy
 * of uploadPageTemplate. In the browser, the page's script parses that JSON and sends each file as
 * its own POST to the action address. The JSON member names and the shape of the field pairs are
 * therefore a contract between the C++ code and the script, and both sides must change together.
 */
#include "S3UploadPage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Pallesk {

namespace {

const char* const pageText = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="robots" content="noindex">
<title>Upload Files</title>
<style>
:root {
  color-scheme: light dark;
  --background: #f5f5f7; --card: #ffffff; --text: #1d1d1f; --secondary: #5f5f66; --border: #d2d2d7;
  --accent: #0066cc; --accent-text: #ffffff; --drop: #e8f1fc; --success: #1f7a35; --failure: #c4271f;
  --track: #e5e5ea;
}
@media (prefers-color-scheme: dark) {
  :root {
    --background: #1c1c1e; --card: #2c2c2e; --text: #f5f5f7; --secondary: #aeaeb2; --border: #48484a;
    --accent: #3d9bff; --accent-text: #0b0b0c; --drop: #1d3550; --success: #4cd17a; --failure: #ff6b61;
    --track: #3a3a3c;
  }
}
* { box-sizing: border-box; }
body {
  margin: 0; padding: 48px 16px; display: flex; flex-direction: column; align-items: center;
  background: var(--background); color: var(--text);
  font: 16px system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
}
.card {
  width: 100%; max-width: 560px; padding: 28px;
  background: var(--card); border: 1px solid var(--border); border-radius: 14px;
}
h1 { font-size: 22px; margin: 0 0 12px; overflow-wrap: anywhere; }
#message { margin: 0 0 12px; white-space: pre-wrap; overflow-wrap: anywhere; }
#note { margin: 0 0 20px; color: var(--secondary); }
#note.expired { color: var(--failure); }
#drop-zone {
  padding: 28px 16px; text-align: center; color: var(--secondary);
  border: 2px dashed var(--border); border-radius: 12px;
  transition: background-color 150ms, border-color 150ms;
}
#drop-zone.dragging { background: var(--drop); border-color: var(--accent); }
@media (prefers-reduced-motion: reduce) { #drop-zone { transition: none; } }
button {
  min-height: 44px; margin-top: 12px; padding: 0 20px; border: none; border-radius: 10px;
  background: var(--accent); color: var(--accent-text); font: inherit; cursor: pointer;
}
button:disabled { opacity: 0.5; cursor: default; }
#files { list-style: none; margin: 20px 0 0; padding: 0; }
#files li { padding: 10px 0; border-top: 1px solid var(--border); }
.row { display: flex; justify-content: space-between; gap: 12px; }
.name { overflow-wrap: anywhere; }
.status { color: var(--secondary); white-space: nowrap; }
.status.done { color: var(--success); }
.status.failed { color: var(--failure); white-space: normal; text-align: right; }
progress {
  display: block; width: 100%; height: 6px; margin-top: 6px;
  appearance: none; border: none; border-radius: 3px; background: var(--track);
}
progress::-webkit-progress-bar { background: var(--track); border-radius: 3px; }
progress::-webkit-progress-value { background: var(--accent); border-radius: 3px; }
progress::-moz-progress-bar { background: var(--accent); border-radius: 3px; }
.visually-hidden {
  position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap;
}
</style>
</head>
<body>
<main class="card">
<h1 id="title"></h1>
<p id="message" hidden></p>
<p id="note"></p>
<div id="drop-zone">
<div>Drag files here, or</div>
<button type="button" id="choose">Choose Files…</button>
<input type="file" id="file-input" multiple hidden>
</div>
<ul id="files" aria-label="Uploads"></ul>
<div id="announcer" class="visually-hidden" aria-live="polite"></div>
</main>
<script type="application/json" id="configuration">{{configuration}}</script>
<script>
(function () {
  "use strict";
  var config = JSON.parse(document.getElementById("configuration").textContent);
  var expiry = new Date(config.expiresAt);
  var mostRunning = 3;
  var waiting = [];
  var running = 0;

  var note = document.getElementById("note");
  var choose = document.getElementById("choose");
  var input = document.getElementById("file-input");
  var zone = document.getElementById("drop-zone");
  var list = document.getElementById("files");
  var announcer = document.getElementById("announcer");

  var title = "Upload Files to \u201c" + config.folderName + "\u201d";
  document.title = title;
  document.getElementById("title").textContent = title;
  if (config.message) {
    var message = document.getElementById("message");
    message.textContent = config.message;
    message.hidden = false;
  }

  var expiryText = expiry.toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
  function isExpired() { return Date.now() >= expiry.getTime(); }
  function showExpired() {
    note.textContent = "This link expired on " + expiryText + ". Ask for a new one.";
    note.className = "expired";
    choose.disabled = true;
  }
  function announce(text) { announcer.textContent = text; }
  function size(value) {
    var units = ["bytes", "KB", "MB", "GB"];
    var unit = 0;
    while (value >= 1000 && unit < units.length - 1) {
      value /= 1000;
      unit += 1;
    }
    return (unit === 0 ? String(value) : value.toFixed(1)) + " " + units[unit];
  }

  function finish(row, text, outcome) {
    row.status.textContent = text;
    row.status.className = "status " + outcome;
    if (row.bar.parentNode)
      row.bar.parentNode.removeChild(row.bar);
    running -= 1;
    startWaiting();
  }

  function upload(row) {
    if (isExpired()) {
      showExpired();
      finish(row, "The link expired.", "failed");
      return;
    }
    var form = new FormData();
    config.fields.forEach(function (field) { form.append(field[0], field[1]); });
    form.append("key", config.keyPrefix + row.file.name);
    form.append("Content-Type", row.file.type || "application/octet-stream");
    form.append("file", row.file);
    row.status.textContent = "Starting\u2026";
    var request = new XMLHttpRequest();
    request.upload.onprogress = function (event) {
      if (!event.lengthComputable)
        return;
      row.bar.max = event.total;
      row.bar.value = event.loaded;
      row.status.textContent = size(event.loaded) + " of " + size(event.total);
    };
    request.onload = function () {
      if (request.status >= 200 && request.status < 300) {
        finish(row, "Uploaded", "done");
        announce(row.file.name + " uploaded.");
        return;
      }
      var found = /<Message>([^<]*)<\/Message>/.exec(request.responseText || "");
      finish(row, found ? found[1] : "The upload failed.", "failed");
      announce(row.file.name + " couldn\u2019t be uploaded.");
    };
    request.onerror = function () { finish(row, "The connection was lost.", "failed"); };
    request.open("POST", config.actionURL);
    request.send(form);
  }

  function startWaiting() {
    while (running < mostRunning && waiting.length > 0) {
      running += 1;
      upload(waiting.shift());
    }
  }

  function addFiles(files) {
    if (isExpired()) {
      showExpired();
      return;
    }
    files.forEach(function (file) {
      var item = document.createElement("li");
      var line = document.createElement("div");
      line.className = "row";
      var name = document.createElement("span");
      name.className = "name";
      name.textContent = file.name;
      var status = document.createElement("span");
      status.className = "status";
      status.textContent = "Waiting";
      var bar = document.createElement("progress");
      bar.max = 1;
      bar.value = 0;
      line.appendChild(name);
      line.appendChild(status);
      item.appendChild(line);
      item.appendChild(bar);
      list.appendChild(item);
      waiting.push({ file: file, status: status, bar: bar });
    });
    startWaiting();
  }

  choose.addEventListener("click", function () { input.click(); });
  input.addEventListener("change", function () {
    var chosen = Array.prototype.slice.call(input.files);
    input.value = "";
    addFiles(chosen);
  });
  document.addEventListener("dragenter", function (event) {
    event.preventDefault();
    zone.classList.add("dragging");
  });
  document.addEventListener("dragover", function (event) {
    event.preventDefault();
    zone.classList.add("dragging");
  });
  document.addEventListener("dragleave", function (event) {
    if (!event.relatedTarget)
      zone.classList.remove("dragging");
  });
  document.addEventListener("drop", function (event) {
    event.preventDefault();
    zone.classList.remove("dragging");
    var dropped = event.dataTransfer ? Array.prototype.slice.call(event.dataTransfer.files) : [];
    addFiles(dropped.filter(function (file) { return file.size > 0 || file.type !== ""; }));
  });

  if (isExpired())
    showExpired();
  else
    note.textContent = "You can upload files here until " + expiryText +
      ". Nobody can see or download them through this page.";
})();
</script>
</body>
</html>
)PAGE";

} // namespace

// Returns a reference to one shared text, so a caller that fills in the placeholder has to work on
// its own copy, as uploadPageHTML does.
const QString& uploadPageTemplate()
{
    // Decoded on the first call only; C++ makes this initialisation of a local static thread-safe.
    // The literal holds characters outside ASCII, such as the ellipsis on the button, so it has to
    // be read as UTF-8.
    static const QString text = QString::fromUtf8(pageText);
    return text;
}

// Works on the finished JSON text rather than on the separate values, so names and values at every
// depth are covered.
QString uploadPageConfigurationJSON(const QJsonObject& configuration)
{
    // QJsonObject keeps its keys sorted, and Qt writes "/" as it is.
    QString text = QString::fromUtf8(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
    text.replace(u'<', QStringLiteral("\\u003c"));
    text.replace(u'>', QStringLiteral("\\u003e"));
    // The order of the three replacements doesn't matter, since none of the escapes contains a
    // character that another one looks for. A backslash already in the value does no harm either:
    // JSON has doubled it, so it can't join up with the new escape.
    text.replace(u'&', QStringLiteral("\\u0026"));
    return text;
}

// The page is a snapshot: the fields and the expiry are fixed in it, so a form signed later needs
// a new page.
QString uploadPageHTML(const S3UploadForm& form, const QString& folderName,
                       const std::optional<QString>& message)
{
    // An array of pairs rather than an object, because QJsonObject would sort the names and keep
    // only one value for a repeated name. The array keeps the posting order of the form.
    QJsonArray fields;
    // Each pair is name first, value second; the script reads them as field[0] and field[1].
    for (const S3FormField& field : form.fields)
        fields.append(QJsonArray{field.name, field.value});
    // The address is written percent-encoded, ready for the script's request. The expiry is
    // converted to UTC first so that its text ends in "Z" and the browser reads the same instant
    // in whatever time zone it runs. ISODate drops fractions of a second, so the page may count
    // the link as expired up to a second early, not late. A missing message becomes an empty text,
    // which the script treats as false, leaving the message paragraph hidden.
    const QJsonObject configuration{
        {QStringLiteral("actionURL"), QString::fromUtf8(form.actionURL.toEncoded())},
        {QStringLiteral("keyPrefix"), form.keyPrefix},
        {QStringLiteral("fields"), fields},
        {QStringLiteral("expiresAt"), form.expiresAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("folderName"), folderName},
        {QStringLiteral("message"), message.value_or(QString())},
    };
    // Shares its data with the static template until the replacement below changes it; QString
    // then detaches, and the template keeps its placeholder for the next page.
    QString page = uploadPageTemplate();
    // The inserted text isn't searched again, so a message that itself contains
    // "{{configuration}}" stays as typed. The placeholder's spelling has to match the template
    // exactly, or the script would find no JSON to parse.
    page.replace(QStringLiteral("{{configuration}}"), uploadPageConfigurationJSON(configuration));
    return page;
}

} // namespace Pallesk
