// The readers measured against pandoc: reader_check [options] <file or folder>...
//
// Each .docx, .rtf and .doc is read twice: through the import as the maker runs it
// (analyse_import, then prepare_import with the kind it guessed, as the maker lands it), and
// through "pandoc -t json" (a .doc through the DOCX LibreOffice makes of it, since pandoc
// reads no .doc). Ours is the import's reading (its blocks: what the maker keeps as the
// original and plans from; a cell's content walked as the page shows it), and the headings
// of the landed document. Both readings are cut into the same items: headings with their
// level, paragraphs, list items with their depth, table cells with their depth of tables,
// notes, pictures and words. For each file it prints what pandoc's reading has that ours
// lacks and what ours adds, then one summary line; it ends non-zero when a loss is a fault.
// What ours adds is told, never a fault. Beside pandoc's differences it prints the import's
// own word count (its plain second reading of the file against the landed page): how many
// of the file's words the page lacks, and whether the import's report tells them.
//
// Not every difference is a fault: the agreed ones are written down with a reason each
// (reader_check_agreed.txt, --agreed). A document from scripts/make_test_documents.py has a
// "<stem>.shapes.json" beside it naming the texts of each of its shapes; those texts must
// land too (pandoc does not read every shape), and a loss in a shape listed in the known
// faults (reader_check_known_faults.txt, --known-faults) is counted as known, not as a new
// fault, until the line is taken out.
//
// Every file is read in a child process of its own (reader_check --read <file>), so a crash
// or a hang is counted for that file and the run goes on.
//
// Options: --agreed FILE, --known-faults FILE, --jobs N (files read at once, 4),
// --timeout S (seconds one reading may take, 300), --kind proposal|template|outline (read
// every file as that kind instead of the guessed one), --quiet (only files with a fault),
// --built-in (old Word and RTF files read by the program's own readers, no converter).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/import_kinds.h"
#include "services/import/doc/word97_reader.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/package/docx_package.h"
#include "services/profile/import_section_map.h"
#include "utils/text_utils.h"

namespace {

const QString HEADING = QStringLiteral("heading");
const QString PARAGRAPH = QStringLiteral("paragraph");
const QString LIST_ITEM = QStringLiteral("list item");
const QString CELL = QStringLiteral("cell");
const QString NOTE = QStringLiteral("note");
const QString PICTURE = QStringLiteral("picture");
const QString MATH = QStringLiteral("math");

// The differences the agreed list may name; any other name in it is refused.
const QStringList AGREEABLE = {
    QStringLiteral("picture-alt-text"),          QStringLiteral("math"),
    QStringLiteral("paragraph-read-as-heading"), QStringLiteral("paragraph-read-as-list-item"),
    QStringLiteral("contents-heading"),          QStringLiteral("tracked-deletion"),
    QStringLiteral("list-continuation"),         QStringLiteral("code-lines"),
    QStringLiteral("list-read-as-outline"),      QStringLiteral("rtf-nested-cells"),
    QStringLiteral("symbol-font-codes"),         QStringLiteral("rtf-nonesttables"),
    QStringLiteral("page-count-field"),          QStringLiteral("rtf-list-labels"),
    QStringLiteral("built-in-nested-cells"),     QStringLiteral("rtf-list-before-table"),
    QStringLiteral("rtf-unicode-fallback"),      QStringLiteral("section-number-title"),
    QStringLiteral("table-description")};

// One unit of a reading. Level is a heading's level, a list item's depth or a cell's depth
// of tables (1 for a cell of an outermost table); 0 otherwise.
struct Item {
    QString Kind{};
    QString Text{};
    int Level = 0;
    // Pandoc's only: a paragraph of a list item after its first (Word draws it without a mark).
    bool IsContinuation = false;
    // Pandoc's only: a code block, which pandoc makes of a run of paragraphs in a code style.
    bool IsCode = false;
    // Pandoc's only: a line of a table's caption.
    bool IsTableCaption = false;
};

struct Reading {
    QList<Item> Items{};
    QList<Item> LandedHeadings{};  // ours only: the headings of the landed document
    QString LandedText{};          // ours only, for a donor template: the landed document's text
    QStringList TakenOut{};        // ours only: what the build says it left out, "kind count"
    QString Error{};               // the import's refusal in its own words, or why pandoc failed
    QString ReadAs{};              // the kind the import took the file for
    QString Converter{};           // which reader of ours read it
    int PicturesTold = 0;          // ours only: pictures the import names as left out
    // Ours only: the import's own word count, where the file has a plain reading: the file's
    // words, those the landed page lacks, and the report's note of them (none when untold).
    int FileWords = -1;
    int MissingWords = 0;
    QString WordNote{};
    QStringList MissingExamples{};  // a few of the missing words, in their text
    // Ours only, for a file read as a donor's form or an outline: whether the import's word
    // count ran on that road's own page, and its note there (none when it tells nothing).
    bool IsRoadChecked = false;
    QString RoadNote{};
};

// ---- text

QString normalised(QString Text) {
    Text = Text.normalized(QString::NormalizationForm_C);
    for (QChar& Character : Text) {
        const char16_t Code = Character.unicode();
        if (Code == 0x2018 || Code == 0x2019) {
            Character = u'\'';
        } else if (Code == 0x201C || Code == 0x201D) {
            Character = u'"';
        }
    }
    Text.remove(QChar(0x200B)).remove(QChar(0xFEFF)).remove(QChar(0x00AD)).remove(QChar(0xFFFC));
    Text.remove(QChar(0x200E)).remove(QChar(0x200F));
    return collapse_whitespace(Text);
}

// A note's mark stands on our page where Word draws it, against the next word when the
// reference comes before it ("a [1]powerful way"): that word is still the file's own.
QString marks_apart(const QString& Text) {
    static const QRegularExpression MARK_BEFORE_WORD(QStringLiteral(R"((\[\d{1,4}\])(?=\w))"),
                                                     QRegularExpression::UseUnicodePropertiesOption);
    return QString(Text).replace(MARK_BEFORE_WORD, QStringLiteral("\\1 "));
}

// The key two readings are matched on: the normalised text without a leading number or
// bullet (Word's numbering is written by one reader and not by the other).
// Kept once worked out: the matching asks it of every pair of items, and a long list (a
// numbering test of thousands of items) would take minutes.
QString key_of(const QString& Text) {
    static const QRegularExpression LEADING(
        QStringLiteral(R"(^(?:\(?\d+(?:\.\d+)*[.)]|\d+(?:\.\d+)+|[A-Za-z][.)]|[ivxIVX]+[.)]|[•▪◦·\-–—*o])\s+)"));
    thread_local QHash<QString, QString> Known;
    if (const auto Found = Known.constFind(Text); Found != Known.cend()) {
        return *Found;
    }
    QString Key = normalised(Text);
    Key.remove(LEADING);
    return *Known.insert(Text, fold_case(Key));
}

// True when Theirs is Ours with characters dropped, each right after a character beyond ASCII
// (one an RTF writer escapes).
bool is_ours_less_a_character_after_each_escape(const QString& OursText, const QString& TheirsText) {
    const QString Our = collapse_whitespace(OursText.normalized(QString::NormalizationForm_C));
    const QString Their = collapse_whitespace(TheirsText.normalized(QString::NormalizationForm_C));
    if (Their.size() >= Our.size() || Our.size() - Their.size() > Our.size() / 2) {
        return false;
    }
    // Reachable[J]: Their's first J characters are Our's read so far, less some dropped.
    std::vector<char> Reachable(static_cast<size_t>(Their.size() + 1), 0);
    Reachable[0] = 1;
    for (qsizetype OurAt = 0; OurAt < Our.size(); ++OurAt) {
        const bool MayDrop = OurAt > 0 && Our[OurAt - 1].unicode() > 127;
        std::vector<char> Next(Reachable.size(), 0);
        for (qsizetype At = 0; At <= Their.size(); ++At) {
            if (Reachable[static_cast<size_t>(At)] == 0) {
                continue;
            }
            if (MayDrop) {
                Next[static_cast<size_t>(At)] = 1;
            }
            if (At < Their.size() && Our[OurAt] == Their[At]) {
                Next[static_cast<size_t>(At + 1)] = 1;
            }
        }
        Reachable.swap(Next);
    }
    return Reachable[static_cast<size_t>(Their.size())] != 0;
}

// The words of Text: runs between white space, without the punctuation at their ends.
QStringList words_of(const QString& Text) {
    QStringList Words;
    for (QString Word : split_whitespace(normalised(Text))) {
        qsizetype Start = 0;
        qsizetype End = Word.size();
        const auto IsEdge = [](QChar Character) {
            return Character.isPunct() || Character.isSymbol() || Character.category() == QChar::Other_Format;
        };
        while (Start < End && IsEdge(Word[Start])) {
            ++Start;
        }
        while (End > Start && IsEdge(Word[End - 1])) {
            --End;
        }
        if (End > Start) {
            Words << Word.mid(Start, End - Start);
        }
    }
    return Words;
}

QString shortened(const QString& Text, qsizetype Length = 70) {
    const QString Flat = normalised(Text);
    return Flat.size() <= Length ? Flat : Flat.left(Length - 1) + QChar(0x2026);
}

// ---- pandoc's reading

class PandocWalk {
public:
    QList<Item> Items;

    void blocks(const QJsonArray& Blocks, int ListDepth, int CellDepth, QStringList* CellText) {
        for (const QJsonValue& Value : Blocks) {
            block(Value.toObject(), ListDepth, CellDepth, CellText);
        }
    }

    void meta(const QJsonObject& Meta) {
        // The paragraphs pandoc takes out of a Word body into the metadata (the author and
        // date of the file's properties are no text of the body).
        for (const QString& Name : {QStringLiteral("title"), QStringLiteral("subtitle"), QStringLiteral("abstract")}) {
            if (Meta.contains(Name)) {
                meta_value(Meta.value(Name).toObject());
            }
        }
    }

private:
    void meta_value(const QJsonObject& Value) {
        const QString Type = Value.value(u"t").toString();
        if (Type == u"MetaInlines") {
            add(PARAGRAPH, inlines(Value.value(u"c").toArray()), 0);
        } else if (Type == u"MetaBlocks") {
            blocks(Value.value(u"c").toArray(), 0, 0, nullptr);
        } else if (Type == u"MetaList") {
            for (const QJsonValue& Entry : Value.value(u"c").toArray()) {
                meta_value(Entry.toObject());
            }
        } else if (Type == u"MetaString") {
            add(PARAGRAPH, Value.value(u"c").toString(), 0);
        }
    }

    void add(const QString& Kind, const QString& Text, int Level) {
        if (!normalised(Text).isEmpty() || Kind == PICTURE) {
            Items.append(Item{Kind, Text, Level, _is_continuation && Kind == LIST_ITEM});
        }
    }

    bool _is_continuation = false;

