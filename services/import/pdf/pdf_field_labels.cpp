#include "services/import/pdf/pdf_field_labels.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>

#include "services/import/pdf/proposal_import_pdf_furniture.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// A line's baseline lies this far below a widget's bottom edge at most to stand on its row.
constexpr double ROW_SLACK_PT = 3.0;
// A label above a widget has its baseline at most this many of its sizes, plus a little,
// above the widget's top edge.
constexpr double ABOVE_REACH_SIZES = 2.5;
constexpr double ABOVE_SLACK_PT = 4.0;
// A question wrapped over the lines above its field: at most this many more lines, each at
// most this many of its sizes above the next, in a size this close to it.
constexpr qsizetype MAX_WRAPPED_LINES = 3;
constexpr double WRAP_PITCH_SIZES = 1.8;
constexpr double WRAP_SIZE_SLACK_PT = 0.6;
// A character starting this close to a widget's edge still counts as beside it.
constexpr double EDGE_SLACK_PT = 1.0;
// How far under its label's baseline an answer on the label's row is read.
constexpr double ANSWER_DROP_PT = 0.01;

constexpr double NO_BOUND = std::numeric_limits<double>::max();

// A drawn blank is at least this long, and the room above it for the answer a line high.
constexpr double MIN_BLANK_WIDTH_PT = 60.0;
constexpr double BLANK_ROOM_PT = 12.0;
// A label above a blank starts this close to the blank's start, has at most this many
// words and stands most of a line's height above it.
constexpr double BLANK_LABEL_START_PT = 12.0;
constexpr qsizetype BLANK_LABEL_MAX_WORDS = 10;
// The fewest blanks that make a page a form's, and the most: more rules than that are a
// drawing (hatching, a chart's grid), not a form's blanks.
constexpr int MIN_PAGE_BLANKS = 2;
constexpr qsizetype MAX_PAGE_BLANKS = 200;
// A blank's underscores: one for each of this many points of its width, within bounds.
constexpr double UNDERSCORE_PT = 6.0;
constexpr int MIN_UNDERSCORES = 4;
constexpr int MAX_UNDERSCORES = 60;

bool on_row(const PdfLine& Line, const PdfFormWidget& Widget) {
    return Line.Y >= Widget.Y0 - ROW_SLACK_PT && Line.Y <= Widget.Y1;
}

// The characters of Line that start at From or right of it and before To, in the order
// they are drawn across the page. A run whose glyph places are unknown counts by its start.
QString text_between(const PdfLine& Line, double From, double To) {
    QList<PdfRunPtr> Runs = Line.Runs;
    std::stable_sort(Runs.begin(), Runs.end(), [](const PdfRunPtr& A, const PdfRunPtr& B) { return A->X < B->X; });
    QString Text;
    for (const PdfRunPtr& Run : Runs) {
        if (Run->CharX.size() != Run->Text.size()) {
            if (Run->X >= From - EDGE_SLACK_PT && Run->X < To) {
                Text += Run->Text;
            }
            continue;
        }
        for (qsizetype Index = 0; Index < Run->Text.size(); ++Index) {
            const double At = Run->CharX.at(Index);
            if (At >= From - EDGE_SLACK_PT && At < To) {
                Text += Run->Text.at(Index);
            }
        }
    }
    return Text;
}

// The label in a line's words: without the blank drawn after it (underscores, dot leaders)
// and without its final colon.
QString label_text(const QString& Text) {
    static const QRegularExpression Blank = text_pattern(u"(?:\\s|_|\\.{2,}|\u2026|[:\uFF1A])+$");
    static const QRegularExpression Letter = text_pattern(u"\\p{L}");
    QString Label = trim_unicode(Text);
    Label.remove(Blank);
    Label = trim_unicode(Label);
    return Letter.match(Label).hasMatch() ? Label : QString();
}

// Where the widgets of one page leave room for the label of Widget on its row: the right
// edge of the nearest widget before it and the left edge of the nearest after it.
std::pair<double, double> row_bounds(const QList<const PdfFormWidget*>& PageWidgets, const PdfFormWidget& Widget) {
    double Left = -NO_BOUND;
    double Right = NO_BOUND;
    for (const PdfFormWidget* Other : PageWidgets) {
        if (Other == &Widget || Other->Y1 < Widget.Y0 || Other->Y0 > Widget.Y1) {
            continue;
        }
        if (Other->X1 <= Widget.X0 + EDGE_SLACK_PT) {
            Left = std::max(Left, Other->X1);
        } else if (Other->X0 >= Widget.X1 - EDGE_SLACK_PT) {
            Right = std::min(Right, Other->X0);
        }
    }
    return {Left, Right};
}

