#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "platform/ai/ai_model_manager.h"
#include "platform/secure_http.h"

// Pieces the source files of the AI runtime share with each other; not for use outside it.
namespace ai_model_manager_detail {

inline constexpr qint64 BYTES_PER_MB = 1024 * 1024;

// The short name of a network error's kind, for the AI error log.
QString network_kind_name(NetworkErrorKind Kind);
// The short name of a caught error's kind, never its message.
QString error_kind_name(const std::exception& Error);

// The diagnoses the readiness check and the download's end report.
AiDiagnosis not_installed_diagnosis();
AiDiagnosis server_unreachable_diagnosis();
AiDiagnosis low_memory_diagnosis(std::optional<qint64> FreeMb);
AiDiagnosis insufficient_disk_diagnosis(std::optional<qint64> FreeMb);
AiDiagnosis download_failed_diagnosis(const QString& ErrorMessage);
AiDiagnosis verification_failed_diagnosis();

}  // namespace ai_model_manager_detail
