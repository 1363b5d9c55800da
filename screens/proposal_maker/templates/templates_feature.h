#pragma once

#include <QObject>
#include <QString>

// The proposal templates as the maker sees them: the picker that starts a proposal from a
// template or applies one to the open proposal, the guidance a template gives each section
// and the template's Contents page. GUI thread only.
class TemplatesFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the catalogue is there; while it is not, its commands are offered disabled.
    virtual bool is_available() const = 0;
    // Shows the picker; a proposal made from the chosen template, or the open one with the
    // template applied, is what the writer gets when accepting.
    virtual void open_template_picker() = 0;
    // The template's guidance for drafting SectionName; empty without one.
    virtual QString template_section_hint(const QString& SectionName) const = 0;
    // Brings the Contents page numbers up to date; how many cells changed.
    virtual int refresh_template_contents() = 0;

signals:
    // The catalogue became available or went away: its commands follow.
    void AvailabilityChanged();
};

// The maker without templates: no picker, no guidance and no Contents numbers to keep.
class NullTemplates : public TemplatesFeature {
    Q_OBJECT

public:
    using TemplatesFeature::TemplatesFeature;

    bool is_available() const override { return false; }
    void open_template_picker() override {}
    QString template_section_hint(const QString& /*SectionName*/) const override { return {}; }
    int refresh_template_contents() override { return 0; }
};
