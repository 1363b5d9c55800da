#include "services/import/doc/plain_docx_writer.h"

#include <libxml/tree.h>

#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>

#include "services/exporters/docx_exporter.h"

namespace {

// Whether XML 1.0 can carry a code unit outside a surrogate pair: not the C0 controls but
// tab, line feed and carriage return, not a lone surrogate, not U+FFFE or U+FFFF.
bool is_xml_char(char16_t Unit) {
    return Unit == 0x9 || Unit == 0xA || Unit == 0xD || (Unit >= 0x20 && Unit <= 0xD7FF) ||
           (Unit >= 0xE000 && Unit <= 0xFFFD);
}

class PlainWriter {
public:
    PlainWriter() : _document(blank_docx_folder()), _ns(_document.body()->ns) {}

    xmlNodePtr add_paragraph(const QString& Text, int Level = 0) {
        xmlNodePtr Paragraph = xmlNewNode(_ns, BAD_CAST "p");
        xmlAddPrevSibling(_document.section(), Paragraph);
        if (Level > 0) {
            set_val(child(properties(Paragraph), "pStyle"),
                    _document.style_id(QStringLiteral("Heading %1").arg(Level)));
        }
        fill(Paragraph, Text);
        return Paragraph;
    }

    // A list item in Word's list style of its kind, at its depth (1 for the outermost).
    xmlNodePtr add_list_item(const QString& Text, const QString& Kind, int Level) {
        xmlNodePtr Paragraph = xmlNewNode(_ns, BAD_CAST "p");
        xmlAddPrevSibling(_document.section(), Paragraph);
        xmlNodePtr Properties = properties(Paragraph);
        set_val(child(Properties, "pStyle"),
                _document.style_id(Kind == u"number" ? QStringLiteral("List Number") : QStringLiteral("List Bullet")));
        set_val(child(child(Properties, "numPr"), "ilvl"), QString::number(qBound(1, Level, 9) - 1));
        fill(Paragraph, Text);
        return Paragraph;
    }

    // A heading's or a paragraph's words in bold or italic: its runs' look.
    void set_look(xmlNodePtr Paragraph, bool IsBold, bool IsItalic) {
        if (!IsBold && !IsItalic) {
            return;
        }
        for (xmlNodePtr Look : run_looks(Paragraph)) {
            set_faces(Look, IsBold, IsItalic);
        }
    }

    // A paragraph's text in runs from From on: each stretch of Looks (its positions counted
    // from From) in a run of its own set in bold or italic, the text between in plain runs,
    // all of them in bold or italic too where the paragraph as a whole is.
    void fill_in_looks(xmlNodePtr Paragraph, const QString& Text, qsizetype From, const QList<ItemLook>& Looks,
                       bool IsBold, bool IsItalic) {
        const auto add = [&](qsizetype Start, qsizetype End, bool IsRunBold, bool IsRunItalic) {
            xmlNodePtr Run = fill(Paragraph, Text.mid(Start, End - Start));
            if (Run != nullptr && (IsRunBold || IsRunItalic)) {
                set_faces(run_look(Run), IsRunBold, IsRunItalic);
            }
        };
        qsizetype Done = 0;
        for (const ItemLook& Look : Looks) {
            const qsizetype Start = std::clamp(From + Look.Start, Done, Text.size());
            const qsizetype End = std::clamp(Start + Look.Length, Start, Text.size());
            if (End > Start) {
                add(Done, Start, IsBold, IsItalic);
                add(Start, End, IsBold || Look.IsBold, IsItalic || Look.IsItalic);
                Done = End;
            }
        }
        add(Done, Text.size(), IsBold, IsItalic);
    }

    // A code paragraph's runs in a monospaced face, as code is set.
    void set_monospaced(xmlNodePtr Paragraph) {
        for (xmlNodePtr Look : run_looks(Paragraph)) {
            xmlNodePtr Fonts = child(Look, "rFonts");
            for (const char* Script : {"ascii", "hAnsi", "cs"}) {
                set(Fonts, Script, QStringLiteral("Courier New"));
            }
        }
    }

    void break_before(xmlNodePtr Paragraph) { child(properties(Paragraph), "pageBreakBefore"); }

