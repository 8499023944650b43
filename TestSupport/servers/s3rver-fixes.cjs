// Loaded into s3rver (node -r) to mend faults of s3rver 3.7.1 that are no part of S3:
// - A batch delete removes its keys at once, and each removal then prunes the folders it left empty; two
//   removals in one folder race, and the loser's folder scan or removal fails with ENOENT after its object is gone,
//   which s3rver reports as a 500 for the whole batch. The object is deleted either way.
// - The copy source header is read with decodeURI, which leaves "%23", "%3F" and the other reserved
//   characters encoded, so a key holding "#" or "?" can't be copied. It is handed over in the form that
//   decodeURI reads back whole.
// - A key whose stored file name (the key's last segment and a suffix) is too long for the file system ends
//   the whole server with an unhandled stream error. Such a key is refused as S3 refuses keys it can't
//   store, with KeyTooLongError.
// - A PUT with "If-None-Match: *" replaces the object where S3's conditional write refuses it with
//   PreconditionFailed (412). The condition is honoured, one conditional write of a key at a time, so that
//   the check and the store are one step for the writers that ask for it.
// - Continuation tokens are enciphered with DES, which needs OpenSSL's legacy provider (the script passes
//   --openssl-legacy-provider).
// - An object or part is written through a file stream without an error handler, and the write counts as
//   done once the body has been read, before the file is written: a failed write (a full disk, a path the
//   store can't open) ends the whole server, so that every later request of the test process finds no
//   server, and a request that follows a PUT at once can find the object not written yet. The body is
//   stored before the PUT is answered, and a failed write fails that request alone (500). A body cut short
//   (the client gone in the middle) left its part stored as the object, where S3 stores nothing.
// - A ranged GET of an empty object is answered 206 with "Content-Range: bytes 0-0/0" and a length of one
//   byte that never comes, so that the client waits for it. S3 refuses any range of an empty object with
//   InvalidRange (416), as it is answered here.
'use strict';
const crypto = require('crypto');
const fsExtra = require('fs-extra');
const path = require('path');
const { Transform } = require('stream');
const { pipeline } = require('stream/promises');
const FilesystemStore = require('s3rver/lib/stores/filesystem');
const S3Error = require('s3rver/lib/models/error');

// Writes the content (a Buffer or a stream) to the file and answers its size and MD5 once it is stored.
async function storeContent(filePath, content) {
    await fsExtra.mkdirp(path.dirname(filePath));
    const md5 = crypto.createHash('md5');
    if (Buffer.isBuffer(content)) {
        await fsExtra.writeFile(filePath, content);
        return [content.length, md5.update(content).digest('hex')];
    }
    let size = 0;
    const counting = new Transform({
        transform(chunk, encoding, callback) {
            md5.update(chunk);
            size += chunk.length;
            callback(null, chunk);
        },
    });
    // Stored beside its place and moved there once whole: a body cut short leaves what was there before.
    const incoming = `${filePath}.${crypto.randomBytes(6).toString('hex')}.incoming`;
    try {
        await pipeline(content, counting, fsExtra.createWriteStream(incoming));
        await fsExtra.rename(incoming, filePath);
    } catch (error) {
        await fsExtra.remove(incoming).catch(() => undefined);
        throw error;
    }
    return [size, md5.digest('hex')];
}

FilesystemStore.prototype.putObject = async function putObjectOnceStored(object) {
    const [size, md5] = await storeContent(this.getResourcePath(object.bucket, object.key, 'object'), object.content);
    await this.putMetadata(object.bucket, object.key, object.metadata, md5);
    return { size, md5 };
};

FilesystemStore.prototype.putPart = async function putPartOnceStored(bucket, uploadId, partNumber, content) {
    const partPath = path.join(this.getResourcePath(bucket, undefined, 'uploads'), uploadId, partNumber.toString());
    const [size, md5] = await storeContent(partPath, content);
    await fsExtra.writeFile(`${partPath}.md5`, md5);
    return { size, md5 };
};

const getObject = FilesystemStore.prototype.getObject;
FilesystemStore.prototype.getObject = async function getObjectRefusingRangesOfEmpty(bucket, key, options) {
    const object = await getObject.call(this, bucket, key, options);
    if (object && object.range && object.size === 0 && object.content) {
        // The controller answers a range without content as not satisfiable.
        object.content.destroy();
        object.content = null;
    }
    return object;
};

const deleteObject = FilesystemStore.prototype.deleteObject;
FilesystemStore.prototype.deleteObject = async function deleteObjectIgnoringPrunedFolders(...args) {
    try {
        return await deleteObject.apply(this, args);
    } catch (error) {
        if (error.code !== 'ENOENT' || !['scandir', 'rmdir'].includes(error.syscall))
            throw error;
        return undefined;
    }
};

const objectController = require('s3rver/lib/controllers/object');
const putObjectCopy = objectController.putObjectCopy;
objectController.putObjectCopy = function putObjectCopyDecodingWholly(ctx) {
    const source = ctx.headers['x-amz-copy-source'];
    if (typeof source === 'string')
        ctx.headers['x-amz-copy-source'] = encodeURI(decodeURIComponent(source));
    return putObjectCopy(ctx);
};

const longestFileName = 255;
for (const method of ['putObject', 'initiateUpload']) {
    const original = FilesystemStore.prototype[method];
    FilesystemStore.prototype[method] = async function refusingKeysTooLongToStore(...args) {
        const key = method === 'putObject' ? args[0].key : args[1];
        const stored = path.basename(this.getResourcePath(method === 'putObject' ? args[0].bucket : args[0], key, 'object'));
        if (Buffer.byteLength(stored) > longestFileName)
            throw new S3Error('KeyTooLongError', 'Your key is too long');
        return original.apply(this, args);
    };
}

const putObject = objectController.putObject;
const conditionalPuts = new Map();
objectController.putObject = function putObjectUnlessTaken(ctx) {
    if (ctx.headers['if-none-match'] !== '*')
        return putObject(ctx);
    const { bucket, key } = ctx.params;
    const id = `${bucket}/${key}`;
    const previous = conditionalPuts.get(id) || Promise.resolve();
    const put = previous.catch(() => undefined).then(async () => {
        if (await ctx.store.existsObject(bucket, key))
            throw new S3Error('PreconditionFailed', 'At least one of the pre-conditions you specified did not hold',
                              { Condition: 'If-None-Match' });
        return putObject(ctx);
    });
    conditionalPuts.set(id, put);
    put.catch(() => undefined).then(() => {
        if (conditionalPuts.get(id) === put)
            conditionalPuts.delete(id);
    });
    return put;
};
