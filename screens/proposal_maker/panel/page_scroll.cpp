// The scroller a side panel page shows its content in.
#include "screens/proposal_maker/panel/page_scroll.h"

#include <QEvent>
#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A scroll area that scrolls up and down only and keeps its content as wide as what it shows.
class WidthKeepingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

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
