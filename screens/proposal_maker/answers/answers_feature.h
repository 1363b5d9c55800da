#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The answer library as the maker sees it: the Answers tab of the right panel, which
// suggests saved answers for the section under the caret, and saving a selection as a new
// answer. GUI thread only.
class AnswersFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the library is there; while it is not, its commands are offered disabled.
    virtual bool is_available() const = 0;
    // The page of the Answers tab; the right panel takes it over when it adds the tab.
    virtual QWidget* tab_page() = 0;
    // Shows the answers that fit SectionName (the caret's section; empty for none).
    virtual void refresh_answer_panel(const QString& SectionName) = 0;
    // Saves the editor's selection as a new answer.
    virtual void on_save_snippet_requested() = 0;

signals:
    // The Answers tab's label changed.
    void TabLabelChanged(const QString& Label);
    // The library became available or went away: its commands follow.
    void AvailabilityChanged();
};

// The maker without the answer library: an empty page under the tab's label, and nothing
// to save into.
class NullAnswers : public AnswersFeature {
    Q_OBJECT

public:
    using AnswersFeature::AnswersFeature;

    bool is_available() const override { return false; }
    QWidget* tab_page() override;
    void refresh_answer_panel(const QString& /*SectionName*/) override {}
    void on_save_snippet_requested() override {}

private:
    QPointer<QWidget> _page;
};
