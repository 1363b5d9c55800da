// What a Word paragraph or run looks like by its styles: heading levels, alignment, the
// family, size, colour, bold, italic and underline of a run, and list kinds.

#include <libxml/tree.h>
#include <QSet>
#include <algorithm>

#include "services/import/base/code_faces.h"
#include "services/import/base/import_items.h"
#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/docx/proposal_import.h"
#include "services/import/outline/imported_heading_levels.h"
#include "services/import/pdf_layout/font_names.h"
#include "utils/symbol_fonts.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

using docx_reader::w_attribute;
using docx_reader::w_child;
using docx_reader::w_child_value;

// The run-property sets a run's look is resolved through, in order: the run's own, its
// character style chain, its paragraph's style chain and, when WithNormal, "Normal".
QList<xmlNode*> run_property_sources(xmlNode* RunElement, xmlNode* Paragraph, const DocxDocument& Document,
                                     bool WithNormal) {
    QList<xmlNode*> Sources = {w_child(RunElement, "rPr")};
    for (xmlNode* Style : proposal_import::_style_chain(Document.run_style(RunElement), Document)) {
        Sources.append(w_child(Style, "rPr"));
    }
    for (xmlNode* Style : proposal_import::_style_chain(Document.paragraph_style(Paragraph), Document)) {
        Sources.append(w_child(Style, "rPr"));
    }
    if (WithNormal && Document.normal_style() != nullptr) {
        Sources.append(w_child(Document.normal_style(), "rPr"));
    }
    return Sources;
}

// One property of one run-property set; none when unset or unreadable.
std::optional<QVariant> property_of(xmlNode* Properties, const QString& Attribute) {
    if (Properties == nullptr) {
        return std::nullopt;
    }
    if (Attribute == u"name") {
        // LibreOffice writes a face's alternates after its name ("Liberation Sans;Arial"), a
        // list no style attribute can hold as one name: the face is the first.
        const std::optional<QString> Family = w_attribute(w_child(Properties, "rFonts"), "ascii");
        return Family ? std::optional<QVariant>(trim_unicode(Family->section(u';', 0, 0))) : std::nullopt;
    }
    if (Attribute == u"size") {
        bool IsNumber = false;
        const double HalfPoints = w_child_value(Properties, "sz").value_or(QString()).toDouble(&IsNumber);
        return IsNumber ? std::optional<QVariant>(HalfPoints / 2.0) : std::nullopt;
    }
    if (Attribute == u"underline") {
        const std::optional<QString> Style = w_child_value(Properties, "u");
        return Style ? std::optional<QVariant>(*Style != u"none") : std::nullopt;
    }
    const std::optional<bool> Switch = docx_reader::on_off(w_child(Properties, Attribute == u"bold" ? "b" : "i"));
    return Switch ? std::optional<QVariant>(*Switch) : std::nullopt;
}

std::optional<QVariant> first_property(const QList<xmlNode*>& Sources, const QString& Attribute) {
    for (xmlNode* Properties : Sources) {
        if (std::optional<QVariant> Value = property_of(Properties, Attribute)) {
            return Value;
        }
    }
    return std::nullopt;
}

bool is_hex_colour(const QString& Value) {
    if (Value.size() != 6) {
        return false;
    }
    for (const QChar Digit : Value) {
        const char16_t Code = Digit.unicode();
        const bool IsHex =
            (Code >= u'0' && Code <= u'9') || (Code >= u'a' && Code <= u'f') || (Code >= u'A' && Code <= u'F');
        if (!IsHex) {
            return false;
        }
    }
    return true;
}

// Sources without "Normal": the last entry of a run_property_sources list with it.
QString colour_of(const QList<xmlNode*>& SourcesWithoutNormal) {
    for (xmlNode* Properties : SourcesWithoutNormal) {
        const std::optional<QString> Value = w_child_value(Properties, "color");
        if (!Value || !is_hex_colour(*Value)) {
            continue;
        }
        const QString Colour = u'#' + Value->toLower();
        return Colour == u"#000000" ? QString() : Colour;
    }
    return QString();
}

