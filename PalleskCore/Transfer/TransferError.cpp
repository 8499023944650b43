/*
 * Builds the errors the transfer engine raises itself and words them for the user. The constructor
 * is private, so an error starts in one of the static functions, which sets the kind and name and
 * then just the fields that kind's wording needs; the others stay empty or zero. description() and
 * recoverySuggestion() later switch on that kind, so a new kind needs a static function and a case
 * in both. The two early-end kinds share amountArrived() for their sizes.
 */
#include "TransferError.h"

#include "ByteCountFormatter.h"

#include <QLocale>

namespace Pallesk {

namespace {
QString quoted(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// "only 300 KB of its 1 MB", in exact bytes where the rounded sizes would read alike.
QString amountArrived(qint64 receivedBytes, qint64 expectedBytes)
{
    const QString expected = ByteCountFormatter::string(expectedBytes);
    // Zero gets its own wording, and a negative count falls in with it, so the lines below format
    // a positive amount.
    if (receivedBytes <= 0)
        return QStringLiteral("none of its ") + expected;
    const QString received = ByteCountFormatter::string(receivedBytes);
    // Equal texts would read “only 1 MB of its 1 MB”. If 1,048,570 and 1,048,576 both format as 1
    // MB, the exact branch gives “only 1,048,570 of its 1,048,576 bytes”.
    if (received != expected)
        return QStringLiteral("only ") + received + QStringLiteral(" of its ") + expected;
    // The fixed locale groups digits with commas, in step with the English text around them,
    // whatever the system locale is.
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("only ") + numbers.toString(receivedBytes) + QStringLiteral(" of its ") +
           numbers.toString(expectedBytes) + QStringLiteral(" bytes");
}
} // namespace

TransferError TransferError::destinationInsideSource(const QString& name)
{
    return TransferError(Kind::destinationInsideSource, name);
}

TransferError TransferError::invalidName(const QString& name)
{
    return TransferError(Kind::invalidName, name);
}

TransferError TransferError::replacementKeptAside(const QString& name, const QString& hiddenName,
                                                  const QString& folderPath, const QString& cause)
{
    TransferError error(Kind::replacementKeptAside, name);
    error.m_hiddenName = hiddenName;
    error.m_folderPath = folderPath;
    error.m_cause = cause;
    return error;
}

TransferError TransferError::itemsKeptAtSource(const QStringList& names)
{
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    TransferError error(Kind::itemsKeptAtSource, names.value(0));
    error.m_names = names;
    return error;
}

TransferError TransferError::readEndedEarly(const QString& name, qint64 receivedBytes, qint64 expectedBytes)
{
    // Both sizes have the same type, so swapped arguments would compile and turn the message
    // round.
    TransferError error(Kind::readEndedEarly, name);
    error.m_receivedBytes = receivedBytes;
    error.m_expectedBytes = expectedBytes;
    return error;
}

TransferError TransferError::openEndedEarly(const QString& name, qint64 receivedBytes, qint64 expectedBytes)
{
    TransferError error(Kind::openEndedEarly, name);
    error.m_receivedBytes = receivedBytes;
    error.m_expectedBytes = expectedBytes;
    return error;
}

QString TransferError::description() const
{
    switch (m_kind) {
    case Kind::destinationInsideSource:
        return quoted(m_name) + QStringLiteral(" can’t be copied or moved into itself.");
    case Kind::invalidName:
        return quoted(m_name) +
               QStringLiteral(" can’t be copied or moved because its name isn’t a valid file name.");
    case Kind::replacementKeptAside:
        // The cause opens the text and gets just a space after it, so it has to be a full sentence
        // with its own full stop.
        return m_cause + QStringLiteral(" The new ") + quoted(m_name) +
               QStringLiteral(" is kept under the hidden name ") + quoted(m_hiddenName) +
               QStringLiteral(" in ") + quoted(m_folderPath) + QStringLiteral(".");
    case Kind::itemsKeptAtSource:
        // A single link is named; otherwise the count stands in for the names, so three give “3
        // symbolic links to folders weren’t moved”.
        if (m_names.size() == 1)
            return QStringLiteral("The symbolic link ") + quoted(m_name) +
                   QStringLiteral(
                       " wasn’t moved because links to folders can’t be recreated there. It’s still in "
                       "its original place.");
        return QString::number(m_names.size()) +
               QStringLiteral(
                   " symbolic links to folders weren’t moved because they can’t be recreated there. "
                   "They’re still in their original places.");
    case Kind::readEndedEarly:
        return quoted(m_name) + QStringLiteral(" couldn’t be copied whole: ") +
               amountArrived(m_receivedBytes, m_expectedBytes) + QStringLiteral(" arrived.");
    case Kind::openEndedEarly:
        return quoted(m_name) + QStringLiteral(" couldn’t be opened whole: ") +
               amountArrived(m_receivedBytes, m_expectedBytes) + QStringLiteral(" arrived.");
    }
    return {};
}

std::optional<QString> TransferError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::destinationInsideSource:
        return QStringLiteral("Choose a destination outside the folder.");
    case Kind::invalidName:
        // No advice for this kind: nullopt, unlike an empty string, lets the caller tell that
        // there is nothing to show.
        return std::nullopt;
    case Kind::replacementKeptAside:
        return QStringLiteral("Show hidden files to find it, then rename or remove it.");
    case Kind::itemsKeptAtSource:
        return QStringLiteral("Everything else was moved.");
    case Kind::readEndedEarly:
        return QStringLiteral("The file may have changed while it was copied. Copy it again.");
    case Kind::openEndedEarly:
        return QStringLiteral("The file may have changed while it was downloaded. Open it again.");
    }
    return std::nullopt;
}

} // namespace Pallesk
