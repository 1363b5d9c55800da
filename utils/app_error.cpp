#include "utils/app_error.h"

AppError::AppError(const QString& Message) : std::runtime_error(Message.toStdString()) {}

QString AppError::message() const { return QString::fromUtf8(what()); }
