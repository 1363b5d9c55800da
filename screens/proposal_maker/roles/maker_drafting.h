#pragma once

#include <QString>
#include <QStringList>

// Drafting with the model: the batches of sections and what they leave.
class MakerDrafting {
public:
    virtual ~MakerDrafting() = default;
    virtual bool is_generating() const = 0;
    virtual void start_generation(const QStringList& SectionNames) = 0;
    virtual void keep_draft_aside(const QString& SectionName, const QString& DraftText, bool IsOffline) = 0;
    // A selection action's result for text the writer changed meanwhile waits the same way.
    virtual void keep_rewrite_aside(const QString& SectionName, const QString& Text, bool IsOffline) = 0;
    virtual QString build_generated_section_extras(const QString& SectionName) = 0;
    virtual void remember_regenerate_warned(qint64 ProposalId) = 0;
};
