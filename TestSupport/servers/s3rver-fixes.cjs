// Loaded into s3rver (node -r) to mend two faults of s3rver 3.7.1 that are no part of S3:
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
'use strict';
const path = require('path');
const FilesystemStore = require('s3rver/lib/stores/filesystem');
const S3Error = require('s3rver/lib/models/error');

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