    void text_block(const QString& Text, int ListDepth, QStringList* CellText) {
        if (CellText != nullptr) {
            CellText->append(Text);
        } else if (ListDepth > 0) {
            add(LIST_ITEM, Text, ListDepth);
        } else {
            add(PARAGRAPH, Text, 0);
        }
    }

    void block(const QJsonObject& Block, int ListDepth, int CellDepth, QStringList* CellText) {
        const QString Type = Block.value(u"t").toString();
        const QJsonValue Content = Block.value(u"c");
        if (Type == u"Para" || Type == u"Plain") {
            text_block(inlines(Content.toArray()), ListDepth, CellText);
        } else if (Type == u"LineBlock") {
            for (const QJsonValue& Line : Content.toArray()) {
                text_block(inlines(Line.toArray()), ListDepth, CellText);
            }
        } else if (Type == u"CodeBlock") {
            const qsizetype Before = Items.size();
            text_block(Content.toArray().at(1).toString(), ListDepth, CellText);
            if (Items.size() > Before) {
                Items.last().IsCode = true;
            }
        } else if (Type == u"Header") {
            const QString Text = inlines(Content.toArray().at(2).toArray());
            if (CellText != nullptr) {
                CellText->append(Text);
            } else {
                add(HEADING, Text, Content.toArray().at(0).toInt());
            }
        } else if (Type == u"BulletList" || Type == u"OrderedList") {
            // A bullet list is its items; an ordered one its attributes, then its items.
            const QJsonArray Entries = Type == u"BulletList" ? Content.toArray() : Content.toArray().at(1).toArray();
            const bool WasContinuation = _is_continuation;
            for (const QJsonValue& Entry : Entries) {
                const QJsonArray Parts = Entry.toArray();
                for (qsizetype Index = 0; Index < Parts.size(); ++Index) {
                    _is_continuation = Index > 0;
                    block(Parts.at(Index).toObject(), ListDepth + 1, CellDepth, CellText);
                }
            }
            _is_continuation = WasContinuation;
        } else if (Type == u"DefinitionList") {
            for (const QJsonValue& Entry : Content.toArray()) {
                text_block(inlines(Entry.toArray().at(0).toArray()), ListDepth, CellText);
                for (const QJsonValue& Definition : Entry.toArray().at(1).toArray()) {
                    blocks(Definition.toArray(), ListDepth, CellDepth, CellText);
                }
            }
        } else if (Type == u"BlockQuote") {
            blocks(Content.toArray(), ListDepth, CellDepth, CellText);
        } else if (Type == u"Div") {
            blocks(Content.toArray().at(1).toArray(), ListDepth, CellDepth, CellText);
        } else if (Type == u"Table") {
            table(Content.toArray(), CellDepth + 1);
        }
    }

    void rows(const QJsonArray& Rows, int Depth) {
        for (const QJsonValue& Row : Rows) {
            for (const QJsonValue& Cell : Row.toArray().at(1).toArray()) {
                QStringList Text;
                blocks(Cell.toArray().at(4).toArray(), 0, Depth, &Text);
                add(CELL, Text.join(u' '), Depth);
            }
        }
    }

    // Table: attributes, caption, column specs, head, bodies, foot.
    void table(const QJsonArray& Table, int Depth) {
        const qsizetype Before = Items.size();
        blocks(Table.at(1).toArray().at(1).toArray(), 0, 0, nullptr);
        for (qsizetype At = Before; At < Items.size(); ++At) {
            Items[At].IsTableCaption = true;
        }
        rows(Table.at(3).toArray().at(1).toArray(), Depth);
        for (const QJsonValue& Body : Table.at(4).toArray()) {
            rows(Body.toArray().at(2).toArray(), Depth);
            rows(Body.toArray().at(3).toArray(), Depth);
        }
        rows(Table.at(5).toArray().at(1).toArray(), Depth);
    }

    QString inlines(const QJsonArray& Inlines) {
        QString Text;
        for (const QJsonValue& Value : Inlines) {
            const QJsonObject Inline = Value.toObject();
            const QString Type = Inline.value(u"t").toString();
            const QJsonValue Content = Inline.value(u"c");
            if (Type == u"Str") {
                Text += Content.toString();
            } else if (Type == u"Space" || Type == u"SoftBreak" || Type == u"LineBreak") {
                Text += u' ';
            } else if (Type == u"Emph" || Type == u"Strong" || Type == u"Underline" || Type == u"Strikeout" ||
                       Type == u"Superscript" || Type == u"Subscript" || Type == u"SmallCaps") {
                Text += inlines(Content.toArray());
            } else if (Type == u"Quoted" || Type == u"Cite" || Type == u"Span" || Type == u"Link") {
                Text += inlines(Content.toArray().at(1).toArray());
            } else if (Type == u"Code") {
                Text += Content.toArray().at(1).toString();
            } else if (Type == u"Math") {
                add(MATH, Content.toArray().at(1).toString(), 0);
            } else if (Type == u"Image") {
                // The picture's alt text is kept with it, not in the paragraph's words.
                Items.append(Item{PICTURE, inlines(Content.toArray().at(1).toArray()), 0});
            } else if (Type == u"Note") {
                PandocWalk Note;
                Note.blocks(Content.toArray(), 0, 0, nullptr);
                QStringList Parts;
                for (const Item& Part : std::as_const(Note.Items)) {
                    if (Part.Kind == PICTURE || Part.Kind == MATH) {
                        Items.append(Part);
                    } else {
                        Parts << Part.Text;
                    }
                }
                add(NOTE, Parts.join(u' '), 0);
            }
        }
        return Text;
    }
};

// ---- our landed reading

class LandedWalk {
public:
    QList<Item> Items;

    void frame(QTextFrame* Frame, int Depth) {
        for (auto Child = Frame->begin(); !Child.atEnd(); ++Child) {
            if (QTextFrame* Inner = Child.currentFrame()) {
                if (auto* Table = qobject_cast<QTextTable*>(Inner)) {
                    table(Table, Depth + 1);
                } else {
                    frame(Inner, Depth);
                }
            } else {
                block(Child.currentBlock());
            }
        }
    }

private:
    void table(QTextTable* Table, int Depth) {
        for (int Row = 0; Row < Table->rows(); ++Row) {
            for (int Column = 0; Column < Table->columns(); ++Column) {
                const QTextTableCell Cell = Table->cellAt(Row, Column);
                if (Cell.row() != Row || Cell.column() != Column) {
                    continue;  // a spanned position
                }
                QStringList Text;
                for (auto Child = Cell.begin(); !Child.atEnd(); ++Child) {
                    if (QTextFrame* Inner = Child.currentFrame()) {
                        LandedWalk Nested;
                        if (auto* NestedTable = qobject_cast<QTextTable*>(Inner)) {
                            Nested.table(NestedTable, Depth + 1);
                        } else {
                            Nested.frame(Inner, Depth);
                        }
                        Items.append(Nested.Items);
                    } else {
                        pictures(Child.currentBlock());
                        Text << Child.currentBlock().text();
                    }
                }
                const QString Joined = Text.join(u' ');
                if (!normalised(Joined).isEmpty()) {
                    Items.append(Item{CELL, Joined, Depth});
                }
            }
        }
    }

    void pictures(const QTextBlock& Block) {
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            if (Fragment.fragment().charFormat().isImageFormat()) {
                Items.append(Item{PICTURE, QString(), 0});
            }
        }
    }

    void block(const QTextBlock& Block) {
        pictures(Block);
        const QString Text = marks_apart(Block.text());
        if (normalised(Text).isEmpty()) {
            return;
        }
        static const QRegularExpression NOTE_LINE(QStringLiteral(R"(^Note \d+: )"));
        if (const int Level = Block.blockFormat().headingLevel(); Level > 0) {
            Items.append(Item{HEADING, Text, Level});
        } else if (const QTextList* List = Block.textList()) {
            Items.append(Item{LIST_ITEM, Text, std::max(1, List->format().indent())});
        } else if (const QRegularExpressionMatch Note = NOTE_LINE.match(normalised(Text)); Note.hasMatch()) {
            Items.append(Item{NOTE, normalised(Text).mid(Note.capturedLength()), 0});
        } else {
            Items.append(Item{PARAGRAPH, Text, 0});
        }
    }
};

// The numbers the page count fields (NUMPAGES, SECTIONPAGES) of an old Word file's main text
// show; none when it cannot be read.
QStringList page_count_results(const QString& Path) {
    QStringList Counts;
    try {
        const QString Text = read_word97_text(Path);
        for (qsizetype Begin = Text.indexOf(FIELD_BEGIN); Begin >= 0; Begin = Text.indexOf(FIELD_BEGIN, Begin + 1)) {
            const qsizetype Separate = Text.indexOf(FIELD_SEPARATE, Begin);
            const qsizetype End = Text.indexOf(FIELD_END, Begin);
            if (Separate < 0 || End < Separate) {
                continue;
            }
            const QString Code = Text.mid(Begin + 1, Separate - Begin - 1).trimmed().section(u' ', 0, 0).toUpper();
            const QString Shown = Text.mid(Separate + 1, End - Separate - 1).trimmed();
            static const QRegularExpression DIGITS(QStringLiteral("^[0-9]{1,5}$"));
            if ((Code == u"NUMPAGES" || Code == u"SECTIONPAGES") && DIGITS.match(Shown).hasMatch()) {
                Counts << Shown;
            }
        }
    } catch (const std::exception&) {
        Counts.clear();
    }
    Counts.removeDuplicates();
    return Counts;
}

// The import's own reading, from its blocks: what the maker keeps as the original and
// plans the new proposal from.
QList<Item> block_items(const QList<proposal_import::Block>& Blocks) {
    static const QRegularExpression NOTE_LINE(QStringLiteral(R"(^Note \d+: )"));
    QList<Item> Items;
    for (const proposal_import::Block& Block : Blocks) {
        if (Block.Kind == u"image") {
            Items.append(Item{PICTURE, QString(), 0});
        }
        for (qsizetype Picture = 1; Picture < Block.Images.size(); ++Picture) {
            Items.append(Item{PICTURE, QString(), 0});
        }
        if (Block.Kind == u"table") {
            for (const QStringList& Row : Block.Rows) {
                for (const QString& Cell : Row) {
                    // A cell is inline HTML; what it holds beyond text is walked as the page is.
                    QTextDocument Document;
                    Document.setHtml(QStringLiteral("<table><tr><td>") + Cell + QStringLiteral("</td></tr></table>"));
                    LandedWalk Walk;
                    Walk.frame(Document.rootFrame(), 0);
                    if (Walk.Items.isEmpty() && !normalised(Cell).isEmpty() && !Cell.contains(u'<')) {
                        Walk.Items.append(Item{CELL, Cell, 1});
                    }
                    Items.append(Walk.Items);
                }
            }
            continue;
        }
        const QString Text = marks_apart(Block.PlainText);
        if (normalised(Text).isEmpty()) {
            continue;
        }
        if (Block.Kind == u"heading") {
            Items.append(Item{HEADING, Text, Block.Level});
        } else if (Block.Kind == u"bullet" || Block.Kind == u"number") {
            Items.append(Item{LIST_ITEM, Text, std::max(1, Block.ListLevel)});
        } else if (const QRegularExpressionMatch Note = NOTE_LINE.match(normalised(Text)); Note.hasMatch()) {
            Items.append(Item{NOTE, normalised(Text).mid(Note.capturedLength()), 0});
        } else {
            Items.append(Item{PARAGRAPH, Text, 0});
        }
    }
    return Items;
}

