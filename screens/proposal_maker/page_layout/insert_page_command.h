#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "services/document/proposal_sections.h"

class ContentsFollower;
class InsertPositionDialog;
class MakerContext;
class MakerFirstPages;
class MakerPages;
class QPushButton;

// "Insert page ▾": the menu of page kinds and the placing of each page into the open
// proposal. The cover always becomes page 1; the other pages go where the position dialog
// says. A proposal never gets a second cover or a second Contents page from here: the one it
// has is shown instead. Every insertion is one undo step, told to the open proposal as a
// structural change (the first pages are settled to it and it is saved at once). GUI thread
// only.
class InsertPageCommand : public QObject {
    Q_OBJECT

public:
    // MenuButton is the ribbon's "Insert page" button, the menu drops under it.
    InsertPageCommand(MakerContext& Document, MakerPages& Pages, MakerFirstPages& FirstPages,
                      ContentsFollower& Contents, const QPushButton* MenuButton, QObject* Parent = nullptr);

    // The ribbon button's menu, dropped under it; with no proposal open, says so instead.
    void on_insert_page_menu();
    // Inserts one page of the kind PageKey (a key of PAGE_TYPES); any other key does nothing.
    void on_insert_page(const QString& PageKey);
    // The document position the dialog's choice stands for: the caret, the start of the
    // chosen section's heading, or the end (also for a section not in Sections).
    int resolve_insert_position(const InsertPositionDialog& Dialog, const QList<SectionStatus>& Sections) const;

private:
    // Puts the caret at Position (held to the document), drops the selection, scrolls the
    // caret into view and gives the editor the keyboard focus.
    void _show_position(int Position);
    void _insert_cover_page();
    // Puts Html into the document as a page at Position, in one undo step, its first block
    // in the format the page gives it.
    void _insert_page(int Position, const QString& Html);
    // Shows the Contents page the document already has, its numbers brought up to date;
    // false when it has none.
    bool _show_existing_contents_page();
    // The page of kind PageKey as HTML; empty for a key of no page placed by the dialog.
    QString _page_html(const QString& PageKey) const;
    QString _contents_page_html() const;

    MakerContext& _document;
    MakerPages& _pages;
    MakerFirstPages& _first_pages;
    ContentsFollower& _contents;
    const QPushButton* _menu_button = nullptr;
};