struct Found {
    PdfLinePtr Line;
    QString Label;
};

std::optional<Found> row_label(const PdfPageLayout& Page, const QList<const PdfFormWidget*>& PageWidgets,
                               const PdfFormWidget& Widget) {
    const auto [Left, Right] = row_bounds(PageWidgets, Widget);
    const bool IsBox = Widget.Kind == QLatin1String("checkbox");
    // The words after a radio button are its option, never the group's question.
    const bool IsButton = Widget.Kind == QLatin1String("choice") && !Widget.State.isEmpty();
    for (const bool After : IsBox      ? QList<bool>{true, false}
                            : IsButton ? QList<bool>{false}
                                       : QList<bool>{false, true}) {
        for (const PdfLinePtr& Line : Page.Lines) {
            if (!on_row(*Line, Widget)) {
                continue;
            }
            const QString Label = label_text(After ? text_between(*Line, Widget.X1 - EDGE_SLACK_PT, Right)
                                                   : text_between(*Line, Left, Widget.X0 + EDGE_SLACK_PT));
            if (!Label.isEmpty()) {
                return Found{Line, Label};
            }
        }
    }
    return std::nullopt;
}

// The lines of the page that stand on some widget's row: each is that widget's, never the
// label above another. Measured once a page.
QSet<const PdfLine*> lines_on_rows(const PdfPageLayout& Page, const QList<const PdfFormWidget*>& PageWidgets) {
    QSet<const PdfLine*> OnRows;
    for (const PdfLinePtr& Line : Page.Lines) {
        if (std::any_of(PageWidgets.cbegin(), PageWidgets.cend(),
                        [&Line](const PdfFormWidget* Widget) { return on_row(*Line, *Widget); })) {
            OnRows.insert(Line.get());
        }
    }
    return OnRows;
}

// The question an instruction printed under it belongs to: the nearest line at most a line's
// pitch above Instruction, reaching over it, on no field's row, that ends no sentence with a
// full stop. None when Instruction is no instruction: it does not end a sentence with one, or
// it starts in lower case (the question's own words wrapped onto it).
std::optional<Found> question_over_instruction(const PdfPageLayout& Page, const QSet<const PdfLine*>& OnRows,
                                               const PdfLine& Instruction) {
    static const QRegularExpression FullStop = text_pattern(u"[.!]\\s*$");
    const QString Text = trim_unicode(Instruction.Text());
    if (!FullStop.match(Text).hasMatch() || Text.isEmpty() || Text.front().isLower()) {
        return std::nullopt;
    }
    std::optional<Found> Question;
    for (const PdfLinePtr& Line : Page.Lines) {
        const double Rise = Line->Y - Instruction.Y;
        if (Rise <= 0.0 || Rise > WRAP_PITCH_SIZES * std::max(Line->PointSize(), Instruction.PointSize()) ||
            Line->X() >= Instruction.drawn_right() || OnRows.contains(Line.get()) || Line->IsFieldLabel ||
            FullStop.match(trim_unicode(Line->Text())).hasMatch() || (Question && Line->Y > Question->Line->Y)) {
            continue;
        }
        if (const QString Label = label_text(Line->Text()); !Label.isEmpty()) {
            Question = Found{Line, Label};
        }
    }
    return Question;
}

// The label above a widget: the nearest line over it, or, when that line is an instruction
// printed under a question ("Give figures where you can."), the question. The instruction
// stays one of the donor's lines under it.
std::optional<Found> label_above(const PdfPageLayout& Page, const QSet<const PdfLine*>& OnRows,
                                 const PdfFormWidget& Widget) {
    std::optional<Found> Nearest;
    double NearestDrop = NO_BOUND;
    for (const PdfLinePtr& Line : Page.Lines) {
        const double Drop = Line->Y - Widget.Y1;
        if (Drop < 0.0 || Drop > ABOVE_REACH_SIZES * Line->PointSize() + ABOVE_SLACK_PT || Drop >= NearestDrop ||
            Line->X() >= Widget.X1 || OnRows.contains(Line.get())) {
            continue;
        }
        const QString Label = label_text(Line->Text());
        if (!Label.isEmpty()) {
            Nearest = Found{Line, Label};
            NearestDrop = Drop;
        }
    }
    if (Nearest) {
        if (std::optional<Found> Question = question_over_instruction(Page, OnRows, *Nearest->Line)) {
            return Question;
        }
    }
    return Nearest;
}