    // A picture in a paragraph of its own, at the size the item gives: where it gives none, at
    // its pixels' size on a 96 dpi screen (a PNG's), else an inch and a half wide; never wider
    // than the text.
    xmlNodePtr add_picture(const ImportItem& Item) {
        constexpr qint64 EMU_PER_TWIP = 635;
        constexpr qint64 EMU_PER_PIXEL = 9525;
        qint64 Cx = qint64(Item.WidthTwips) * EMU_PER_TWIP;
        qint64 Cy = qint64(Item.HeightTwips) * EMU_PER_TWIP;
        if ((Cx <= 0 || Cy <= 0) && Item.Extension == u"png" && Item.Picture.size() >= 24) {
            const auto* Header = reinterpret_cast<const uchar*>(Item.Picture.constData());
            Cx = qint64(qFromBigEndian<quint32>(Header + 16)) * EMU_PER_PIXEL;
            Cy = qint64(qFromBigEndian<quint32>(Header + 20)) * EMU_PER_PIXEL;
        }
        if (Cx <= 0 || Cy <= 0) {
            Cx = 1440 * EMU_PER_TWIP * 3 / 2;
            Cy = Cx * 3 / 4;
        }
        const qint64 Widest = qint64(_document.text_width_twips()) * EMU_PER_TWIP;
        if (Cx > Widest) {
            Cy = Cy * Widest / Cx;
            Cx = Widest;
        }
        xmlNodePtr Paragraph = xmlNewNode(_ns, BAD_CAST "p");
        xmlAddPrevSibling(_document.section(), Paragraph);
        docx_exporter::_inline_picture(_document, child(Paragraph, "r"),
                                       _document.add_image(Item.Picture, Item.Extension), Cx, std::max<qint64>(Cy, 1),
                                       QString());
        return Paragraph;
    }

    void add_table(const QList<QStringList>& Rows) {
        qsizetype Width = 1;
        for (const QStringList& Row : Rows) {
            Width = qMax(Width, Row.size());
        }
        if (qint64(Width) * Rows.size() > MAX_PLAIN_TABLE_CELLS) {
            throw AppError(
                QStringLiteral("A table of %1 rows and %2 columns is too large to write.").arg(Rows.size()).arg(Width));
        }
        xmlNodePtr Table = xmlNewNode(_ns, BAD_CAST "tbl");
        xmlAddPrevSibling(_document.section(), Table);
        xmlNodePtr Properties = child(Table, "tblPr");
        set_val(child(Properties, "tblStyle"), _document.style_id(QStringLiteral("Table Grid")));
        xmlNodePtr TableWidth = child(Properties, "tblW");
        set(TableWidth, "w", QStringLiteral("0"));
        set(TableWidth, "type", QStringLiteral("auto"));
        xmlNodePtr Grid = child(Table, "tblGrid");
        const QString ColumnWidth = QString::number(_document.text_width_twips() / int(Width));
        for (qsizetype Column = 0; Column < Width; ++Column) {
            set(child(Grid, "gridCol"), "w", ColumnWidth);
        }
        for (const QStringList& Row : Rows) {
            xmlNodePtr RowNode = child(Table, "tr");
            for (qsizetype Column = 0; Column < Width; ++Column) {
                fill(child(child(RowNode, "tc"), "p"), Row.value(Column));
            }
        }
    }

    // The default header's or footer's line: its text, "{page}" and "{pages}" as the page
    // number's and the page count's fields.
    void add_running_line(bool IsFooter, const QString& Text) {
        xmlNodePtr Paragraph = _document.strip_paragraph(IsFooter);
        static const QRegularExpression TOKEN(QStringLiteral(R"(\{pages?\})"));
        qsizetype Done = 0;
        for (auto Tokens = TOKEN.globalMatch(Text); Tokens.hasNext();) {
            const QRegularExpressionMatch Token = Tokens.next();
            fill(Paragraph, Text.mid(Done, Token.capturedStart() - Done));
            xmlNodePtr Field = child(Paragraph, "fldSimple");
            set(Field, "instr",
                Token.captured() == u"{page}" ? QStringLiteral(" PAGE ") : QStringLiteral(" NUMPAGES "));
            fill(Field, QStringLiteral("1"));
            Done = Token.capturedEnd();
        }
        fill(Paragraph, Text.mid(Done));
    }

    void save(const QString& Path) { _document.save(Path); }

private:
    xmlNodePtr child(xmlNodePtr Parent, const char* Name) { return xmlNewChild(Parent, _ns, BAD_CAST Name, nullptr); }

    void set(xmlNodePtr Node, const char* Name, const QString& Value) {
        xmlSetNsProp(Node, _ns, BAD_CAST Name, BAD_CAST Value.toUtf8().constData());
    }
    void set_val(xmlNodePtr Node, const QString& Value) { set(Node, "val", Value); }

    // A new look (w:rPr) opening each run of the paragraph.
    QList<xmlNodePtr> run_looks(xmlNodePtr Paragraph) {
        QList<xmlNodePtr> Looks;
        for (xmlNodePtr Run = Paragraph->children; Run != nullptr; Run = Run->next) {
            if (xmlStrEqual(Run->name, BAD_CAST "r")) {
                Looks.append(run_look(Run));
            }
        }
        return Looks;
    }

