// fauxqs's S3 (with its SQS and SNS beside it) on 127.0.0.1 only: the package's own start listens on every
// address. Usage: node fauxqs-server.mjs PORT [BUCKET...]; the buckets are made before the port opens, so the
// launcher's wait for the port covers them.
import { buildApp } from "fauxqs";

const [port, ...buckets] = process.argv.slice(2);
const app = buildApp({ logger: false });
await app.ready();
for (const bucket of buckets) {
    const answer = await app.inject({ method: "PUT", url: `/${encodeURIComponent(bucket)}` });
    if (answer.statusCode !== 200) {
        console.error(`fauxqs did not make the bucket ${bucket}: ${answer.statusCode} ${answer.body}`);
        process.exit(2);
    }
}
await app.listen({ host: "127.0.0.1", port: Number(port) });
console.log(`fauxqs listening on 127.0.0.1:${port}`);