// The lines a question printed above its field wraps from, top first: each directly above
// the next at one line's pitch, in its size and weight, reaching over it, on no field's
// row and ending no sentence. The label is then the whole question.
QList<PdfLinePtr> wrapped_from(const PdfPageLayout& Page, const QSet<const PdfLine*>& OnRows, Found& Label) {
    static const QRegularExpression SentenceEnd = text_pattern(u"[.!?:;\uFF1A]\\s*$");
    QList<PdfLinePtr> Above;
    PdfLinePtr Below = Label.Line;
    while (Above.size() < MAX_WRAPPED_LINES) {
        PdfLinePtr Next;
        for (const PdfLinePtr& Line : Page.Lines) {
            const double Rise = Line->Y - Below->Y;
            if (Rise > 0.0 && Rise <= WRAP_PITCH_SIZES * Below->PointSize() &&
                std::abs(Line->PointSize() - Below->PointSize()) <= WRAP_SIZE_SLACK_PT &&
                Line->IsAllBold() == Below->IsAllBold() && Line->X() < Below->drawn_right() &&
                Below->X() < Line->drawn_right() && !OnRows.contains(Line.get()) &&
                !SentenceEnd.match(trim_unicode(Line->Text())).hasMatch() && !Line->IsFieldLabel &&
                (!Next || Line->Y < Next->Y)) {
                Next = Line;
            }
        }
        if (!Next) {
            break;
        }
        Above.prepend(Next);
        Below = Next;
    }
    for (auto Line = Above.crbegin(); Line != Above.crend(); ++Line) {
        Label.Label = trim_unicode((*Line)->Text()) + QLatin1Char(' ') + Label.Label;
    }
    return Above;
}

// Whether the rule is a border of a table the page draws.
bool is_table_rule(const PdfPageLayout& Page, const PdfRule& Rule) {
    for (const QList<PdfRect>& Table : Page.RuledTables) {
        for (const PdfRect& Cell : Table) {
            if (Rule.Y >= Cell.Y0 - 2.0 && Rule.Y <= Cell.Y1 + 2.0 && Rule.X0 < Cell.X1 && Rule.X1 > Cell.X0) {
                return true;
            }
        }
    }
    return false;
}

// Whether words are printed in the room above the rule, over its length: a rule under a
// table's row or an underlined sentence, not a blank left to be filled.
bool is_written_over(const PdfPageLayout& Page, const PdfRule& Rule) {
    constexpr double OVERLAP_SLACK_PT = 2.0;
    return std::any_of(Page.Lines.cbegin(), Page.Lines.cend(), [&Rule](const PdfLinePtr& Line) {
        return Line->Y > Rule.Y && Line->Y <= Rule.Y + BLANK_ROOM_PT && Line->X() < Rule.X1 - OVERLAP_SLACK_PT &&
               Line->drawn_right() > Rule.X0 + OVERLAP_SLACK_PT;
    });
}

// Whether the rectangle is a box left for an answer: as wide as a blank, at least a line of
// writing high, no cell of a table the page draws, with nothing printed inside it.
bool is_answer_box(const PdfPageLayout& Page, const PdfRect& Box) {
    constexpr double MIN_BOX_HEIGHT_PT = 14.0;
    if (Box.X1 - Box.X0 < MIN_BLANK_WIDTH_PT || Box.Y1 - Box.Y0 < MIN_BOX_HEIGHT_PT) {
        return false;
    }
    for (const QList<PdfRect>& Table : Page.RuledTables) {
        for (const PdfRect& Cell : Table) {
            if (Cell.X0 < Box.X1 && Cell.X1 > Box.X0 && Cell.Y0 < Box.Y1 && Cell.Y1 > Box.Y0) {
                return false;
            }
        }
    }
    return std::none_of(Page.Lines.cbegin(), Page.Lines.cend(), [&Box](const PdfLinePtr& Line) {
        return Line->Y > Box.Y0 && Line->Y < Box.Y1 && Line->X() < Box.X1 && Line->drawn_right() > Box.X0;
    });
}

