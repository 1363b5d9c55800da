#include "platform/dev_env.h"

#include <QByteArray>
#include <cstdlib>

namespace {

QString read_variable(const QString& FullName) {
    // getenv keeps the bytes as the environment holds them; the program's own variables are UTF-8.
    const QByteArray Key = FullName.toLocal8Bit();
    const char* Raw = std::getenv(Key.constData());
    if (Raw == nullptr) {
        return QString();
    }
    return QString::fromUtf8(Raw);
}

}  // namespace

QString env_with_legacy(const QString& Name, const QString& Default) {
    const QString Current = read_variable(QString::fromLatin1(ENV_PREFIX) + Name);
    if (!Current.isEmpty()) {
        return Current;
    }
    const QString Legacy = read_variable(QString::fromLatin1(LEGACY_ENV_PREFIX) + Name);
    if (!Legacy.isEmpty()) {
        return Legacy;
    }
    return Default;
}
