// Reads a single sign-on token with the AWS SDK's own cache reader (@smithy/shared-ini-file-loader), which
// looks in HOME/.aws/sso/cache: prints the access token of the sso-session or start URL given.
//   node read-sso-token.cjs NODE_MODULES_FOLDER SESSION_NAME_OR_START_URL HOME
const path = require("node:path");
const [modules, key, home] = process.argv.slice(2);
process.env.HOME = home;
const { getSSOTokenFromFile } = require(path.join(path.resolve(modules), "@smithy/shared-ini-file-loader"));
getSSOTokenFromFile(key)
    .then((token) => process.stdout.write(token.accessToken))
    .catch((error) => {
        console.error(error);
        process.exit(1);
    });