QJsonArray items_json(const QList<Item>& Items) {
    QJsonArray Out;
    for (const Item& Entry : Items) {
        Out.append(QJsonObject{{"k", Entry.Kind}, {"t", Entry.Text}, {"l", Entry.Level}});
    }
    return Out;
}

QList<Item> items_from(const QJsonArray& Array) {
    QList<Item> Items;
    for (const QJsonValue& Value : Array) {
        const QJsonObject Entry = Value.toObject();
        Items.append(Item{Entry.value(u"k").toString(), Entry.value(u"t").toString(), Entry.value(u"l").toInt()});
    }
    return Items;
}

// The child's work: one file through the import, landed, printed as JSON.
int read_one(const QString& Path, const QString& ForcedKind) {
    QJsonObject Out;
    try {
        ImportAnalysis Analysis = analyse_import(Path);
        QString Kind = ForcedKind;
        if (Kind.isEmpty()) {
            const QString Guess = Analysis.Classification.Kind;
            Kind = (Guess == KIND_TEMPLATE || Guess == KIND_OUTLINE) ? Guess : KIND_PROPOSAL;
        }
        Out.insert("readAs", Kind);
        // How sure the reading was of the file's kind, and why: an unsure one asks the writer.
        Out.insert("kindConfidence", Analysis.Classification.Confidence);
        Out.insert("kindWhy", Analysis.Classification.Description);
        Out.insert("converter", Analysis.Imported.ConverterName);
        static const NGOProfile Profile = [] {
            NGOProfile Record;
            Record.NGOName = QStringLiteral("Checking Trust");
            return Record;
        }();
        const PreparedImport Prepared = prepare_import(Analysis, Kind, build_org_outline(OrgContext{&Profile}), Profile,
                                                       std::nullopt, std::nullopt, Analysis.Imported.Title);
        Out.insert("items", items_json(block_items(Analysis.Imported.Blocks)));
        // The headings of the landed document, where the Sections panel finds them.
        QTextDocument Document;
        Document.setHtml(Prepared.Build.Html);
        LandedWalk Walk;
        Walk.frame(Document.rootFrame(), 0);
        QList<Item> Landed;
        QStringList LandedText;
        for (const Item& Entry : std::as_const(Walk.Items)) {
            if (Entry.Kind == HEADING) {
                Landed.append(Entry);
            }
            LandedText << Entry.Text;
        }
        Out.insert("landed", items_json(Landed));
        // The built-in reading of an old Word file names the pictures and drawn objects it
        // leaves out (the plan says so): a picture lost so is told, not lost unnamed.
        if (Analysis.Imported.ConverterName == u"built-in reader" && detect_file_kind(Path) == KIND_DOC) {
            const auto [Pictures, Objects] = word97_pictures_and_objects(Path);
            Out.insert("picturesTold", static_cast<int>(Pictures + Objects));
        }
        // The import's own word count, as the maker's import worker makes it, on the file
        // landed as the writer's own (as "Read as my own proposal" lands it): only a page kept
        // as written is held to the file's words.
        std::optional<QStringList> Plain;
        try {
            Plain = is_outside_conversion(Analysis.Imported.ConverterName)
                        ? plain_file_paragraphs(Analysis.Imported.ReadablePath)
                        : plain_file_paragraphs(Path);
        } catch (const std::exception&) {
            Plain.reset();
        }
        if (Plain && Kind == KIND_PROPOSAL) {
            // Read afresh: a preparing lets go of the source text its analysis holds, so the
            // analysis prepared above no longer has its cover's words.
            ImportAnalysis Own = analyse_import(Path);
            Own.IsKeepAsked = true;
            const PreparedImport Kept = prepare_import(Own, Kind, build_org_outline(OrgContext{&Profile}), Profile,
                                                       std::nullopt, std::nullopt, Analysis.Imported.Title);
            QTextDocument KeptPage;
            KeptPage.setHtml(Kept.Build.Html);
            const QString PageText = KeptPage.toPlainText();
            const QStringList Paragraphs = without_running_lines(*Plain, running_lines_of(Analysis.Imported));
            const WordShortfall Shortfall = word_shortfall(Paragraphs, PageText);
            ImportPlan Checked = Kept.Plan;
            note_import_word_shortfall(Checked, *Plain, PageText, running_lines_of(Analysis.Imported),
                                       Analysis.Imported.HeaderLines, Analysis.Imported.FooterLines);
            Out.insert("fileWords", Shortfall.FileWords);
            Out.insert("missingWords", Shortfall.Missing);
            Out.insert("missingExamples", QJsonArray::fromStringList(Shortfall.Examples));
            // The kept page itself, to look at a shortfall's words where they landed.
            if (qEnvironmentVariableIsSet("READER_CHECK_PAGE")) {
                Out.insert("pageText", PageText);
                Out.insert("plainText", Paragraphs.join(u'\n'));
                Out.insert("headerText", Analysis.Imported.HeaderText);
                Out.insert("footerText", Analysis.Imported.FooterText);
            }
            if (Checked.Notes.size() > Kept.Plan.Notes.size()) {
                // The body's words, then the lines of the file's other headers and footers.
                Out.insert("wordNote", Checked.Notes.mid(Kept.Plan.Notes.size()).join(u' '));
            }
        }
        // A file read as a donor's form or an outline is checked on that road's own page too,
        // as the maker checks it.
        if (Plain && Kind != KIND_PROPOSAL) {
            ImportPlan Checked = Prepared.Plan;
            note_import_word_shortfall(Checked, *Plain, Document.toPlainText(), running_lines_of(Analysis.Imported),
                                       Analysis.Imported.HeaderLines, Analysis.Imported.FooterLines);
            Out.insert("roadChecked", true);
            if (Checked.Notes.size() > Prepared.Plan.Notes.size()) {
                Out.insert("roadNote", Checked.Notes.last());
            }
        }
        // A donor template lands with the source's own text as its body: its words are held
        // to pandoc's too, with what the build says it took out.
        if (Kind == KIND_TEMPLATE) {
            Out.insert("landedText", LandedText.join(u'\n'));
            QJsonObject TakenOut;
            for (auto Entry = Prepared.Build.TakenOut.cbegin(); Entry != Prepared.Build.TakenOut.cend(); ++Entry) {
                TakenOut.insert(Entry.key(), Entry.value());
            }
            Out.insert("takenOut", TakenOut);
        }
    } catch (const AppError& Error) {
        Out.insert("error", Error.message());
    } catch (const std::exception& Error) {
        Out.insert("error", QStringLiteral("unexpected error: ") + QString::fromUtf8(Error.what()));
    }
    std::fputs(QJsonDocument(Out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    return 0;
}

// ---- running the readers

struct Outcome {
    QString Path{};
    Reading Ours{};
    Reading Theirs{};
    bool IsCrashed = false;
    bool IsHung = false;
    QString CrashText{};
};

// Runs Program with Arguments; its standard output, or nothing when it failed, hung (Hung
// set) or crashed.
std::optional<QByteArray> run_program(const QString& Program, const QStringList& Arguments, int TimeoutSeconds,
                                      bool* Hung = nullptr, bool* Crashed = nullptr, QString* Errors = nullptr,
                                      const QProcessEnvironment* Environment = nullptr) {
    QProcess Process;
    if (Environment != nullptr) {
        Process.setProcessEnvironment(*Environment);
    }
    Process.start(Program, Arguments);
    if (!Process.waitForStarted(60000)) {
        if (Errors != nullptr) {
            *Errors = Process.errorString();
        }
        return std::nullopt;
    }
    if (!Process.waitForFinished(TimeoutSeconds * 1000)) {
        Process.kill();
        Process.waitForFinished(10000);
        if (Hung != nullptr) {
            *Hung = true;
        }
        return std::nullopt;
    }
    if (Errors != nullptr) {
        *Errors = QString::fromUtf8(Process.readAllStandardError()).trimmed().right(400);
    }
    if (Process.exitStatus() != QProcess::NormalExit) {
        if (Crashed != nullptr) {
            *Crashed = true;
        }
        return std::nullopt;
    }
    if (Process.exitCode() != 0) {
        return std::nullopt;
    }
    return Process.readAllStandardOutput();
}

Reading pandoc_reading(const QString& Path, int TimeoutSeconds) {
    Reading Result;
    QString Source = Path;
    QString From = QFileInfo(Path).suffix().toLower();
    QTemporaryDir Work;
    if (From == u"doc") {
        // pandoc reads no .doc: it reads the DOCX LibreOffice makes of it.
        const QString Profile = Work.filePath(QStringLiteral("profile"));
        QString Errors;
        const QStringList Arguments = {
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile).toString(),
            QStringLiteral("--headless"),
            QStringLiteral("--norestore"),
            QStringLiteral("--convert-to"),
            QStringLiteral("docx"),
            QStringLiteral("--outdir"),
            Work.path(),
            Path};
        Source = Work.filePath(QFileInfo(Path).completeBaseName() + QStringLiteral(".docx"));
        for (int Attempt = 0; Attempt < 2 && !QFileInfo(Source).size(); ++Attempt) {
            run_program(QStringLiteral("soffice"), Arguments, TimeoutSeconds, nullptr, nullptr, &Errors);
        }
        if (QFileInfo(Source).size() == 0) {
            Result.Error = QStringLiteral("LibreOffice did not turn the .doc into DOCX for pandoc: ") + Errors;
            return Result;
        }
        From = QStringLiteral("docx");
    }
    QString Errors;
    const std::optional<QByteArray> Json = run_program(
        QStringLiteral("pandoc"), {QStringLiteral("-f"), From, QStringLiteral("-t"), QStringLiteral("json"), Source},
        TimeoutSeconds, nullptr, nullptr, &Errors);
    if (!Json) {
        Result.Error = QStringLiteral("pandoc could not read it: ") + Errors;
        return Result;
    }
    const QJsonObject Root = QJsonDocument::fromJson(*Json).object();
    PandocWalk Walk;
    // An RTF's title, author and the like are its file's properties (\info), no text of its
    // body; pandoc's Word reading takes body paragraphs into the same fields.
    if (From != u"rtf") {
        Walk.meta(Root.value(u"meta").toObject());
    }
    Walk.blocks(Root.value(u"blocks").toArray(), 0, 0, nullptr);
    Result.Items = Walk.Items;
    return Result;
}

// With --built-in the import's readings find no converter on the PATH (an empty folder
// stands for it), so an old Word or RTF file is read by the program's own reader; pandoc's
// reading is made as ever.
std::optional<QProcessEnvironment> BuiltInEnvironment;

Outcome read_file(const QString& Path, const QString& ForcedKind, int TimeoutSeconds) {
    Outcome Result;
    Result.Path = Path;
    QStringList Arguments = {QStringLiteral("--read"), Path};
    if (!ForcedKind.isEmpty()) {
        Arguments << QStringLiteral("--kind") << ForcedKind;
    }
    // A conversion LibreOffice could not finish (a machine under load) is tried once more.
    std::optional<QByteArray> Json;
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        Json = run_program(QCoreApplication::applicationFilePath(), Arguments, TimeoutSeconds, &Result.IsHung,
                           &Result.IsCrashed, &Result.CrashText, BuiltInEnvironment ? &*BuiltInEnvironment : nullptr);
        const QString Error = Json ? QJsonDocument::fromJson(*Json).object().value(u"error").toString() : QString();
        if (!Error.contains(QStringLiteral("could not be converted"))) {
            break;
        }
    }
    if (Json) {
        const QJsonObject Root = QJsonDocument::fromJson(*Json).object();
        Result.Ours.Items = items_from(Root.value(u"items").toArray());
        Result.Ours.LandedHeadings = items_from(Root.value(u"landed").toArray());
        Result.Ours.LandedText = Root.value(u"landedText").toString();
        const QJsonObject TakenOut = Root.value(u"takenOut").toObject();
        for (auto Entry = TakenOut.begin(); Entry != TakenOut.end(); ++Entry) {
            Result.Ours.TakenOut << QStringLiteral("%1 %2").arg(Entry.key()).arg(Entry.value().toInt());
        }
        Result.Ours.Error = Root.value(u"error").toString();
        Result.Ours.ReadAs = Root.value(u"readAs").toString();
        Result.Ours.Converter = Root.value(u"converter").toString();
        Result.Ours.PicturesTold = Root.value(u"picturesTold").toInt();
        Result.Ours.FileWords = Root.value(u"fileWords").toInt(-1);
        Result.Ours.MissingWords = Root.value(u"missingWords").toInt();
        Result.Ours.WordNote = Root.value(u"wordNote").toString();
        Result.Ours.IsRoadChecked = Root.value(u"roadChecked").toBool();
        Result.Ours.RoadNote = Root.value(u"roadNote").toString();
        for (const QJsonValue& Example : Root.value(u"missingExamples").toArray()) {
            Result.Ours.MissingExamples.append(Example.toString());
        }
    } else if (!Result.IsHung) {
        Result.IsCrashed = true;
    }
    Result.Theirs = pandoc_reading(Path, TimeoutSeconds);
    return Result;
}

