// The scroller a side panel page shows its content in.
#include "screens/proposal_maker/panel/page_scroll.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A scroll area that scrolls up and down only, keeps its content as wide as what it shows,
// and brings a control of its content that takes the focus into sight whole.
class WidthKeepingScrollArea : public QScrollArea {
public:
    WidthKeepingScrollArea() {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) { _bring_whole(Now); });
    }

protected:
    void resizeEvent(QResizeEvent* Event) override {
        QScrollArea::resizeEvent(Event);
        _keep_width();
    }
    bool viewportEvent(QEvent* Event) override {
        const bool Handled = QScrollArea::viewportEvent(Event);
        if (Event->type() == QEvent::Resize) {
            _keep_width();
        }
        return Handled;
    }

private:
    // Qt scrolls a text field only as far as its caret, leaving the rest of the field under
    // the page's edge; a control as high as the page or higher keeps Qt's choice.
    void _bring_whole(QWidget* Focused) {
        if (Focused == nullptr || widget() == nullptr || !widget()->isAncestorOf(Focused)) {
            return;
        }
        const QRect Whole(Focused->mapTo(widget(), QPoint(0, 0)), Focused->size());
        if (Whole.height() < viewport()->height()) {
            ensureVisible(Whole.left(), Whole.center().y(), 0, Whole.height() - Whole.height() / 2);
        }
    }
    void _keep_width() {
        if (widget() != nullptr && widget()->maximumWidth() != viewport()->width()) {
            widget()->setFixedWidth(viewport()->width());
        }
    }
};

}  // namespace

QWidget* make_page_scroll(QWidget* Page, const QString& Name, const QString& ContentName) {
    auto* Outer = new QVBoxLayout(Page);
    Outer->setContentsMargins(0, 0, 0, 0);
    auto* Scroll = new WidthKeepingScrollArea;
    Scroll->setObjectName(Name);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setWidgetResizable(true);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->setFocusPolicy(Qt::NoFocus);
    auto* Content = new QWidget;
    Content->setObjectName(ContentName);
    Content->setAutoFillBackground(false);
    Scroll->viewport()->setAutoFillBackground(false);
    // The page's own background shows through.
    Scroll->setStyleSheet(QStringLiteral("QScrollArea#") + Name + QStringLiteral(", QWidget#") + ContentName +
                          QStringLiteral("{background:transparent;}"));
    Scroll->setWidget(Content);
    Outer->addWidget(Scroll);
    return Content;
}
