#pragma once

#include <QString>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

// Body as the page writes itself when it has margins of its own: Qt's HTML with its blocks
// in one root table.
inline QString page_html_with_margins(const QString& Body) {
    QTextDocument Page;
    Page.setHtml(Body);
    QTextFrameFormat Margins = Page.rootFrame()->frameFormat();
    Margins.setMargin(24);
    Page.rootFrame()->setFrameFormat(Margins);
    return Page.toHtml();
}