// ---- the lists the check is given

// Name to reason, from lines "name: reason" ("#" starts a comment line).
std::map<QString, QString> read_list(const QString& Path) {
    std::map<QString, QString> Entries;
    if (Path.isEmpty()) {
        return Entries;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "reader_check: cannot read %s\n", qPrintable(Path));
        std::exit(2);
    }
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(u'\n')) {
        const QString Trimmed = Line.trimmed();
        if (Trimmed.isEmpty() || Trimmed.startsWith(u'#')) {
            continue;
        }
        const qsizetype Colon = Trimmed.indexOf(u':');
        if (Colon <= 0 || Trimmed.mid(Colon + 1).trimmed().isEmpty()) {
            std::fprintf(stderr, "reader_check: %s: a line is \"name: reason\": %s\n", qPrintable(Path),
                         qPrintable(Trimmed));
            std::exit(2);
        }
        Entries[Trimmed.left(Colon).trimmed()] = Trimmed.mid(Colon + 1).trimmed();
    }
    return Entries;
}

// The shapes of a generated document: shape to its texts' keys and its count of pictures.
struct Shape {
    QStringList Keys{};
    QSet<QString> Words{};
    int Pictures = 0;
};

std::map<QString, Shape> shapes_of(const QString& Path, QStringList* Deleted = nullptr) {
    std::map<QString, Shape> Shapes;
    const QFileInfo Info(Path);
    QFile File(Info.dir().filePath(Info.completeBaseName() + QStringLiteral(".shapes.json")));
    if (!File.open(QIODevice::ReadOnly)) {
        return Shapes;
    }
    const QJsonObject Manifest = QJsonDocument::fromJson(File.readAll()).object();
    if (Deleted != nullptr) {
        for (const QJsonValue& Text : Manifest.value(u"deleted").toArray()) {
            Deleted->append(normalised(Text.toString()));
        }
    }
    const QJsonObject All = Manifest.value(u"shapes").toObject();
    for (auto Entry = All.begin(); Entry != All.end(); ++Entry) {
        Shape& Own = Shapes[Entry.key()];
        for (const QJsonValue& Text : Entry.value().toObject().value(u"texts").toArray()) {
            Own.Keys << key_of(Text.toString());
            for (const QString& Word : words_of(Text.toString())) {
                Own.Words.insert(fold_case(Word));
            }
        }
        // Two words of the shape glued, as a reader that runs table cells together reads them.
        QStringList ShapeWords;
        for (const QJsonValue& Text : Entry.value().toObject().value(u"texts").toArray()) {
            ShapeWords << words_of(Text.toString());
        }
        for (qsizetype At = 1; At < ShapeWords.size(); ++At) {
            Own.Words.insert(fold_case(ShapeWords[At - 1] + ShapeWords[At]));
        }
        Own.Pictures = Entry.value().toObject().value(u"pictures").toInt();
    }
    return Shapes;
}

// ---- the comparison

// One difference found: what kind of loss it is ("lost heading", "list item read as
// paragraph", ...) and the line that tells it.
struct Difference {
    QString Kind{};
    QString Line{};
    QString Text{};  // the text the loss is of, for finding the shape that holds it
    bool IsWord = false;
};

struct Verdict {
    QList<Difference> Faults{};
    QList<Difference> Known{};  // with the shape they stand in
    QList<Difference> Agreed{};
    QStringList Adds{};
    QStringList Notes{};
    int Headings = 0;
    int HeadingsInOrder = 0;
    int HeadingsLanded = 0;  // in order at their level in the landed document
    QSet<QString> KnownSeen{};
};

// How many of First come in the same order in Second (a longest common subsequence).
int in_order(const QStringList& First, const QStringList& Second) {
    std::vector<std::vector<int>> Table(First.size() + 1, std::vector<int>(Second.size() + 1, 0));
    for (qsizetype I = 1; I <= First.size(); ++I) {
        for (qsizetype J = 1; J <= Second.size(); ++J) {
            Table[I][J] =
                First[I - 1] == Second[J - 1] ? Table[I - 1][J - 1] + 1 : std::max(Table[I - 1][J], Table[I][J - 1]);
        }
    }
    return Table[First.size()][Second.size()];
}

QString level_word(const Item& Entry) {
    if (Entry.Kind == HEADING) {
        return QStringLiteral(" @%1").arg(Entry.Level);
    }
    if (Entry.Kind == LIST_ITEM || Entry.Kind == CELL) {
        return QStringLiteral(" depth %1").arg(Entry.Level);
    }
    return QString();
}

