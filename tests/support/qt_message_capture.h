#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects what Qt reports (debug output to fatal) for as long as it lives, leaving out
// the offscreen platform's own notices: "This plugin does not support …" for every window
// feature it lacks, and the XDG_RUNTIME_DIR remarks. Captures nest; the innermost one
// receives the messages.
class QtMessageCapture {
public:
    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    QStringList messages() const { return _messages; }
    // One message per line, for a test's failure text.
    QString text() const { return _messages.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Message);

    QStringList _messages;
    QtMessageHandler _previous = nullptr;
    QtMessageCapture* _outer = nullptr;
};
