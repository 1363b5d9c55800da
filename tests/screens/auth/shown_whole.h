#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

#include "desktop/look/application_look.h"

// What a person cannot see whole in a shown window: each visible label or button smaller
// than its text needs (a wrapped label at its own width), and each pair of visible
// widgets of one parent that overlap, like a field's border drawn over the hint below it.
// Empty when everything is there to read.
inline QStringList cut_text(QWidget& Window) {
    QApplication::processEvents();
    if (Window.layout() != nullptr) {
        Window.layout()->activate();
    }
    QApplication::processEvents();
    QStringList Cuts;
    const auto name = [](const QWidget* Widget) {
        const auto* Label = qobject_cast<const QLabel*>(Widget);
        const auto* Button = qobject_cast<const QAbstractButton*>(Widget);
        const QString Text = Label ? Label->text() : Button ? Button->text() : QString();
        return QString::fromLatin1(Widget->metaObject()->className()) + QStringLiteral(" \"") + Text.left(40) +
               QStringLiteral("\"");
    };
    const QList<QWidget*> Widgets = Window.findChildren<QWidget*>();
    for (QWidget* Widget : Widgets) {
        if (!Widget->isVisibleTo(&Window) || !Widget->window()->isAncestorOf(Widget) || Widget->window() != &Window) {
            continue;
        }
        QSize Needed;
        if (const auto* Label = qobject_cast<QLabel*>(Widget); Label && !Label->text().isEmpty()) {
            Needed = Label->wordWrap() ? QSize(Label->minimumSizeHint().width(), Label->heightForWidth(Label->width()))
                                       : Label->sizeHint();
        } else if (const auto* Button = qobject_cast<QAbstractButton*>(Widget); Button && !Button->text().isEmpty()) {
            // Under the mouse the application draws the label bold, which the size hint
            // does not count.
            QFont Bold = Button->font();
            Bold.setBold(true);
            const auto text_width = [Button](const QFont& Font) {
                return QFontMetrics(Font).size(Qt::TextShowMnemonic, Button->text()).width();
            };
            Needed = Button->sizeHint() + QSize(text_width(Bold) - text_width(Button->font()), 0);
        }
        if (Needed.isValid() && (Widget->width() < Needed.width() || Widget->height() < Needed.height())) {
            Cuts.append(name(Widget) + QStringLiteral(" shows %1x%2 of %3x%4")
                                           .arg(Widget->width())
                                           .arg(Widget->height())
                                           .arg(Needed.width())
                                           .arg(Needed.height()));
        }
    }
    for (QWidget* Widget : Widgets) {
        if (!Widget->isVisibleTo(&Window) || Widget->window() != &Window || Widget->isWindow()) {
            continue;
        }
        // Widgets a layout placed side by side; a widget's private parts may overlap.
        const QLayout* Layout = Widget->parentWidget() ? Widget->parentWidget()->layout() : nullptr;
        if (Layout == nullptr || Layout->indexOf(Widget) < 0) {
            continue;
        }
        for (QWidget* Other : Widgets) {
            if (Other <= Widget || Other->parentWidget() != Widget->parentWidget() || !Other->isVisibleTo(&Window) ||
                Layout->indexOf(Other) < 0) {
                continue;
            }
            if (Widget->geometry().intersects(Other->geometry())) {
                Cuts.append(name(Widget) + QStringLiteral(" overlaps ") + name(Other));
            }
        }
    }
    return Cuts;
}

// For EXPECT_TRUE: passes when cut_text finds nothing, else names every cut.
inline ::testing::AssertionResult is_shown_whole(QWidget& Window) {
    const QStringList Cuts = cut_text(Window);
    if (Cuts.isEmpty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Cuts.join(QStringLiteral("\n")).toStdString();
}

// The program's own look (fonts, the application stylesheet) while it lives: what is cut
// depends on it.
struct ScopedProgramLook {
    ScopedProgramLook() { apply_application_look(*qApp); }
    ~ScopedProgramLook() { qApp->setStyleSheet(QString()); }
    ScopedProgramLook(const ScopedProgramLook&) = delete;
    ScopedProgramLook& operator=(const ScopedProgramLook&) = delete;
};
