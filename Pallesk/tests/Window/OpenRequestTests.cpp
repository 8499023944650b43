#include "OpenRequest.h"
#include "SavedServerStore.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Pallesk;

namespace {

// A row that omits the placement expects activePane, which is also the result for a placement item
// that can't be read.
struct ParseCase {
    const char* name;
    const char* url;
    std::vector<QUrl> urls; // empty: the URL gives no request
    OpenRequest::Placement placement = OpenRequest::Placement::activePane;
};

// A trailing slash survives the conversion, so local("/a/") and local("/a") are different URLs.
QUrl local(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

std::vector<ParseCase> parseCases()
{
    using P = OpenRequest::Placement;
    return {
        {"no query", "pallesk://open", {}},
        {"path without value", "pallesk://open?path", {}},
        {"only unusable paths", "pallesk://open?path=~/Downloads&path=file:///tmp", {}},
        {"scheme in capitals", "PALLESK://open?path=/tmp", {}},
        {"host in capitals", "pallesk://Open?path=/tmp", {}},
        {"other host", "pallesk://show?path=/tmp", {}},
        {"other scheme", "other://open?path=/tmp", {}},
        {"no host", "pallesk:open?path=/tmp", {}},
        {"placement without path", "pallesk://open?placement=other", {}},
        {"item names are exact", "pallesk://open?Path=/a&PATH=/b", {}},
        {"parent components removed", "pallesk://open?path=/Users/me/../shared", {local("/Users/shared")}},
        {"trailing slash marks a folder", "pallesk://open?path=/Users/me/", {local("/Users/me/")}},
        {"percent-decoded", "pallesk://open?path=/Users/me/My%20Folder", {local("/Users/me/My Folder")}},
        {"plus stays plus", "pallesk://open?path=/a+b", {local("/a+b")}},
        {"server URL unchanged", "pallesk://open?path=sftp://host/folder", {QUrl("sftp://host/folder")}},
        {"server scheme in capitals", "pallesk://open?path=SFTP://host/folder", {QUrl("SFTP://host/folder")}},
        {"encoded server URL", "pallesk://open?path=s3%3A%2F%2Fbucket%2Fkey", {QUrl("s3://bucket/key")}},
        {"unknown server scheme dropped", "pallesk://open?path=http://host/&path=/tmp", {local("/tmp")}},
        {"repeated paths kept", "pallesk://open?path=/tmp&path=/tmp", {local("/tmp"), local("/tmp")}},
        {"paths in order among other items",
         "pallesk://open?x=1&path=/b&y&path=/a",
         {local("/b"), local("/a")}},
        {"port, user and fragment ignored", "pallesk://me@open:99/ignored?path=/tmp#frag", {local("/tmp")}},
        {"placement other", "pallesk://open?path=/tmp&placement=other", {local("/tmp")}, P::otherPane},
        {"placement sides", "pallesk://open?placement=sides&path=/tmp", {local("/tmp")}, P::sideBySide},
        {"placement active", "pallesk://open?path=/tmp&placement=active", {local("/tmp")}, P::activePane},
        {"placement is exact", "pallesk://open?path=/tmp&placement=Other", {local("/tmp")}, P::activePane},
        {"first placement counts",
         "pallesk://open?path=/tmp&placement=other&placement=sides",
         {local("/tmp")},
         P::otherPane},
        {"placement without value",
         "pallesk://open?path=/tmp&placement&placement=sides",
         {local("/tmp")},
         P::activePane},
    };
}

} // namespace

TEST(OpenRequest, ParsesProgramUrls)
{
    for (const auto& testCase : parseCases()) {
        SCOPED_TRACE(testCase.name);
        const auto request = OpenRequest::fromUrl(QString::fromUtf8(testCase.url));
        // A server address of a kind this build lacks is dropped like an unknown one.
        const bool lacksKind = std::any_of(testCase.urls.begin(), testCase.urls.end(), [](const QUrl& url) {
            return !url.isLocalFile() &&
                   !SavedServerStore::serverURLSchemes().contains(url.scheme().toLower());
        });
        if (testCase.urls.empty() || lacksKind) {
            EXPECT_FALSE(request.has_value());
            continue;
        }
        // Stops the test at this row, since the lines below dereference the request.
        ASSERT_TRUE(request.has_value());
        // List equality covers order and repeats, so /tmp given twice has to arrive twice.
        EXPECT_EQ(request->urls, QList<QUrl>(testCase.urls.begin(), testCase.urls.end()));
        EXPECT_EQ(request->placement, testCase.placement);
    }
}

TEST(OpenRequest, PlacementRawValues)
{
    using P = OpenRequest::Placement;
    for (const auto placement : {P::activePane, P::otherPane, P::sideBySide})
        EXPECT_EQ(OpenRequest::placementFromRawValue(OpenRequest::rawValue(placement)), placement);
    // The round trip above would pass with any distinct strings; this fixes the one that appears
    // in URLs.
    EXPECT_EQ(OpenRequest::rawValue(P::sideBySide), QStringLiteral("sides"));
    EXPECT_FALSE(OpenRequest::placementFromRawValue(QStringLiteral("Active")).has_value());
    EXPECT_FALSE(OpenRequest::placementFromRawValue(QString()).has_value());
}
