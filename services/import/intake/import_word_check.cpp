#include "services/import/intake/import_word_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/import_kinds.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_plain_readings.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "services/package/docx_package.h"
#include "utils/symbol_fonts.h"
#include "utils/text_utils.h"

namespace {

bool is_word_namespace(QStringView Uri) {
    return Uri.endsWith(u"wordprocessingml/2006/main") || Uri.endsWith(u"/wordprocessingml/main");
}

bool is_drawing_namespace(QStringView Uri) {
    return Uri.endsWith(u"drawingml/2006/main") || Uri.endsWith(u"/drawingml/main");
}

bool is_compatibility_namespace(QStringView Uri) {
    return Uri.endsWith(u"markup-compatibility/2006");
}

bool is_chart_namespace(QStringView Uri) {
    return Uri.endsWith(u"drawingml/2006/chart") || Uri.endsWith(u"/drawingml/chart");
}

bool is_math_namespace(QStringView Uri) {
    return Uri.endsWith(u"officeDocument/2006/math") || Uri.endsWith(u"/officeDocument/math");
}

// Whether every namespace a choice's "Requires" names, each by its prefix as the open
// elements declare it, is one the import reads.
bool is_understood_choice(const QXmlStreamAttributes& Attributes,
                          const QList<QXmlStreamNamespaceDeclarations>& Declared) {
    const QStringList Prefixes = Attributes.value(QStringLiteral("Requires")).toString().simplified().split(u' ');
    return std::all_of(Prefixes.cbegin(), Prefixes.cend(), [&](const QString& Prefix) {
        for (auto Level = Declared.crbegin(); Level != Declared.crend(); ++Level) {
            for (const QXmlStreamNamespaceDeclaration& Each : *Level) {
                if (Each.prefix() == Prefix) {
                    return is_understood_choice_namespace(Each.namespaceUri());
                }
            }
        }
        return false;
    });
}

// An element of an equation that holds one of its parts: a fraction's top or bottom, a
// raised or lowered figure, a root's degree, a function's name, a limit.
bool is_equation_part(QStringView Name) {
    return Name == u"e" || Name == u"num" || Name == u"den" || Name == u"sub" || Name == u"sup" || Name == u"deg" ||
           Name == u"fName" || Name == u"lim";
}

// Where the word Text ends with starts: after its last white space.
qsizetype last_word_start(const QString& Text) {
    qsizetype Start = Text.size();
    while (Start > 0 && !is_unicode_space(Text.at(Start - 1))) {
        --Start;
    }
    return Start;
}

// A paragraph style of a Contents entry ("TOC1", "toc 2", "Contents 1"): the import builds
// its own Contents, with its own page numbers.
bool is_contents_style(const QString& StyleId) {
    const QString Folded = StyleId.toCaseFolded().remove(u' ');
    return Folded.startsWith(u"toc") || Folded.startsWith(u"contents") || Folded.startsWith(u"tableofcontents");
}

// The ids of the styles a Contents entry's paragraphs take that name themselves by a number
// or a word of their language ("20" for "toc 2"): the styles whose names are a Contents
// entry's. A styles part cut short gives what was read of it.
QSet<QString> contents_style_ids(const QByteArray& Xml) {
    QSet<QString> Ids;
    QXmlStreamReader Reader(Xml);
    QString Id;
    while (!Reader.atEnd()) {
        if (Reader.readNext() != QXmlStreamReader::StartElement || !is_word_namespace(Reader.namespaceUri())) {
            continue;
        }
        if (Reader.name() == u"style") {
            Id = Reader.attributes().value(Reader.namespaceUri().toString(), QStringLiteral("styleId")).toString();
        } else if (Reader.name() == u"name" && !Id.isEmpty()) {
            if (is_contents_style(
                    Reader.attributes().value(Reader.namespaceUri().toString(), QStringLiteral("val")).toString())) {
                Ids.insert(Id);
            }
            Id.clear();
        }
    }
    return Ids;
}

// The value of the open element's attribute Name, in whatever namespace; empty when none.
QString word_attribute(const QXmlStreamReader& Reader, QStringView Name) {
    for (const QXmlStreamAttribute& Attribute : Reader.attributes()) {
        if (Attribute.name() == Name) {
            return Attribute.value().toString();
        }
    }
    return {};
}

// What the main part refers to: the ids of the notes the text's marks refer to
// (w:footnoteReference, w:endnoteReference), by the kind of note ("footnote", "endnote"), and
// the relationships of the headers and footers its sections print (w:headerReference,
// w:footerReference), as "furniture". Part cut short gives what was read of it.
QHash<QString, QSet<QString>> referred_notes(const QByteArray& Xml) {
    QHash<QString, QSet<QString>> Ids;
    QXmlStreamReader Reader(Xml);
    while (!Reader.atEnd()) {
        if (Reader.readNext() != QXmlStreamReader::StartElement || !is_word_namespace(Reader.namespaceUri())) {
            continue;
        }
        if (Reader.name() == u"footnoteReference" || Reader.name() == u"endnoteReference") {
            Ids[Reader.name().chopped(9).toString()].insert(word_attribute(Reader, u"id"));
        } else if (Reader.name() == u"headerReference" || Reader.name() == u"footerReference") {
            Ids[QStringLiteral("furniture")].insert(word_attribute(Reader, u"id"));
        }
    }
    return Ids;
}

// An equation's entry of the plain reading, when it holds any text.
void append_equation(QStringList& Paragraphs, const QString& Equation) {
    if (const QString Text = trim_unicode(Equation); !Text.isEmpty()) {
        Paragraphs.append(QChar(EQUATION_MARK) + Text);
    }
}

// The paragraphs of one part of a Word package, as the plain reading takes them. A part the
// main reading refuses for an overfull tag is refused here too (DocxXmlTooDeepError): the
// stream reader's check for a repeated attribute grows with their square.
void read_word_part(const QByteArray& Xml, const QString& Part, QStringList& Paragraphs,
                    const QSet<QString>& ContentsStyles, const QHash<QString, QSet<QString>>* ReferredNotes = nullptr) {
    if (const QString Refusal = overfull_package_markup(Xml, Part); !Refusal.isEmpty()) {
        throw DocxXmlTooDeepError(Refusal);
    }
    QXmlStreamReader Reader(Xml);
    // Each open paragraph's text; a text box's paragraphs open inside their anchor's.
    QList<QString> Open;
    QList<bool> IsContents;
    // Each open paragraph's equations, and whether the last of them runs on into the
    // characters that follow it (no space between: "CO" "₂" "-free" is one word on the page).
    QList<QStringList> OpenEquations;
    QList<bool> IsRunningOn;
    // Whether each open paragraph is a drop cap, the first letters of the next one's first
    // word (framed apart on the page, one word with it in the text); and the letters of a
    // drop cap read, waiting for that paragraph.
    QList<bool> IsDropCap;
    QString DropCap;
    // The open equation's text, with the word it is typed close to; the depth inside it.
    QString Equation;
    int EquationDepth = 0;
    bool IsInEquationText = false;
    int Skipping = 0;  // depth inside a subtree that holds no shown text
    bool IsInText = false;
    // Each open content control: whether it shows Word's prompt in place of an answer.
    QList<bool> IsShowingPrompt;
    // The font the open run's own properties set: a symbol font's codes are the characters
    // it draws.
    QString RunFont;
    // The namespaces each open element declares, for the prefixes a choice's requirement names;
    // and for each open mc:AlternateContent, whether a branch of it was read.
    QList<QXmlStreamNamespaceDeclarations> Declared;
    QList<bool> IsAlternateRead;
    // A chart's words: its own title's (at the depth below its c:chart), and each point of its
    // series' names, categories and figures, a figure as the chart shows it in its cache's
    // format, the categories once (each series names them again). Its axes' titles and data
    // labels are none the import lands.
    const bool IsChartPart = Part.startsWith(QStringLiteral("word/charts/"));
    qsizetype ChartDepth = 0;
    qsizetype ChartTitleDepth = 0;
    QString ChartFormat;
    bool IsCategoryRead = false;
    bool IsInChartValue = false;
    QString ChartValue;
    while (!Reader.atEnd()) {
        const QXmlStreamReader::TokenType Token = Reader.readNext();
        if (Token == QXmlStreamReader::StartElement) {
            const QStringView Name = Reader.name();
            const QStringView Uri = Reader.namespaceUri();
            Declared.append(Reader.namespaceDeclarations());
            if (Skipping > 0) {
                ++Skipping;
                continue;
            }
            if (IsChartPart && is_chart_namespace(Uri)) {
                if (Name == u"chart") {
                    ChartDepth = Declared.size();
                } else if (Name == u"title" && ChartDepth > 0 && Declared.size() == ChartDepth + 1) {
                    ChartTitleDepth = Declared.size();
                } else if (Name == u"extLst" || ((Name == u"cat" || Name == u"xVal") && IsCategoryRead)) {
                    Skipping = 1;
                    continue;
                } else if (Name == u"cat" || Name == u"xVal") {
                    IsCategoryRead = true;
                } else if (Name == u"numCache" || Name == u"numLit" || Name == u"strCache" || Name == u"strLit") {
                    ChartFormat.clear();
                } else if (Name == u"formatCode" || Name == u"v") {
                    IsInChartValue = true;
                    ChartValue.clear();
                }
                continue;
            }
            if (IsChartPart && ChartTitleDepth == 0) {
                Skipping = 1;
                continue;
            }
            // Of what the file writes for readers of different ages, the first choice whose
            // markup is understood is read, else the copy for older readers.
            if (is_compatibility_namespace(Uri) && Name == u"AlternateContent") {
                IsAlternateRead.append(false);
            } else if (is_compatibility_namespace(Uri) && (Name == u"Choice" || Name == u"Fallback")) {
                if (IsAlternateRead.isEmpty() || IsAlternateRead.last() ||
                    (Name == u"Choice" && !is_understood_choice(Reader.attributes(), Declared))) {
                    Skipping = 1;
                    continue;
                }
                IsAlternateRead.last() = true;
            }
            const bool IsWord = is_word_namespace(Uri);
            // A note no mark in the text refers to is shown nowhere.
            if (ReferredNotes != nullptr && is_word_namespace(Uri) && (Name == u"footnote" || Name == u"endnote") &&
                !ReferredNotes->value(Name.toString()).contains(word_attribute(Reader, u"id"))) {
                Skipping = 1;
                continue;
            }
            if (IsWord && (Name == u"instrText" || Name == u"delText" || Name == u"del" || Name == u"moveFrom")) {
                Skipping = 1;
                continue;
            }
            if (IsWord && Name == u"sdt") {
                IsShowingPrompt.append(false);
            } else if (IsWord && Name == u"showingPlcHdr" && !IsShowingPrompt.isEmpty()) {
                const QString Value = Reader.attributes().value(Uri.toString(), QStringLiteral("val")).toString();
                IsShowingPrompt.last() = Value != u"0" && Value != u"false" && Value != u"off";
            } else if (IsWord && Name == u"sdtContent" && !IsShowingPrompt.isEmpty() && IsShowingPrompt.last()) {
                Skipping = 1;
                continue;
            }
            if (is_math_namespace(Uri)) {
                if (Name == u"oMath" && EquationDepth++ == 0) {
                    // On the page, an equation is one word with the word it is typed close to.
                    Equation.clear();
                    if (!Open.isEmpty()) {
                        const qsizetype Start = last_word_start(Open.last());
                        Equation = Open.last().mid(Start);
                        Open.last().truncate(Start);
                    }
                } else if (EquationDepth > 0 && Name == u"t") {
                    IsInEquationText = true;
                } else if (EquationDepth > 0 && is_equation_part(Name) && !Equation.isEmpty() &&
                           !Equation.back().isSpace()) {
                    Equation += u' ';
                }
                continue;
            }
            if ((IsWord || is_drawing_namespace(Uri)) && Name == u"p") {
                Open.append(QString());
                IsContents.append(false);
                OpenEquations.append(QStringList());
                IsRunningOn.append(false);
                IsDropCap.append(false);
            } else if (IsWord && Name == u"framePr" && !IsDropCap.isEmpty()) {
                const QString Kind = word_attribute(Reader, u"dropCap");
                IsDropCap.last() = !Kind.isEmpty() && Kind != u"none";
            } else if (IsWord && Name == u"pStyle" && !IsContents.isEmpty()) {
                for (const QXmlStreamAttribute& Attribute : Reader.attributes()) {
                    if (Attribute.name() == u"val") {
                        const QString Style = Attribute.value().toString();
                        IsContents.last() = is_contents_style(Style) || ContentsStyles.contains(Style);
                    }
                }
            } else if ((IsWord || is_drawing_namespace(Uri)) && Name == u"t") {
                IsInText = true;
            } else if ((IsWord || is_drawing_namespace(Uri)) && Name == u"r") {
                RunFont.clear();
            } else if (IsWord && Name == u"rFonts") {
                RunFont = word_attribute(Reader, u"ascii");
                if (RunFont.isEmpty()) {
                    RunFont = word_attribute(Reader, u"hAnsi");
                }
            } else if (IsWord && Name == u"sym" && !Open.isEmpty()) {
                bool IsNumber = false;
                const uint Code = word_attribute(Reader, u"char").toUInt(&IsNumber, 16);
                if (IsNumber && Code > 0 && Code <= 0xFFFF) {
                    Open.last() += symbol_font_character(word_attribute(Reader, u"font"), char16_t(Code));
                }
            } else if (((IsWord && (Name == u"tab" || Name == u"ptab" || Name == u"br" || Name == u"cr")) ||
                        (is_drawing_namespace(Uri) && Name == u"br")) &&
                       !Open.isEmpty()) {
                // A tab is kept as one: a typed Contents' page number stands after it.
                Open.last() += IsWord && (Name == u"tab" || Name == u"ptab") ? u'\t' : u' ';
                IsRunningOn.last() = false;
            } else if (IsWord && Name == u"noBreakHyphen" && !Open.isEmpty()) {
                Open.last() += u'-';
            }
        } else if (Token == QXmlStreamReader::EndElement) {
            const qsizetype Depth = Declared.size();
            Declared.removeLast();
            if (Skipping > 0) {
                --Skipping;
                continue;
            }
            const QStringView Name = Reader.name();
            const QStringView Uri = Reader.namespaceUri();
            if (IsChartPart && is_chart_namespace(Uri)) {
                if (Depth == ChartTitleDepth) {
                    ChartTitleDepth = 0;
                } else if (Name == u"formatCode") {
                    ChartFormat = ChartValue;
                } else if (Name == u"v") {
                    if (const QString Shown = chart_figure(collapse_whitespace(trim_unicode(ChartValue)), ChartFormat);
                        !Shown.isEmpty()) {
                        Paragraphs.append(Shown);
                    }
                }
                IsInChartValue = false;
                continue;
            }
            if (is_compatibility_namespace(Uri) && Name == u"AlternateContent" && !IsAlternateRead.isEmpty()) {
                IsAlternateRead.removeLast();
            }
            if (is_word_namespace(Uri) && Name == u"sdt" && !IsShowingPrompt.isEmpty()) {
                IsShowingPrompt.removeLast();
            }
            if (is_math_namespace(Uri)) {
                if (Name == u"oMath" && EquationDepth > 0 && --EquationDepth == 0) {
                    if (Open.isEmpty()) {
                        append_equation(Paragraphs, Equation);
                    } else {
                        OpenEquations.last().append(Equation);
                        IsRunningOn.last() = true;
                    }
                } else if (EquationDepth > 0 && is_equation_part(Name) && !Equation.isEmpty() &&
                           !Equation.back().isSpace()) {
                    Equation += u' ';
                } else if (Name == u"t") {
                    IsInEquationText = false;
                }
                continue;
            }
            if ((is_word_namespace(Uri) || is_drawing_namespace(Uri)) && Name == u"p" && !Open.isEmpty()) {
                QString Text = trim_unicode(Open.takeLast());
                const bool IsEntry = IsContents.takeLast();
                const QStringList Equations = OpenEquations.takeLast();
                IsRunningOn.removeLast();
                if (IsDropCap.takeLast()) {
                    DropCap += Text;
                    continue;
                }
                if (!DropCap.isEmpty() && !Text.isEmpty() && !IsEntry) {
                    Text.prepend(DropCap);
                    DropCap.clear();
                }
                if (!Text.isEmpty() && !IsEntry) {
                    Paragraphs.append(Text);
                }
                for (const QString& Each : Equations) {
                    if (!IsEntry) {
                        append_equation(Paragraphs, Each);
                    }
                }
            } else if (Name == u"t") {
                IsInText = false;
            } else if (is_word_namespace(Uri) && Name == u"rt" && !Open.isEmpty()) {
                // A reading set above its words (ruby) stands beside them on the page.
                Open.last() += u' ';
            }
        } else if (Token == QXmlStreamReader::Characters && Skipping == 0 && IsInChartValue) {
            ChartValue += Reader.text();
        } else if (Token == QXmlStreamReader::Characters && Skipping == 0 &&
                   (IsInEquationText || (IsInText && EquationDepth > 0))) {
            Equation += Reader.text();
        } else if (Token == QXmlStreamReader::Characters && IsInText && Skipping == 0) {
            QString Text = symbol_text_characters(RunFont, Reader.text().toString());
            if (Open.isEmpty()) {
                Paragraphs.append(Text);
                continue;
            }
            // The characters up to a space after an equation are of its word on the page.
            if (IsRunningOn.last()) {
                qsizetype End = 0;
                while (End < Text.size() && !is_unicode_space(Text.at(End))) {
                    ++End;
                }
                OpenEquations.last().last() += Text.left(End);
                Text.remove(0, End);
                IsRunningOn.last() = Text.isEmpty();
            }
            Open.last() += Text;
        }
    }
    // A part cut short still gives the text read so far.
    if (!DropCap.isEmpty()) {
        Paragraphs.append(DropCap);
    }
    for (qsizetype Index = 0; Index < Open.size(); ++Index) {
        if (!trim_unicode(Open[Index]).isEmpty()) {
            Paragraphs.append(trim_unicode(Open[Index]));
        }
        for (const QString& Each : std::as_const(OpenEquations[Index])) {
            append_equation(Paragraphs, Each);
        }
    }
}

QStringList plain_docx_paragraphs(const QString& FilePath) {
    const DocxPackage Package = DocxPackage::open(FilePath);
    const QString MainPart = Package.main_part();
    static const QRegularExpression OTHER_PARTS(
        QStringLiteral(R"(^word/(?:footnotes|endnotes|header\d*|footer\d*|diagrams/data\d*|charts/chart\d*)\.xml$)"));
    QStringList Parts{MainPart};
    for (const QString& Name : Package.part_names()) {
        if (Name != MainPart && OTHER_PARTS.match(Name).hasMatch()) {
            Parts.append(Name);
        }
    }
    const QString StylesPart = QStringLiteral("word/styles.xml");
    QSet<QString> ContentsStyles;
    if (Package.has_part(StylesPart)) {
        // An overfull styles part names no style here: the main reading refuses it.
        if (const QByteArray Styles = Package.read_part(StylesPart);
            overfull_package_markup(Styles, StylesPart).isEmpty()) {
            ContentsStyles = contents_style_ids(Styles);
        }
    }
    QStringList Paragraphs;
    QHash<QString, QSet<QString>> ReferredNotes;
    // The headers and footers a section prints; one no section names is printed nowhere.
    QSet<QString> PrintedFurniture;
    static const QRegularExpression FURNITURE(QStringLiteral(R"(^word/(?:header|footer)\d*\.xml$)"));
    for (const QString& Part : std::as_const(Parts)) {
        if (!Package.has_part(Part) || (FURNITURE.match(Part).hasMatch() && !PrintedFurniture.contains(Part))) {
            continue;
        }
        const QByteArray Xml = Package.read_part(Part);
        const bool IsNotes = Part == u"word/footnotes.xml" || Part == u"word/endnotes.xml";
        read_word_part(Xml, Part, Paragraphs, ContentsStyles, IsNotes ? &ReferredNotes : nullptr);
        // After its reading, which refuses an overfull part before it is read again.
        if (Part == MainPart) {
            ReferredNotes = referred_notes(Xml);
            for (const PackageRelationship& Each : Package.relationships(MainPart)) {
                if (Each.PartName && ReferredNotes.value(QStringLiteral("furniture")).contains(Each.Id)) {
                    PrintedFurniture.insert(*Each.PartName);
                }
            }
        }
    }
    return Paragraphs;
}

// Whether C, of ASCII, is punctuation or a symbol: any printable character but a letter or
// a digit.
bool is_ascii_mark(QChar C) {
    const char16_t Code = C.unicode();
    // (A control character is a mark too: a PDF's font may map a bullet to one.)
    return Code < 0x20 || Code == 0x7F ||
           (Code > 0x20 && Code < 0x7F &&
            !((Code >= u'0' && Code <= u'9') || (Code >= u'a' && Code <= u'z') || (Code >= u'A' && Code <= u'Z')));
}

// Calls Take with each piece of Text in order: the runs between spaces, each character of
// an unspaced script apart (is_unspaced_script), so that a page that sets a space between two
// of them, or none, holds the same words.
template <typename Fn>
void for_each_piece(QStringView Text, Fn&& Take) {
    qsizetype Start = -1;
    for (qsizetype Index = 0; Index <= Text.size(); ++Index) {
        const bool IsEnd = Index == Text.size() || is_unicode_space(Text[Index]);
        const bool IsUnspaced = !IsEnd && is_unspaced_script(Text[Index].unicode());
        if (!IsEnd && !IsUnspaced) {
            if (Start < 0) {
                Start = Index;
            }
            continue;
        }
        if (Start >= 0) {
            Take(Text.mid(Start, Index - Start));
            Start = -1;
        }
        if (IsUnspaced) {
            Take(Text.mid(Index, 1));
        }
    }
}

QStringList pieces_of(const QString& Text) {
    QStringList Pieces;
    for_each_piece(Text, [&Pieces](QStringView Piece) { Pieces.append(Piece.toString()); });
    return Pieces;
}

// A word as the comparison takes it: its Unicode compatibility form, case folded, without
// the punctuation and symbols at its ends (a symbol font's glyph among them, which the file
// holds as a private code and the page as the character it draws), soft hyphens or
// zero-width marks; empty for none.
QString comparable_word(QString Word) {
    // Most words are ASCII: their own compatibility form, with no invisible mark or glyph of
    // a symbol font, folded by their letters' case. Taken without the patterns below, which
    // would take most of a long document's check.
    if (std::all_of(Word.cbegin(), Word.cend(), [](QChar C) { return C.unicode() < 0x80; })) {
        qsizetype From = 0;
        qsizetype To = Word.size();
        while (From < To && is_ascii_mark(Word.at(From))) {
            ++From;
        }
        while (To > From && is_ascii_mark(Word.at(To - 1))) {
            --To;
        }
        return lower_case(Word.mid(From, To - From));
    }
    // (Control characters among them: a PDF's font may map a bullet to one.)
    static const QRegularExpression INVISIBLE(
        QStringLiteral("[\\x{00AD}\\x{200B}-\\x{200D}\\x{2060}\\x{FEFF}\\x{0001}-\\x{001F}\\x{007F}-\\x{009F}]"));
    static const QRegularExpression EDGES(QStringLiteral(R"(^[\p{P}\p{S}\p{Co}]+|[\p{P}\p{S}\p{Co}]+$)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    Word.remove(INVISIBLE);
    // A Symbol glyph inside a word ("190°C", "5 µg") is held as the font's private code in
    // the file and as the character it draws on the page.
    for (QChar& Character : Word) {
        if (Character.unicode() >= 0xF020 && Character.unicode() <= 0xF0FF) {
            Character = symbol_font_character(QStringLiteral("Symbol"), Character.unicode());
        }
    }
    Word = Word.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Word's non-breaking hyphen (U+2011, U+2010 in its compatibility form) is the hyphen the
    // plain reading gives it.
    Word.replace(QChar(0x2010), u'-');
    Word.remove(EDGES);
    return Word;
}

bool is_equation(const QString& Paragraph) {
    return Paragraph.startsWith(QChar(EQUATION_MARK));
}

// The letters and figures of Text in their order, in their compatibility form and case
// folded as a word is compared ("²" is "2"), without anything else.
QString letters_and_figures(const QString& Text) {
    const QString Folded = Text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString Kept;
    Kept.reserve(Folded.size());
    for (qsizetype Index = 0; Index < Folded.size(); ++Index) {
        const QChar Unit = Folded.at(Index);
        if (Unit.isHighSurrogate() && Index + 1 < Folded.size() && Folded.at(Index + 1).isLowSurrogate()) {
            if (QChar::isLetterOrNumber(QChar::surrogateToUcs4(Unit, Folded.at(Index + 1)))) {
                Kept += Unit;
                Kept += Folded.at(Index + 1);
            }
            ++Index;
        } else if (Unit.isLetterOrNumber()) {
            Kept += Unit;
        }
    }
    return Kept;
}

// Calls Take with each of Text's words as the comparison takes them, in order, one at a
// time: a long document's page is never held as a list of its words (two lists of a few
// million strings at 20,000 paragraphs).
template <typename Fn>
void for_each_comparable_word(QStringView Text, Fn&& Take) {
    for_each_piece(Text, [&Take](QStringView Piece) {
        if (const QString Word = comparable_word(Piece.toString()); !Word.isEmpty()) {
            Take(Word);
        }
    });
}

QStringList words_of(const QString& Text) {
    QStringList Words;
    for_each_comparable_word(Text, [&Words](const QString& Word) { Words.append(Word); });
    return Words;
}

bool is_bare_number(const QString& Word) {
    static const QRegularExpression NUMBER(QStringLiteral(R"(^\d[\d.,']*%?$)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return NUMBER.match(Word).hasMatch();
}

// Whether a word is a number of the kind a page or a list prints: figures, or a Roman numeral
// ("iv", "xii", as a preface's pages are numbered).
bool is_numeral(const QString& Word) {
    static const QRegularExpression ROMAN(
        QStringLiteral(R"(^(?=[ivxlcdm])m{0,3}(?:cm|cd|d?c{0,3})(?:xc|xl|l?x{0,3})(?:ix|iv|v?i{0,3})$)"));
    return is_bare_number(Word) || ROMAN.match(Word).hasMatch();
}

bool is_unspaced_piece(const QString& Piece) {
    return Piece.size() == 1 && is_unspaced_script(Piece.front().unicode());
}

// Pieces as a writer reads them: a space between two, none beside a character of an unspaced
// script.
QString joined_pieces(const QStringList& Pieces) {
    QString Text;
    for (qsizetype Index = 0; Index < Pieces.size(); ++Index) {
        if (Index > 0 && !is_unspaced_piece(Pieces[Index - 1]) && !is_unspaced_piece(Pieces[Index])) {
            Text += u' ';
        }
        Text += Pieces[Index];
    }
    return Text;
}

// The words of Paragraph around its Index-th word, marked as cut where they are (some
// characters more of an unspaced script, whose words are its characters).
QString words_around(const QStringList& Pieces, qsizetype Index) {
    const qsizetype AROUND = is_unspaced_piece(Pieces[Index]) ? 12 : 3;
    const qsizetype From = std::max<qsizetype>(0, Index - AROUND);
    const qsizetype To = std::min<qsizetype>(Pieces.size(), Index + AROUND + 1);
    QString Text = joined_pieces(Pieces.mid(From, To - From));
    if (From > 0) {
        Text.prepend(QStringLiteral("\u2026 "));
    }
    if (To < Pieces.size()) {
        Text.append(QStringLiteral(" \u2026"));
    }
    return Text;
}

// Whether a line of the file reads as a heading, a question or a form's label: a few words
// (twelve at most) that end no sentence, or a question, and not figures alone.
bool reads_as_heading_line(const QString& Paragraph) {
    // A line that ends a sentence is none, however few its words: its words are not needed.
    const QString Line = trim_unicode(Paragraph);
    if (Line.isEmpty() || QStringView(u".;,!").contains(Line.back())) {
        return false;
    }
    const QStringList Words = words_of(Line);
    if (Words.isEmpty() || std::all_of(Words.cbegin(), Words.cend(), is_bare_number)) {
        return false;
    }
    if (Line.endsWith(u'?')) {
        return Words.size() <= 40;
    }
    return Words.size() <= 12;
}

// A donor's form without its placeholders: a bracketed piece ("[Name of organisation]",
// "<amount>") or Word's prompt ("Click or tap here to enter text.") stands for the answer the
// form is filled with.
QString without_placeholders(QString Line) {
    static const QRegularExpression BRACKETED(QStringLiteral(R"(\[[^\]]*\]|<[^>]*>|\{[^}]*\})"));
    return Line.remove(import_template::PLACEHOLDER_PATTERN()).remove(BRACKETED);
}

// The paragraphs, list items and captions of the file the plan says a donor's form left out
// as the donor's own text.
int named_paragraphs(const ImportPlan& Plan) {
    static const QRegularExpression PARTS(QStringLiteral(R"((\d+) (?:paragraphs?|list items?|captions?)\b)"));
    int Count = 0;
    for (const QString& Note : Plan.Notes) {
        if (!Note.startsWith(QStringLiteral("Left out of the new document as the donor's own text: "))) {
            continue;
        }
        for (auto Parts = PARTS.globalMatch(Note); Parts.hasNext();) {
            Count += Parts.next().captured(1).toInt();
        }
    }
    return Count;
}

// The figures the plan's rows say were left out of their sections' tables.
int named_figures(const ImportPlan& Plan) {
    static const QRegularExpression FIGURES(QStringLiteral(R"(^(\d+) figures? of the file left out\b)"));
    int Count = 0;
    for (const PlanItem& Item : Plan.Items) {
        for (const QString& Note : Item.Notes) {
            if (const QRegularExpressionMatch Match = FIGURES.match(Note); Match.hasMatch()) {
                Count += Match.captured(1).toInt();
            }
        }
    }
    return Count;
}

// Each of Texts in quotation marks.
QStringList quoted(const QStringList& Texts) {
    QStringList Quoted;
    for (const QString& Text : Texts) {
        Quoted.append(QStringLiteral("\u201C") + Text + QStringLiteral("\u201D"));
    }
    return Quoted;
}

// A note's sentences, ended with the writer's word to check what they name (it or them).
QString checked_note(const QString& Sentences, bool IsOne) {
    return Sentences + (IsOne ? QStringLiteral(". Check it against the original (\U0001F552 History).")
                              : QStringLiteral(". Check them against the original (\U0001F552 History)."));
}

// The note of the words of the file's headers and footers other than the page's own that the
// page lacks (Missing of them, Numbers of those figures): none when they are figures only (a
// page number typed in a section's header). Shown are the first two of their lines, Others,
// that lack words on PageText (of the first few looked at), else the first two of Others.
QString running_lines_note(int Missing, int Numbers, const QStringList& Others, const QString& PageText,
                           const QStringList& FileHeaderLines, const QStringList& FileFooterLines) {
    if (Missing <= 0 || Missing == Numbers) {
        return {};
    }
    // Each line looked at reads the whole page again.
    constexpr qsizetype LINES_LOOKED_AT = 8;
    QStringList Shown;
    for (qsizetype Index = 0; Index < Others.size() && Index < LINES_LOOKED_AT && Shown.size() < 2; ++Index) {
        if (word_shortfall({Others.at(Index)}, PageText).Missing > 0) {
            Shown.append(Others.at(Index));
        }
    }
    if (Shown.isEmpty()) {
        Shown = Others.mid(0, 2);
    }
    QStringList Cut;
    for (const QString& Line : std::as_const(Shown)) {
        const QStringList Pieces = split_whitespace(Line);
        constexpr qsizetype WORDS_SHOWN = 12;
        Cut.append(Pieces.mid(0, WORDS_SHOWN).join(u' ') +
                   (Pieces.size() > WORDS_SHOWN ? QStringLiteral(" \u2026") : QString()));
    }
    // Whose lines they are: a header's, a footer's or both.
    const auto stands_in = [&Shown](const QStringList& Lines) {
        return std::any_of(Shown.cbegin(), Shown.cend(),
                           [&Lines](const QString& Line) { return without_running_lines({Line}, Lines).isEmpty(); });
    };
    const bool IsHeader = stands_in(FileHeaderLines);
    const bool IsFooter = stands_in(FileFooterLines);
    const QString Whose = IsHeader && IsFooter ? QStringLiteral("headers and footers")
                          : IsFooter           ? QStringLiteral("footers")
                                               : QStringLiteral("headers");
    const QString Kept = IsHeader && IsFooter ? QStringLiteral("one header and one footer")
                         : IsFooter           ? QStringLiteral("one footer")
                                              : QStringLiteral("one header");
    const QString Count = Missing == 1 ? QStringLiteral("1 word of the file's other %1 is").arg(Whose)
                                       : QStringLiteral("%1 words of the file's other %2 are").arg(Missing).arg(Whose);
    return checked_note(Count + QStringLiteral(" not on the page, which has %1 for all its pages: ").arg(Kept) +
                            quoted(Cut).join(QStringLiteral(" and ")),
                        Missing == 1);
}

}  // namespace

std::optional<QStringList> plain_file_paragraphs(const QString& FilePath) {
    const QString Suffix = QFileInfo(FilePath).suffix().toLower();
    // A Word template and a macro-enabled document or template are packages as a .docx is.
    if (Suffix == QLatin1String("docx") || Suffix == QLatin1String("dotx") || Suffix == QLatin1String("docm") ||
        Suffix == QLatin1String("dotm")) {
        return plain_docx_paragraphs(FilePath);
    }
    if (Suffix == QLatin1String("pdf")) {
        return document_text_extractor::_extract_from_pdf(FilePath).split(u'\n', Qt::SkipEmptyParts);
    }
    // The other kinds by what the file holds: an RTF or a web page is often named .doc.
    const QString Kind = detect_file_kind(FilePath);
    if (Kind == KIND_DOCX) {
        return plain_docx_paragraphs(FilePath);
    }
    if (Kind == KIND_DOC) {
        return import_plain_readings::doc_paragraphs(FilePath);
    }
    if (Kind == KIND_RTF || Kind == KIND_HTML) {
        QFile File(FilePath);
        if (!File.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QByteArray Data = File.read(MAX_IMPORT_FILE_BYTES);
        return Kind == KIND_RTF ? import_plain_readings::rtf_paragraphs(Data)
                                : import_plain_readings::html_paragraphs(Data);
    }
    return std::nullopt;
}

bool is_outside_conversion(const QString& ConverterName) {
    return !ConverterName.isEmpty() && ConverterName != QLatin1String("built-in reader");
}

namespace {

bool is_right_to_left(QChar Unit) {
    const QChar::Direction Direction = Unit.direction();
    return Direction == QChar::DirR || Direction == QChar::DirAL;
}

// Arabic's alef and its forms with hamza and madda.
bool is_alef(QChar Unit) {
    return Unit == u'\u0622' || Unit == u'\u0623' || Unit == u'\u0625' || Unit == u'\u0627';
}

// The right-to-left letters of Text, in its order, every other character left out: a line of
// Hebrew or Arabic without the spaces between its words. Alef is left out too: a PDF's text
// that reverses a line writes the ligature of lam and alef in its letters' own order.
QString right_to_left_letters(const QString& Text) {
    QString Letters;
    for (const QChar Unit : letters_and_figures(Text)) {
        if (is_right_to_left(Unit) && !is_alef(Unit)) {
            Letters += Unit;
        }
    }
    return Letters;
}

QString reversed(QString Text) {
    std::reverse(Text.begin(), Text.end());
    return Text;
}

// A right-to-left run this long, read either way, is a run of the page's own words: a
// shorter one may stand inside any word.
constexpr qsizetype MIN_RUN_LETTERS = 4;

}  // namespace

// The page's words run together, their letters and figures only, each word's start (and the
// end of the last) marked: where a PDF's plain text runs the words of a tightly set line into
// one ("Theroleofmentorshipin"), the run is the page's when the page holds those words one
// after another.
class JoinedPageWords {
public:
    explicit JoinedPageWords(QStringView Page) {
        for_each_comparable_word(Page, [this](const QString& Word) {
            if (const QString Letters = letters_and_figures(Word); !Letters.isEmpty()) {
                _starts.insert(_letters.size());
                _letters += Letters;
            }
        });
        _starts.insert(_letters.size());
    }

    // Whether Run's letters are two or more of the page's words in a row; for a run broken at
    // a line's end, its last word ended by Rest, the next line's first word. Looked for from
    // From first and then from the page's start; From moves past the words found.
    bool holds(const QString& Run, const QString& Rest, qsizetype& From) const {
        if (Run.isEmpty()) {
            return false;
        }
        for (const qsizetype Start : {From, qsizetype{0}}) {
            int Tries = 0;
            for (qsizetype At = _letters.indexOf(Run, Start); At >= 0 && Tries < MAX_TRIES;
                 At = _letters.indexOf(Run, At + 1), ++Tries) {
                const qsizetype End = At + Run.size();
                const auto Inside = _starts.upper_bound(At);
                if (_starts.contains(At) && Inside != _starts.end() && *Inside < End &&
                    QStringView(_letters).sliced(End).startsWith(Rest) && _starts.contains(End + Rest.size())) {
                    From = End + Rest.size();
                    return true;
                }
            }
            if (Start == 0) {
                break;
            }
        }
        return false;
    }

private:
    static constexpr int MAX_TRIES = 64;
    QString _letters;
    std::set<qsizetype> _starts;
};

// The shortest run of words a PDF's plain text may hold as one that the check looks for.
constexpr qsizetype MIN_JOINED_RUN = 6;
// The fewest letters spaced out one by one that a line of the file is told by.
constexpr qsizetype MIN_SPACED_LETTERS = 4;
// The most pieces after a word that a PDF's plain text may tear it into and the check joins.
constexpr qsizetype MAX_TORN_PIECES = 12;

WordShortfall word_shortfall(const QStringList& FileParagraphs, const QString& PageText, int NamedFigures,
                             int NamedParagraphs) {
    QHash<QString, int> OnPage;
    // A note's mark the page sets close to the word after it, as Word prints it ("tilaka [1]or
    // 'tika'"), is not that word's: the file's run holds the word alone.
    static const QRegularExpression MARK_BEFORE_WORD(QStringLiteral(R"((\[\d{1,4}\])(?=\w))"),
                                                     QRegularExpression::UseUnicodePropertiesOption);
    const QString Page =
        PageText.contains(u'[') ? QString(PageText).replace(MARK_BEFORE_WORD, QStringLiteral("\\1 ")) : PageText;
    // The page's compounds ("knight-commander") beyond those the file writes whole: the ones a
    // line's end of the file broke at their hyphen, which its pieces take.
    QHash<QString, int> SpareCompounds;
    for_each_comparable_word(Page, [&OnPage, &SpareCompounds](const QString& Word) {
        ++OnPage[Word];
        if (Word.indexOf(u'-', 1) > 0) {
            ++SpareCompounds[Word];
        }
    });
    if (!SpareCompounds.isEmpty()) {
        for (const QString& Paragraph : FileParagraphs) {
            if (!Paragraph.contains(u'-')) {
                continue;
            }
            for_each_comparable_word(Paragraph, [&SpareCompounds](const QString& Word) {
                if (const auto At = SpareCompounds.find(Word); At != SpareCompounds.end()) {
                    --*At;
                }
            });
        }
    }
    WordShortfall Shortfall;
    int FiguresLeft = NamedFigures;
    int ParagraphsLeft = NamedParagraphs;
    // One example a paragraph: the two shown say where the losses are.
    bool IsParagraphShown = false;
    // The page's right-to-left letters, made at the file's first such word that the page lacks
    // as written.
    std::optional<QString> PageRightToLeft;
    // The file's runs of right-to-left letters stand on the page in their order: each is looked
    // for from where the one before it was found, then from the page's start.
    qsizetype RightToLeftFrom = 0;
    // The page's letters and figures, made at the file's first equation; the file's equations
    // stand on the page in their order, and each is looked for from where the one before it
    // was found first.
    std::optional<QString> PageLetters;
    qsizetype EquationFrom = 0;
    // The page's words run together, made at the file's first word the page lacks that may
    // be a run of its words; each run is looked for from where the one before it was found.
    std::optional<JoinedPageWords> PageJoined;
    qsizetype JoinedFrom = 0;
    bool IsLastLeftOut = false;
    // The first pieces of the paragraphs after this one that a word of this one has taken (the
    // second half of a word broken at its end, or the pieces of one torn over lines).
    qsizetype JoinedAhead = 0;
    for (qsizetype Place = 0; Place < FileParagraphs.size(); ++Place) {
        const QString& Paragraph = FileParagraphs[Place];
        if (is_equation(Paragraph)) {
            JoinedAhead = 0;
            const QString Letters = letters_and_figures(Paragraph.mid(1));
            if (Letters.isEmpty()) {
                continue;
            }
            ++Shortfall.FileEquations;
            if (!PageLetters) {
                PageLetters = letters_and_figures(Page);
            }
            qsizetype At = PageLetters->indexOf(Letters, EquationFrom);
            if (At < 0 && EquationFrom > 0) {
                At = PageLetters->indexOf(Letters);
            }
            if (At >= 0) {
                EquationFrom = At + Letters.size();
            } else if (!IsLastLeftOut) {
                ++Shortfall.MissingEquations;
                if (Shortfall.EquationExamples.size() < 2) {
                    Shortfall.EquationExamples.append(split_whitespace(Paragraph.mid(1)).join(u' '));
                }
            }
            continue;
        }
        IsLastLeftOut = false;
        IsParagraphShown = false;
        int Words = 0;
        int MissingHere = 0;
        int NumbersHere = 0;
        const QStringList Pieces = pieces_of(Paragraph);
        const qsizetype Taken = std::min(JoinedAhead, Pieces.size());
        JoinedAhead -= Taken;
        for (qsizetype Index = Taken; Index < Pieces.size(); ++Index) {
            // A list's label a PDF prints ("1.", "b)", "(iv)", "•") is the list's, not a word.
            static const QRegularExpression LABEL(QStringLiteral(
                R"(^(?:\(?(?:\d{1,3}|[a-zA-Z]|[ivxlcIVXLC]{1,5})[.)]|[\x{2022}\x{25AA}\x{25E6}\x{2023}\x{2219}\x{00B7}*\x{2013}\x{2014}-]|\x{F0B7})$)"));
            // (No label is longer than seven characters, "(xxxvi)".)
            const QString Word = Pieces[Index].size() <= 7 && LABEL.match(Pieces[Index]).hasMatch()
                                     ? QString()
                                     : comparable_word(Pieces[Index]);
            if (Word.isEmpty()) {
                continue;
            }
            ++Shortfall.FileWords;
            ++Words;
            // A typed Contents' entry ("Budget", a tab, "4") whose name is on the page: its page
            // number is the import's own Contents' to print, and takes none of the page's
            // figures from the lines after it (a List of Figures' own page numbers).
            if (MissingHere == 0 && Index > 0 && Index + 1 == Pieces.size() && Paragraph.lastIndexOf(u'\t') >= 0 &&
                QStringView(Paragraph).sliced(Paragraph.lastIndexOf(u'\t') + 1).trimmed() == Pieces[Index] &&
                is_bare_number(Word)) {
                continue;
            }
            // A word a PDF's text breaks at a line's end with a hyphen ("taki-", then "mata" on
            // the next line) is one word on the page, joined or with its hyphen kept. Where the
            // page holds both halves (a file that typed the break, as the page then shows it)
            // they are its words; where it lacks one, the word is taken joined, though its first
            // half may stand on the page elsewhere ("com-", "puting").
            if (Index + 1 == Pieces.size() && Place + 1 < FileParagraphs.size() && Pieces[Index].size() > 1 &&
                Pieces[Index].back() == u'-' && Pieces[Index].at(Pieces[Index].size() - 2).isLetterOrNumber() &&
                !is_equation(FileParagraphs[Place + 1])) {
                const QStringList Next = pieces_of(FileParagraphs[Place + 1]);
                const auto is_on_page = [&OnPage](const QString& Whole) { return OnPage.value(Whole) > 0; };
                // A compound broken at its own hyphen ("Knight-", "Commander") the page holds
                // whole, more often than the file writes it whole, is that, though its halves
                // stand alone on the page for other lines.
                const QString Compound = Next.isEmpty() ? QString() : comparable_word(Pieces[Index] + Next.front());
                if (!Next.isEmpty() && Next.front().front().isLetterOrNumber() && is_on_page(Compound) &&
                    SpareCompounds.value(Compound) > 0) {
                    --OnPage[Compound];
                    --SpareCompounds[Compound];
                    JoinedAhead = 1;
                    continue;
                }
                if (!Next.isEmpty() && Next.front().front().isLetterOrNumber() &&
                    !(is_on_page(Word) && is_on_page(comparable_word(Next.front())))) {
                    if (const QString Whole = comparable_word(Pieces[Index].chopped(1) + Next.front());
                        is_on_page(Whole)) {
                        --OnPage[Whole];
                        JoinedAhead = 1;
                        continue;
                    }
                }
            }
            // The other way round, a PDF's plain text may tear a word the page holds whole at a
            // kern ("Platf orm", "P ro p e rty"): the word and the pieces after it are the page's
            // when, run together, they make one of its words.
            // The longest such word is taken: letters spaced out one by one make shorter words
            // of the page on their way ("t h e i r" holds "the").
            // OnlyWhereLost takes a word only where a piece it joins is none of the page's
            // alone, which would be lost read on its own.
            const auto take_torn_word = [&](bool OnlyWhereLost) {
                // The pieces after the word: the rest of its line, then, torn at a line's end too,
                // where the plain text gives each piece a line, the first pieces of the lines
                // after it; each with where the word would end, in its line and after it.
                struct Following {
                    QString Piece;
                    qsizetype Last = 0;
                    qsizetype Ahead = 0;
                };
                QList<Following> After;
                const qsizetype MostFollowing = 2 * MAX_TORN_PIECES;
                for (qsizetype At = Index + 1; At < Pieces.size() && After.size() < MostFollowing; ++At) {
                    After.append({comparable_word(Pieces[At]), At, 0});
                }
                qsizetype Ahead = 0;
                for (qsizetype Line = Place + 1;
                     After.size() < MostFollowing && Line < FileParagraphs.size() && !is_equation(FileParagraphs[Line]);
                     ++Line) {
                    const QStringList Next = pieces_of(FileParagraphs[Line]);
                    for (qsizetype At = 0; At < Next.size() && After.size() < MostFollowing; ++At) {
                        After.append({comparable_word(Next[At]), Pieces.size() - 1, ++Ahead});
                    }
                }
                const auto is_on_page = [&](const QString& Joined) {
                    const auto At = OnPage.constFind(Joined);
                    return At != OnPage.cend() && *At > 0;
                };
                QStringList Wholes;
                QString Whole = Word;
                // The first piece none of the page's alone.
                qsizetype FirstLost = After.size();
                for (qsizetype At = 0; At < std::min(After.size(), MAX_TORN_PIECES); ++At) {
                    Whole += After[At].Piece;
                    Wholes.append(Whole);
                    if (FirstLost == After.size() && !After[At].Piece.isEmpty() && !is_on_page(After[At].Piece)) {
                        FirstLost = At;
                    }
                }
                // Whether the pieces from From on open with a word of the page, alone or torn.
                const auto opens_page_word = [&](qsizetype From) {
                    QString Next;
                    for (qsizetype At = From; At < After.size() && At < From + MAX_TORN_PIECES; ++At) {
                        Next += After[At].Piece;
                        if (is_on_page(Next)) {
                            return true;
                        }
                    }
                    return From >= After.size();
                };
                // (A lost piece that opens a word of the page itself, torn or not, is that word's.)
                if (OnlyWhereLost && (FirstLost == After.size() || opens_page_word(FirstLost))) {
                    return false;
                }
                // Of the words the page holds, the longest after which the pieces go on in the
                // page's words: "a re a ls o" is "are also", not "area" and two pieces left.
                qsizetype Longest = -1;
                qsizetype Chosen = -1;
                for (qsizetype Each = Wholes.size() - 1; Each >= 0 && Chosen < 0; --Each) {
                    if (is_on_page(Wholes[Each]) && (!OnlyWhereLost || FirstLost <= Each)) {
                        Longest = Longest < 0 ? Each : Longest;
                        Chosen = opens_page_word(Each + 1) ? Each : -1;
                    }
                }
                Chosen = Chosen < 0 ? Longest : Chosen;
                if (Chosen < 0) {
                    return false;
                }
                --OnPage[Wholes[Chosen]];
                Index = After[Chosen].Last;
                JoinedAhead = After[Chosen].Ahead;
                return true;
            };
            // A letter or two the page holds alone may be a word's first piece ("B ro u g ht",
            // "m a ke"): the word they make is taken first where a piece of it would be lost
            // read alone ("us a" stays two words, the page's "USA" is another's).
            if (Word.size() <= 2 && OnPage.value(Word) > 0 && Index + 1 < Pieces.size() && !is_bare_number(Word) &&
                take_torn_word(true)) {
                continue;
            }
            if (int& Count = OnPage[Word]; Count > 0) {
                --Count;
                continue;
            }
            // A note's mark a PDF's text runs into the word beside it ("State.1", "1Kano"):
            // the word is on the page, the mark stands as the note's own.
            static const QRegularExpression NOTE_MARK(QStringLiteral(R"(^(.*\D)\d{1,3}$|^\d{1,3}(\D.*)$)"),
                                                      QRegularExpression::UseUnicodePropertiesOption);
            if (const QRegularExpressionMatch Mark = NOTE_MARK.match(Word); Mark.hasMatch()) {
                const QString Bare = comparable_word(Mark.captured(1).isEmpty() ? Mark.captured(2) : Mark.captured(1));
                if (int& Count = OnPage[Bare]; !Bare.isEmpty() && Count > 0) {
                    --Count;
                    continue;
                }
            }
            // A heading's number a PDF's text runs into its first word ("2.1.Context"): the
            // page draws the number apart, or as the heading's numbering.
            static const QRegularExpression HEADING_NUMBER(QStringLiteral(R"(^\d+(?:\.\d+)*\.(\p{L}.*)$)"),
                                                           QRegularExpression::UseUnicodePropertiesOption);
            if (const QRegularExpressionMatch Number = HEADING_NUMBER.match(Word); Number.hasMatch()) {
                if (int& Count = OnPage[Number.captured(1)]; Count > 0) {
                    --Count;
                    continue;
                }
            }
            // A PDF's plain text holds a right-to-left word in the order its glyphs are drawn,
            // left to right ("םולש" for "שלום"), and may run a line of Arabic together: the
            // word is the page's when it stands there reversed, or when its letters, read
            // either way, stand among the page's right-to-left letters.
            if (std::any_of(Word.cbegin(), Word.cend(), is_right_to_left)) {
                if (int& Count = OnPage[reversed(Word)]; Count > 0) {
                    --Count;
                    continue;
                }
                const QString Letters = right_to_left_letters(Word);
                if (!PageRightToLeft) {
                    PageRightToLeft = right_to_left_letters(Page);
                }
                if (Letters.size() >= MIN_RUN_LETTERS) {
                    qsizetype At = -1;
                    for (const QString& Run : {reversed(Letters), Letters}) {
                        At = PageRightToLeft->indexOf(Run, RightToLeftFrom);
                        if (At < 0 && RightToLeftFrom > 0) {
                            At = PageRightToLeft->indexOf(Run);
                        }
                        if (At >= 0) {
                            RightToLeftFrom = At + Run.size();
                            break;
                        }
                    }
                    if (At >= 0) {
                        continue;
                    }
                }
            }
            const bool IsNumber = is_bare_number(Word);
            if (const QString Run = IsNumber ? QString() : letters_and_figures(Word); Run.size() >= MIN_JOINED_RUN) {
                if (!PageJoined) {
                    PageJoined.emplace(Page);
                }
                // A run broken with a hyphen at the line's end goes on in the next line's first
                // word, which is then the run's.
                const bool IsBroken = Index + 1 == Pieces.size() && Place + 1 < FileParagraphs.size() &&
                                      Pieces[Index].endsWith(u'-') && !is_equation(FileParagraphs[Place + 1]);
                const QStringList Next = IsBroken ? pieces_of(FileParagraphs[Place + 1]) : QStringList();
                const QString Rest = Next.isEmpty() ? QString() : letters_and_figures(Next.front());
                if (!Rest.isEmpty() && PageJoined->holds(Run, Rest, JoinedFrom)) {
                    JoinedAhead = 1;
                    continue;
                }
                if (PageJoined->holds(Run, QString(), JoinedFrom)) {
                    continue;
                }
            }
            // A figure torn from the word it runs into on the page ("5" "년만기", "10" "km") is
            // that word's; one before another figure stays its own.
            const bool IsBeforeItsWord = IsNumber && Index + 1 < Pieces.size() && !Pieces[Index + 1].isEmpty() &&
                                         Pieces[Index + 1].front().isLetter();
            if ((!IsNumber || IsBeforeItsWord) && take_torn_word(false)) {
                continue;
            }
            if (FiguresLeft > 0 && IsNumber) {
                --FiguresLeft;
                continue;
            }
            ++Shortfall.Missing;
            const int Numeral = is_numeral(Word) ? 1 : 0;
            Shortfall.MissingNumbers += Numeral;
            NumbersHere += Numeral;
            ++MissingHere;
            if (Shortfall.Examples.size() < 2 && !IsParagraphShown) {
                Shortfall.Examples.append(Pieces.size() <= 8 ? joined_pieces(Pieces) : words_around(Pieces, Index));
                IsParagraphShown = true;
            }
        }
        // A paragraph the plan names as left out is told already, all of it.
        if (MissingHere > 0 && MissingHere == Words && ParagraphsLeft > 0) {
            --ParagraphsLeft;
            IsLastLeftOut = true;
            Shortfall.Missing -= MissingHere;
            Shortfall.MissingNumbers -= NumbersHere;
            if (IsParagraphShown) {
                Shortfall.Examples.removeLast();
            }
        }
    }
    return Shortfall;
}

QString word_shortfall_note(const WordShortfall& Shortfall, bool IsEveryWordHeld) {
    // A number or two, or a thousandth of a long file, is the noise of any two readings: a
    // Contents' page numbers, the labels Word draws for a list, a page number typed in a box.
    // On a page that holds every word, a word of the writer's (a line of a header, say) is
    // told however few; one that holds the lines picked by their look is let off a word or two.
    const bool IsNoise = Shortfall.Missing <= std::max(2, Shortfall.FileWords / 1000) &&
                         (Shortfall.Missing == Shortfall.MissingNumbers || !IsEveryWordHeld);
    // What is not on the page, a sentence for the words and one for the equations, and one
    // word for the writer to check them.
    QStringList Told;
    const bool IsWordTold = Shortfall.Missing > 0 && !IsNoise;
    if (IsWordTold && Shortfall.Missing == 1) {
        const QStringList Quoted = quoted(Shortfall.Examples);
        Told.append(QStringLiteral("1 word of the file is not on the page") +
                    (Quoted.isEmpty() ? QString() : QStringLiteral(", in ") + Quoted.first()));
    } else if (IsWordTold) {
        const QStringList Quoted = quoted(Shortfall.Examples);
        Told.append(
            QString::number(Shortfall.Missing) + QStringLiteral(" words of the file are not on the page") +
            (Quoted.isEmpty() ? QString() : QStringLiteral(", among them ") + Quoted.join(QStringLiteral(" and "))));
    }
    if (Shortfall.MissingEquations > 0) {
        const QStringList Quoted = quoted(Shortfall.EquationExamples);
        const QString Shown = Quoted.join(QStringLiteral(" and "));
        if (Shortfall.MissingEquations == 1) {
            Told.append(QStringLiteral("1 equation of the file is not on the page") +
                        (Quoted.isEmpty() ? QString() : QStringLiteral(": ") + Shown));
        } else {
            Told.append(QString::number(Shortfall.MissingEquations) +
                        QStringLiteral(" equations of the file are not on the page") +
                        (Quoted.isEmpty()                             ? QString()
                         : Shortfall.MissingEquations > Quoted.size() ? QStringLiteral(", among them ") + Shown
                                                                      : QStringLiteral(": ") + Shown));
        }
    }
    if (Told.isEmpty()) {
        return QString();
    }
    return checked_note(Told.join(QStringLiteral(". ")),
                        Told.size() == 1 && (IsWordTold ? Shortfall.Missing : Shortfall.MissingEquations) == 1);
}

namespace {

// Whether Words, page numbers ("#") aside, are pieces of a running line (Pieces, its columns
// and parts, each as its words without page numbers) one after another, each piece whole:
// the line the page keeps in parts, read as one line from the file. Figures alone are none.
bool is_made_of_pieces(const QList<QStringList>& Pieces, const QStringList& Words) {
    QStringList Kept;
    for (const QString& Word : Words) {
        if (Word != u"#") {
            Kept.append(Word);
        }
    }
    qsizetype At = 0;
    for (const QStringList& Piece : Pieces) {
        if (At < Kept.size() && !Piece.isEmpty() && Piece.size() <= Kept.size() - At &&
            std::equal(Piece.cbegin(), Piece.cend(), Kept.cbegin() + At)) {
            At += Piece.size();
        }
    }
    return !Kept.isEmpty() && At == Kept.size();
}

}  // namespace

QStringList without_running_lines(const QStringList& FileParagraphs, const QStringList& RunningLines) {
    // A running line stands once in the page's header or footer, its page number a field,
    // however many pages of the file print it; its paragraphs stand in it one after another,
    // its columns (tabs) and its lines parted by any white space.
    static const QRegularExpression NUMBERS(QStringLiteral(R"(\{pages?\}|\d+)"));
    // Any white space, the no-break spaces a PDF's running line is kept with too.
    static const QRegularExpression SPACES(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    const auto shape = [](const QString& Line) {
        return u' ' +
               fold_case(trim_unicode(Line))
                   .replace(NUMBERS, QStringLiteral("#"))
                   .replace(SPACES, QStringLiteral(" ")) +
               u' ';
    };
    // A page field prints its number where it stands, close to the words or the mark before
    // it ("Safeassign1", "III-15", "49/49"), where the line read from the file sets its
    // "{page}" apart: such a line stands in the file either way.
    static const QRegularExpression SPACED_FIELD(QStringLiteral(R"(\s*(\{pages?\})\s*)"));
    static const QRegularExpression FIELD_AFTER_MARK(QStringLiteral(R"((?<=[^\s\w])\s+(\{pages?\}))"),
                                                     QRegularExpression::UseUnicodePropertiesOption);
    QStringList Running;
    qsizetype Longest = 0;
    for (const QString& Line : RunningLines) {
        if (trim_unicode(Line).isEmpty()) {
            continue;
        }
        Running.append(shape(Line));
        if (Line.contains(SPACED_FIELD)) {
            Running.append(shape(QString(Line).replace(SPACED_FIELD, QStringLiteral("\\1"))));
            Running.append(shape(QString(Line).replace(FIELD_AFTER_MARK, QStringLiteral("\\1"))));
        }
        for (const QString& Shape : Running) {
            Longest = std::max(Longest, Shape.size());
        }
    }
    if (Running.isEmpty()) {
        return FileParagraphs;
    }
    // An equation stands in a running line as Word writes it: its letters and figures are there.
    QString RunningLetters;
    if (std::any_of(FileParagraphs.cbegin(), FileParagraphs.cend(), is_equation)) {
        RunningLetters = letters_and_figures(RunningLines.join(u'\n'));
    }
    // The characters of a paragraph that stay in its shape, one or more each: neither white
    // space, nor a figure or a "{page}"'s letter. A paragraph of more than a running line
    // holds stands in none, and is not shaped.
    const auto is_longer_than_running = [Longest](const QString& Paragraph) {
        qsizetype Kept = 2;
        for (const QChar Character : Paragraph) {
            if (!is_unicode_space(Character) && !(Character >= u'0' && Character <= u'9') &&
                !QStringView(u"{pages}").contains(Character) && ++Kept > Longest) {
                return true;
            }
        }
        return false;
    };
    // Each running line's columns and parts (apart by a tab or by two spaces or more), each as
    // its words without page numbers.
    static const QRegularExpression PIECE_GAP(QStringLiteral(R"(\t|\s{2,})"));
    QList<QList<QStringList>> RunningPieces;
    for (const QString& Line : RunningLines) {
        QList<QStringList> Pieces;
        for (const QString& Piece : Line.split(PIECE_GAP, Qt::SkipEmptyParts)) {
            QStringList Words = shape(Piece).split(u' ', Qt::SkipEmptyParts);
            Words.removeAll(QStringLiteral("#"));
            if (!Words.isEmpty()) {
                Pieces.append(Words);
            }
        }
        if (Pieces.size() > 1) {
            RunningPieces.append(Pieces);
        }
    }
    QStringList Paragraphs = FileParagraphs;
    Paragraphs.removeIf([&](const QString& Paragraph) {
        if (is_equation(Paragraph)) {
            const QString Letters = letters_and_figures(Paragraph.mid(1));
            return !Letters.isEmpty() && RunningLetters.contains(Letters);
        }
        if (is_longer_than_running(Paragraph)) {
            return false;
        }
        const QString Shape = shape(Paragraph);
        if (Shape.size() > 2 && std::any_of(Running.cbegin(), Running.cend(),
                                            [&Shape](const QString& Line) { return Line.contains(Shape); })) {
            return true;
        }
        const QStringList Words = Shape.split(u' ', Qt::SkipEmptyParts);
        // A running line the page keeps in parts (its page number read as a column of its own,
        // a part of its words as a line of their own) holds the file's line made of them.
        if (std::any_of(RunningPieces.cbegin(), RunningPieces.cend(),
                        [&Words](const QList<QStringList>& Pieces) { return is_made_of_pieces(Pieces, Words); })) {
            return true;
        }
        // A running line set with its letters spaced out ("W H I T E  P A P E R  /  2"), which the
        // plain text reads a letter a word, stands in the page's by its letters.
        if (Words.size() < MIN_SPACED_LETTERS ||
            !std::all_of(Words.cbegin(), Words.cend(), [](const QString& Word) { return Word.size() == 1; })) {
            return false;
        }
        const QString Letters = Words.join(QString());
        return std::any_of(Running.cbegin(), Running.cend(),
                           [&Letters](const QString& Line) { return QString(Line).remove(u' ').contains(Letters); });
    });
    return Paragraphs;
}

QStringList running_lines_of(const ImportedProposal& Imported) {
    return QStringList{Imported.HeaderText, Imported.FooterText} + Imported.RepeatedLines;
}

void note_import_word_shortfall(ImportPlan& Plan, const QStringList& FileParagraphs, const QString& PageText,
                                const QStringList& RunningLines, const QStringList& FileHeaderLines,
                                const QStringList& FileFooterLines) {
    QStringList Paragraphs = without_running_lines(FileParagraphs, RunningLines);
    // A file landed as written holds every word on the page. A donor's form keeps the donor's
    // lines (its headings, questions and guidance) but for the answers and guidance it names
    // as left out, and fills its placeholders. An outline and a rewrite build their pages
    // anew under the file's headings: those must all be there.
    int NamedParagraphs = 0;
    const bool IsBuiltAnew = Plan.Kind == KIND_OUTLINE || (Plan.Kind != KIND_TEMPLATE && !plan_keeps_as_written(Plan));
    if (Plan.Kind == KIND_TEMPLATE || IsBuiltAnew) {
        for (QString& Paragraph : Paragraphs) {
            if (!is_equation(Paragraph)) {
                Paragraph = without_placeholders(Paragraph);
            }
        }
    }
    if (Plan.Kind == KIND_TEMPLATE) {
        NamedParagraphs = named_paragraphs(Plan);
    } else if (IsBuiltAnew) {
        // The file's cover is built anew too: its lines before the first heading the plan
        // has a row for are not held.
        const auto First = std::find_if(Plan.Items.cbegin(), Plan.Items.cend(),
                                        [](const PlanItem& Item) { return !words_of(Item.Heading).isEmpty(); });
        if (First != Plan.Items.cend()) {
            const QStringList Heading = words_of(First->Heading);
            const auto Opening = std::find_if(Paragraphs.cbegin(), Paragraphs.cend(), [&](const QString& Paragraph) {
                const QStringList Words = words_of(Paragraph);
                return Words.size() >= Heading.size() && Words.mid(Words.size() - Heading.size()) == Heading;
            });
            if (Opening != Paragraphs.cend()) {
                Paragraphs.erase(Paragraphs.cbegin(), Opening);
            }
        }
        Paragraphs.removeIf(
            [](const QString& Paragraph) { return is_equation(Paragraph) || !reads_as_heading_line(Paragraph); });
    }
    const bool IsEveryWordHeld = Plan.Kind != KIND_TEMPLATE && !IsBuiltAnew;
    // The page keeps one header and one footer for all its pages: the lines of the file's
    // other ones (a later section's, a first page's own) that it lacks are told as theirs,
    // apart from the body's words.
    QStringList Others;
    if (IsEveryWordHeld && (!FileHeaderLines.isEmpty() || !FileFooterLines.isEmpty())) {
        const QStringList Body = without_running_lines(Paragraphs, FileHeaderLines + FileFooterLines);
        if (Body.size() < Paragraphs.size()) {
            qsizetype At = 0;
            for (const QString& Paragraph : std::as_const(Paragraphs)) {
                if (At < Body.size() && Body.at(At) == Paragraph) {
                    ++At;
                } else {
                    Others.append(Paragraph);
                }
            }
            Paragraphs = Body;
        }
    }
    const WordShortfall Shortfall = word_shortfall(Paragraphs, PageText, named_figures(Plan), NamedParagraphs);
    if (const QString Note = word_shortfall_note(Shortfall, IsEveryWordHeld); !Note.isEmpty()) {
        Plan.Notes.append(Note);
    }
    if (!Others.isEmpty()) {
        // Their words after the body's, so that a word the body's lines took from the page is
        // not found again for them.
        const WordShortfall WithOthers =
            word_shortfall(Paragraphs + Others, PageText, named_figures(Plan), NamedParagraphs);
        const QString Told = running_lines_note(WithOthers.Missing - Shortfall.Missing,
                                                WithOthers.MissingNumbers - Shortfall.MissingNumbers, Others, PageText,
                                                FileHeaderLines, FileFooterLines);
        if (!Told.isEmpty()) {
            Plan.Notes.append(Told);
        }
    }
}
