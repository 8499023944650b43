/*
 * Builds PROPFIND request bodies and turns multistatus answers into resources while the bytes are
 * still arriving. Each piece given to addData runs the XML reader as far as it can, and its tokens
 * drive a small state object that collects one response at a time. Finished resources go to the
 * sink, or into a list when there is none. Failure is permanent, and only finish tells a complete
 * answer from one that was cut off.
 */
#include "WebDAVMultistatusParser.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace Pallesk {

// The properties go in as written, without escaping, so they must be well-formed elements using
// the d: prefix bound here, such as "<d:resourcetype/>".
QByteArray propfindBody(const QByteArray& properties)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>") +
           properties + QByteArrayLiteral("</d:prop></d:propfind>");
}

// The pattern refuses what toLongLong would tolerate, such as surrounding blanks. A sign is
// allowed, so "-3" gives -3; a number beyond 64 bits, such as "9223372036854775808", gives none.
std::optional<qint64> WebDAVMultistatusParser::integer(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QDateTime> WebDAVMultistatusParser::httpDate(const QString& text)
{
    // Only the RFC 1123 form: weekday, day, month, four-digit year, time, zone.
    // HTTP dates are always in GMT; Qt's RFC 2822 reader takes the zone as an offset.
    static const QRegularExpression form(
        QStringLiteral("^[A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} GMT$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // "Sun, 06 Nov 1994 08:49:37 GMT" becomes "Sun, 06 Nov 1994 08:49:37 +0000", a numeric zone
    // the reader understands.
    const auto date = QDateTime::fromString(text.chopped(3) + QStringLiteral("+0000"), Qt::RFC2822Date);
    return date.isValid() ? std::optional<QDateTime>(date.toUTC()) : std::nullopt;
}

std::optional<QDateTime> WebDAVMultistatusParser::iso8601Date(const QString& text)
{
    // The "T" is required, so a bare date such as "2024-01-31" gives none. With an offset,
    // "2024-05-01T12:00:00+02:00" comes back as 10:00 UTC.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const auto date = QDateTime::fromString(text, Qt::ISODateWithMs);
    return date.isValid() ? std::optional<QDateTime>(date.toUTC()) : std::nullopt;
}

namespace {

QString withoutEnclosingQuotes(QString tag)
{
    while (tag.startsWith(QLatin1Char('"')))
        tag.remove(0, 1);
    while (tag.endsWith(QLatin1Char('"')))
        tag.chop(1);
    return tag;
}

struct Reading {
    WebDAVMultistatusParser::ResourceSink sink;
    QList<WebDAVResource> resources;
    WebDAVResource resource;
    // Working copy for the open propstat; it replaces the resource only when that propstat's
    // status is 200.
    WebDAVResource propstatResource;
    QString propstatStatus;
    QString text;

    void start(QStringView name)
    {
        if (name == u"response") {
            resource = {};
        } else if (name == u"propstat") {
            // Starting from what earlier propstats gave keeps their values when this one is
            // accepted too.
            propstatResource = resource;
            propstatStatus.clear();
        } else if (name == u"collection") {
            propstatResource.isCollection = true;
        }
    }

    void end(QStringView name)
    {
        const QString value = text.trimmed();
        if (name == u"href") {
            // The first href wins, so one nested in a later property can't replace the resource's
            // own address.
            if (resource.href.isEmpty())
                resource.href = value;
        } else if (name == u"status") {
            propstatStatus = value;
        } else if (name == u"propstat") {
            // Checked at the closing tag because the status usually follows the properties. A 404
            // propstat listing an empty getcontentlength is dropped whole, so it can't wipe a size
            // already accepted.
            if (propstatStatus.contains(QLatin1StringView(" 200")))
                resource = propstatResource;
        } else if (name == u"response") {
            // With a sink, resources are handed over before the rest of the answer is known to be
            // readable; a later failure doesn't take them back.
            if (sink)
                sink(std::move(resource));
            else
                resources.append(std::move(resource));
            resource = {};
        } else if (name == u"getcontentlength") {
            propstatResource.sizeInBytes = WebDAVMultistatusParser::integer(value);
        } else if (name == u"quota-available-bytes") {
            propstatResource.availableBytes = WebDAVMultistatusParser::integer(value);
        } else if (name == u"getlastmodified") {
            propstatResource.modifiedAt = WebDAVMultistatusParser::httpDate(value);
        } else if (name == u"creationdate") {
            propstatResource.createdAt = WebDAVMultistatusParser::iso8601Date(value);
        } else if (name == u"getcontenttype") {
            if (!value.isEmpty())
                propstatResource.contentType = value;
        } else if (name == u"getetag") {
            if (!value.isEmpty())
                propstatResource.etag = withoutEnclosingQuotes(value);
        }
        text.clear();
    }
};

} // namespace

struct WebDAVMultistatusParser::State {
    QXmlStreamReader reader;
    Reading reading;
    // Bytes handed to the reader since its last token ended: what it may be holding unread.
    qint64 pendingBytes = 0;
    // Open elements of any namespace; 1 means inside the root alone.
    int depth = 0;
    bool rootClosed = false;
    bool failed = false;
};

WebDAVMultistatusParser::WebDAVMultistatusParser(ResourceSink sink) : m_state(std::make_unique<State>())
{
    // Elements are matched by namespace and local name, so the prefix a server picks makes no
    // difference.
    m_state->reader.setNamespaceProcessing(true);
    m_state->reading.sink = std::move(sink);
}

WebDAVMultistatusParser::~WebDAVMultistatusParser() = default;

void WebDAVMultistatusParser::addData(const QByteArray& piece)
{
    if (m_state->failed)
        return;
    m_state->pendingBytes += piece.size();
    m_state->reader.addData(piece);
    readAvailable();
}

void WebDAVMultistatusParser::readAvailable()
{
    static const QString dav = QStringLiteral("DAV:");
    auto& reader = m_state->reader;
    auto& reading = m_state->reading;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // Invalid also comes when the data runs out in mid-token, so the count then carries over
        // to the next piece.
        if (token != QXmlStreamReader::Invalid)
            m_state->pendingBytes = 0;
        switch (token) {
        case QXmlStreamReader::DTD:
            m_state->failed = true; // no answer needs one; its entities could only do harm
            return;
        case QXmlStreamReader::StartElement:
            // Only a multistatus is an answer to a PROPFIND: a login page or any other document is none,
            // however well-formed.
            if (++m_state->depth == 1 && !(reader.namespaceUri() == dav && reader.name() == u"multistatus")) {
                m_state->failed = true;
                return;
            }
            // Foreign elements clear the text too, so a value holds only what follows the latest
            // start tag.
            reading.text.clear();
            if (reader.namespaceUri() == dav)
                reading.start(reader.name());
            break;
        case QXmlStreamReader::Characters:
            // One text may arrive as several tokens, so the limit applies to their sum.
            if (reading.text.size() + reader.text().size() > maximumTextLength) {
                m_state->failed = true;
                return;
            }
            reading.text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (reader.namespaceUri() == dav)
                reading.end(reader.name());
            m_state->rootClosed = --m_state->depth == 0;
            break;
        default:
            break;
        }
    }
    // Running out of data only means the rest has not arrived yet, unless the reader is holding too much.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        m_state->failed = true;
    // Bounds a single token that goes on without end, which the text limit can't see until the
    // reader delivers it.
    if (m_state->pendingBytes > maximumPendingBytes)
        m_state->failed = true;
}

// False doesn't mean complete: an answer that merely stopped early is noticed only by finish.
bool WebDAVMultistatusParser::hasFailed() const
{
    return m_state->failed;
}

// None means unreadable or cut off, while an empty list is a valid answer without resources, or
// one whose resources went to the sink. The list is moved out, so call this once.
std::optional<QList<WebDAVResource>> WebDAVMultistatusParser::finish()
{
    auto& reader = m_state->reader;
    // The reader cannot know that no more data follows the root element: a closed root is the end.
    if (m_state->failed || !(reader.isEndDocument() || m_state->rootClosed))
        return std::nullopt;
    return std::move(m_state->reading.resources);
}

std::optional<QList<WebDAVResource>> WebDAVMultistatusParser::parse(const QByteArray& body)
{
    WebDAVMultistatusParser parser;
    parser.addData(body);
    return parser.finish();
}

} // namespace Pallesk