// The line a blank's underscores make, in the look of its label.
PdfLinePtr blank_line(const PdfLine& Label, const PdfRule& Rule) {
    auto Line = std::make_shared<PdfLine>();
    Line->PageIndex = Label.PageIndex;
    Line->Y = Rule.Y;
    auto Run = std::make_shared<PdfRun>(*Label.Runs.first());
    const int Count = std::clamp(static_cast<int>(Rule.Width() / UNDERSCORE_PT), MIN_UNDERSCORES, MAX_UNDERSCORES);
    Run->Text = QString(Count, QLatin1Char('_'));
    Run->X = Rule.X0;
    Run->Y = Rule.Y;
    Run->IsBold = false;
    Run->IsItalic = false;
    Run->CharX.clear();
    Line->Runs.append(Run);
    return Line;
}

// A check box's label line with the box drawn into its words, ticked or not, on the side
// the widget stands: the question shows the box, and the writer ticks it there as in the
// printed form.
void draw_box_into(PdfLine& Line, const PdfFormWidget& Widget, bool IsTicked) {
    const QChar Box = IsTicked ? QChar(0x2612) : QChar(0x2610);
    const bool IsBefore = Widget.X1 <= Line.X() + EDGE_SLACK_PT;
    auto Run = std::make_shared<PdfRun>(*(IsBefore ? Line.Runs.first() : Line.Runs.last()));
    Run->Text = IsBefore ? QString(Box) + QLatin1Char(' ') : QLatin1Char(' ') + QString(Box);
    Run->X = IsBefore ? Widget.X0 : Widget.X1;
    Run->CharX.clear();
    Run->IsBold = false;
    Run->IsItalic = false;
    if (IsBefore) {
        Line.Runs.prepend(Run);
    } else {
        Line.Runs.append(Run);
    }
}

// Whether the widget takes typed words or a choice from a list: a field whose label may
// stand before it on its row, ending there.
bool takes_words(const PdfFormWidget& Widget) {
    return Widget.Kind == QLatin1String("text") || (Widget.Kind == QLatin1String("choice") && Widget.State.isEmpty());
}

// The part of Line drawn right of At (its characters starting there or after), as a line of
// its own; Line keeps the part before. None when nothing of Line stands right of At.
PdfLinePtr split_off(PdfLine& Line, double At) {
    auto Right = std::make_shared<PdfLine>();
    Right->PageIndex = Line.PageIndex;
    Right->Y = Line.Y;
    QList<PdfRunPtr> Left;
    for (const PdfRunPtr& Run : std::as_const(Line.Runs)) {
        if (Run->CharX.size() != Run->Text.size() || Run->Text.isEmpty()) {
            (Run->X >= At ? Right->Runs : Left).append(Run);
            continue;
        }
        qsizetype Cut = 0;
        while (Cut < Run->Text.size() && Run->CharX.at(Cut) < At) {
            ++Cut;
        }
        if (Cut == Run->Text.size()) {
            Left.append(Run);
        } else if (Cut == 0) {
            Right->Runs.append(Run);
        } else {
            auto [Before, After] = split_run(*Run, Cut);
            Left.append(Before);
            Right->Runs.append(After);
        }
    }
    if (Right->Runs.isEmpty() || Left.isEmpty() || label_text(Right->Text()).isEmpty()) {
        return nullptr;
    }
    Line.Runs = Left;
    Right->Y = Right->Runs.first()->Y;
    return Right;
}

