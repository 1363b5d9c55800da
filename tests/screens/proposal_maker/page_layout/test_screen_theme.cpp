// The maker's "Theme ▾" command: the picker over the open proposal, then the theme's fonts,
#include "screens/proposal_maker/editor/editor.h"
// its colours in every chart, its margins, saved at once and undone in two steps; an imported
// proposal that keeps its own fonts; pictures that are not charts left alone.
#include <gtest/gtest.h>
#include <cmath>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QUrl>
#include <functional>

#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"
#include "services/document/print_layout.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/visual_specs.h"
#include "widgets/dialogs.h"

namespace {

const QString FORMAL_TENDER = QStringLiteral("Formal Tender");
const QString MODERN_BLUE = QStringLiteral("Modern Blue");

// Sides in centimetres, in the order top, bottom, left, right, so Formal Tender's {3.0, 2.5, 3.0,
// 2.5} is 3 cm at the top and left, 2.5 cm at the bottom and right. The defaulted comparison is
// exact: a margin has to come back from the store with no rounding.
struct Margins {
    double Top;
    double Bottom;
    double Left;
    double Right;
    bool operator==(const Margins&) const = default;
};

Margins margins_of(const Proposal& Record) {
    return {Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm, Record.MarginRightCm};
}

// Each test builds a Proposal, hands it to open() and plays the picker through
// run_theme_command(). open() leaves the chart's id and the photo's name in members, from which
// the tests work out the image names they expect.
class MakerThemeTest : public ProposalMakerScreenTest {
protected:
    // Stores Record with a heading, emphasised body text, one bar chart of the store and one
    // photo that is not the store's, and opens it.
    void open(Proposal Record) {
        // Drawn before the screen exists and in the record's own theme, so the chart starts with
        // the colours that the command has to replace.
        const VisualSpec Chart = visual_specs::typical(VISUAL_BAR);
        const auto [Id, Path] = VisualStore().render(Chart, theme_for(Record));
        _chart_id = Id;
        _photo = home() + QStringLiteral("/team.png");
        QImage Photo(60, 40, QImage::Format_RGB32);
        Photo.fill(QColor("#3a7d44"));
        // ASSERT_TRUE needs a function that returns void, which is why open() hands its results on
        // through members.
        ASSERT_TRUE(Photo.save(_photo));
        // Kept as a file URL, the form the document's HTML uses, so it compares directly with what
        // image_names() returns.
        _photo_name = QUrl::fromLocalFile(_photo).toString();
        // A test that brings its own text gets neither picture in it: the chart is still drawn and
        // the photo written, but the test must insert what it wants to see.
        if (Record.ContentHtml.isEmpty()) {
            Record.ContentHtml = QStringLiteral(
                                     "<h1>Water for All</h1><p>Plain <b>bold</b> <i>italic</i> "
                                     "<span style=\"color:#c00000\">red</span> words.</p>") +
                                 visual_image_html(Path, Chart) + QStringLiteral("<p><img src=\"") + _photo_name +
                                 QStringLiteral("\" width=\"60\" height=\"40\"></p><p>The end.</p>");
        }
        // Replaces whatever title the caller set.
        Record.Title = QStringLiteral("Water for All");
        _proposal_id = ProposalRepository().save(Record);
        make_screen();
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_proposal_id)));
    }

    // Clicks "Theme ▾"; Answer plays the picker. Message boxes are written down and answered.
    void run_theme_command(const std::function<void(ThemePickerDialog&)>& Answer) {
        // The handlers last until this function returns, long enough for the click below, so
        // Answer can be captured by reference and _boxes and _pickers_run can be read straight
        // afterwards.
        const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
            // Asked first because a message box is a QDialog too; it is answered here and does not
            // count as a picker.
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                _boxes.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
                return int(QMessageBox::Ok);
            }
            auto* Picker = qobject_cast<ThemePickerDialog*>(&Dialog);
            EXPECT_NE(Picker, nullptr);
            ++_pickers_run;
            if (Picker != nullptr) {
                Answer(*Picker);
            }
            // The result is whatever Answer's clicks left. A picker that Answer does not touch
            // gives 0, QDialog::Rejected, as if the writer had closed it.
            return Dialog.result();
        }});
        maker_widget(_screen.get(), "RibbonTheme")->click();
    }

    // Answers the picker by a click on Name's Apply button.
    static std::function<void(ThemePickerDialog&)> apply(const QString& Name,
                                                         const std::function<void(ThemePickerDialog&)>& Before = {}) {
        // Name and Before are copied into the function because it runs later, inside the command,
        // when the arguments of apply() may be gone.
        return [Name, Before](ThemePickerDialog& Picker) {
            if (Before) {
                Before(Picker);
            }
            for (QPushButton* Button : Picker.findChildren<QPushButton*>()) {
                if (Button->accessibleName() == QStringLiteral("Apply ") + Name) {
                    Button->click();
                    return;
                }
            }
            // Reached only when no button matched, since a click returns above. The failure is not
            // fatal: the picker then ends unanswered, and the test's later checks still run.
            ADD_FAILURE() << "no Apply button for " << Name.toStdString();
        };
    }

    QTextDocument& document() const { return *maker_editor(_screen.get())->document(); }
    const Proposal& record() const { return *_screen->current_proposal(); }
    // Reads the store again at every call, while record() is the screen's live proposal: comparing
    // the two shows whether a change was saved. Needs a proposal stored by open(), as the optional
    // is dereferenced unchecked.
    Proposal stored() const { return *ProposalRepository().get_by_id(_proposal_id); }

    // The font families the text of the document carries, each once, in order of appearance.
    QStringList text_families() const {
        QStringList Families;
        for (QTextBlock Block = document().firstBlock(); Block.isValid(); Block = Block.next()) {
            for (auto It = Block.begin(); !It.atEnd(); ++It) {
                // A picture is a fragment with a character format of its own; skipping it keeps
                // the list to the fonts of the words.
                if (It.fragment().charFormat().isImageFormat()) {
                    continue;
                }
                // Only families set on the fragment itself count. Text that merely falls back on
                // the document's default font adds nothing, so a missing family shows as a shorter
                // list.
                for (const QString& Family : It.fragment().charFormat().fontFamilies().toStringList()) {
                    if (!Families.contains(Family)) {
                        Families.append(Family);
                    }
                }
            }
        }
        return Families;
    }

    // The image names of the document, in order: the chart's revision shows in its name.
    QStringList image_names() const {
        QStringList Names;
        for (const auto& Image : image_positions(document())) {
            Names.append(Image.second);
        }
        return Names;
    }
    // Each drawing of the chart has its own file, numbered by revision: the second ends in
    // "-2.png". Undoing a redraw therefore shows as the name going back from 2 to 1.
    QString chart_name(int Revision) const {
        return QUrl::fromLocalFile(VisualStore().image_path(_chart_id, Revision)).toString();
    }

    qint64 _proposal_id = 0;
    QString _chart_id;
    QString _photo;
    QString _photo_name;
    QStringList _boxes;
    int _pickers_run = 0;
};

