// Gallery sheets: Qt's stock controls in the program's look, side by side: drop-downs
// closed and open, check boxes and radio buttons in every state, item views with a
// selection, a message box and an input dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "tests/gallery/gallery_sheet.h"

namespace {

QLabel* caption(const QString& Text) {
    auto* Label = new QLabel(Text);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

QComboBox* funder_combo(const QString& Name = QStringLiteral("Funder")) {
    auto* Combo = new QComboBox;
    Combo->addItems({QStringLiteral("Asha Foundation"), QStringLiteral("Water for All Trust"),
                     QStringLiteral("Rural Schools Fund"), QStringLiteral("Clean Energy Grants")});
    Combo->setCurrentIndex(1);
    Combo->setAccessibleName(Name);
    return Combo;
}

// A popup or a dialog is a window of its own, which the sheet's own picture would not
// hold: it is shown, photographed and closed, and its picture stands in for it.
QLabel* picture_of(QWidget& Window) {
    Window.show();
    QApplication::processEvents();
    auto* Picture = new QLabel;
    Picture->setPixmap(Window.grab());
    Window.hide();
    return Picture;
}

QLabel* open_combo_picture() {
    const std::unique_ptr<QComboBox> Combo(funder_combo());
    Combo->resize(240, Combo->sizeHint().height());
    Combo->show();
    Combo->showPopup();
    QApplication::processEvents();
    auto* Picture = new QLabel;
    Picture->setPixmap(Combo->view()->window()->grab());
    Combo->hidePopup();
    return Picture;
}

QWidget* check_boxes() {
    auto* Box = new QWidget;
    auto* Grid = new QGridLayout(Box);
    const struct {
        const char* Text;
        Qt::CheckState State;
        bool Enabled;
    } Checks[] = {
        {"Remember me for 30 days", Qt::Unchecked, true},
        {"Include the budget", Qt::Checked, true},
        {"Some sections chosen", Qt::PartiallyChecked, true},
        {"Locked, off", Qt::Unchecked, false},
        {"Locked, on", Qt::Checked, false},
    };
    int Row = 0;
    for (const auto& Each : Checks) {
        auto* Check = new QCheckBox(QString::fromUtf8(Each.Text));
        Check->setTristate(Each.State == Qt::PartiallyChecked);
        Check->setCheckState(Each.State);
        Check->setEnabled(Each.Enabled);
        Grid->addWidget(Check, Row++, 0);
    }
    const struct {
        const char* Text;
        bool Checked;
        bool Enabled;
    } Radios[] = {
        {"Owner", false, true},
        {"Staff", true, true},
        {"Guest, locked", false, false},
        {"Reviewer, locked", true, false},
    };
    Row = 0;
    for (const auto& Each : Radios) {
        auto* Radio = new QRadioButton(QString::fromUtf8(Each.Text));
        Radio->setAutoExclusive(false);
        Radio->setChecked(Each.Checked);
        Radio->setEnabled(Each.Enabled);
        Grid->addWidget(Radio, Row++, 1);
    }
    return Box;
}

QWidget* item_views() {
    auto* Box = new QWidget;
    auto* Row = new QHBoxLayout(Box);
    Row->setContentsMargins(0, 0, 0, 0);
    auto* List = new QListWidget;
    List->setAccessibleName(QStringLiteral("Sample list"));
    List->addItems({QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"),
                    QStringLiteral("Budget Narrative"), QStringLiteral("Monitoring and Evaluation")});
    List->item(3)->setFlags(List->item(3)->flags() | Qt::ItemIsUserCheckable);
    List->item(3)->setCheckState(Qt::Checked);
    List->setCurrentRow(1);
    List->setFixedSize(240, 120);
    auto* Tree = new QTreeWidget;
    Tree->setAccessibleName(QStringLiteral("Sample budget tree"));
    Tree->setHeaderLabels({QStringLiteral("Budget line"), QStringLiteral("Amount")});
    auto* Staff = new QTreeWidgetItem(Tree, {QStringLiteral("Staff"), QStringLiteral("4,20,000")});
    new QTreeWidgetItem(Staff, {QStringLiteral("Field officer"), QStringLiteral("2,40,000")});
    auto* Trainer = new QTreeWidgetItem(Staff, {QStringLiteral("Trainer"), QStringLiteral("1,80,000")});
    new QTreeWidgetItem(Tree, {QStringLiteral("Travel"), QStringLiteral("60,000")});
    Tree->expandAll();
    Tree->setCurrentItem(Trainer);
    Tree->setFixedSize(280, 120);
    Row->addWidget(List);
    Row->addWidget(Tree);
    Row->addStretch(1);
    return Box;
}

std::unique_ptr<QWidget> build_stock_controls_sheet() {
    auto Sheet = std::make_unique<QFrame>();
    auto* Layout = new QVBoxLayout(Sheet.get());
    Layout->setContentsMargins(16, 16, 16, 16);
    Layout->setSpacing(10);

    Layout->addWidget(caption(QStringLiteral("Drop-downs: closed, disabled, editable and open")));
    auto* Combos = new QHBoxLayout;
    Combos->addWidget(funder_combo());
    QComboBox* Disabled = funder_combo();
    Disabled->setEnabled(false);
    Combos->addWidget(Disabled);
    QComboBox* Editable = funder_combo(QStringLiteral("Funder, or type a new one"));
    Editable->setEditable(true);
    Combos->addWidget(Editable);
    Combos->addStretch(1);
    Layout->addLayout(Combos);
    Layout->addWidget(open_combo_picture());

    Layout->addWidget(caption(QStringLiteral("Check boxes and radio buttons")));
    Layout->addWidget(check_boxes());
    Layout->addWidget(caption(QStringLiteral("A list and a tree with a selection")));
    Layout->addWidget(item_views());

    Layout->addWidget(caption(QStringLiteral("A message box and an input dialog")));
    auto* Dialogs = new QHBoxLayout;
    QMessageBox Box(QMessageBox::Question, QStringLiteral("Delete Section"),
                    QStringLiteral("Delete the section \"Budget Narrative\"?"), QMessageBox::Yes | QMessageBox::No);
    Box.setInformativeText(QStringLiteral("It cannot be undone."));
    Dialogs->addWidget(picture_of(Box), 0, Qt::AlignTop);
    QInputDialog Input;
    Input.setWindowTitle(QStringLiteral("Add Custom Section"));
    Input.setLabelText(QStringLiteral("Section name:"));
    Input.setTextValue(QStringLiteral("Sustainability Plan"));
    Dialogs->addWidget(picture_of(Input), 0, Qt::AlignTop);
    Dialogs->addStretch(1);
    Layout->addLayout(Dialogs);
    Layout->addStretch(1);
    return Sheet;
}

}  // namespace

void gallery::add_stock_controls_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"stock-controls", &build_stock_controls_sheet, QSize()});
}
