#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "screens/proposal_maker/answers/answers_feature.h"

class AnswerPanel;
class MakerContext;
class MakerStatus;

// The maker's side of the answer library: the Answers tab follows the caret's section and
// the tab's search, a saved answer goes in at the caret (its use counted), the library
// opens to manage answers or to file the selection as a new one, and the answer it hands
// back is inserted. The tab and the library never touch the document; every insertion
// goes through here. GUI thread only.
class AnswersController : public AnswersFeature {
    Q_OBJECT

public:
    AnswersController(MakerContext& Document, MakerStatus& Status, QObject* Parent = nullptr);

    bool is_available() const override { return true; }
    // The Answers tab, made on the first call; the tab widget owns it from then on.
    QWidget* tab_page() override;

    // Shows the answers for SectionName (the caret's section, "" before the first one),
    // narrowed by the tab's search; nothing while no proposal is open. What the tab shows
    // already stays without reading the store again.
    void refresh_answer_panel(const QString& SectionName) override;
    void on_save_snippet_requested() override;

private:
    // The same for the section that holds the caret now, read afresh from the store.
    void _refresh_for_caret();

    // Puts BodyHtml at the caret as one undo step, in the family and size of the text there
    // (after a heading, in a new plain paragraph of the body's type: one more step before).
    // A selection is replaced. Emphasis, colour, links, lists and tables stay.
    void _insert_answer_html(const QString& BodyHtml);
    // Inserts the stored answer SnippetId, counts the use and says so; nothing for an id the
    // store no longer holds.
    void _on_answer_insert_requested(qint64 SnippetId);
    void _on_answer_edit_requested(qint64 SnippetId);
    void _on_answer_manage_requested();
    // Runs the library modally over the screen and inserts the answer it hands back. A store
    // error of its first load reaches the caller.
    void _open_answer_library(const QString& CreateWithHtml = QString(),
                              std::optional<qint64> SelectSnippetId = std::nullopt);
    QString _caret_section_name() const;

    MakerContext& _document;
    MakerStatus& _status;
    QPointer<AnswerPanel> _panel;
    // What the tab shows (open or not, organisation, section, search) and the tab it was
    // shown in; empty until shown and after a change of the answers.
    QStringList _shown;
    QPointer<AnswerPanel> _shown_panel;
};
