// fauxqs's S3 (with its SQS and SNS beside it) on 127.0.0.1 only: the package's own start listens on every
// address. Usage: node fauxqs-server.mjs PORT [BUCKET...]; the buckets are made before the port opens, so the
// launcher's wait for the port covers them.
import { buildApp } from "fauxqs";
// The package's own S3 store, by its file (the package exports only its app): the buckets go straight into it.
// Requests made inside the process (fastify's inject) would load a cookie module that needs a newer Node than
// Debian 12's.
import { S3Store } from "./node_modules/fauxqs/dist/s3/s3Store.js";

const [port, ...buckets] = process.argv.slice(2);
const s3Store = new S3Store();
for (const bucket of buckets)
    s3Store.createBucket(bucket);
const app = buildApp({ logger: false, stores: { s3Store } });
await app.ready();
await app.listen({ host: "127.0.0.1", port: Number(port) });
console.log(`fauxqs listening on 127.0.0.1:${port}`);