// Labels side by side ("Telephone [field]   Email [field]"): a line that runs on past a
// field on its row is cut after that field, so each label is a line of its own and names its
// own field only.
void split_lines_at_fields(PdfPageLayout& Page, const QList<const PdfFormWidget*>& PageWidgets) {
    for (qsizetype Index = 0; Index < Page.Lines.size(); ++Index) {
        PdfLine& Line = *Page.Lines[Index];
        double Cut = NO_BOUND;
        for (const PdfFormWidget* Widget : PageWidgets) {
            if (takes_words(*Widget) && on_row(Line, *Widget) && Widget->X0 > Line.X() &&
                Widget->X1 < Line.drawn_right()) {
                Cut = std::min(Cut, Widget->X1 - EDGE_SLACK_PT);
            }
            // Boxes side by side, each with its words after it: the words after a box are
            // its own, so the line is cut where the next box stands.
            if (Widget->Kind == QLatin1String("checkbox") && on_row(Line, *Widget) &&
                Widget->X0 > Line.X() + EDGE_SLACK_PT && Widget->X1 < Line.drawn_right()) {
                Cut = std::min(Cut, Widget->X0);
            }
        }
        if (Cut == NO_BOUND) {
            continue;
        }
        if (PdfLinePtr Right = split_off(Line, Cut)) {
            Page.Lines.insert(Index + 1, Right);
        }
    }
}

// A form that draws its fields in a grid of boxes (a label's box, then its field's, row by
// row) draws no table: the boxes on a field's row, as high as a few of its rows at most,
// that stand side by side with another such box, leave the page's rectangles and ruled
// tables, so the labels in them are read as the fields' labels, not as a table's cells that
// no field takes. A field's own frame alone on its row stays.
void drop_field_grids(PdfPageLayout& Page, const QList<const PdfFormWidget*>& PageWidgets) {
    constexpr double MAX_ROW_HEIGHTS = 3.0;
    constexpr double ABUT_SLACK_PT = 2.0;
    const auto OnFieldRow = [&PageWidgets](const PdfRect& Box) {
        return std::any_of(PageWidgets.cbegin(), PageWidgets.cend(), [&Box](const PdfFormWidget* Widget) {
            const double Middle = (Widget->Y0 + Widget->Y1) / 2.0;
            return Box.Y0 <= Middle && Middle <= Box.Y1 &&
                   Box.Height() <= MAX_ROW_HEIGHTS * std::max(Widget->Y1 - Widget->Y0, BLANK_ROOM_PT);
        });
    };
    const auto Abut = [](const PdfRect& A, const PdfRect& B) {
        const double Overlap = std::min(A.Y1, B.Y1) - std::max(A.Y0, B.Y0);
        return !(A == B) && Overlap > std::min(A.Height(), B.Height()) / 2.0 &&
               (std::abs(A.X1 - B.X0) <= ABUT_SLACK_PT || std::abs(B.X1 - A.X0) <= ABUT_SLACK_PT);
    };
    const auto InGrid = [&](const QList<PdfRect>& Boxes) {
        QList<PdfRect> Row;
        for (const PdfRect& Box : Boxes) {
            if (OnFieldRow(Box)) {
                Row.append(Box);
            }
        }
        QList<PdfRect> Grid;
        for (const PdfRect& Box : std::as_const(Row)) {
            if (std::any_of(Row.cbegin(), Row.cend(), [&](const PdfRect& Other) { return Abut(Box, Other); })) {
                Grid.append(Box);
            }
        }
        return Grid;
    };
    const QList<PdfRect> Boxes = InGrid(Page.Rects);
    Page.Rects.removeIf([&Boxes](const PdfRect& Box) { return Boxes.contains(Box); });
    for (QList<PdfRect>& Table : Page.RuledTables) {
        const QList<PdfRect> Cells = InGrid(Table);
        Table.removeIf([&Cells](const PdfRect& Cell) { return Cells.contains(Cell); });
    }
    Page.RuledTables.removeIf([](const QList<PdfRect>& Table) { return Table.isEmpty(); });
}

// A box run, ticked or not, as drawn into a line before an option's words.
PdfRunPtr box_run(const PdfRun& Look, double X, const QString& Text) {
    auto Run = std::make_shared<PdfRun>(Look);
    Run->Text = Text;
    Run->X = X;
    Run->CharX.clear();
    Run->IsBold = false;
    Run->IsItalic = false;
    return Run;
}

