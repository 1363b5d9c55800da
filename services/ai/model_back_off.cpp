#include "services/ai/model_back_off.h"

#include <QRegularExpression>
#include <algorithm>

int back_off_ms(int BaseMs, int Round) {
    const qint64 Doubled = qint64(std::max(BaseMs, 1)) << std::clamp(Round - 1, 0, 20);
    return static_cast<int>(std::max<qint64>(std::min<qint64>(Doubled, MAX_BACK_OFF_MS), server_wait_left_ms()));
}

bool tells_memory_refusal(const QString& Text) {
    static const QRegularExpression Memory(
        QStringLiteral("(?:requires more (?:system )?memory|out of memory|not enough memory|insufficient memory|"
                       "memory than is available)"),
        QRegularExpression::CaseInsensitiveOption);
    return Memory.match(Text).hasMatch();
}

bool is_server_own_failure(const AiFailure& Failure) {
    switch (Failure.Kind) {
        case AiFailureKind::ServerError:
            return !tells_memory_refusal(Failure.Detail);
        case AiFailureKind::ReplyUnreadable:
        case AiFailureKind::TimedOut:
        case AiFailureKind::NotStarted:
        case AiFailureKind::BrokenOff:
            return true;
        default:
            return false;
    }
}

QString quoted_headings(const QStringList& Headings) {
    QStringList Quoted;
    for (const QString& Heading : Headings) {
        Quoted.append(QStringLiteral("\u201C") + Heading + QStringLiteral("\u201D"));
    }
    if (Quoted.size() <= 1) {
        return Quoted.join(QString());
    }
    const QString Last = Quoted.takeLast();
    return Quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + Last;
}

QString tried_again_sentence(const QStringList& Headings) {
    return quoted_headings(Headings) +
           (Headings.size() == 1 ? QStringLiteral(" is tried again on its own")
                                 : QStringLiteral(" are tried again on their own")) +
           QStringLiteral(", further and further apart; press \u201CTry again\u201D to try now.");
}