    // A new look of Run, its first child.
    xmlNodePtr run_look(xmlNodePtr Run) {
        xmlNodePtr Look = xmlNewNode(_ns, BAD_CAST "rPr");
        if (Run->children != nullptr) {
            xmlAddPrevSibling(Run->children, Look);
        } else {
            xmlAddChild(Run, Look);
        }
        return Look;
    }

    void set_faces(xmlNodePtr Look, bool IsBold, bool IsItalic) {
        if (IsBold) {
            child(Look, "b");
        }
        if (IsItalic) {
            child(Look, "i");
        }
    }

    xmlNodePtr properties(xmlNodePtr Paragraph) {
        if (Paragraph->children != nullptr && xmlStrEqual(Paragraph->children->name, BAD_CAST "pPr")) {
            return Paragraph->children;
        }
        xmlNodePtr Properties = xmlNewNode(_ns, BAD_CAST "pPr");
        if (Paragraph->children != nullptr) {
            xmlAddPrevSibling(Paragraph->children, Properties);
        } else {
            xmlAddChild(Paragraph, Properties);
        }
        return Properties;
    }

    // Text in one run: a tab as a tab, a line end as a line break, what XML cannot carry
    // left out. The run, or none for no text.
    xmlNodePtr fill(xmlNodePtr Paragraph, const QString& Text) {
        if (Text.isEmpty()) {
            return nullptr;
        }
        xmlNodePtr Run = child(Paragraph, "r");
        QString Stretch;
        const auto Flush = [&] {
            if (!Stretch.isEmpty()) {
                xmlNodePtr T = xmlNewTextChild(Run, _ns, BAD_CAST "t", BAD_CAST Stretch.toUtf8().constData());
                xmlNodeSetSpacePreserve(T, 1);
                Stretch.clear();
            }
        };
        for (qsizetype I = 0; I < Text.size(); ++I) {
            const QChar Unit = Text.at(I);
            if (Unit == u'\t' || Unit == u'\n' || Unit == u'\r') {
                Flush();
                child(Run, Unit == u'\t' ? "tab" : "br");
            } else if (Unit.isHighSurrogate() && I + 1 < Text.size() && Text.at(I + 1).isLowSurrogate()) {
                Stretch += Unit;
                Stretch += Text.at(++I);
            } else if (is_xml_char(Unit.unicode())) {
                Stretch += Unit;
            }
        }
        Flush();
        return Run;
    }

    WordDocument _document;
    xmlNsPtr _ns;
};

}  // namespace

void write_items_as_docx(const ImportItems& Items, const QString& Output) {
    PlainWriter Writer;
    bool PendingBreak = false;
    for (const ImportItem& Item : Items) {
        if (Item.Kind == ITEM_BREAK) {
            PendingBreak = true;
            continue;
        }
        if (Item.Kind == ITEM_TABLE) {
            Writer.add_table(Item.Rows);
            continue;
        }
        if (Item.Kind == ITEM_PICTURE) {
            xmlNodePtr Paragraph = Writer.add_picture(Item);
            if (PendingBreak) {
                Writer.break_before(Paragraph);
                PendingBreak = false;
            }
            continue;
        }
        if (Item.Kind == ITEM_HEADER || Item.Kind == ITEM_FOOTER) {
            Writer.add_running_line(Item.Kind == ITEM_FOOTER, Item.Text);
            continue;
        }
        const int Level = Item.Kind == ITEM_HEADING ? qBound(1, Item.Level, 6) : 0;
        const QString Text = Item.Number.isEmpty() ? Item.Text : Item.Number + u' ' + Item.Text;
        // A paragraph's stretches set apart are written run by run.
        const bool HasLooks = Level == 0 && !Item.IsCode && !Item.Looks.isEmpty();
        const QString Filled = HasLooks ? QString() : Text;
        xmlNodePtr Paragraph = Item.ListKind.isEmpty() ? Writer.add_paragraph(Filled, Level)
                                                       : Writer.add_list_item(Filled, Item.ListKind, Item.ListLevel);
        if (HasLooks) {
            Writer.fill_in_looks(Paragraph, Text, Text.size() - Item.Text.size(), Item.Looks, Item.IsBold,
                                 Item.IsItalic);
        } else if (Level == 0 && Item.IsCode) {
            Writer.set_monospaced(Paragraph);
        } else {
            Writer.set_look(Paragraph, Item.IsBold, Item.IsItalic);
        }
        if (PendingBreak) {
            Writer.break_before(Paragraph);
            PendingBreak = false;
        }
    }
    Writer.save(Output);
}
