#pragma once

#include "S3UploadForm.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace Pallesk {

// The self-contained HTML upload page of one folder: the page template with the form, the folder's name and
// the sender's message placed into it as JSON. The page's script shows every text with textContent and
// posts each file straight to the form's action address.
[[nodiscard]] QString uploadPageHTML(const S3UploadForm& form, const QString& folderName,
                                     const std::optional<QString>& message);
// Compact JSON with sorted keys and unescaped "/", with "<", ">" and "&" written as \u escapes so that the
// text can stand inside a script element.
[[nodiscard]] QString uploadPageConfigurationJSON(const QJsonObject& configuration);
// The page, holding "{{configuration}}" once, inside the script element with the id "configuration".
[[nodiscard]] const QString& uploadPageTemplate();

} // namespace Pallesk
