/*
 * Maps the three view modes to lower-case names and back; reading is exact and case-sensitive, so
 * any other text gives no value rather than a default.
 */
#pragma once
#include <QString>
#include <optional>
namespace Pallesk {
enum class FileViewMode { icons, list, columns };
inline QString fileViewModeRawValue(FileViewMode m){ switch(m){case FileViewMode::icons: return "icons"; case FileViewMode::list: return "list"; default: return "columns";} }
inline std::optional<FileViewMode> fileViewModeFromRawValue(const QString& s){ if(s=="icons")return FileViewMode::icons; if(s=="list")return FileViewMode::list; if(s=="columns")return FileViewMode::columns; return std::nullopt;}
}