// The titles and descriptions a Word file gives its tables for screen readers (w:tblCaption,
// w:tblDescription), normalised: Word shows neither on the page, pandoc makes them captions.
QSet<QString> table_descriptions(const QString& Path) {
    QSet<QString> Found;
    if (QFileInfo(Path).suffix().toLower() != u"docx") {
        return Found;
    }
    QString Xml;
    try {
        Xml = QString::fromUtf8(DocxPackage::open(Path).read_part(QStringLiteral("word/document.xml")));
    } catch (const std::exception&) {
        return Found;
    }
    static const QRegularExpression DESCRIPTION(QStringLiteral(R"re(<w:tbl(?:Caption|Description) w:val="([^"]*)")re"));
    for (const QRegularExpressionMatch& Match : DESCRIPTION.globalMatch(Xml)) {
        QString Text = Match.captured(1);
        Text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        Text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        Found.insert(normalised(Text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))));
    }
    return Found;
}

Verdict compare(const Outcome& Result, const std::map<QString, QString>& AgreedList,
                const std::map<QString, QString>& KnownList) {
    Verdict Out;
    QStringList Deletions;
    const std::map<QString, Shape> Shapes = shapes_of(Result.Path, &Deletions);
    const auto agreed = [&AgreedList](const QString& Name) { return AgreedList.count(Name) > 0; };
    // A known fault names a shape, or a shape in one format ("picture.rtf").
    const QString Suffix = QFileInfo(Result.Path).suffix().toLower();
    const auto known = [&KnownList, &Suffix](const QString& Shape) -> QString {
        if (KnownList.count(Shape)) {
            return Shape;
        }
        return KnownList.count(Shape + u'.' + Suffix) ? Shape + u'.' + Suffix : QString();
    };
    // Which listed shape a loss of Text stands in; empty when none.
    const auto known_shape = [&](const Difference& Found) -> QString {
        const QString Key = key_of(Found.Text);
        for (const auto& [Name, Own] : Shapes) {
            if (known(Name).isEmpty()) {
                continue;
            }
            if (Found.IsWord && Own.Words.contains(fold_case(Found.Text))) {
                return known(Name);
            }
            for (const QString& Held : Own.Keys) {
                if (!Found.IsWord && !Key.isEmpty() && (Held == Key || Held.contains(Key) || Key.contains(Held))) {
                    return known(Name);
                }
            }
        }
        return QString();
    };
    const auto fault = [&](const QString& Kind, const QString& Line, const QString& Text, bool IsWord = false) {
        Difference Found{Kind, Line, Text, IsWord};
        const QString Shape = known_shape(Found);
        if (!Shape.isEmpty()) {
            Found.Line += QStringLiteral("  [known: %1]").arg(Shape);
            Out.Known.append(Found);
            Out.KnownSeen.insert(Shape);
        } else {
            Out.Faults.append(Found);
        }
    };

    if (Result.IsHung || Result.IsCrashed) {
        Out.Faults.append({Result.IsHung ? QStringLiteral("hung") : QStringLiteral("crashed"),
                           Result.IsHung ? QStringLiteral("the import did not end in time")
                                         : QStringLiteral("the import crashed: ") + Result.CrashText.right(200),
                           QString()});
        return Out;
    }
    // Text the generator struck out under tracked changes, where pandoc's reading shows it.
    QList<Item> Theirs = Result.Theirs.Items;
    for (Item& Entry : Theirs) {
        for (const QString& Deleted : std::as_const(Deletions)) {
            if (agreed(QStringLiteral("tracked-deletion")) && normalised(Entry.Text).contains(Deleted)) {
                Entry.Text = normalised(Entry.Text).remove(Deleted);
                Out.Agreed.append({QStringLiteral("tracked deletion"),
                                   QStringLiteral("text deleted under tracked changes: \"%1\"").arg(shortened(Deleted)),
                                   Deleted});
            }
        }
    }
    QList<Item> Ours = Result.Ours.Items;
    // An RTF writer's plain copy of a nested table for readers that know no nesting
    // (\nonesttables) is no text of the document: pandoc's RTF reader shows it.
    if (Result.Path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive)) {
        QFile Source(Result.Path);
        static const QRegularExpression COPY(QStringLiteral(R"(\{\\\*?\\?nonesttables([^{}]*)\})"));
        static const QRegularExpression CONTROL(QStringLiteral(R"(\\[a-zA-Z]+-?\d* ?)"));
        const QString Rtf = Source.open(QIODevice::ReadOnly) ? QString::fromLatin1(Source.readAll()) : QString();
        for (auto Copies = COPY.globalMatch(Rtf); agreed(QStringLiteral("rtf-nonesttables")) && Copies.hasNext();) {
            const QString Copy = Copies.next().captured(1).remove(CONTROL).trimmed();
            if (Copy.isEmpty()) {
                continue;
            }
            for (Item& Entry : Theirs) {
                if (Entry.Text.contains(Copy)) {
                    Out.Agreed.append({QStringLiteral("rtf nonesttables"),
                                       QStringLiteral("plain copy of a nested table read by pandoc: \"%1\"").arg(Copy),
                                       Copy});
                    Entry.Text.replace(Copy, QStringLiteral(" "));
                }
            }
        }
        // The label an older writer's list draws before its item (\pntext), which pandoc's RTF
        // reader shows as the item's first words.
        static const QRegularExpression LABEL(QStringLiteral(R"(\{\\pntext([^{}]*)\})"));
        static const QRegularExpression ESCAPE(QStringLiteral(R"(\\'[0-9a-fA-F]{2}|\\[a-zA-Z]+-?\d* ?)"));
        QSet<QString> Labels;
        for (auto Found = LABEL.globalMatch(Rtf); Found.hasNext();) {
            const QString Label = Found.next().captured(1).remove(ESCAPE).trimmed();
            if (!Label.isEmpty()) {
                Labels.insert(Label);
            }
        }
        for (Item& Entry : Theirs) {
            const QString Text = Entry.Text.trimmed();
            for (const QString& Label : std::as_const(Labels)) {
                if (Text.startsWith(Label + u' ') && agreed(QStringLiteral("rtf-list-labels"))) {
                    Entry.Text = Text.mid(Label.size());
                    break;
                }
            }
        }
    }
    // Pandoc's RTF reader keeps a Symbol-font character as the font's own code (U+F0B3) where
    // ours lands the character the font draws ("\u2265"): both readings are compared with the
    // codes drawn (a code neither knows the font of stays a code on both sides).
    if (Result.Path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) &&
        agreed(QStringLiteral("symbol-font-codes"))) {
        for (QList<Item>* Reading : {&Theirs, &Ours}) {
            for (Item& Entry : *Reading) {
                for (QChar& Character : Entry.Text) {
                    if (Character.unicode() >= 0xF020 && Character.unicode() <= 0xF0FF) {
                        Character = docx_reader::symbol_font_character(Character.unicode());
                    }
                }
            }
        }
    }
    // Pandoc's RTF reader drops the character after a \\u escape whose stand-in character is no
    // letter ("Here\\u8217's" reads "Here\u2019 "): an item of pandoc's that is an item of ours
    // less such characters is compared as ours.
    if (Result.Path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) &&
        agreed(QStringLiteral("rtf-unicode-fallback"))) {
        for (Item& Entry : Theirs) {
            for (const Item& Our : std::as_const(Ours)) {
                if (Our.Kind == Entry.Kind && is_ours_less_a_character_after_each_escape(Our.Text, Entry.Text)) {
                    Out.Agreed.append({QStringLiteral("rtf unicode fallback"),
                                       QStringLiteral("pandoc dropped a character after an escaped one: \"%1\"")
                                           .arg(shortened(Entry.Text)),
                                       Entry.Text});
                    Entry.Text = Our.Text;
                    break;
                }
            }
        }
    }
    bool TheyHaveText = false;
    for (const Item& Entry : Theirs) {
        TheyHaveText = TheyHaveText || (Entry.Kind != PICTURE && !words_of(Entry.Text).isEmpty());
    }
    if (!Result.Ours.Error.isEmpty()) {
        if (TheyHaveText) {
            Out.Faults.append({QStringLiteral("refused"), QStringLiteral("refused: ") + Result.Ours.Error, QString()});
        } else {
            Out.Notes << QStringLiteral("refused, and pandoc finds no text in it either: ") + Result.Ours.Error;
        }
        return Out;
    }

    // Headings in order at their level.
    QStringList TheirHeadings;
    QStringList OurHeadings;
    for (const Item& Entry : Theirs) {
        if (Entry.Kind == HEADING) {
            TheirHeadings << QStringLiteral("%1|%2").arg(Entry.Level).arg(key_of(Entry.Text));
        }
    }
    QStringList LandedHeadings;
    // A heading of ours that carries the writer's numbering ("SECTION 1 Introduction", "1 H1")
    // is pandoc's "Introduction".
    // Each of pandoc's headings by its level and its words, split once: a numbering test
    // holds thousands of headings, each compared with every one of ours.
    QList<std::pair<int, QString>> References;
    for (const Item& Entry : Theirs) {
        if (Entry.Kind == HEADING) {
            References.append({Entry.Level, key_of(Entry.Text)});
        }
    }
    const auto heading_line = [&References](const Item& Entry) {
        const QString Key = key_of(Entry.Text);
        for (const auto& [Level, Text] : std::as_const(References)) {
            static const QRegularExpression NUMBERING(QStringLiteral(R"(^\S*\s*\d[\d.]*\.?\s$)"));
            const qsizetype Start = Key.size() - Text.size();
            if (Level == Entry.Level && Start > 0 && Key.endsWith(Text) && Key[Start - 1] == u' ' &&
                NUMBERING.match(QStringView(Key).left(Start)).hasMatch()) {
                return QStringLiteral("%1|%2").arg(Level).arg(Text);
            }
        }
        return QStringLiteral("%1|%2").arg(Entry.Level).arg(Key);
    };
    for (const Item& Entry : std::as_const(Ours)) {
        if (Entry.Kind == HEADING) {
            OurHeadings << heading_line(Entry);
        }
    }
    for (const Item& Entry : Result.Ours.LandedHeadings) {
        LandedHeadings << heading_line(Entry);
    }
    Out.Headings = int(TheirHeadings.size());
    Out.HeadingsInOrder = in_order(TheirHeadings, OurHeadings);
    Out.HeadingsLanded = in_order(TheirHeadings, LandedHeadings);
    // A heading read at its level that the landed document does not show.
    for (const QString& Heading : std::as_const(TheirHeadings)) {
        if (OurHeadings.contains(Heading) && !LandedHeadings.contains(Heading)) {
            fault(QStringLiteral("heading not landed"),
                  QStringLiteral("heading read but not landed: \"%1\" @%2")
                      .arg(shortened(Heading.section(u'|', 1)), Heading.section(u'|', 0, 0)),
                  Heading.section(u'|', 1));
        }
    }
    if (Out.HeadingsInOrder < Out.Headings) {
        // Each heading that is present at its level but out of place is told here; a missing
        // or re-levelled one is told below.
        QMultiHash<QString, int> OurAt;
        for (qsizetype At = 0; At < OurHeadings.size(); ++At) {
            OurAt.insert(OurHeadings[At], int(At));
        }
        int Last = -1;
        for (const QString& Heading : std::as_const(TheirHeadings)) {
            QList<int> Places = OurAt.values(Heading);
            if (Places.isEmpty()) {
                continue;
            }
            std::sort(Places.begin(), Places.end());
            const auto Next = std::upper_bound(Places.begin(), Places.end(), Last);
            if (Next == Places.end()) {
                fault(QStringLiteral("heading out of order"),
                      QStringLiteral("heading out of order: \"%1\"").arg(shortened(Heading.section(u'|', 1))),
                      Heading.section(u'|', 1));
            } else {
                Last = *Next;
            }
        }
    }

    // Items: the same kind, text and level; else the same text elsewhere; else lost.
    std::vector<bool> Used(Ours.size(), false);
    const auto take = [&](const std::function<bool(const Item&)>& Matches) -> const Item* {
        for (qsizetype At = 0; At < Ours.size(); ++At) {
            if (!Used[At] && Matches(Ours[At])) {
                Used[At] = true;
                return &Ours[At];
            }
        }
        return nullptr;
    };
    // The same among the items of ours whose key is Key, found by it: a long list would
    // otherwise ask every item of ours for every one of pandoc's.
    QHash<QString, QList<qsizetype>> OursByKey;
    for (qsizetype At = 0; At < Ours.size(); ++At) {
        OursByKey[key_of(Ours[At].Text)].append(At);
    }
    const auto take_keyed = [&](const QString& Key, const std::function<bool(const Item&)>& Matches) -> const Item* {
        for (const qsizetype At : OursByKey.value(Key)) {
            if (!Used[At] && Matches(Ours[At])) {
                Used[At] = true;
                return &Ours[At];
            }
        }
        return nullptr;
    };
    // Each pass matches what the ones before left, so a loose match never takes an item of
    // ours that matches another of pandoc's exactly.
    int TheirPictures = 0;
    QList<const Item*> Pending;
    const QSet<QString> Descriptions = table_descriptions(Result.Path);
    const auto is_description = [&](const Item& Entry) {
        return Entry.IsTableCaption && Descriptions.contains(normalised(Entry.Text)) &&
               agreed(QStringLiteral("table-description"));
    };
    for (const Item& Entry : std::as_const(Theirs)) {
        if (is_description(Entry)) {
            Out.Agreed.append({QStringLiteral("table description"),
                               QStringLiteral("table description not shown: \"%1\"").arg(shortened(Entry.Text)),
                               Entry.Text});
        } else if (Entry.Kind == PICTURE) {
            ++TheirPictures;
        } else if (Entry.Kind == MATH) {
            const QString Line = QStringLiteral("math: %1").arg(shortened(Entry.Text));
            if (agreed(QStringLiteral("math"))) {
                Out.Agreed.append({MATH, Line, Entry.Text});
            } else {
                fault(MATH, Line, Entry.Text);
            }
        } else if (!key_of(Entry.Text).isEmpty()) {
            Pending.append(&Entry);
        }
    }
    const auto pass = [&Pending](const std::function<bool(const Item&)>& Matched) {
        QList<const Item*> Left;
        for (const Item* Entry : std::as_const(Pending)) {
            if (!Matched(*Entry)) {
                Left.append(Entry);
            }
        }
        Pending = Left;
    };
    const auto shown = [](const Item& Entry) { return QStringLiteral("\"%1\"").arg(shortened(Entry.Text)); };
    pass([&](const Item& Entry) {
        const QString Key = key_of(Entry.Text);
        return take_keyed(Key, [&](const Item& Our) { return Our.Kind == Entry.Kind && Our.Level == Entry.Level; }) !=
               nullptr;
    });
    pass([&](const Item& Entry) {
        static const QRegularExpression CONTENTS(QStringLiteral("^(table of )?contents$"));
        const QString Key = key_of(Entry.Text);
        if (Entry.Kind != HEADING || !CONTENTS.match(Key).hasMatch() || !agreed(QStringLiteral("contents-heading"))) {
            return false;
        }
        take_keyed(Key, [](const Item&) { return true; });
        Out.Agreed.append({QStringLiteral("contents heading"),
                           QStringLiteral("the heading of a Word Contents is not a section: %1").arg(shown(Entry)),
                           Entry.Text});
        return true;
    });
    pass([&](const Item& Entry) {
        const QString Key = key_of(Entry.Text);
        const Item* Our = take_keyed(Key, [&](const Item& Candidate) { return Candidate.Kind == Entry.Kind; });
        if (Our != nullptr) {
            fault(Entry.Kind + QStringLiteral(" at another level"),
                  QStringLiteral("%1%2 read%3: %4").arg(Entry.Kind, level_word(Entry), level_word(*Our), shown(Entry)),
                  Entry.Text);
        }
        return Our != nullptr;
    });
    pass([&](const Item& Entry) {
        const QString Key = key_of(Entry.Text);
        const Item* Our = take_keyed(Key, [](const Item&) { return true; });
        if (Our == nullptr) {
            return false;
        }
        const QString Name = Entry.Kind + QStringLiteral(" read as ") + Our->Kind;
        const QString Line = QStringLiteral("%1%2 read as %3%4: %5")
                                 .arg(Entry.Kind, level_word(Entry), Our->Kind, level_word(*Our), shown(Entry));
        QString AgreedName = Name;
        AgreedName.replace(u' ', u'-');
        if (Entry.Kind == PARAGRAPH && agreed(AgreedName)) {
            Out.Agreed.append({Name, Line, Entry.Text});
        } else if (Entry.Kind == LIST_ITEM && Our->Kind == HEADING && Our->Level == Entry.Level &&
                   Result.Ours.ReadAs == KIND_OUTLINE && agreed(QStringLiteral("list-read-as-outline"))) {
            Out.Agreed.append({QStringLiteral("list read as outline"), Line, Entry.Text});
        } else if (Entry.IsContinuation && Our->Kind == PARAGRAPH && agreed(QStringLiteral("list-continuation"))) {
            Out.Agreed.append({QStringLiteral("list continuation"), Line, Entry.Text});
        } else {
            fault(Name, Line, Entry.Text);
        }
        return true;
    });
    // The same item with a few words of ours besides pandoc's, all of pandoc's in their
    // order (a field's result pandoc leaves out): nothing is lost; told among what ours adds.
    pass([&](const Item& Entry) {
        const QStringList TheirWords = words_of(key_of(Entry.Text));
        const Item* Our = take([&](const Item& Candidate) {
            const QStringList Words = words_of(key_of(Candidate.Text));
            if (Candidate.Kind != Entry.Kind || Words.size() <= TheirWords.size() ||
                Words.size() > TheirWords.size() + std::max<qsizetype>(4, TheirWords.size() / 3)) {
                return false;
            }
            qsizetype At = 0;
            for (const QString& Word : Words) {
                At += At < TheirWords.size() && TheirWords[At] == Word ? 1 : 0;
            }
            return At == TheirWords.size();
        });
        if (Our != nullptr) {
            Out.Adds << QStringLiteral("words in the %1 \"%2\"").arg(Our->Kind, shortened(Our->Text));
        }
        return Our != nullptr;
    });
    // Pandoc's RTF reader takes a list that ends right before a table into the table's first
    // cell (the list items, then the cell's own text); ours keeps the list above the table, as
    // Word and LibreOffice show it.
    pass([&](const Item& Entry) {
        if (!Result.Path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || Entry.Kind != CELL ||
            !agreed(QStringLiteral("rtf-list-before-table"))) {
            return false;
        }
        const QString Key = key_of(Entry.Text);
        for (qsizetype First = 0; First < Ours.size(); ++First) {
            if (Used[First] || Ours[First].Kind != LIST_ITEM) {
                continue;
            }
            QString Joined;
            for (qsizetype Last = First; Last < Ours.size() && !Used[Last] && Joined.size() < Key.size(); ++Last) {
                const bool IsCell = Ours[Last].Kind == CELL;
                if (!IsCell && Ours[Last].Kind != LIST_ITEM) {
                    break;
                }
                Joined += (Joined.isEmpty() ? QString() : QStringLiteral(" ")) + key_of(Ours[Last].Text);
                if (Joined == Key) {
                    for (qsizetype At = First; At <= Last; ++At) {
                        Used[At] = true;
                    }
                    Out.Agreed.append({QStringLiteral("rtf list before table"),
                                       QStringLiteral("cell%1 holding the list above its table, read as %2 item(s): %3")
                                           .arg(level_word(Entry))
                                           .arg(Last - First + 1)
                                           .arg(shown(Entry)),
                                       Entry.Text});
                    return true;
                }
                if (IsCell) {
                    break;
                }
            }
        }
        return false;
    });
    // Consecutive items of ours that together make it: one of pandoc's split in several.
    pass([&](const Item& Entry) {
        const QString Key = key_of(Entry.Text);
        for (qsizetype First = 0; First < Ours.size(); ++First) {
            QString Joined;
            for (qsizetype Last = First; Last < Ours.size() && !Used[Last] && Joined.size() < Key.size(); ++Last) {
                Joined += (Joined.isEmpty() ? QString() : QStringLiteral(" ")) + key_of(Ours[Last].Text);
                if (Last > First && Joined == Key) {
                    for (qsizetype At = First; At <= Last; ++At) {
                        Used[At] = true;
                    }
                    if (Entry.IsCode && agreed(QStringLiteral("code-lines"))) {
                        Out.Agreed.append({QStringLiteral("code lines"),
                                           QStringLiteral("code block read as %1 %2s: %3")
                                               .arg(Last - First + 1)
                                               .arg(Ours[First].Kind, shown(Entry)),
                                           Entry.Text});
                        return true;
                    }
                    fault(Entry.Kind + QStringLiteral(" split"),
                          QStringLiteral("%1%2 split into %3 %4s: %5")
                              .arg(Entry.Kind, level_word(Entry))
                              .arg(Last - First + 1)
                              .arg(Ours[First].Kind, shown(Entry)),
                          Entry.Text);
                    return true;
                }
            }
        }
        return false;
    });
    // A page count field's number in an old Word file is the count of pages its writer laid out
    // when it saved it; LibreOffice counts again on its own layout when it makes the DOCX
    // pandoc reads. Read by the built-in reader, a text that differs from ours only there is
    // agreed.
    const QStringList PageCounts = Result.Path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive) &&
                                           Result.Ours.Converter == u"built-in reader" &&
                                           agreed(QStringLiteral("page-count-field"))
                                       ? page_count_results(Result.Path)
                                       : QStringList();
    QSet<QString> PageCountTexts;
    pass([&](const Item& Entry) {
        const QString Key = key_of(Entry.Text);
        return !PageCounts.isEmpty() &&
               take([&](const Item& Our) {
                   QString Pattern = QRegularExpression::escape(key_of(Our.Text));
                   bool HasCount = false;
                   for (const QString& Count : PageCounts) {
                       const QRegularExpression Number(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(Count));
                       HasCount = HasCount || Pattern.contains(Number);
                       Pattern.replace(Number, QStringLiteral("[0-9]+"));
                   }
                   if (Our.Kind != Entry.Kind || !HasCount ||
                       !QRegularExpression(u'^' + Pattern + u'$').match(Key).hasMatch()) {
                       return false;
                   }
                   PageCountTexts.insert(Entry.Text);
                   Out.Agreed.append({QStringLiteral("page count field"),
                                      QStringLiteral("%1 with a page count counted again by LibreOffice: %2")
                                          .arg(Entry.Kind, shown(Entry)),
                                      Entry.Text});
                   return true;
               }) != nullptr;
    });
    // Pandoc's RTF reader glues the cells of a table nested in a cell into one cell of the
    // outer table ("Year 2EUR 6,000"): ours keeps them apart, in a row of cells of ours.
    const bool IsRtf = Result.Path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive);
    pass([&](const Item& Entry) {
        if (!IsRtf || Entry.Kind != CELL || !agreed(QStringLiteral("rtf-nested-cells"))) {
            return false;
        }
        const QString Glued = key_of(Entry.Text).remove(u' ');
        // A reader that knows no nesting holds the inner cells' words in the outer cell, apart.
        for (qsizetype At = 0; At < Ours.size() && !Glued.isEmpty(); ++At) {
            if (!Used[At] && Ours[At].Kind == CELL && key_of(Ours[At].Text).remove(u' ').contains(Glued)) {
                Used[At] = true;
                Out.Agreed.append({QStringLiteral("rtf nested cells"),
                                   QStringLiteral("cell%1 glued by pandoc, its words apart in the cell \"%2\": %3")
                                       .arg(level_word(Entry), shortened(Ours[At].Text, 50), shown(Entry)),
                                   Entry.Text});
                return true;
            }
        }
        for (qsizetype First = 0; First < Ours.size(); ++First) {
            QString Joined;
            // The outer cell pandoc glues may begin inside the first inner cell of ours.
            const qsizetype Reach = Glued.size() + key_of(Ours[First].Text).size();
            for (qsizetype Last = First;
                 Last < Ours.size() && !Used[Last] && Ours[Last].Kind == CELL && Joined.size() < Reach; ++Last) {
                Joined += key_of(Ours[Last].Text).remove(u' ');
                if (Last > First && Joined.endsWith(Glued)) {
                    for (qsizetype At = First; At <= Last; ++At) {
                        Used[At] = true;
                    }
                    Out.Agreed.append({QStringLiteral("rtf nested cells"),
                                       QStringLiteral("cell%1 glued by pandoc, read as %2 cells: %3")
                                           .arg(level_word(Entry))
                                           .arg(Last - First + 1)
                                           .arg(shown(Entry)),
                                       Entry.Text});
                    return true;
                }
            }
        }
        return false;
    });
    // A section number on a line of its own and the title after it, two paragraphs in
    // pandoc's reading, land as the one numbered heading they are ("7 Staffing").
    static const QRegularExpression SECTION_NUMBER(QStringLiteral("^\\d{1,2}(?:\\.\\d{1,2}){0,3}\\.?$"));
    const auto is_number_and_title = [&](const Item& Entry, const Item& Our) {
        if (Entry.Kind != PARAGRAPH || Our.Kind != HEADING || !agreed(QStringLiteral("section-number-title"))) {
            return false;
        }
        const QString Number = normalised(Our.Text).section(u' ', 0, 0);
        const QString Title = key_of(normalised(Our.Text).section(u' ', 1));
        return SECTION_NUMBER.match(Number).hasMatch() && !Title.isEmpty() &&
               (normalised(Entry.Text) == Number || key_of(Entry.Text) == Title);
    };
    for (const Item* Pointer : std::as_const(Pending)) {
        // A text of ours that holds it: two of pandoc's items landed as one (cells glued).
        const Item& Entry = *Pointer;
        const QString Key = key_of(Entry.Text);
        bool IsHeld = false;
        for (const Item& Our : std::as_const(Ours)) {
            if (is_number_and_title(Entry, Our)) {
                Out.Agreed.append(
                    {QStringLiteral("section number and title"),
                     QStringLiteral("%1 joined with its section's number or title in the heading \"%2\": %3")
                         .arg(Entry.Kind, shortened(Our.Text, 50), shown(Entry)),
                     Entry.Text});
                IsHeld = true;
                break;
            }
        }
        for (const Item& Our : std::as_const(Ours)) {
            if (IsHeld) {
                break;
            }
            const QString OurKey = key_of(Our.Text);
            if (OurKey.size() > Key.size() && OurKey.contains(Key)) {
                // The built-in readers hold a nested table's cells in the outer cell, apart.
                if (Entry.Kind == CELL && Entry.Level > 1 && Our.Kind == CELL &&
                    Result.Ours.Converter == u"built-in reader" && agreed(QStringLiteral("built-in-nested-cells"))) {
                    Out.Agreed.append({QStringLiteral("built-in nested cells"),
                                       QStringLiteral("cell%1 held in the outer cell \"%2\": %3")
                                           .arg(level_word(Entry), shortened(Our.Text, 50), shown(Entry)),
                                       Entry.Text});
                    IsHeld = true;
                    break;
                }
                fault(Entry.Kind + QStringLiteral(" merged into a ") + Our.Kind,
                      QStringLiteral("%1%2 merged into the %3 \"%4\": %5")
                          .arg(Entry.Kind, level_word(Entry), Our.Kind, shortened(Our.Text, 50), shown(Entry)),
                      Entry.Text);
                IsHeld = true;
                break;
            }
        }
        if (!IsHeld) {
            fault(QStringLiteral("lost ") + Entry.Kind,
                  QStringLiteral("lost %1%2: %3").arg(Entry.Kind, level_word(Entry), shown(Entry)), Entry.Text);
        }
    }

    // Pictures, by count (their alt texts are compared only when not agreed away).
    int OurPictures = 0;
    for (const Item& Entry : std::as_const(Ours)) {
        OurPictures += Entry.Kind == PICTURE ? 1 : 0;
    }
    int ShapePictures = 0;
    for (const auto& [Name, Own] : Shapes) {
        ShapePictures += Own.Pictures;
    }
    const int WantedPictures = std::max(TheirPictures, ShapePictures);
    if (OurPictures < WantedPictures) {
        // Known when no more are lost than the shapes with a known fault hold.
        int KnownPictures = 0;
        QStringList KnownNames;
        for (const auto& [Name, Own] : Shapes) {
            if (Own.Pictures > 0 && !known(Name).isEmpty()) {
                KnownPictures += Own.Pictures;
                KnownNames << known(Name);
            }
        }
        if (Result.Ours.PicturesTold > 0) {
            KnownPictures += Result.Ours.PicturesTold;
            KnownNames << QStringLiteral("%1 left out and told by the import").arg(Result.Ours.PicturesTold);
        }
        const QString Line = QStringLiteral("lost picture: %1 of %2 landed").arg(OurPictures).arg(WantedPictures);
        if (WantedPictures - OurPictures <= KnownPictures) {
            Out.Known.append({QStringLiteral("lost picture"),
                              Line + QStringLiteral("  [known: %1]").arg(KnownNames.join(QStringLiteral(", "))),
                              {}});
            for (const QString& Name : std::as_const(KnownNames)) {
                Out.KnownSeen.insert(Name);
            }
        } else {
            fault(QStringLiteral("lost picture"), Line, QString());
        }
    }
    for (const Item& Entry : Theirs) {
        if (Entry.Kind == PICTURE && !normalised(Entry.Text).isEmpty()) {
            const QString Line = QStringLiteral("picture alt text not kept: \"%1\"").arg(shortened(Entry.Text));
            if (agreed(QStringLiteral("picture-alt-text"))) {
                Out.Agreed.append({QStringLiteral("picture alt text"), Line, Entry.Text});
            } else {
                fault(QStringLiteral("picture alt text"), Line, Entry.Text);
            }
        }
    }

    // Words of pandoc's reading that ours lacks, counted.
    QHash<QString, int> OurWords;
    QString OurAll;
    for (const Item& Entry : std::as_const(Ours)) {
        for (const QString& Word : words_of(Entry.Text)) {
            ++OurWords[fold_case(Word)];
        }
        OurAll += key_of(Entry.Text) + u' ';
    }
    QHash<QString, int> TheirWords;
    QStringList Order;
    for (const Item& Entry : Theirs) {
        if (Entry.Kind == PICTURE || Entry.Kind == MATH || is_description(Entry)) {
            continue;
        }
        // The page count an agreed paragraph shows is its writer's, not a word ours lost.
        static const QRegularExpression COUNT(QStringLiteral("^[0-9]+$"));
        const bool IsPageCount = PageCountTexts.contains(Entry.Text);
        for (const QString& Word : words_of(Entry.Text)) {
            if (IsPageCount && COUNT.match(Word).hasMatch()) {
                continue;
            }
            const QString Folded = fold_case(Word);
            if (++TheirWords[Folded] == 1) {
                Order << Folded;
            }
        }
    }
    // Two words of ours that pandoc's reading glues into one ("2EUR" of two table cells).
    QSet<QString> OurPairs;
    QString LastOfCell;
    for (const Item& Entry : std::as_const(Ours)) {
        const QStringList Words = words_of(Entry.Text);
        for (qsizetype At = 1; At < Words.size(); ++At) {
            OurPairs.insert(fold_case(Words[At - 1] + Words[At]));
        }
        // The last word of a cell and the first of the next, as pandoc's RTF reader glues them.
        if (Entry.Kind == CELL && !Words.isEmpty() && !LastOfCell.isEmpty()) {
            OurPairs.insert(fold_case(LastOfCell + Words.first()));
        }
        LastOfCell = Entry.Kind == CELL && !Words.isEmpty() ? Words.last() : QString();
    }
    for (const QString& Word : std::as_const(Order)) {
        const int Missing = TheirWords.value(Word) - OurWords.value(Word);
        if (Missing > 0 && !OurPairs.contains(Word)) {
            fault(QStringLiteral("lost words"), QStringLiteral("lost word: \"%1\" x%2").arg(Word).arg(Missing), Word,
                  true);
        }
    }

    // A donor template's landed document against the words of pandoc's reading that ours holds.
    if (Result.Ours.ReadAs == KIND_TEMPLATE) {
        QHash<QString, int> LandedWords;
        for (const QString& Word : words_of(Result.Ours.LandedText)) {
            ++LandedWords[fold_case(Word)];
        }
        int Missing = 0;
        QStringList Examples;
        // The other organisation's figures may stay out when the build names them: a number,
        // or the currency's letters of an amount.
        const bool NamesFigures = std::any_of(Result.Ours.TakenOut.cbegin(), Result.Ours.TakenOut.cend(),
                                              [](const QString& Entry) { return Entry.startsWith(u"figures "); });
        static const QStringList CURRENCIES = {"eur", "usd", "gbp", "inr", "kes", "chf", "ngn", "zar", "ugx", "tzs"};
        static const QRegularExpression FIGURE(QStringLiteral("^(?:[\\d.,%]*\\d[\\d.,%]*|[a-z]{3})$"));
        for (const QString& Word : std::as_const(Order)) {
            // What the reading itself lacks is told above; here only what the build drops.
            const int Short =
                std::min(TheirWords.value(Word), OurWords.value(Word)) - std::max(LandedWords.value(Word), 0);
            if (Short > 0 && NamesFigures && FIGURE.match(Word).hasMatch() &&
                (Word.front().isDigit() || CURRENCIES.contains(Word))) {
                continue;
            }
            if (Short > 0) {
                Missing += Short;
                if (Examples.size() < 12) {
                    Examples << Word;
                }
            }
        }
        if (Missing > 0 && !Shapes.empty() && KnownList.count(QStringLiteral("template-landing"))) {
            Out.Known.append({QStringLiteral("template landed without words"),
                              QStringLiteral("read as a donor template, the landed document lacks %1 word(s) of "
                                             "pandoc's reading  [known: template-landing]")
                                  .arg(Missing),
                              {}});
            Out.KnownSeen.insert(QStringLiteral("template-landing"));
        } else if (Missing > 0) {
            fault(QStringLiteral("template landed without words"),
                  QStringLiteral("read as a donor template, the landed document lacks %1 word(s) of pandoc's reading "
                                 "(%2); the build names as left out: %3")
                      .arg(Missing)
                      .arg(Examples.join(QStringLiteral(", ")), Result.Ours.TakenOut.isEmpty()
                                                                    ? QStringLiteral("nothing")
                                                                    : Result.Ours.TakenOut.join(QStringLiteral(", "))),
                  QString());
        }
    }

    // The texts the generator put in each shape.
    for (const auto& [Name, Own] : Shapes) {
        for (const QString& Key : Own.Keys) {
            if (!Key.isEmpty() && !OurAll.contains(Key)) {
                fault(QStringLiteral("lost shape text"),
                      QStringLiteral("lost text of shape %1: \"%2\"").arg(Name, shortened(Key)), Key);
            }
        }
    }

    // What ours adds.
    for (qsizetype At = 0; At < Ours.size(); ++At) {
        if (!Used[At] && Ours[At].Kind != PICTURE) {
            Out.Adds
                << QStringLiteral("%1%2: \"%3\"").arg(Ours[At].Kind, level_word(Ours[At]), shortened(Ours[At].Text));
        }
    }
    return Out;
}

