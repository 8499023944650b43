/*
 * GoogleTest finds these overloads by argument type; byte arrays are percent-encoded, so an escape
 * byte shows as %1B.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* stream)
{
    *stream << '"' << bytes.toPercentEncoding(" /:;'\"<>[]|~=-_.").toStdString() << '"';
}