// A radio button's box drawn into the line that prints its option after it, before the
// option's words ("Type of applicant ☐ NGO ☐ Company"): the writer ticks one there as on
// the printed form. False when no line on its row prints words right after it.
bool draw_button_into(PdfPageLayout& Page, const PdfFormWidget& Button) {
    constexpr double OPTION_REACH_PT = 40.0;
    for (const PdfLinePtr& Line : Page.Lines) {
        if (!on_row(*Line, Button) || Line->Runs.isEmpty() ||
            label_text(text_between(*Line, Button.X1 - EDGE_SLACK_PT, Button.X1 + OPTION_REACH_PT)).isEmpty()) {
            continue;
        }
        qsizetype At = Line->Runs.size();
        for (qsizetype Index = 0; Index < Line->Runs.size(); ++Index) {
            const PdfRun& Run = *Line->Runs.at(Index);
            const double Start = Run.CharX.size() == Run.Text.size() && !Run.Text.isEmpty() ? Run.CharX.first() : Run.X;
            if (Start >= Button.X1 - EDGE_SLACK_PT) {
                At = Index;
                break;
            }
        }
        // The option's own run may begin with its space.
        const bool SpaceAfter = At >= Line->Runs.size() || !Line->Runs.at(At)->Text.startsWith(QLatin1Char(' '));
        const QString Box = QStringLiteral(" \u2610") + (SpaceAfter ? QStringLiteral(" ") : QString());
        if (At < Line->Runs.size() && At > 0 && Line->Runs.at(At - 1)->Text.endsWith(QLatin1Char(' '))) {
            Line->Runs.insert(At, box_run(*Line->Runs.at(At), Button.X0, Box.mid(1)));
        } else {
            Line->Runs.insert(At, box_run(*Line->Runs.at(std::min(At, Line->Runs.size() - 1)), Button.X0, Box));
        }
        return true;
    }
    return false;
}

// A list's items drawn into its label line after the label, each with a box, so the writer
// sees the choices and ticks one ("Region ☐ North ☐ South ☐ East").
void draw_items_into(PdfLine& Line, const PdfFormWidget& Widget, const QStringList& Items) {
    if (Items.isEmpty() || Line.Runs.isEmpty()) {
        return;
    }
    QString Text;
    for (const QString& Item : Items) {
        Text += QStringLiteral(" \u2610 ") + Item;
    }
    Line.Runs.append(box_run(*Line.Runs.last(), std::max(Widget.X0, Line.drawn_right()), Text));
}

// A radio group's boxes drawn where the writer looks for them: before each option the page
// prints after its button when every button stands on the question's row, else, as a
// list's items, after the question: each option's printed words with a box. The options
// follow the page's order, as the field's record lists them.
void draw_buttons_into(PdfPageLayout& Page, const QList<const PdfFormWidget*>& PageWidgets, PdfLine& Question,
                       const PdfFormWidget& Group) {
    QList<const PdfFormWidget*> Buttons;
    for (const PdfFormWidget* Button : PageWidgets) {
        if (Button->Name == Group.Name) {
            Buttons.append(Button);
        }
    }
    if (std::all_of(Buttons.cbegin(), Buttons.cend(),
                    [&Question](const PdfFormWidget* Button) { return on_row(Question, *Button); })) {
        for (const PdfFormWidget* Button : std::as_const(Buttons)) {
            draw_button_into(Page, *Button);
        }
        return;
    }
    std::stable_sort(Buttons.begin(), Buttons.end(), [](const PdfFormWidget* A, const PdfFormWidget* B) {
        constexpr double SAME_ROW_PT = 2.0;
        return std::abs(A->Y1 - B->Y1) > SAME_ROW_PT ? A->Y1 > B->Y1 : A->X0 < B->X0;
    });
    QStringList Options;
    for (const PdfFormWidget* Button : std::as_const(Buttons)) {
        const double Right = row_bounds(PageWidgets, *Button).second;
        QString Words;
        for (const PdfLinePtr& Line : Page.Lines) {
            if (Words.isEmpty() && on_row(*Line, *Button)) {
                Words = label_text(text_between(*Line, Button->X1 - EDGE_SLACK_PT, Right));
            }
        }
        if (Words.isEmpty()) {
            return;
        }
        Options.append(Words);
    }
    draw_items_into(Question, Group, Options);
}
}  // namespace