// Words as one line: the first few of many.
QString word_line(const QList<Difference>& Words) {
    QStringList Shown;
    for (const Difference& Word : Words) {
        Shown << Word.Line.section(u'"', 1, 1) +
                     Word.Line.section(u'"', 2).trimmed().prepend(u' ').replace(QStringLiteral(" x1"), QString());
    }
    const qsizetype Count = Shown.size();
    if (Shown.size() > 15) {
        Shown = Shown.mid(0, 15) << QStringLiteral("...");
    }
    return QStringLiteral("%1 word(s): %2").arg(Count).arg(Shown.join(QStringLiteral(", ")));
}

void print_differences(const char* Label, const QList<Difference>& Found) {
    QList<Difference> Words;
    for (const Difference& Entry : Found) {
        if (Entry.IsWord) {
            Words << Entry;
        } else {
            std::printf("  %s %s\n", Label, qPrintable(Entry.Line));
        }
    }
    if (!Words.isEmpty()) {
        std::printf("  %s lost %s\n", Label, qPrintable(word_line(Words)));
    }
}

QStringList files_under(const QStringList& Paths) {
    static const QStringList SUFFIXES = {QStringLiteral("docx"), QStringLiteral("rtf"), QStringLiteral("doc")};
    QStringList Files;
    for (const QString& Path : Paths) {
        if (QFileInfo(Path).isDir()) {
            QDirIterator Walk(Path, QDir::Files, QDirIterator::Subdirectories);
            QStringList Found;
            while (Walk.hasNext()) {
                const QString File = Walk.next();
                if (SUFFIXES.contains(QFileInfo(File).suffix().toLower())) {
                    Found << File;
                }
            }
            Found.sort();
            Files << Found;
        } else if (QFileInfo::exists(Path)) {
            if (SUFFIXES.contains(QFileInfo(Path).suffix().toLower())) {
                Files << Path;
            }
        } else {
            std::fprintf(stderr, "reader_check: no such file or folder: %s\n", qPrintable(Path));
            std::exit(2);
        }
    }
    return Files;
}

