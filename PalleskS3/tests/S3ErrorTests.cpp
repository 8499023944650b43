/*
 * Pins down the texts and the comparison rules of S3Error. The first test walks a table that pairs
 * an error with its exact description and its optional suggestion, so a change of wording has to
 * be made here as well. The second checks that equality covers both the kind of error and its
 * details, and which service codes count as a rejected key.
 */
#include "S3Error.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(S3Error, TextsOfEveryCase)
{
    const AWSSSOSettings sso{"https://corp.awsapps.com/start", "eu-west-1", {}, {}, "1", "R"};
    // One expected outcome. A suggestion of nullopt means that the error must offer none, and an
    // empty string would not pass for that.
    struct Case {
        S3Error error;
        QString description;
        std::optional<QString> suggestion;
    };
    // Shared by two cases, the unanswered bucket list and the list that came back without buckets,
    // which must give the same advice.
    const QString bucketAdvice = "If the key may only use certain buckets, enter one in Bucket.";
    // The requestFailed rows show the order of preference: the service's message comes first (“Not
    // Found”), then its code (“NoSuchKey”), then a general sentence, with the HTTP status appended
    // in all three. The two missingCredentials rows differ by profile: without one the user is
    // asked for a key, with one the text names the profile and points to the credentials file.
    const Case cases[] = {
        {S3Error::invalidCredentials("127.0.0.1", "The signature does not match."),
         "“127.0.0.1” rejected the access key: The signature does not match.",
         "Check the key in ~/.aws/credentials or the one you entered. Keys for R2, B2, Wasabi or other "
         "S3-compatible services also need that service’s endpoint."},
        {S3Error::bucketListUnanswered("Amazon S3"),
         "“Amazon S3” didn’t answer the request for the list of buckets.", bucketAdvice},
        {S3Error::missingCredentials(std::nullopt), "Enter an access key ID and secret access key.",
         std::nullopt},
        {S3Error::missingCredentials("work"), "The AWS profile “work” has no access key.",
         "Add aws_access_key_id and aws_secret_access_key for it to ~/.aws/credentials."},
        {S3Error::unsupportedCredentialSource("work", "assuming a role with MFA"),
         "The AWS profile “work” signs in by assuming a role with MFA, which Pallesk doesn’t support yet.",
         "Use a profile without MFA, or enter a key directly."},
        {S3Error::invalidEndpoint("ftp://x"), "“ftp://x” isn’t a valid endpoint URL.", std::nullopt},
        {S3Error::ssoSignInRequired(sso), "Sign in to AWS to use this profile.",
         "The profile signs in through IAM Identity Center at https://corp.awsapps.com/start, and there’s no "
         "current sign-in."},
        {S3Error::ssoRequestFailed("denied"), "AWS sign-in failed: denied", std::nullopt},
        {S3Error::credentialProcessFailed("token expired"),
         "The profile’s credential process failed: token expired",
         "Check that the profile’s credential_process command works in Terminal."},
        {S3Error::assumeRoleFailed("arn:aws:iam::1:role/R", "Not authorized."),
         "Couldn’t assume the role “arn:aws:iam::1:role/R”: Not authorized.", std::nullopt},
        {S3Error::bucketNameTaken("photos"), "The bucket name “photos” is already taken.",
         "Bucket names are shared by everyone using S3. Try one with your company or project name in it."},
        {S3Error::requestFailed(404, "NoSuchKey", std::nullopt), "NoSuchKey (HTTP 404)", std::nullopt},
        {S3Error::requestFailed(404, "NoSuchKey", "Not Found"), "Not Found (HTTP 404)", std::nullopt},
        {S3Error::requestFailed(500, std::nullopt, std::nullopt), "The request failed. (HTTP 500)",
         std::nullopt},
        {S3Error::linkNeedsAFile("docs"),
         "“docs” is a folder or bucket, and download links are only for files.", std::nullopt},
        {S3Error::uploadRequestsUnsupported("r2"),
         "“r2” doesn’t take uploads from web pages, so it can’t request files.", std::nullopt},
        {S3Error::noBucketsVisible(), "This access key doesn’t show any buckets.", bucketAdvice},
        {S3Error::uploadRequestNeedsAFolder(), "Files can only be requested into a folder inside a bucket.",
         std::nullopt},
    };
    // The description labels a failed suggestion, since the suggestion alone would not tell which
    // row it belongs to.
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_EQ(c.error.recoverySuggestion(), c.suggestion) << c.description.toStdString();
    }
}

TEST(S3Error, EqualityAndRejectedKeyCodes)
{
    EXPECT_EQ(S3Error::assumeRoleFailed("a", "m"), S3Error::assumeRoleFailed("a", "m"));
    EXPECT_FALSE(S3Error::assumeRoleFailed("a", "m") == S3Error::assumeRoleFailed("a", "n"));
    // The same text in two different kinds must not compare equal.
    EXPECT_FALSE(S3Error::ssoRequestFailed("m") == S3Error::credentialProcessFailed("m"));
    AWSSSOSettings other{"https://s", "r", {}, {}, "1", "R"};
    // The sign-in settings take part in the comparison too, not just the kind.
    EXPECT_FALSE(S3Error::ssoSignInRequired(other) == S3Error::ssoSignInRequired({}));

    // These codes say that the key or its token was refused, as opposed to a valid key that lacks
    // a permission.
    for (const char* code : {"InvalidAccessKeyId", "SignatureDoesNotMatch", "InvalidToken", "ExpiredToken",
                             "TokenRefreshRequired"})
        EXPECT_TRUE(S3Error::isRejectedKeyCode(code)) << code;
    // Codes are matched with their exact case.
    EXPECT_FALSE(S3Error::isRejectedKeyCode("signaturedoesnotmatch"));
    // AccessDenied can come back for a perfectly good key, so it must not be reported as a wrong
    // one.
    EXPECT_FALSE(S3Error::isRejectedKeyCode("AccessDenied"));
}
