#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

// One resource of a multistatus answer, with the properties its successful propstats carried.
struct WebDAVResource {
    QString href;
    bool isCollection = false;
    std::optional<qint64> sizeInBytes;
    std::optional<QDateTime> modifiedAt;
    std::optional<QDateTime> createdAt;
    std::optional<QString> contentType;
    std::optional<QString> etag;
    std::optional<qint64> availableBytes;

    friend bool operator==(const WebDAVResource&, const WebDAVResource&) = default;
};

// The property lists the provider asks for.
inline constexpr const char* webDAVStandardProperties =
    "<d:resourcetype/><d:getcontentlength/><d:getlastmodified/><d:getcontenttype/><d:creationdate/"
    "><d:getetag/>";
inline constexpr const char* webDAVQuotaProperties = "<d:quota-available-bytes/>";

// A PROPFIND body asking for the properties (the XML of their elements, prefix "d" bound to "DAV:").
[[nodiscard]] QByteArray propfindBody(const QByteArray& properties);

// Reads a multistatus document in one streaming pass, fed piece by piece as the answer arrives: one resource
// per response element, in document order. Elements are matched by namespace and local name; only propstats
// whose status is 200 count, later ones winning field by field. Unreadable numbers and dates leave their
// field empty.
//
// Memory stays bounded whatever the answer: with a sink, each resource is handed out as its response ends
// and none is kept; a document in which more than maximumPendingBytes arrive without one token ending (a
// huge text, tag or comment, which the XML reader would hold whole) or whose text of one element grows past
// maximumTextLength characters is unreadable.
class WebDAVMultistatusParser {
public:
    using ResourceSink = std::function<void(WebDAVResource&&)>;

    static constexpr qint64 maximumPendingBytes = 4 * 1024 * 1024;
    static constexpr qsizetype maximumTextLength = 1024 * 1024;

    // Without a sink, finish() answers the resources; with one, they go to the sink as they are read (it may
    // throw to stop the reading) and finish() answers an empty list.
    explicit WebDAVMultistatusParser(ResourceSink sink = {});
    ~WebDAVMultistatusParser();
    WebDAVMultistatusParser(const WebDAVMultistatusParser&) = delete;
    WebDAVMultistatusParser& operator=(const WebDAVMultistatusParser&) = delete;

    // Reads the next piece of the document as far as it goes.
    void addData(const QByteArray& piece);
    // True once the document is known to be unreadable: reading more changes nothing.
    [[nodiscard]] bool hasFailed() const;
    // The resources once the document is complete; none when it is not well-formed XML, declares a DTD or
    // its root is not a DAV: multistatus.
    [[nodiscard]] std::optional<QList<WebDAVResource>> finish();

    // A whole document at once.
    [[nodiscard]] static std::optional<QList<WebDAVResource>> parse(const QByteArray& body);

    // The value readers: a decimal integer with an optional sign and nothing else; an RFC 1123 date; an ISO
    // 8601 date with or without fractional seconds.
    [[nodiscard]] static std::optional<qint64> integer(const QString& text);
    [[nodiscard]] static std::optional<QDateTime> httpDate(const QString& text);
    [[nodiscard]] static std::optional<QDateTime> iso8601Date(const QString& text);

private:
    void readAvailable();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Pallesk