int usage() {
    std::fputs(
        "usage: reader_check [--agreed FILE] [--known-faults FILE] [--jobs N] [--timeout S] "
        "[--kind proposal|template|outline] [--quiet] [--built-in] <file or folder>...\n",
        stderr);
    return 2;
}

}  // namespace

int main(int Count, char** Arguments) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication Application(Count, Arguments);
    QStringList Options = Application.arguments().mid(1);
    QString AgreedPath;
    QString KnownPath;
    QString ForcedKind;
    QString ReadPath;
    int Jobs = 4;
    int TimeoutSeconds = 300;
    bool IsQuiet = false;
    bool IsBuiltIn = false;
    QStringList Paths;
    for (qsizetype At = 0; At < Options.size(); ++At) {
        const QString& Option = Options[At];
        const bool HasValue = At + 1 < Options.size();
        if (Option == u"--agreed" && HasValue) {
            AgreedPath = Options[++At];
        } else if (Option == u"--known-faults" && HasValue) {
            KnownPath = Options[++At];
        } else if (Option == u"--kind" && HasValue) {
            ForcedKind = Options[++At];
        } else if (Option == u"--read" && HasValue) {
            ReadPath = Options[++At];
        } else if (Option == u"--jobs" && HasValue) {
            Jobs = std::max(1, Options[++At].toInt());
        } else if (Option == u"--timeout" && HasValue) {
            TimeoutSeconds = std::max(1, Options[++At].toInt());
        } else if (Option == u"--quiet") {
            IsQuiet = true;
        } else if (Option == u"--built-in") {
            IsBuiltIn = true;
        } else if (Option.startsWith(u"--")) {
            return usage();
        } else {
            Paths << Option;
        }
    }
    if (!ReadPath.isEmpty()) {
        return read_one(ReadPath, ForcedKind);
    }
    if (Paths.isEmpty()) {
        return usage();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) {
        std::fputs("reader_check: pandoc is not on the PATH; run scripts/setup.sh\n", stderr);
        return 2;
    }
    const std::map<QString, QString> Agreed = read_list(AgreedPath);
    for (const auto& [Name, Reason] : Agreed) {
        if (!AGREEABLE.contains(Name)) {
            std::fprintf(stderr, "reader_check: %s names an unknown difference \"%s\" (known: %s)\n",
                         qPrintable(AgreedPath), qPrintable(Name), qPrintable(AGREEABLE.join(u", ")));
            return 2;
        }
    }
    const std::map<QString, QString> Known = read_list(KnownPath);
    const QStringList Files = files_under(Paths);
    QTemporaryDir NoConverters;
    if (IsBuiltIn) {
        BuiltInEnvironment = QProcessEnvironment::systemEnvironment();
        BuiltInEnvironment->insert(QStringLiteral("PATH"), NoConverters.path());
    }

    std::vector<Outcome> Outcomes(Files.size());
    std::atomic<qsizetype> Next{0};
    std::vector<std::thread> Workers;
    for (int Worker = 0; Worker < std::min<qsizetype>(Jobs, Files.size()); ++Worker) {
        Workers.emplace_back([&] {
            for (qsizetype At = Next++; At < Files.size(); At = Next++) {
                Outcomes[At] = read_file(Files[At], ForcedKind, TimeoutSeconds);
            }
        });
    }
    for (std::thread& Worker : Workers) {
        Worker.join();
    }

    int Crashed = 0, Hung = 0, Refused = 0, WithFaults = 0, WithKnown = 0, Headings = 0, HeadingsInOrder = 0;
    int HeadingsLanded = 0;
    int PandocFailed = 0;
    // The import's own word count over the files it checked.
    qint64 CountedWords = 0, CountedMissing = 0, CountedUntold = 0;
    int CountedFiles = 0;
    int RoadFiles = 0, RoadTold = 0;
    std::map<QString, std::pair<int, QStringList>> ByKind;  // fault kind: count, example files
    QSet<QString> KnownSeen;
    QSet<QString> ShapesPresent;
    for (const Outcome& Result : Outcomes) {
        const QString Name = QFileInfo(Result.Path).fileName();
        for (const auto& [Shape, Unused] : shapes_of(Result.Path)) {
            ShapesPresent.insert(Shape);
            ShapesPresent.insert(Shape + u'.' + QFileInfo(Result.Path).suffix().toLower());
        }
        if (!Result.Theirs.Error.isEmpty() && !Result.IsCrashed && !Result.IsHung) {
            ++PandocFailed;
            if (!IsQuiet) {
                std::printf("== %s\n  skipped: %s\n", qPrintable(Name), qPrintable(Result.Theirs.Error.left(300)));
            }
            continue;
        }
        if (Result.Ours.FileWords >= 0) {
            ++CountedFiles;
            CountedWords += Result.Ours.FileWords;
            CountedMissing += Result.Ours.MissingWords;
            CountedUntold += Result.Ours.WordNote.isEmpty() ? Result.Ours.MissingWords : 0;
        }
        if (Result.Ours.IsRoadChecked) {
            ++RoadFiles;
            RoadTold += Result.Ours.RoadNote.isEmpty() ? 0 : 1;
        }
        const Verdict Found = compare(Result, Agreed, Known);
        Crashed += Result.IsCrashed ? 1 : 0;
        Hung += Result.IsHung ? 1 : 0;
        Refused += !Result.Ours.Error.isEmpty() ? 1 : 0;
        Headings += Found.Headings;
        HeadingsInOrder += Found.HeadingsInOrder;
        HeadingsLanded += Found.HeadingsLanded;
        KnownSeen.unite(Found.KnownSeen);
        WithFaults += Found.Faults.isEmpty() ? 0 : 1;
        WithKnown += Found.Faults.isEmpty() && !Found.Known.isEmpty() ? 1 : 0;
        QSet<QString> KindsHere;
        for (const Difference& Entry : Found.Faults) {
            if (!KindsHere.contains(Entry.Kind)) {
                KindsHere.insert(Entry.Kind);
                auto& [FileCount, Examples] = ByKind[Entry.Kind];
                ++FileCount;
                if (Examples.size() < 4) {
                    Examples << Name;
                }
            }
        }
        if (IsQuiet && Found.Faults.isEmpty()) {
            continue;
        }
        std::printf("== %s (read as %s by %s)\n", qPrintable(Name),
                    qPrintable(Result.Ours.ReadAs.isEmpty() ? QStringLiteral("-") : Result.Ours.ReadAs),
                    qPrintable(!Result.Ours.Converter.isEmpty() ? Result.Ours.Converter
                               : Result.Ours.Error.isEmpty()    ? QStringLiteral("the DOCX reader")
                                                                : QStringLiteral("-")));
        if (Found.Headings > 0) {
            std::printf("  headings in order at their level: %d of %d read, %d landed\n", Found.HeadingsInOrder,
                        Found.Headings, Found.HeadingsLanded);
        }
        print_differences("FAULT", Found.Faults);
        if (Result.Ours.FileWords >= 0) {
            std::printf("  word count: %d of the file's %d words not on the page%s%s\n", Result.Ours.MissingWords,
                        Result.Ours.FileWords,
                        Result.Ours.WordNote.isEmpty() ? "" : ", told: ", qPrintable(Result.Ours.WordNote));
            // An untold loss shows its words all the same, for whoever looks into it.
            if (Result.Ours.WordNote.isEmpty() && Result.Ours.MissingWords > 0 &&
                !Result.Ours.MissingExamples.isEmpty()) {
                std::printf("    untold, among them: \"%s\"\n",
                            qPrintable(Result.Ours.MissingExamples.join(QStringLiteral("\" and \""))));
            }
        }
        if (Result.Ours.IsRoadChecked) {
            std::printf("  word count as a %s: %s\n", qPrintable(Result.Ours.ReadAs),
                        Result.Ours.RoadNote.isEmpty() ? "nothing to tell" : qPrintable(Result.Ours.RoadNote));
        }
        for (const QString& Note : Found.Notes) {
            std::printf("  %s\n", qPrintable(Note));
        }
        if (!IsQuiet) {
            print_differences("known", Found.Known);
            print_differences("agreed", Found.Agreed);
            if (!Found.Adds.isEmpty()) {
                std::printf("  ours adds %lld item(s): %s%s\n", static_cast<long long>(Found.Adds.size()),
                            qPrintable(Found.Adds.mid(0, 6).join(QStringLiteral("; "))),
                            Found.Adds.size() > 6 ? "; ..." : "");
            }
        }
        std::printf("  %s\n",
                    Found.Faults.isEmpty() ? (Found.Known.isEmpty() ? "ok" : "ok but for known faults") : "FAULTS");
    }
    std::printf("\n");
    for (const auto& [Kind, Entry] : ByKind) {
        std::printf("fault kind \"%s\": %d file(s), e.g. %s\n", qPrintable(Kind), Entry.first,
                    qPrintable(Entry.second.join(QStringLiteral(", "))));
    }
    for (const auto& [Shape, Fault] : Known) {
        if (ShapesPresent.contains(Shape) && !KnownSeen.contains(Shape)) {
            std::printf(
                "known fault not seen in this run: %s (%s) - once mended, take its line out of the known faults\n",
                qPrintable(Shape), qPrintable(Fault));
        }
    }
    std::printf(
        "reader_check: %lld file(s): %lld read, %d crashed, %d hung, %d refused, %d not read by pandoc; "
        "headings in order at their level %d of %d read, %d landed; %d file(s) with faults, %d with known faults "
        "only\n",
        static_cast<long long>(Files.size()),
        static_cast<long long>(Files.size()) - Crashed - Hung - Refused - PandocFailed, Crashed, Hung, Refused,
        PandocFailed, HeadingsInOrder, Headings, HeadingsLanded, WithFaults, WithKnown);
    std::printf("word count: %d file(s) checked, %lld of their %lld words not on the page, %lld of them untold\n",
                CountedFiles, static_cast<long long>(CountedMissing), static_cast<long long>(CountedWords),
                static_cast<long long>(CountedUntold));
    std::printf("word count on their own road: %d file(s) read as a donor's form or an outline checked, %d told\n",
                RoadFiles, RoadTold);
    return WithFaults > 0 ? 1 : 0;
}
