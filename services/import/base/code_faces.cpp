/*
 * Two case-insensitive patterns are searched for anywhere in a name, so longer style and face
 * names match too.
 */
#include "services/import/base/code_faces.h"

#include <QRegularExpression>

bool is_code_style_name(const QString& Name) {
    // The word boundaries keep "Barcode" and "Codes" from matching.
    static const QRegularExpression CODE_STYLE(QStringLiteral(R"(\b(?:code|preformatted|verbatim|macro text)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    return CODE_STYLE.match(Name).hasMatch();
}

bool is_monospaced_face(const QString& Name) {
    // No word boundaries here: "mono" must also match inside "Monospaced".
    static const QRegularExpression MONOSPACED(
        QStringLiteral("mono|courier|consolas|menlo|monaco|lucida console|lucida sans typewriter|source code|"
                       "fira code|inconsolata|cascadia"),
        QRegularExpression::CaseInsensitiveOption);
    return MONOSPACED.match(Name).hasMatch();
}
