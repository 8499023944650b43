/*
 * Turns an XML answer into a tree of plain values and escapes text for the XML sent the other way.
 * parse reads the whole body before it returns a tree, so callers get a complete document or none.
 * The lookups then copy out direct children by exact name.
 */
#include "S3XMLElement.h"

#include <QXmlStreamReader>

namespace Pallesk {

std::optional<S3XMLElement> S3XMLElement::parse(const QByteArray& body)
{
    // Most answers to a write have no body at all: no document, and no reader to set up for it.
    if (body.isEmpty())
        return std::nullopt;
    QXmlStreamReader reader(body);
    reader.setNamespaceProcessing(false);
    // Holds the elements still open, outermost first. For "<a><b>x</b></a>", b is closed first and
    // moves into a's children; closing a empties the stack and makes a the root.
    QList<S3XMLElement> stack;
    std::optional<S3XMLElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            stack.append(S3XMLElement{reader.qualifiedName().toString(), {}, {}});
            break;
        // Text can arrive in several pieces, so it is appended: "<a>x<b/>y</a>" gives a the text
        // "xy". Characters outside the root have no element to go to.
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty() && !reader.isCDATA())
                stack.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!stack.isEmpty()) {
                S3XMLElement element = stack.takeLast();
                if (stack.isEmpty())
                    root = std::move(element);
                else
                    stack.last().children.append(std::move(element));
            }
            break;
        default:
            break;
        }
    }
    // The root may already be set when an error follows it, as with a second root element, so this
    // check has to come before the return.
    if (reader.hasError())
        return std::nullopt;
    return root;
}

std::optional<S3XMLElement> S3XMLElement::child(const QString& childName) const
{
    for (const S3XMLElement& element : children) {
        if (element.name == childName)
            return element;
    }
    return std::nullopt;
}

QList<S3XMLElement> S3XMLElement::allChildren(const QString& childName) const
{
    QList<S3XMLElement> found;
    for (const S3XMLElement& element : children) {
        if (element.name == childName)
            found.append(element);
    }
    return found;
}

QString xmlEscaped(const QString& text)
{
    QString result = text;
    // The ampersand goes first. If it came after "<", the new "&lt;" would turn into "&amp;lt;".
    result.replace(u'&', QStringLiteral("&amp;"));
    result.replace(u'<', QStringLiteral("&lt;"));
    result.replace(u'>', QStringLiteral("&gt;"));
    result.replace(u'"', QStringLiteral("&quot;"));
    result.replace(u'\'', QStringLiteral("&apos;"));
    return result;
}

QString batchDeleteEntry(const QString& key, const std::optional<QString>& versionID)
{
    // A version that is present but empty still writes its element; only an absent one leaves it
    // out.
    const QString version =
        versionID ? QStringLiteral("<VersionId>") + xmlEscaped(*versionID) + QStringLiteral("</VersionId>")
                  : QString();
    return QStringLiteral("<Object><Key>") + xmlEscaped(key) + QStringLiteral("</Key>") + version +
           QStringLiteral("</Object>");
}

} // namespace Pallesk