// The outline level a paragraph or style sets in its own w:pPr: a heading level from 1 to
// 6 for Word's 0 to 8 (capped at 6), none for the body-text level 9 or a value that is no
// level. No entry when it sets none.
struct OutlineLevel {
    std::optional<int> Level;
};
std::optional<OutlineLevel> outline_level(xmlNode* Element) {
    const std::optional<QString> Value = w_child_value(w_child(Element, "pPr"), "outlineLvl");
    if (!Value) {
        return std::nullopt;
    }
    bool IsNumber = false;
    const int Outline = Value->toInt(&IsNumber);
    if (IsNumber && Outline >= 0 && Outline <= 8) {
        return OutlineLevel{std::min(Outline + 1, 6)};
    }
    return OutlineLevel{};
}

bool is_upper_case_text(const QString& Text) {
    return Text == Text.toUpper() && Text != Text.toLower();
}

}  // namespace

namespace proposal_import {

std::optional<int> _docx_heading_level(_xmlNode* Paragraph, const DocxDocument& Document) {
    xmlNode* Style = Document.paragraph_style(Paragraph);
    const QString StyleName = trim_unicode(DocxDocument::style_name(Style));
    const QRegularExpressionMatch Match = DOCX_HEADING_STYLE_PATTERN->match(StyleName);
    if (Match.hasMatch()) {
        return Match.captured(1).toInt();
    }
    // A "Heading 0" stands above Heading 1: its outline level only keeps it out of a
    // Contents.
    static const QRegularExpression HEADING_ZERO(
        QStringLiteral("^heading\\s*0$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (HEADING_ZERO.match(StyleName).hasMatch()) {
        return 1;
    }
    if (StyleName.compare(u"title", Qt::CaseInsensitive) == 0) {
        return 1;
    }
    if (StyleName.compare(u"subtitle", Qt::CaseInsensitive) == 0) {
        return 2;
    }
    // The paragraph's own outline level (its body-text level 9 keeps it a paragraph), else
    // the first heading level its style chain sets or the first heading style it is based
    // on: an organisation's "My Section" based on Heading 1 is a heading at level 1. A
    // style's body-text level does not end the search: LibreOffice writes it on every style
    // of its own, those based on a heading among them.
    if (const std::optional<OutlineLevel> Own = outline_level(Paragraph)) {
        return Own->Level;
    }
    for (xmlNode* Each : _style_chain(Style, Document)) {
        if (const std::optional<OutlineLevel> Styled = outline_level(Each); Styled && Styled->Level) {
            return Styled->Level;
        }
        const QRegularExpressionMatch Based =
            DOCX_HEADING_STYLE_PATTERN->match(trim_unicode(DocxDocument::style_name(Each)));
        if (Based.hasMatch()) {
            return Based.captured(1).toInt();
        }
    }
    return std::nullopt;
}

bool _is_docx_title_style(_xmlNode* Paragraph, const DocxDocument& Document) {
    const QString StyleName = trim_unicode(DocxDocument::style_name(Document.paragraph_style(Paragraph)));
    return StyleName.compare(u"title", Qt::CaseInsensitive) == 0 ||
           StyleName.compare(u"subtitle", Qt::CaseInsensitive) == 0;
}

bool _is_docx_code(_xmlNode* Paragraph, const DocxDocument& Document, const QList<Run>& Runs) {
    for (xmlNode* Style : _style_chain(Document.paragraph_style(Paragraph), Document)) {
        if (is_code_style_name(DocxDocument::style_name(Style))) {
            return true;
        }
    }
    bool HasText = false;
    for (const Run& Each : Runs) {
        if (trim_unicode(Each.Text).isEmpty()) {
            continue;
        }
        if (!is_monospaced_face(Each.FontFamily)) {
            return false;
        }
        HasText = true;
    }
    return HasText;
}

bool _looks_like_heading_run(_xmlNode* Paragraph, const QString& Text) {
    // A rule or an ornament set between parts ("-----", "* * *") names no part.
    if (whitespace_word_count(Text) > HEADING_MAX_WORDS || HEADING_STOP_PATTERN->match(Text).hasMatch() ||
        !holds_letter_or_figure(Text)) {
        return false;
    }
    // An old Word file's section title keeps its number plain before the bold title ("3"
    // then "Corporate Insolvency - Proxies"): a plain first run of a section number alone
    // does not make the line less bold, so long as bold words follow it.
    static const QRegularExpression PLAIN_NUMBER(QStringLiteral("^\\d{1,2}(?:\\.\\d{1,2}){0,3}\\.?$"));
    bool HasVisibleRun = false;
    bool HasBoldRun = false;
    bool IsAllBold = true;
    for (xmlNode* RunElement : docx_reader::paragraph_runs(Paragraph)) {
        const QString RunText = trim_unicode(docx_reader::run_text(RunElement));
        if (RunText.isEmpty()) {
            continue;
        }
        const bool IsFirst = !HasVisibleRun;
        HasVisibleRun = true;
        if (docx_reader::on_off(w_child(w_child(RunElement, "rPr"), "b")) == true) {
            HasBoldRun = true;
        } else if (!IsFirst || !PLAIN_NUMBER.match(RunText).hasMatch()) {
            IsAllBold = false;
            break;
        }
    }
    if (!HasVisibleRun) {
        return false;
    }
    return (IsAllBold && HasBoldRun) || (is_upper_case_text(Text) && _standard_heading_level(Text).has_value());
}

QString _docx_alignment(_xmlNode* Paragraph, const DocxDocument& Document) {
    xmlNode* Own = w_child(w_child(Paragraph, "pPr"), "jc");
    if (Own == nullptr) {
        Own = w_child(w_child(Document.paragraph_style(Paragraph), "pPr"), "jc");
    }
    const QString Value = w_attribute(Own, "val").value_or(QString());
    if (Value == u"center" || Value == u"right") {
        return Value;
    }
    return Value == u"both" ? QStringLiteral("justify") : QString();
}

bool _docx_is_right_to_left(_xmlNode* Paragraph, const DocxDocument& Document) {
    if (const std::optional<bool> Own = docx_reader::on_off(w_child(w_child(Paragraph, "pPr"), "bidi"))) {
        return *Own;
    }
    for (xmlNode* Each : _style_chain(Document.paragraph_style(Paragraph), Document)) {
        if (const std::optional<bool> Styled = docx_reader::on_off(w_child(w_child(Each, "pPr"), "bidi"))) {
            return *Styled;
        }
    }
    return false;
}

QList<_xmlNode*> _style_chain(_xmlNode* Style, const DocxDocument& Document) {
    return Document.style_chain(Style);
}

std::optional<QVariant> _inherited(_xmlNode* RunElement, _xmlNode* Paragraph, const DocxDocument& Document,
                                   const QString& Attribute) {
    return first_property(run_property_sources(RunElement, Paragraph, Document, true), Attribute);
}

QString _run_color(_xmlNode* RunElement, _xmlNode* Paragraph, const DocxDocument& Document) {
    return colour_of(run_property_sources(RunElement, Paragraph, Document, false));
}

namespace {

// The web or mail address of the hyperlink the run stands in below its paragraph (a
// bookmark inside the document is no address); empty for none.
QString run_link(xmlNode* RunElement, xmlNode* Paragraph, const DocxDocument& Document) {
    for (xmlNode* Up = RunElement->parent; Up != nullptr && Up != Paragraph; Up = Up->parent) {
        if (docx_reader::is_w(Up, "hyperlink")) {
            const std::optional<QString> Id = docx_reader::ns_attribute(Up, "id", R_NS);
            return Id ? Document.hyperlink_address(*Id) : QString();
        }
    }
    return {};
}

// Whether the paragraph holds a page or column break.
bool has_page_or_column_break(xmlNode* Paragraph) {
    for (xmlNode* RunElement : docx_reader::paragraph_runs(Paragraph)) {
        for (xmlNode* Child = RunElement->children; Child != nullptr; Child = Child->next) {
            const QString Type = docx_reader::is_w(Child, "br")
                                     ? docx_reader::w_attribute(Child, "type").value_or(QString())
                                     : QString();
            if (Type == u"page" || Type == u"column") {
                return true;
            }
        }
    }
    return false;
}

// A page or column break before a paragraph's first words or after its last ends no line on
// the page: the paragraph starts its page or column there (Word's usual way to start one),
// and the line feed it reads as goes.
void trim_page_break_lines(QList<Run>& Runs, xmlNode* Paragraph) {
    if (!has_page_or_column_break(Paragraph)) {
        return;
    }
    while (!Runs.isEmpty() && Runs.first().Text.startsWith(u'\n')) {
        Runs.first().Text.remove(0, 1);
        if (Runs.first().Text.isEmpty()) {
            Runs.removeFirst();
        }
    }
    while (!Runs.isEmpty() && Runs.last().Text.endsWith(u'\n')) {
        Runs.last().Text.chop(1);
        if (Runs.last().Text.isEmpty()) {
            Runs.removeLast();
        }
    }
}

}  // namespace

QList<Run> _docx_runs(_xmlNode* Paragraph, const DocxDocument& Document) {
    QList<Run> Runs;
    for (xmlNode* RunElement : docx_reader::paragraph_runs(Paragraph)) {
        const QString Text = docx_reader::run_text(RunElement);
        if (Text.isEmpty()) {
            continue;
        }
        // The sources once per run; "Normal" stands last and colour leaves it out.
        QList<xmlNode*> Sources = run_property_sources(RunElement, Paragraph, Document, true);
        Run Item;
        Item.Text = _replace_ligatures(Text);
        Item.FontFamily = first_property(Sources, QStringLiteral("name")).value_or(QString()).toString();
        // A symbol font's codes read as the characters it draws are set in the paragraph's
        // own face: the symbol font would draw such a character as another glyph or none.
        if (is_symbol_font(Item.FontFamily) && !holds_unread_symbol_codes(Item.FontFamily, Item.Text)) {
            Item.Text = symbol_text_characters(Item.FontFamily, Item.Text);
            Item.FontFamily.clear();
        }
        Item.FontStack = font_stack(Item.FontFamily);
        Item.PointSize = first_property(Sources, QStringLiteral("size")).value_or(0.0).toDouble();
        Item.IsBold = first_property(Sources, QStringLiteral("bold")).value_or(false).toBool();
        Item.IsItalic = first_property(Sources, QStringLiteral("italic")).value_or(false).toBool();
        Item.IsUnderline = first_property(Sources, QStringLiteral("underline")).value_or(false).toBool();
        if (Document.normal_style() != nullptr) {
            Sources.removeLast();
        }
        Item.Color = colour_of(Sources);
        Item.Href = run_link(RunElement, Paragraph, Document);
        Runs.append(Item);
    }
    trim_page_break_lines(Runs, Paragraph);
    if (Runs.isEmpty()) {
        const QString Text = trim_unicode(docx_reader::paragraph_text(Paragraph));
        if (!Text.isEmpty()) {
            Runs.append(Run{.Text = _replace_ligatures(Text)});
        }
    }
    return Runs;
}

DocxListKinds _docx_numbering_formats(const DocxDocument& Document) {
    DocxListKinds Formats;
    xmlNode* Root = Document.numbering_root();
    if (Root == nullptr) {
        return Formats;
    }
    QHash<QString, QStringList> AbstractFormats;
    for (xmlNode* Abstract : docx_reader::w_children(Root, "abstractNum")) {
        const QString Id = w_attribute(Abstract, "abstractNumId").value_or(QString());
        QStringList Kinds;
        for (xmlNode* Level : docx_reader::w_children(Abstract, "lvl")) {
            bool IsNumber = false;
            const int Depth = w_attribute(Level, "ilvl").value_or(QString()).toInt(&IsNumber);
            if (!IsNumber || Depth < 0 || Depth > 8) {
                continue;
            }
            while (Kinds.size() <= Depth) {
                Kinds.append(QStringLiteral("bullet"));
            }
            const QString Format = w_child_value(Level, "numFmt").value_or(QString());
            const bool IsBullet = Format.isEmpty() || Format == u"bullet" || Format == u"none";
            Kinds[Depth] = IsBullet ? QStringLiteral("bullet") : QStringLiteral("number");
        }
        AbstractFormats.insert(Id, Kinds);
    }
    for (xmlNode* Instance : docx_reader::w_children(Root, "num")) {
        const std::optional<QString> Id = w_attribute(Instance, "numId");
        if (!Id) {
            continue;
        }
        bool IsNumber = false;
        const int Number = Id->toInt(&IsNumber);
        if (!IsNumber) {
            // The instances after one without a readable id are left out.
            break;
        }
        const std::optional<QString> AbstractId = w_child_value(Instance, "abstractNumId");
        Formats.insert(Number, AbstractId ? AbstractFormats.value(*AbstractId) : QStringList());
    }
    return Formats;
}

QString _qualified(const QString& Name) {
    return _w(Name.section(u':', 1));
}

QString _qualified_attribute(const QString& Name) {
    return _qualified(Name);
}

DocxListItem _docx_list_kind(_xmlNode* Paragraph, const DocxDocument& Document, const DocxListKinds& NumberingFormats) {
    xmlNode* Style = Document.paragraph_style(Paragraph);
    const QString StyleName = lower_case(trim_unicode(DocxDocument::style_name(Style)));
    // The paragraph's own numbering, else what its style chain sets: a style may carry its
    // list's numbering and its level ("Aufzählung 2" based on "Aufzählung").
    xmlNode* Numbering = w_child(w_child(Paragraph, "pPr"), "numPr");
    std::optional<QString> NumberId = w_child_value(Numbering, "numId");
    bool IsDepth = false;
    int Depth = w_child_value(Numbering, "ilvl").value_or(QString()).toInt(&IsDepth);
    bool IsStyled = false;
    for (xmlNode* Each : _style_chain(Style, Document)) {
        if (NumberId && IsDepth) {
            break;
        }
        xmlNode* Styled = w_child(w_child(Each, "pPr"), "numPr");
        if (Styled == nullptr) {
            continue;
        }
        if (!NumberId) {
            NumberId = w_child_value(Styled, "numId");
            IsStyled = NumberId.has_value();
        }
        if (!IsDepth) {
            Depth = w_child_value(Styled, "ilvl").value_or(QString()).toInt(&IsDepth);
        }
    }
    const int Level = IsDepth ? std::clamp(Depth, 0, 8) + 1 : 1;
    // Word's numbering 0 on the paragraph takes off whatever list its style would give.
    if (const std::optional<QString> Own = w_child_value(Numbering, "numId"); Own && trim_unicode(*Own) == u"0") {
        return {QString(), Level};
    }
    if (StyleName.startsWith(u"list bullet")) {
        return {QStringLiteral("bullet"), Level};
    }
    if (StyleName.startsWith(u"list number")) {
        return {QStringLiteral("number"), Level};
    }
    if (!NumberId) {
        // Word's "List Paragraph" only indents: without numbering it draws no mark.
        return {QString(), Level};
    }
    bool IsNumber = false;
    const int Number = NumberId->toInt(&IsNumber);
    if (IsStyled && (!IsNumber || !NumberingFormats.contains(Number))) {
        // A style's numbering that names no list (Word's 0 takes a base style's off) makes none.
        return {QString(), Level};
    }
    const QStringList Kinds = IsNumber ? NumberingFormats.value(Number) : QStringList();
    return {Kinds.value(Level - 1, Kinds.value(0, QStringLiteral("bullet"))), Level};
}

namespace {

int level_number(xmlNode* Numbering, int Otherwise) {
    bool IsNumber = false;
    const int Depth = w_child_value(Numbering, "ilvl").value_or(QString()).toInt(&IsNumber);
    return IsNumber ? std::clamp(Depth, 0, 8) : Otherwise;
}

}  // namespace

DocxNumbering::DocxNumbering(const DocxDocument& Document) : _document(Document) {
    xmlNode* Root = Document.numbering_root();
    if (Root == nullptr) {
        return;
    }
    QHash<QString, QList<Level>> Abstracts;
    for (xmlNode* Abstract : docx_reader::w_children(Root, "abstractNum")) {
        QList<Level> Levels(9);
        for (xmlNode* Each : docx_reader::w_children(Abstract, "lvl")) {
            bool IsNumber = false;
            const int Depth = w_attribute(Each, "ilvl").value_or(QString()).toInt(&IsNumber);
            if (!IsNumber || Depth < 0 || Depth > 8) {
                continue;
            }
            bool IsStart = false;
            const int Start = w_child_value(Each, "start").value_or(QString()).toInt(&IsStart);
            Levels[Depth] = Level{.Start = IsStart ? Start : 1,
                                  .Format = w_child_value(Each, "numFmt").value_or(QString()),
                                  .Text = w_child_value(Each, "lvlText").value_or(QString()),
                                  .StyleId = w_child_value(Each, "pStyle").value_or(QString()),
                                  .IsLegal = docx_reader::on_off(w_child(Each, "isLgl")).value_or(false)};
        }
        Abstracts.insert(w_attribute(Abstract, "abstractNumId").value_or(QString()), Levels);
    }
    for (xmlNode* Instance : docx_reader::w_children(Root, "num")) {
        const QString AbstractId = w_child_value(Instance, "abstractNumId").value_or(QString());
        const auto Found = Abstracts.constFind(AbstractId);
        if (Found != Abstracts.cend()) {
            _numberings.insert(w_attribute(Instance, "numId").value_or(QString()), {AbstractId, *Found});
        }
    }
}

QString DocxNumbering::next(_xmlNode* Paragraph) {
    if (_numberings.isEmpty()) {
        return {};
    }
    // The paragraph's own numbering, else the first its style chain sets; a style's level
    // is its own, else the level that names the style.
    xmlNode* Own = w_child(w_child(Paragraph, "pPr"), "numPr");
    std::optional<QString> Id = w_child_value(Own, "numId");
    int Depth = level_number(Own, -1);
    xmlNode* Style = _document.paragraph_style(Paragraph);
    for (xmlNode* Each : _style_chain(Style, _document)) {
        xmlNode* Styled = w_child(w_child(Each, "pPr"), "numPr");
        if (Styled == nullptr) {
            continue;
        }
        if (!Id) {
            Id = w_child_value(Styled, "numId");
        }
        if (Depth < 0) {
            Depth = level_number(Styled, -1);
        }
        if (Id && Depth >= 0) {
            break;
        }
    }
    const auto Found = Id ? _numberings.constFind(*Id) : _numberings.cend();
    if (Found == _numberings.cend()) {
        return {};
    }
    const Definition& Numbering = *Found;
    if (Depth < 0) {
        const QString StyleId = w_attribute(Style, "styleId").value_or(QString());
        const auto Named =
            std::find_if(Numbering.Levels.cbegin(), Numbering.Levels.cend(),
                         [&StyleId](const Level& Each) { return !StyleId.isEmpty() && Each.StyleId == StyleId; });
        Depth = Named == Numbering.Levels.cend() ? 0 : int(Named - Numbering.Levels.cbegin());
    }
    // Each level's count, -1 for a level not yet counted (a list may start at 0).
    QList<int>& Counts = _counts[Numbering.AbstractId];
    if (Counts.size() != 9) {
        Counts = QList<int>(9, -1);
    }
    Counts[Depth] = Counts[Depth] < 0 ? Numbering.Levels[Depth].Start : Counts[Depth] + 1;
    for (int Below = Depth + 1; Below < 9; ++Below) {
        Counts[Below] = -1;
    }
    // A level above not yet counted stands at its start from here on, as Word counts it: the
    // next item at that level counts on from it ("1.1", then "2").
    for (int Above = 0; Above < Depth; ++Above) {
        Counts[Above] = Counts[Above] < 0 ? Numbering.Levels[Above].Start : Counts[Above];
    }
    const Level& Drawn = Numbering.Levels[Depth];
    if (Drawn.Format == u"bullet" || Drawn.Format == u"none" || Drawn.Text.isEmpty()) {
        return {};
    }
    // "%1.%2." holds each level's count in that level's format.
    QString Number;
    for (qsizetype At = 0; At < Drawn.Text.size(); ++At) {
        const QChar Digit = At + 1 < Drawn.Text.size() ? Drawn.Text.at(At + 1) : QChar();
        if (Drawn.Text.at(At) == u'%' && Digit >= u'1' && Digit <= u'9') {
            const int Referred = Digit.unicode() - u'1';
            const Level& Each = Numbering.Levels[Referred];
            const QString Format =
                Drawn.IsLegal && Each.Format != u"decimalZero" ? QStringLiteral("decimal") : Each.Format;
            Number += list_count_text(Counts[Referred] < 0 ? Each.Start : Counts[Referred], Format);
            ++At;
        } else {
            Number += Drawn.Text.at(At);
        }
    }
    return trim_unicode(Number);
}

QList<std::pair<QString, QString>> _docx_drawn_numbers(const QString& Path) {
    QList<std::pair<QString, QString>> Numbers;
    try {
        const DocxDocument Document = DocxDocument::open(Path);
        DocxNumbering Numbering(Document);
        for (const auto& [Element, InControl] : _docx_body_children(Document.body())) {
            Q_UNUSED(InControl);
            if (docx_reader::is_w(Element, "p")) {
                Numbers.append({docx_reader::paragraph_text(Element), Numbering.next(Element)});
            }
        }
    } catch (const AppError&) {
        return {};
    }
    return Numbers;
}

}  // namespace proposal_import