// Whether Path's picture has a pixel of exactly Color (a chart's solid fills do).
bool has_color(const QString& Path, const QString& Color) {
    // A file that cannot be read gives an empty image, so the loops do not run and the answer is
    // false.
    const QImage Image(Path);
    const QRgb Wanted = QColor(Color).rgb();
    // Every second pixel each way is enough for a fill: any 2 by 2 block of one colour holds a
    // pixel with both coordinates even. A line one pixel wide can be missed.
    for (int Y = 0; Y < Image.height(); Y += 2) {
        for (int X = 0; X < Image.width(); X += 2) {
            // The mask drops the alpha byte, so only red, green and blue are compared.
            if ((Image.pixel(X, Y) & 0xffffff) == (Wanted & 0xffffff)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST_F(MakerThemeTest, WithNoProposalOpenTheCommandSaysSoAndOpensNoPicker) {
    make_screen();
    // The button stays enabled with nothing open, so that a click can tell the writer what is
    // missing.
    EXPECT_TRUE(maker_widget(_screen.get(), "RibbonTheme")->isEnabled());
    run_theme_command([](ThemePickerDialog&) {});
    EXPECT_EQ(_boxes, QStringList{"No Proposal Open: Open or start a proposal first."});
    EXPECT_EQ(_pickers_run, 0);
}

TEST_F(MakerThemeTest, ClosingThePickerChangesNothingEvenAfterTheBoxWasToggled) {
    Proposal Imported;
    Imported.ImportedFrom = QStringLiteral("plan.docx");
    Imported.PreserveSourceFormatting = true;
    open(Imported);
    const QString Html = document().toHtml();
    // A copy, since record() returns a reference to the live proposal and would otherwise be
    // compared with itself.
    const Proposal Before = record();

    run_theme_command([](ThemePickerDialog& Picker) {
        ASSERT_NE(Picker.keep_source_checkbox(), nullptr);
        Picker.keep_source_checkbox()->toggle();
        Picker.reject();
    });
    EXPECT_EQ(_pickers_run, 1);
    EXPECT_EQ(document().toHtml(), Html);
    EXPECT_EQ(record(), Before);
    EXPECT_EQ(stored().ThemeName, Before.ThemeName);
    EXPECT_TRUE(stored().PreserveSourceFormatting);
    // Even an edit that left the same HTML would show here as an undo step.
    EXPECT_EQ(document().availableUndoSteps(), 0);
}

TEST_F(MakerThemeTest, AThemeRestylesRedrawsTheChartsAndSetsMarginsWithoutChangingAWord) {
    open(Proposal());
    ASSERT_EQ(record().ThemeName, QStringLiteral("Classic"));
    const QString Text = document().toPlainText();
    const QStringList ClassicFamilies = text_families();
    ASSERT_EQ(ClassicFamilies, QStringList{theme_for(QStringLiteral("Classic")).BodyFontFamily});
    const QString Stored = stored().ContentHtml;

    run_theme_command([](ThemePickerDialog& Picker) {
        // This proposal was not imported, so there is no source formatting to offer to keep.
        EXPECT_EQ(Picker.keep_source_checkbox(), nullptr);
        apply(FORMAL_TENDER)(Picker);
    });

    EXPECT_EQ(document().toPlainText(), Text);
    EXPECT_EQ(text_families(), QStringList{theme_for(QStringLiteral("Formal Tender")).BodyFontFamily});
    const QString Html = document().toHtml();
    // The theme replaces the font family of each run but has to leave the writer's own emphasis
    // and colour on it.
    for (const char* Kept : {"font-weight:700", "font-style:italic", "color:#c00000"}) {
        EXPECT_TRUE(Html.contains(QLatin1String(Kept))) << Kept;
    }
    // The chart is drawn again in the theme's colours; the photo stays as it was.
    EXPECT_EQ(image_names(), (QStringList{chart_name(2), _photo_name}));
    // The old revision is checked as well: the colour has to come from the new theme, not be one
    // the chart had before.
    EXPECT_TRUE(has_color(VisualStore().image_path(_chart_id, 2), QStringLiteral("#22303f")));
    EXPECT_FALSE(has_color(VisualStore().image_path(_chart_id, 1), QStringLiteral("#22303f")));
    EXPECT_EQ(document().defaultFont().family(), theme_for(QStringLiteral("Formal Tender")).BodyFontFamily);
    EXPECT_EQ(margins_of(record()), (Margins{3.0, 2.5, 3.0, 2.5}));
    EXPECT_EQ(record().ThemeName, FORMAL_TENDER);

    // Saved at once, without the autosave's delay.
    const Proposal Saved = stored();
    EXPECT_EQ(Saved.ThemeName, FORMAL_TENDER);
    EXPECT_EQ(margins_of(Saved), (Margins{3.0, 2.5, 3.0, 2.5}));
    EXPECT_NE(Saved.ContentHtml, Stored);
    // The saved text must name the redrawn picture too, or reopening the proposal would show the
    // old theme's chart.
    EXPECT_TRUE(Saved.ContentHtml.contains(QStringLiteral("tmv-") + _chart_id + QStringLiteral("-2.png")));

    // Two undo steps: the pictures, then the fonts. The record keeps what the command set.
    maker_editor(_screen.get())->undo();
    EXPECT_EQ(image_names(), (QStringList{chart_name(1), _photo_name}));
    EXPECT_EQ(text_families(), QStringList{theme_for(QStringLiteral("Formal Tender")).BodyFontFamily});
    maker_editor(_screen.get())->undo();
    EXPECT_EQ(text_families(), ClassicFamilies);
    EXPECT_EQ(document().toPlainText(), Text);
    EXPECT_EQ(record().ThemeName, FORMAL_TENDER);
    EXPECT_EQ(margins_of(record()), (Margins{3.0, 2.5, 3.0, 2.5}));
    // The sheets keep the margins the proposal keeps.
    EXPECT_NEAR(document().rootFrame()->frameFormat().leftMargin(), std::round(3.0 * DOCUMENT_PX_PER_CM), 0.01);

    // Another theme: its margins, the chart's next revision.
    run_theme_command(apply(MODERN_BLUE));
    EXPECT_EQ(margins_of(record()), (Margins{2.0, 2.0, 2.0, 2.0}));
    EXPECT_EQ(text_families(), QStringList{"Arial"});
    // The document was back at revision 1, yet the next drawing is 3: numbering goes on from the
    // last one drawn, so revision 2 is not reused.
    EXPECT_EQ(image_names(), (QStringList{chart_name(3), _photo_name}));
    EXPECT_EQ(stored().ThemeName, MODERN_BLUE);
}

TEST_F(MakerThemeTest, AnImportedProposalKeepingItsFontsGetsOnlyTheThemesPicturesAndMargins) {
    Proposal Imported;
    Imported.ImportedFrom = QStringLiteral("R&D plan.docx");
    Imported.PreserveSourceFormatting = true;
    Imported.ContentHtml = QStringLiteral(
        "<h1 style=\"font-family:'DejaVu Serif'\">Water for All</h1>"
        "<p style=\"font-family:'DejaVu Sans Mono'; font-size:10pt\">Plain <b>bold</b> words.</p>");
    open(Imported);
    // The chart of the fixture stands after the text.
    QTextCursor End(&document());
    End.movePosition(QTextCursor::End);
    // Put straight into the open document, because open() leaves the chart out of a proposal that
    // brings its own text.
    End.insertHtml(visual_image_html(VisualStore().image_path(_chart_id, 1), visual_specs::typical(VISUAL_BAR)));
    const QStringList Families = text_families();
    ASSERT_EQ(Families, (QStringList{"DejaVu Serif", "DejaVu Sans Mono"}));

    run_theme_command(apply(MODERN_BLUE, [](ThemePickerDialog& Picker) {
        ASSERT_NE(Picker.keep_source_checkbox(), nullptr);
        // Qt takes a single & in a check box's text as the mark of a shortcut key, so the file
        // name's & has to be doubled to be shown.
        EXPECT_EQ(Picker.keep_source_checkbox()->text(),
                  QStringLiteral("Keep the fonts and colours from R&&D plan.docx"));
        EXPECT_TRUE(Picker.keep_source_checkbox()->isChecked());
    }));
    EXPECT_EQ(text_families(), Families);
    EXPECT_EQ(image_names(), QStringList{chart_name(2)});
    EXPECT_EQ(margins_of(record()), (Margins{2.0, 2.0, 2.0, 2.0}));
    // The default font follows the theme even here; the words keep their look because their
    // families are set on the fragments.
    EXPECT_EQ(document().defaultFont().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(stored().PreserveSourceFormatting);
    EXPECT_EQ(stored().ThemeName, MODERN_BLUE);

    // Unticked: the flag goes and the theme's fonts come, body text at the printed size.
    run_theme_command(apply(FORMAL_TENDER, [](ThemePickerDialog& Picker) {
        ASSERT_NE(Picker.keep_source_checkbox(), nullptr);
        Picker.keep_source_checkbox()->setChecked(false);
    }));
    EXPECT_FALSE(record().PreserveSourceFormatting);
    EXPECT_FALSE(stored().PreserveSourceFormatting);
    EXPECT_EQ(text_families(), QStringList{theme_for(QStringLiteral("Formal Tender")).BodyFontFamily});
    const QTextBlock Body = document().firstBlock().next();
    // The imported paragraph was set at 10 points, so 12 shows that the size is replaced along
    // with the family.
    EXPECT_DOUBLE_EQ(Body.begin().fragment().charFormat().fontPointSize(), 12.0);
    EXPECT_EQ(image_names(), QStringList{chart_name(3)});
}

TEST_F(MakerThemeTest, AProposalWrittenHereIsNotAskedAndKeepsItsFlag) {
    Proposal Kept;
    Kept.PreserveSourceFormatting = true;
    Kept.ContentHtml = QStringLiteral("<p style=\"font-family:'DejaVu Sans Mono'\">Our own words.</p>");
    open(Kept);

    run_theme_command(apply(FORMAL_TENDER, [](ThemePickerDialog& Picker) {
        EXPECT_EQ(Picker.keep_source_checkbox(), nullptr);
        // No answer is different from an answer of false: the command leaves the flag as it was,
        // and the text below keeps its font.
        EXPECT_EQ(Picker.keep_source_formatting(), std::nullopt);
    }));
    EXPECT_TRUE(record().PreserveSourceFormatting);
    EXPECT_TRUE(stored().PreserveSourceFormatting);
    EXPECT_EQ(text_families(), QStringList{"DejaVu Sans Mono"});
    EXPECT_EQ(stored().ThemeName, FORMAL_TENDER);
    EXPECT_EQ(margins_of(stored()), (Margins{3.0, 2.5, 3.0, 2.5}));
}

// A page set-up change, some typing, then every Ctrl+Z and every Ctrl+Y there is: after each
// key the sheets carry the margins and strips of the record, and so does the saved proposal.
TEST_F(MakerThemeTest, EveryUndoAndRedoLeavesTheSheetsAndTheRecordAgreeing) {
    // The changes are stored as functions because each needs the proposal that the loop opens just
    // before calling it.
    const struct {
        const char* Name;
        std::function<void()> Change;
    } Cases[] = {
        {"theme", [this] { run_theme_command(apply(FORMAL_TENDER)); }},
        {"header and footer",
         [this] {
             const ScopedDialogHandlers Handlers({.Exec = [](QDialog& Dialog) {
                 auto* Strips = qobject_cast<HeaderFooterDialog*>(&Dialog);
                 EXPECT_NE(Strips, nullptr);
                 if (Strips != nullptr) {
                     Strips->findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))
                         ->setText(QStringLiteral("{title}"));
                 }
                 return int(QDialog::Accepted);
             }});
             maker_widget(_screen.get(), "RibbonHeaderFooter")->click();
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        open(Proposal());
        QTextEdit* Editor = maker_text_view(_screen.get());
        // Starts the history empty, so the undos counted below belong to the change and the
        // typing.
        document().clearUndoRedoStacks();
        const Proposal Original = record();
        const auto expect_agreeing = [&](const char* Step, int Index) {
            const Proposal& Now = record();
            const double Header = header_height_cm(Now);
            // The second function gives both strips together, so the footer is what remains after
            // taking off the header.
            const double Footer = header_footer_height_cm(Now) - Header;
            const QTextFrameFormat Sheet = document().rootFrame()->frameFormat();
            EXPECT_NEAR(Sheet.leftMargin(), std::round(Now.MarginLeftCm * DOCUMENT_PX_PER_CM), 0.01) << Step << Index;
            // The text column is the printed one; the right margin also takes the wrap's whole pixel.
            EXPECT_NEAR(document().textWidth() - Sheet.leftMargin() - Sheet.rightMargin(),
                        page_geometry(Now).content_px().width(), 0.01)
                << Step << Index;
            // The sheet's top margin holds the header strip as well as the record's margin. Unlike
            // the left margin it is not rounded to whole pixels.
            EXPECT_NEAR(Sheet.topMargin(), (Now.MarginTopCm + Header) * DOCUMENT_PX_PER_CM, 0.01) << Step << Index;
            // The bottom margin also carries PAGE_GAP_PX, which is already in pixels and so is
            // added after the conversion from centimetres.
            EXPECT_NEAR(Sheet.bottomMargin(), (Now.MarginBottomCm + Footer) * DOCUMENT_PX_PER_CM + PAGE_GAP_PX, 0.01)
                << Step << Index;
            // Read right after the key with no wait, so a margin or header brought back by an undo
            // must already be stored, not left to a later save.
            EXPECT_EQ(margins_of(stored()), margins_of(Now)) << Step << Index;
            EXPECT_EQ(stored().HeaderText, Now.HeaderText) << Step << Index;
        };
        Case.Change();
        // Each case changes just one of the two, the theme's name or the header's text; joined,
        // they let one check serve both.
        ASSERT_NE(record().HeaderText + record().ThemeName, Original.HeaderText + Original.ThemeName);
        Editor->setFocus();
        QTest::keyClicks(Editor, QStringLiteral("More"));
        expect_agreeing("typed", 0);
        int Undos = 0;
        // The limit of 10 ends the loop if undoing kept adding steps of its own.
        while (document().isUndoAvailable() && Undos < 10) {
            QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
            expect_agreeing("undo ", ++Undos);
        }
        // All the way back: the record is the one opened.
        EXPECT_EQ(margins_of(record()), margins_of(Original));
        EXPECT_EQ(record().HeaderText, Original.HeaderText);
        EXPECT_EQ(record().ThemeName, Original.ThemeName);
        // As many redos as there were undos. A new edit recorded during an undo would have emptied
        // the redo history, and the typed word would not come back.
        for (int Redo = 1; Redo <= Undos; ++Redo) {
            QTest::keyClick(Editor, Qt::Key_Y, Qt::ControlModifier);
            expect_agreeing("redo ", Redo);
        }
        EXPECT_TRUE(document().toPlainText().contains(QStringLiteral("More")));
        EXPECT_NE(record().HeaderText + record().ThemeName, Original.HeaderText + Original.ThemeName);
        // The next case builds its own screen in open(), so this one is closed first.
        close_maker_screen(_screen);
    }
}
