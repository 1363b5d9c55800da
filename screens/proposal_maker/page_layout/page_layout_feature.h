#pragma once

#include <QObject>

// The page layout around the maker's actions, as the maker sees it: settling the first pages
// after an action changed the document, whether a new section starts on a page of its own,
// and tidying the first pages of a document just loaded. GUI thread only.
class PageLayoutFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Settles the cover and the Contents page after an action; IsAnnounced tells the writer.
    virtual void _settle_first_pages(bool IsAnnounced) = 0;
    // Whether a section inserted at Position begins a new page.
    virtual bool _new_section_starts_page(int Position) const = 0;
    // Brings the first pages of a document just loaded into order.
    virtual void _tidy_first_pages() = 0;
};

// The maker without the page layout work: the document keeps the layout it has.
class NullPageLayout : public PageLayoutFeature {
    Q_OBJECT

public:
    using PageLayoutFeature::PageLayoutFeature;

    void _settle_first_pages(bool /*IsAnnounced*/) override {}
    bool _new_section_starts_page(int /*Position*/) const override { return false; }
    void _tidy_first_pages() override {}
};
