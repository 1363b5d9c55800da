/*
 * Assembles styled Qt widgets and hands them to the caller, keeping no pointer to them afterwards.
 * A pane begins as a scroll area with a column inside; rows and stacks go through one packing
 * helper and differ only in direction, spacing and stretch. A returned widget has no parent, so
 * the caller must place it under one or delete it. Style sheets are filled in once as text, so a
 * later change of theme does not by itself reach widgets already built.
 */
#include "screens/ngo_profile/pane_kit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "models/proposal.h"
#include "screens/ngo_profile/dialog_base.h"
#include "widgets/choice_field.h"
#include "widgets/kit/widgets_common.h"

namespace {

constexpr int PANE_SIDE_MARGIN = 4;
constexpr int PANE_SPACING = 10;
constexpr int ROW_SPACING = 8;
constexpr int STACK_SPACING = 4;

}  // namespace

// Container owns the Fields layout, and Scroll owns Container once setWidget has run. The caller
// therefore places only Scroll under a parent, and must not use Fields after Scroll is deleted.
std::pair<QScrollArea*, QVBoxLayout*> dialog_base::_pane(const QString& Title, const QString& Description) {
    auto* Container = new QWidget;
    auto* Fields = new QVBoxLayout(Container);
    Fields->setContentsMargins(PANE_SIDE_MARGIN, 0, PANE_SIDE_MARGIN, 0);
    Fields->setSpacing(PANE_SPACING);
    auto* Heading = new QLabel(Title);
    Heading->setStyleSheet(QStringLiteral("font-size:%1px; font-weight:600;").arg(FONTS["medium"]));
    Fields->addWidget(Heading);
    if (!Description.isEmpty()) {
        auto* Caption = new QLabel(Description);
        Caption->setWordWrap(true);
        Caption->setStyleSheet(QStringLiteral("color:%1; font-size:%2px;").arg(PALETTE["muted"]).arg(FONTS["small"]));
        Fields->addWidget(Caption);
    }
    auto* Scroll = new QScrollArea;
    // Makes the column follow the viewport's width, which gives the word-wrapped caption a width
    // to wrap at.
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setWidget(Container);
    return {Scroll, Fields};
}

namespace {

// A new container whose layout holds the widgets in order, without margins.
QWidget* packed(QBoxLayout::Direction Direction, const QList<QWidget*>& Widgets, int Spacing, int Stretch) {
    auto* Container = new QWidget;
    auto* Layout = new QBoxLayout(Direction, Container);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(Spacing);
    for (QWidget* Widget : Widgets) {
        // Adding a widget makes Container its parent, so it is deleted along with Container. Equal
        // stretch of 1 shares out a row; 0 in a stack leaves the heights to size hints and
        // policies.
        Layout->addWidget(Widget, Stretch);
    }
    return Container;
}

}  // namespace

QWidget* dialog_base::_row(const QList<QWidget*>& Widgets) {
    return packed(QBoxLayout::LeftToRight, Widgets, ROW_SPACING, 1);
}

QWidget* dialog_base::_stacked(const QList<QWidget*>& Widgets) {
    return packed(QBoxLayout::TopToBottom, Widgets, STACK_SPACING, 0);
}

QLabel* dialog_base::_locked_note(const QString& Text) {
    auto* Note = new QLabel(QStringLiteral("\U0001F512 ") + Text);
    Note->setWordWrap(true);
    // Each arg() fills the lowest marker still open, so the values must stay in the order text
    // colour, size, border colour.
    Note->setStyleSheet(
        QStringLiteral("color:%1; font-size:%2px; border:1px dashed %3; border-radius:4px; padding:8px;")
            .arg(COLORS["accent_alt"])
            .arg(FONTS["small"])
            .arg(PALETTE["border"]));
    return Note;
}

ChoiceField* dialog_base::_combo(const QStringList& Options, const QString& Current, const QString& InheritLabel) {
    return make_choice_field(Options, Current, OPTION_LABELS(), InheritLabel, true);
}

QSpinBox* dialog_base::_spin(int Minimum, int Maximum, int Value, int Step, const QString& SpecialZero) {
    auto* Box = new QSpinBox;
    // The range must come before the value: a new QSpinBox runs from 0 to 99 and setValue clamps
    // to the current range, so for 0 to 500 with value 250, setting the value first would leave
    // 99.
    Box->setRange(Minimum, Maximum);
    Box->setSingleStep(Step);
    if (!SpecialZero.isEmpty()) {
        // Changes the display only; value() still returns Minimum.
        Box->setSpecialValueText(SpecialZero);
    }
    Box->setValue(Value);
    return Box;
}

QTextEdit* dialog_base::_readonly_monospace() {
    auto* Box = new QTextEdit;
    Box->setReadOnly(true);
    Box->setStyleSheet(QStringLiteral("font-family:monospace; font-size:%1px;").arg(FONTS["small"]));
    return Box;
}

QStringList dialog_base::_section_names_for_rules() {
    QStringList Names;
    for (const SectionDefinition& Section : STANDARD_SECTIONS) {
        if (Section.SubSections.isEmpty()) {
            Names.append(Section.Name);
        } else {
            // Appends the names one by one: a section A without sub-sections, then B with B1 and
            // B2, gives A, B1, B2.
            Names.append(Section.SubSections);
        }
    }
    return Names;
}
