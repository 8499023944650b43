#include "WebDAVMultistatusParser.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Pallesk;
using Parser = std::optional<QList<WebDAVResource>>;

namespace {

QByteArray answer(const char* name)
{
    QFile file(QStringLiteral(PALLESK_WEBDAV_ANSWERS "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray multistatus(const QByteArray& responses)
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:x=\"urn:other\">" + responses +
           "</d:multistatus>";
}

WebDAVResource only(const QByteArray& responses)
{
    const auto parsed = WebDAVMultistatusParser::parse(multistatus(responses));
    EXPECT_TRUE(parsed && parsed->size() == 1);
    return parsed && !parsed->isEmpty() ? parsed->first() : WebDAVResource();
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

// Bodies apache2 sent ("D:" and "lp1:" prefixes, a 404 propstat beside the 200 one), captured by
// capture-answers.sh.
TEST(WebDAVMultistatusParser, ReadsApacheListings)
{
    const auto parsed = WebDAVMultistatusParser::parse(answer("listing.xml"));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 5);
    const auto& folder = parsed->at(0);
    EXPECT_EQ(folder.href, QStringLiteral("/listed/"));
    EXPECT_TRUE(folder.isCollection);
    EXPECT_EQ(folder.sizeInBytes, std::nullopt) << "from the 404 propstat";
    EXPECT_EQ(folder.contentType, QStringLiteral("httpd/unix-directory"));
    ASSERT_TRUE(folder.modifiedAt && folder.createdAt);
    EXPECT_EQ(folder.modifiedAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(folder.modifiedAt->toSecsSinceEpoch(), folder.createdAt->toSecsSinceEpoch());
    EXPECT_TRUE(folder.etag && folder.etag->startsWith(QStringLiteral("W/\"")) &&
                !folder.etag->endsWith('"'));

    const auto& hidden = parsed->at(1);
    EXPECT_EQ(hidden.href, QStringLiteral("/listed/.hidden"));
    EXPECT_FALSE(hidden.isCollection);
    EXPECT_EQ(hidden.sizeInBytes, 6);
    EXPECT_EQ(hidden.contentType, std::nullopt);
    EXPECT_EQ(parsed->at(2).href, QStringLiteral("/listed/100%25+%c3%a9.bin"));
    EXPECT_EQ(parsed->at(2).sizeInBytes, 0);
    EXPECT_TRUE(parsed->at(3).isCollection);
    EXPECT_EQ(parsed->at(4).sizeInBytes, 10);
    EXPECT_EQ(parsed->at(4).contentType, QStringLiteral("text/plain"));

    const auto file = WebDAVMultistatusParser::parse(answer("file.xml"));
    ASSERT_TRUE(file && file->size() == 1);
    EXPECT_EQ(file->first(), parsed->at(4));

    const auto quota = WebDAVMultistatusParser::parse(answer("quota.xml"));
    ASSERT_TRUE(quota && quota->size() == 1);
    EXPECT_EQ(quota->first().availableBytes, std::nullopt) << "apache2 knows no quota";
}

TEST(WebDAVMultistatusParser, CommitsOnlySuccessfulPropstatsAndTheFirstHref)
{
    const auto merged = only(R"(<d:response><d:href> /a </d:href><d:href>/b</d:href>
        <d:propstat><d:prop><d:getcontentlength>5</d:getcontentlength></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
        <d:propstat><d:prop><d:getcontenttype>text/x</d:getcontenttype><d:getcontentlength>6</d:getcontentlength></d:prop>
            <d:status>HTTP/1.1 200 OK</d:status></d:propstat>
        <d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype><d:quota-available-bytes>9</d:quota-available-bytes></d:prop>
            <d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
        <d:propstat><d:prop><d:getetag>"lost"</d:getetag></d:prop></d:propstat>
        </d:response>)");
    EXPECT_EQ(merged.href, QStringLiteral("/a"));
    EXPECT_EQ(merged.sizeInBytes, 6) << "the later successful set wins";
    EXPECT_EQ(merged.contentType, QStringLiteral("text/x"));
    EXPECT_FALSE(merged.isCollection) << "the 404 set is dropped whole";
    EXPECT_EQ(merged.availableBytes, std::nullopt);
    EXPECT_EQ(merged.etag, std::nullopt) << "a set without status is dropped";

    const auto parsed = WebDAVMultistatusParser::parse(multistatus(
        "<d:response><d:href>/gone</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>"));
    ASSERT_TRUE(parsed && parsed->size() == 1);
    EXPECT_EQ(parsed->first(), (WebDAVResource{QStringLiteral("/gone")}));

    // The right local names in another namespace, or none, change nothing.
    const auto foreign = only(R"(<d:response><x:href>/x</x:href><d:href>/d</d:href><d:propstat><d:prop>
        <x:getcontentlength>1</x:getcontentlength><getcontentlength xmlns="">2</getcontentlength>
        <d:resourcetype><x:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>)");
    EXPECT_EQ(foreign, (WebDAVResource{QStringLiteral("/d")}));
}

TEST(WebDAVMultistatusParser, ReadsValuesByStrictRules)
{
    using P = WebDAVMultistatusParser;
    EXPECT_EQ(P::integer(QStringLiteral("42")), 42);
    EXPECT_EQ(P::integer(QStringLiteral("+7")), 7);
    EXPECT_EQ(P::integer(QStringLiteral("-3")), -3);
    for (const auto* bad : {"", "4.2", "10 KB", "0x10", "99999999999999999999", "- 1"})
        EXPECT_EQ(P::integer(QString::fromUtf8(bad)), std::nullopt) << bad;

    EXPECT_EQ(P::httpDate(QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT")), utc(1994, 11, 6, 8, 49, 37));
    EXPECT_EQ(P::httpDate(QStringLiteral("1994-11-06T08:49:37Z")), std::nullopt);
    EXPECT_EQ(P::iso8601Date(QStringLiteral("1994-11-06T08:49:37.250Z")), utc(1994, 11, 6, 8, 49, 37, 250));
    EXPECT_EQ(P::iso8601Date(QStringLiteral("1994-11-06T08:49:37Z")), utc(1994, 11, 6, 8, 49, 37));
    EXPECT_EQ(P::iso8601Date(QStringLiteral("1994-11-06T09:49:37+0100")), utc(1994, 11, 6, 8, 49, 37));
    EXPECT_EQ(P::iso8601Date(QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT")), std::nullopt);

    const auto trimmed =
        only("<d:response><d:propstat><d:prop><d:getcontentlength>\n  12\n</d:getcontentlength>"
             "<d:getetag>\"abc\"</d:getetag><d:getcontenttype>  </d:getcontenttype>"
             "<d:quota-available-bytes>-1</d:quota-available-bytes></d:prop>"
             "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>");
    EXPECT_EQ(trimmed.sizeInBytes, 12);
    EXPECT_EQ(trimmed.etag, QStringLiteral("abc"));
    EXPECT_EQ(trimmed.contentType, std::nullopt);
    EXPECT_EQ(trimmed.availableBytes, -1) << "the provider, not the parser, refuses negative quotas";
}

TEST(WebDAVMultistatusParser, FailsOnUnreadableDocuments)
{
    // Cut, not XML, a DTD, and well-formed documents that are no multistatus (a login page, the right name
    // in no namespace or another).
    for (const auto* body :
         {"", "not xml", "<d:multistatus xmlns:d=\"DAV:\"><d:response>",
          "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY e \"x\">]><m>&e;</m>",
          "<html><head><title>Sign in</title></head><body><form/></body></html>", "<multistatus/>",
          "<d:multistatus xmlns:d=\"urn:other\"><d:response><d:href>/a</d:href></d:response></d:multistatus>",
          "<d:response xmlns:d=\"DAV:\"><d:href>/a</d:href></d:response>"})
        EXPECT_EQ(WebDAVMultistatusParser::parse(body), std::nullopt) << body;
    EXPECT_EQ(WebDAVMultistatusParser::parse(multistatus("")),
              std::optional<QList<WebDAVResource>>(QList<WebDAVResource>()));
    EXPECT_EQ(propfindBody("<d:x/>"), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind "
                                                 "xmlns:d=\"DAV:\"><d:prop><d:x/></d:prop></d:propfind>"));
}

TEST(WebDAVMultistatusParser, ReadsADocumentFedInPiecesAsAWholeOne)
{
    const auto body = answer("listing.xml");
    for (const qsizetype size : {1, 7, 4096}) {
        WebDAVMultistatusParser parser;
        for (qsizetype offset = 0; offset < body.size(); offset += size)
            parser.addData(body.mid(offset, size));
        EXPECT_EQ(parser.finish(), WebDAVMultistatusParser::parse(body)) << size;
    }
    WebDAVMultistatusParser truncated;
    truncated.addData(body.left(body.size() - 20));
    EXPECT_EQ(truncated.finish(), std::nullopt) << "a body cut short is unreadable, not a shorter list";
}

TEST(WebDAVMultistatusParser, HandsResourcesToASinkAsTheyEnd)
{
    const auto body = answer("listing.xml");
    QList<WebDAVResource> handed;
    WebDAVMultistatusParser parser([&](WebDAVResource&& resource) { handed.append(std::move(resource)); });
    const auto firstEnd = body.indexOf("</D:response>") + 13;
    parser.addData(body.left(firstEnd));
    EXPECT_EQ(handed.size(), 1) << "the first response is out before the rest arrives";
    parser.addData(body.mid(firstEnd));
    EXPECT_EQ(parser.finish(), std::optional<QList<WebDAVResource>>(QList<WebDAVResource>()));
    EXPECT_EQ(std::optional(handed), WebDAVMultistatusParser::parse(body));
}

// A text, tag or comment that never ends would be held whole by the XML reader, and one element's text by
// the parser: both give up once past their bound, long before a huge answer has arrived.
TEST(WebDAVMultistatusParser, GivesUpOnPiecesItWouldHaveToHoldWhole)
{
    const qsizetype huge = 2 * WebDAVMultistatusParser::maximumPendingBytes;
    const QByteArray escaped =
        QByteArray("a&amp;").repeated(WebDAVMultistatusParser::maximumTextLength / 2 + 1);
    const struct Case {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"a foreign element's text",
         multistatus("<d:response><x:blob>" + QByteArray(huge, 'a') + "</x:blob></d:response>")},
        {"an href of many short texts",
         multistatus("<d:response><d:href>" + escaped + "</d:href></d:response>")},
        {"a comment", multistatus("<!--" + QByteArray(huge, 'a') + "-->")},
        {"a tag", multistatus("<d:response a=\"" + QByteArray(huge, 'a') + "\"/>")},
    };
    constexpr qsizetype piece = 64 * 1024;
    for (const auto& c : cases) {
        WebDAVMultistatusParser parser;
        qsizetype fed = 0;
        while (fed < c.body.size() && !parser.hasFailed()) {
            parser.addData(c.body.mid(fed, piece));
            fed += piece;
        }
        EXPECT_TRUE(parser.hasFailed()) << c.what;
        EXPECT_LE(fed, WebDAVMultistatusParser::maximumPendingBytes + 2 * piece) << c.what;
        EXPECT_EQ(parser.finish(), std::nullopt) << c.what;
    }
}
