#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace Pallesk {

// What a feedback message is about, in the order of the form's picker; the raw value is what is sent.
enum class FeedbackKind { bug, featureRequest, other };

namespace FeedbackKinds {

inline constexpr std::array all{FeedbackKind::bug, FeedbackKind::featureRequest, FeedbackKind::other};

[[nodiscard]] QString rawValue(FeedbackKind kind);
// The kind of that raw value exactly; none for any other text.
[[nodiscard]] std::optional<FeedbackKind> fromRawValue(const QString& rawValue);
[[nodiscard]] QString title(FeedbackKind kind);
[[nodiscard]] QString symbolName(FeedbackKind kind);
[[nodiscard]] QColor color(FeedbackKind kind);
// The prompt shown in the empty message field.
[[nodiscard]] QString prompt(FeedbackKind kind);

} // namespace FeedbackKinds

} // namespace Pallesk
