#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One element of a parsed S3 or STS answer: its name as written (prefix kept, namespaces not resolved), the
// character data directly inside it (untrimmed, in document order) and its child elements.
struct S3XMLElement {
    QString name;
    QString text;
    QList<S3XMLElement> children;

    // The root element of a well-formed document, or none. Documents with a DTD are refused, so no entity
    // beyond the predefined ones and character references is ever expanded.
    [[nodiscard]] static std::optional<S3XMLElement> parse(const QByteArray& body);

    [[nodiscard]] std::optional<S3XMLElement> child(const QString& childName) const;
    [[nodiscard]] QList<S3XMLElement> allChildren(const QString& childName) const;

    friend bool operator==(const S3XMLElement&, const S3XMLElement&) = default;
};

// The text with "&", "<", ">", '"' and "'" written as entities, for XML that we build ourselves.
[[nodiscard]] QString xmlEscaped(const QString& text);
// One "Object" entry of a batch delete: the key and, when given, the version.
[[nodiscard]] QString batchDeleteEntry(const QString& key, const std::optional<QString>& versionID);

} // namespace Pallesk