namespace proposal_import {

void _blanks_from_drawn_rules(QList<PdfPageLayout>& Pages) {
    static const QRegularExpression SentenceEnd = text_pattern(u"[.!;]\\s*$");
    for (PdfPageLayout& Page : Pages) {
        QList<PdfFormWidget> Blanks;
        // Each blank's rule, or, as -1 - its index, its answer box (a rectangle of the page).
        QList<qsizetype> RuleOf;
        for (qsizetype Index = 0; Index < Page.Rules.size(); ++Index) {
            const PdfRule& Rule = Page.Rules.at(Index);
            if (Rule.Width() < MIN_BLANK_WIDTH_PT || _is_near_white(Rule.Color) || is_table_rule(Page, Rule) ||
                is_written_over(Page, Rule)) {
                continue;
            }
            Blanks.append({QString::number(Index), QStringLiteral("text"), QString(), Page.Index, Rule.X0, Rule.Y,
                           Rule.X1, Rule.Y + BLANK_ROOM_PT});
            RuleOf.append(Index);
        }
        for (qsizetype Index = 0; Index < Page.Rects.size(); ++Index) {
            const PdfRect& Box = Page.Rects.at(Index);
            if (is_answer_box(Page, Box)) {
                Blanks.append({QStringLiteral("box") + QString::number(Index), QStringLiteral("text"), QString(),
                               Page.Index, Box.X0, Box.Y0, Box.X1, Box.Y1});
                RuleOf.append(-1 - Index);
            }
        }
        if (Blanks.size() > MAX_PAGE_BLANKS) {
            continue;
        }
        QList<const PdfFormWidget*> PageBlanks;
        for (const PdfFormWidget& Blank : Blanks) {
            PageBlanks.append(&Blank);
        }
        const QSet<const PdfLine*> OnRows = lines_on_rows(Page, PageBlanks);
        struct Labelling {
            PdfLinePtr Line;
            qsizetype Rule;
            QList<PdfLinePtr> Wrapped;  // the lines above it that the question wraps from
        };
        QList<Labelling> Labelled;
        for (qsizetype Index = 0; Index < Blanks.size(); ++Index) {
            const PdfFormWidget& Blank = Blanks.at(Index);
            std::optional<Found> Label = row_label(Page, PageBlanks, Blank);
            QList<PdfLinePtr> Wrapped;
            if (!Label) {
                Label = label_above(Page, OnRows, Blank);
                const bool IsLabel = Label && std::abs(Label->Line->X() - Blank.X0) <= BLANK_LABEL_START_PT &&
                                     split_whitespace(Label->Label).size() <= BLANK_LABEL_MAX_WORDS &&
                                     !SentenceEnd.match(Label->Line->Text()).hasMatch();
                if (!IsLabel) {
                    Label.reset();
                } else {
                    Wrapped = wrapped_from(Page, OnRows, *Label);
                }
            }
            const bool IsTaken = Label && std::any_of(Labelled.cbegin(), Labelled.cend(),
                                                      [&Label](const auto& Each) { return Each.Line == Label->Line; });
            if (Label && !IsTaken && !Label->Line->Runs.isEmpty()) {
                Labelled.append({Label->Line, RuleOf.at(Index), Wrapped});
            }
        }
        if (Labelled.size() < MIN_PAGE_BLANKS) {
            continue;
        }
        QList<qsizetype> TakenRules;
        QList<qsizetype> TakenBoxes;
        for (const Labelling& Each : Labelled) {
            Each.Line->IsFieldLabel = true;
            for (const PdfLinePtr& Line : Each.Wrapped) {
                Line->IsFieldLabel = true;
            }
            if (Each.Rule >= 0) {
                Page.Lines.append(blank_line(*Each.Line, Page.Rules.at(Each.Rule)));
                TakenRules.append(Each.Rule);
            } else {
                // The answer's room: a blank a line under the box's top edge.
                const PdfRect& Box = Page.Rects.at(-1 - Each.Rule);
                PdfRule Room;
                Room.PageIndex = Page.Index;
                Room.X0 = Box.X0;
                Room.X1 = Box.X1;
                Room.Y = Box.Y1 - BLANK_ROOM_PT;
                Page.Lines.append(blank_line(*Each.Line, Room));
                TakenBoxes.append(-1 - Each.Rule);
            }
        }
        std::sort(TakenRules.begin(), TakenRules.end(), std::greater<>());
        for (const qsizetype Rule : TakenRules) {
            Page.Rules.removeAt(Rule);
        }
        std::sort(TakenBoxes.begin(), TakenBoxes.end(), std::greater<>());
        for (const qsizetype Box : TakenBoxes) {
            Page.Rects.removeAt(Box);
        }
    }
}

// The lines the page's annotations draw (a filled field's answer, text typed onto the page)
// taken out of Page's lines: they are never a field's label.
QList<PdfLinePtr> set_answers_aside(PdfPageLayout& Page) {
    QList<PdfLinePtr> Answers;
    QList<PdfLinePtr> Own;
    for (const PdfLinePtr& Line : std::as_const(Page.Lines)) {
        (Line->is_shown_by_annotation() ? Answers : Own).append(Line);
    }
    Page.Lines = Own;
    return Answers;
}

// An answer filled in a field on its label's row is read right after the label, though its
// box may set its first line a little higher: the lines of the annotation whose first line
// stands in Widget's box move down together, just under the label's baseline.
void read_answer_after_label(const QList<PdfLinePtr>& Answers, const PdfFormWidget& Widget, const PdfLine& Label) {
    for (const PdfLinePtr& Answer : Answers) {
        const double Left = Answer->X();
        if (Answer->Y <= Label.Y || Left < Widget.X0 - EDGE_SLACK_PT || Left > Widget.X1 ||
            Answer->Y < Widget.Y0 - ROW_SLACK_PT || Answer->Y > Widget.Y1) {
            continue;
        }
        const double Drop = Answer->Y - Label.Y + ANSWER_DROP_PT;
        for (const PdfLinePtr& Line : Answers) {
            if (Line->AnnotationIndex == Answer->AnnotationIndex) {
                Line->Y -= Drop;
            }
        }
    }
}

QHash<QString, QString> _label_field_lines(QList<PdfPageLayout>& Pages, const QList<PdfFormWidget>& Widgets,
                                           const QSet<QString>& Ticked, const QHash<QString, QStringList>& Items) {
    QHash<QString, QString> Labels;
    for (PdfPageLayout& Page : Pages) {
        const QList<PdfLinePtr> Answers = set_answers_aside(Page);
        QList<const PdfFormWidget*> PageWidgets;
        for (const PdfFormWidget& Widget : Widgets) {
            if (Widget.PageIndex == Page.Index && Widget.Kind != QLatin1String("signature")) {
                PageWidgets.append(&Widget);
            }
        }
        drop_field_grids(Page, PageWidgets);
        split_lines_at_fields(Page, PageWidgets);
        const QSet<const PdfLine*> OnRows = lines_on_rows(Page, PageWidgets);
        for (const PdfFormWidget* Widget : PageWidgets) {
            if (Labels.contains(Widget->Name)) {
                continue;
            }
            std::optional<Found> Label = row_label(Page, PageWidgets, *Widget);
            if (Label) {
                read_answer_after_label(Answers, *Widget, *Label->Line);
            } else {
                Label = label_above(Page, OnRows, *Widget);
                if (Label) {
                    for (const PdfLinePtr& Line : wrapped_from(Page, OnRows, *Label)) {
                        Line->IsFieldLabel = true;
                    }
                }
            }
            if (!Label) {
                continue;
            }
            Labels.insert(Widget->Name, Label->Label);
            if (Widget->Kind == QLatin1String("checkbox") && !Label->Line->IsFieldLabel &&
                label_text(Label->Line->Text()) == Label->Label && on_row(*Label->Line, *Widget)) {
                draw_box_into(*Label->Line, *Widget, Ticked.contains(Widget->Name));
            }
            // A choice offers its options on the page: a radio group's boxes before the
            // options it prints, a list's items after its label.
            if (Widget->Kind == QLatin1String("choice") && !Label->Line->IsFieldLabel) {
                if (Widget->State.isEmpty()) {
                    draw_items_into(*Label->Line, *Widget, Items.value(Widget->Name));
                } else {
                    draw_buttons_into(Page, PageWidgets, *Label->Line, *Widget);
                }
            }
            Label->Line->IsFieldLabel = true;
        }
        Page.Lines.append(Answers);
    }
    return Labels;
}

void _name_fields_by_labels(QList<FormField>& Fields, const QHash<QString, QString>& Labels) {
    for (FormField& Field : Fields) {
        Field.PrintedLabel = Labels.value(Field.Name);
        if (Field.Label == Field.Name && Labels.contains(Field.Name)) {
            Field.Label = Labels.value(Field.Name);
        }
    }
}

}  // namespace proposal_import
