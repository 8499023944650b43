/*
 * Maps each feedback kind to its raw value and to the title, symbol, colour and prompt the form
 * shows. The functions keep no state, and fromRawValue inverts rawValue by searching the list of
 * kinds, so the texts are written in one place only.
 */
#include "FeedbackKind.h"

#include "SystemColors.h"

namespace Pallesk::FeedbackKinds {

QString rawValue(FeedbackKind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. Until it has a case, a new kind falls through to the value for other.
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("bug");
    case FeedbackKind::featureRequest:
        return QStringLiteral("feature_request");
    case FeedbackKind::other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<FeedbackKind> fromRawValue(const QString& text)
{
    // A kind left out of the list is never found here. The comparison is case-sensitive: "bug"
    // gives the bug kind, "Bug" gives none.
    for (const auto kind : all) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString title(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("Bug");
    case FeedbackKind::featureRequest:
        return QStringLiteral("Feature Request");
    case FeedbackKind::other:
        break;
    }
    return QStringLiteral("Other");
}

QString symbolName(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("ladybug.fill");
    case FeedbackKind::featureRequest:
        return QStringLiteral("lightbulb.fill");
    case FeedbackKind::other:
        break;
    }
    return QStringLiteral("bubble.left.fill");
}

QColor color(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QColor(SystemColors::red);
    case FeedbackKind::featureRequest:
        return QColor(SystemColors::orange);
    case FeedbackKind::other:
        break;
    }
    return QColor(SystemColors::blue);
}

QString prompt(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral(
            "What happened, and what did you expect? Steps to make it happen again help most.");
    case FeedbackKind::featureRequest:
        return QStringLiteral("What would you like Pallesk to do, and what would you use it for?");
    case FeedbackKind::other:
        break;
    }
    return QStringLiteral("What would you like to tell us?");
}

} // namespace Pallesk::FeedbackKinds
