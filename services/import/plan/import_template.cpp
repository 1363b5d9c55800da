/*
 * Sorts the blocks of a donor's form into roles such as label field, placeholder, guidance or
 * answer, and breaks a body that asks several questions into one outline node per question. The
 * text tests are shared by both jobs and rest on patterns that are built once, on first use.
 * split_form_body changes the tree and label_block_roles only writes TemplateRole. An entry split
 * from a list copies the role its list had, so labelling has to follow splitting for roles to
 * describe the single lines.
 */
#include "services/import/plan/import_template.h"
#include "services/import/base/word_count.h"
#include "utils/heading_key.h"
#include "utils/text_patterns.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "services/import/outline/import_outline_records.h"
#include "utils/text_utils.h"

const QString FIELDS_REASON = QStringLiteral("Form fields filled from your Profile");
// role_of never gives this role to a body block.
const QString ROLE_QUESTION = QStringLiteral("QUESTION");
const QString ROLE_GUIDANCE = QStringLiteral("GUIDANCE");
const QString ROLE_LABEL_FIELD = QStringLiteral("LABEL-FIELD");
const QString ROLE_EMPTY_TABLE = QStringLiteral("EMPTY TABLE");

namespace {

constexpr auto CASELESS = QRegularExpression::CaseInsensitiveOption;

qsizetype word_count(const QString& Text) {
    return whitespace_word_count(Text);
}

// A colour declaration written exactly "color:#rrggbb".
const QRegularExpression& COLOR_DECLARATION() {
    static const QRegularExpression Pattern = text_pattern(u"color:(#[0-9a-fA-F]{6})");
    return Pattern;
}

// Grey means that neighbouring channels differ by less than 18, and mid means a red channel from
// 110 to 200. "#808080" (128 in each) passes; "#333333" (51) is too dark and "#D9D9D9" (217) too
// light. A style without a six-digit colour is not grey.
bool is_mid_grey(const QString& Style) {
    const QRegularExpressionMatch Found = COLOR_DECLARATION().match(Style);
    if (!Found.hasMatch()) {
        return false;
    }
    const QString Hex = Found.captured(1);
    // The capture includes the "#", so the three pairs of digits start at 1, 3 and 5.
    const int Red = Hex.mid(1, 2).toInt(nullptr, 16);
    const int Green = Hex.mid(3, 2).toInt(nullptr, 16);
    const int Blue = Hex.mid(5, 2).toInt(nullptr, 16);
    return std::abs(Red - Green) < 18 && std::abs(Green - Blue) < 18 && Red >= 110 && Red <= 200;
}

// The order of the tests decides the role. "Name: ____" is both a label field and a placeholder
// and must come out as the field; an italic "[insert name]" must be a placeholder before its
// italics make it guidance. What no test claims is an answer, and an image has no role.
QString role_of(const BodyItem& Item) {
    const QString Text = import_template::_text(Item);
    if (Item.Kind == QLatin1String("table")) {
        return Item.Shell.has_value() && Item.Shell->IsEmptyGrid ? ROLE_EMPTY_TABLE : ROLE_ANSWER;
    }
    if (Item.Kind == QLatin1String("image")) {
        return QString();
    }
    if (is_label_field(Text)) {
        return ROLE_LABEL_FIELD;
    }
    // The placeholder test reads the text without its monospaced runs, so that a "{name}" in a
    // code sample is not taken for a blank to fill. A form field without text is a placeholder
    // too.
    if (is_placeholder_text(import_template::_fillable_text(Item)) ||
        (Item.IsFormField && trim_unicode(Text).isEmpty())) {
        return ROLE_PLACEHOLDER;
    }
    return is_guidance(Item, Text) ? ROLE_GUIDANCE : ROLE_ANSWER;
}

}  // namespace

// Finds a blank anywhere in a text and does not judge the words around it; the callers do that.
// Drawn blanks have a minimum length, so that ordinary punctuation is no blank: four underscores,
// six dots or two ellipsis characters. A name in braces may be 1 to 40 characters long.
const QRegularExpression& import_template::PLACEHOLDER_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\[(?:insert|enter|add|type|name|date|amount|organi[sz]ation|project|ngo|your)[^\\]]{0,60}\\]"
        u"|<(?:insert|enter|add|type|name|date|amount|organi[sz]ation|project|ngo|your)[^>]{0,60}>"
        // A blank in braces names what goes in it ("{Organisation name}"): braces after a word,
        // a "$" or a backslash, or around code's punctuation and padding ("${HOME}",
        // "{.class}", "{ \"key\": 1 }", "\cite{key}"), are syntax.
        u"|(?<![\\w$\\\\])\\{\\w(?:[\\w\\p{M} '\u2019./&-]{0,38}[\\w\\p{M}.])?\\}|_{4,}|\\.{6,}|\u2026{2,}"
        u"|\\b(?:click|tap) (?:or tap )?here to enter text\\b\\.?|\\btype here\\b"
        u"|\\benter (?:text|details|name|date) here\\b"
        // Word's prompts of its date pickers and lists.
        u"|\\b(?:click|tap) (?:or tap )?to enter a date\\b\\.?|\\bchoose an item\\b\\.?"
        // The same prompts as the donor's language writes them: bracketed ("[Votre réponse]",
        // "[Su respuesta]", "[Sua resposta]") and Word's own in its French, Spanish,
        // Portuguese, Hindi and Arabic copies.
        u"|\\[(?:votre|vos|ins[\u00E9e]rer|indiquer|saisir|su|sus|insertar|escriba|introduzca|sua|seu|inserir|"
        u"digite|escreva)\\b[^\\]]{0,60}\\]"
        u"|\\bcliquez ou appuyez ici pour entrer du texte\\b\\.?"
        u"|\\bhaga clic o pulse aqu\u00ED para escribir texto\\b\\.?"
        u"|\\bclique ou toque aqui para (?:inserir|digitar) (?:o )?texto\\b\\.?"
        u"|\u092A\u093E\u0920 \u0926\u0930\u094D\u091C \u0915\u0930\u0928\u0947 \u0915\u0947 "
        u"\u0932\u093F\u090F \u092F\u0939\u093E\u0901 \u0915\u094D\u0932\u093F\u0915 \u092F\u093E "
        u"\u091F\u0948\u092A \u0915\u0930\u0947\u0902\u0964?"
        u"|\u0627\u0646\u0642\u0631 \u0623\u0648 \u0627\u0636\u063A\u0637 \u0647\u0646\u0627 "
        u"\u0644\u0625\u062F\u062E\u0627\u0644 \u0646\u0635\\.?",
        CASELESS);
    return Pattern;
}

// Matches a whole line: a label that starts with a letter, a colon (also the full-width one), then
// nothing or just a blank. "Country:" and "Country: ___" match, "Country: India" does not, since
// an answer already follows. Two underscores are enough here, where PLACEHOLDER_PATTERN wants
// four.
const QRegularExpression& LABEL_FIELD_PATTERN() {
    static const QRegularExpression Pattern =
        // The label may be in any script: "हस्ताक्षर: ____" is a field as "Signature: ____" is.
        text_pattern(
            // The apostrophe and the dashes as typographers set them too ("Nom de l’organisation",
            // "Project period (from – to)").
            u"^\\s*(\\p{L}[\\w\\p{M} /&().,'\u2019\u2018\u2013\u2014-]{1,60}?)\\s*[:\uFF1A]\\s*"
            u"(?:_{2,}|\\.{3,}|\u2026+|\\[.*\\])?\\s*$");
    return Pattern;
}

// An instruction's verb counts only at the start of the text, after an optional "please" or
// "briefly", so "Describe the project" matches and "We describe the project" does not. The "should
// include" and "must cover" forms count anywhere.
const QRegularExpression& INSTRUCTION_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"^\\s*(?:\\(?\\s*)?(?:please\\s+)?(?:briefly\\s+|clearly\\s+)?(?:describe|provide|explain|list|attach|"
        u"mention|give|state|include|outline|specify|indicate|elaborate|enumerate|summari[sz]e|justify|detail|share|"
        u"tell\\s+us|let\\s+us\\s+know|set\\s+out|identify|discuss)\\b"
        u"|\\bshould (?:include|cover|mention|describe|address)\\b"
        u"|\\bmust (?:include|cover|describe)\\b"
        u"|^\\s*(?:guidance|note|instructions?|hint|tip)\\s*[:\uFF1A-]"
        // Hindi: "please …", "tell us", "describe", "write"; a word boundary is no test after
        // a vowel sign, so the word is followed by a space or the line's end.
        u"|^\\s*(?:\u0915\u0943\u092A\u092F\u093E|\u092C\u0924\u093E\u090F\u0902|\u092C\u0924\u093E\u090F\u0901|"
        u"\u092C\u0924\u093E\u0907\u090F|\u0935\u0930\u094D\u0923\u0928 \u0915\u0930\u0947\u0902|"
        u"\u0932\u093F\u0916\u0947\u0902)(?=\\s|$)",
        CASELESS);
    return Pattern;
}

// Each of the three wordings has its own pair of captures, number then unit, and a match fills one
// pair: "max. 300 words" fills 1 and 2, "(300 words)" 3 and 4, "300 words max" 5 and 6. A bare
// "300 words" in a sentence is no limit. Lines and sentences are known only to the first wording.
const QRegularExpression& LIMIT_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:not\\s+(?:more|exceeding)\\s+than|no\\s+more\\s+than|maximum(?:\\s+of)?|max\\.?|up\\s+to|"
        u"within|limit(?:ed)?\\s+to|not\\s+to\\s+exceed|in\\s+(?:about|around))\\s*(\\d{1,5})\\s*"
        u"(words?|characters?|chars?|pages?|lines?|sentences?)\\b"
        u"|\\((\\d{1,5})\\s*(words?|characters?|chars?|pages?)\\s*(?:max(?:imum)?|limit)?\\)"
        u"|\\b(\\d{1,5})\\s*(words?|characters?|chars?|pages?)\\s*(?:max(?:imum)?|limit)\\b",
        CASELESS);
    return Pattern;
}

// Covers both word orders, "delete this guidance" and "these notes must be deleted", with a few
// words allowed between the parts.
const QRegularExpression& DISCARD_PATTERN() {
    static const QRegularExpression Pattern = text_pattern(
        u"\\b(?:delete|remove|erase)\\s+(?:this|these|the)\\s+(?:\\w+\\s+){0,2}?"
        u"(?:guidance|instructions?|notes?|text|paragraphs?|lines?|box(?:es)?|sections?|tips?|hints?)\\b"
        u"|\\b(?:this|these)\\s+(?:\\w+\\s+){0,2}?(?:guidance|instructions?|notes?|text|paragraphs?|lines?|"
        u"box(?:es)?|tips?|hints?)\\s+(?:\\w+\\s+){0,3}?(?:deleted|removed|erased)\\b",
        CASELESS);
    return Pattern;
}

bool is_discarded_guidance(const QString& Text) {
    return DISCARD_PATTERN().match(Text).hasMatch();
}

bool is_placeholder_text(const QString& Text) {
    const QString Trimmed = trim_unicode(Text);
    if (Trimmed.isEmpty() || !import_template::PLACEHOLDER_PATTERN().match(Trimmed).hasMatch()) {
        return false;
    }
    // The text is a placeholder when little is left once its blanks are taken out. "Project title:
    // [insert title]" leaves "Project title", two words, and passes; a sentence with seven or more
    // words of its own around a blank does not.
    QString Remainder = Trimmed;
    Remainder.replace(import_template::PLACEHOLDER_PATTERN(), QString());
    return word_count(trim_characters(Remainder, QStringLiteral(" :-\u2013"))) <= 6;
}

// True when each blank in the text is drawn with underscores, dots or ellipses and some letter
// stands outside them. "Name ______ Date ______" passes; "Name ______ [insert date]" fails on the
// bracketed blank, and "______" alone fails for want of a label.
bool is_labelled_write_on_line(const QString& Text) {
    static const QRegularExpression WriteOn(QStringLiteral("^(?:_{4,}|\\.{6,}|\u2026{2,})$"));
    static const QRegularExpression Letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    bool HasBlank = false;
    for (const QRegularExpressionMatch& Blank : import_template::PLACEHOLDER_PATTERN().globalMatch(Text)) {
        if (!WriteOn.match(Blank.captured()).hasMatch()) {
            return false;
        }
        HasBlank = true;
    }
    return HasBlank && QString(Text).remove(import_template::PLACEHOLDER_PATTERN()).contains(Letter);
}

bool is_label_field(const QString& Text) {
    if (!LABEL_FIELD_PATTERN().match(Text).hasMatch()) {
        return false;
    }
    const qsizetype Colon = Text.indexOf(QLatin1Char(':'));
    // The pattern limits the label's characters, this its words. With only a full-width colon
    // there is no ASCII one to cut at, so the whole line is counted, its blank included.
    return word_count(Colon < 0 ? Text : Text.left(Colon)) <= 8;
}

const QString PAGE_HEADER_SECTION_ID = QStringLiteral("page-header");
const QString PAGE_FOOTER_SECTION_ID = QStringLiteral("page-footer");
const QString PAGE_HEADER_HEADING = QStringLiteral("Page header");
const QString PAGE_FOOTER_HEADING = QStringLiteral("Page footer");

bool is_margin_field(const QString& Text) {
    static const QRegularExpression Colon(QStringLiteral("[:\uFF1A]"));
    // Without a colon At is -1, and a text that starts with one gives 0; both fail the At > 0 test
    // below, as there is no label.
    const qsizetype At = Text.indexOf(Colon);
    const QString Value = Text.mid(At + 1);
    // Word's control beside the label still prompting ("Click or tap to enter a date.") is
    // the field's blank too.
    return At > 0 && word_count(Text.left(At)) <= 8 && Value.contains(import_template::PLACEHOLDER_PATTERN()) &&
           (is_label_field(Text) || is_placeholder_text(Value));
}

bool is_guidance(const BodyItem& Item, const QString& Text) {
    if (Text.isEmpty()) {
        return false;
    }
    // One sign is enough: italics, an instruction's wording, a length limit or mid-grey text.
    return Item.IsItalic || INSTRUCTION_PATTERN().match(Text).hasMatch() || LIMIT_PATTERN().match(Text).hasMatch() ||
           is_mid_grey(Item.Style);
}

void label_block_roles(SourceOutline& Outline) {
    const auto Label = [](OutlineNode& Node) {
        for (BodyItem& Item : Node.Body) {
            Item.TemplateRole = role_of(Item);
        }
    };
    for (OutlineNode& Node : walk(Outline.Sections)) {
        Label(Node);
    }
    // The cover is held apart from the sections, so the walk above does not reach it.
    if (Outline.Cover.has_value()) {
        Label(*Outline.Cover);
    }
}

namespace {

// A line of a form's body that asks something of its own: worded as a question or stating
// a length limit, short, and neither a field nor a placeholder.
bool is_body_question(const BodyItem& Item) {
    // A list is refused even when it has a question's wording; split_form_lists first turns such a
    // list into paragraphs, which are then tested one by one.
    if (Item.Kind == QLatin1String("table") || Item.Kind == QLatin1String("image") || Item.ListItems) {
        return false;
    }
    const QString Text = trim_unicode(Item.Text.value_or(QString()));
    if (Text.isEmpty() || word_count(Text) > 40 || is_label_field(Text) || is_placeholder_text(Text) ||
        is_discarded_guidance(Text)) {
        return false;
    }
    return Text.endsWith(QLatin1Char('?')) || LIMIT_PATTERN().match(Text).hasMatch() ||
           QUESTION_HEADING_PATTERN().match(Text).hasMatch();
}

// A merged list whose items are the form's fields or questions, one item per entry.
bool split_form_lists(QList<BodyItem>& Body) {
    bool Changed = false;
    QList<BodyItem> Split;
    for (const BodyItem& Item : Body) {
        const QStringList Entries = Item.ListItems.value_or(QStringList());
        // A list of one entry is a form's line too: Word numbers a question alone in its
        // list ("2. Describe the problem…") after the items of another list level.
        const bool IsForm =
            !Entries.isEmpty() && std::any_of(Entries.cbegin(), Entries.cend(), [&Item](const QString& Entry) {
                // The entry is tested as an item without ListItems, because is_body_question
                // refuses anything that carries a list.
                BodyItem One = Item;
                One.ListItems.reset();
                One.Text = Entry;
                return is_label_field(Entry) || is_body_question(One);
            });
        if (!IsForm) {
            Split.append(Item);
            continue;
        }
        Changed = true;
        for (const QString& Entry : Entries) {
            // The copy keeps the list's style, page and BlockIndex, so entries of one list share a
            // block index. Text, HTML and counts are rewritten for the single entry, and
            // formatting inside it is not carried over.
            BodyItem One = Item;
            One.Kind = QStringLiteral("paragraph");
            One.ListItems.reset();
            One.Text = Entry;
            One.Html = Entry.toHtmlEscaped();
            One.Items = 1;
            One.Words = static_cast<int>(word_count(Entry));
            One.WordsPerItem = One.Words;
            One.ListLevel = 0;
            Split.append(One);
        }
    }
    Body = Split;
    return Changed;
}

bool split_node_questions(OutlineNode& Node) {
    bool Changed = split_form_lists(Node.Body);
    // Children are handled before this node gains its question nodes, so the new nodes are not
    // split again.
    for (OutlineNode& Child : Node.Children) {
        // The call stands to the left of the || so that it runs even when Changed is already true;
        // the other way round, later children would be skipped.
        Changed = split_node_questions(Child) || Changed;
    }
    const qsizetype Questions = std::count_if(Node.Body.cbegin(), Node.Body.cend(), is_body_question);
    // A single question leaves the body as it is; only two or more make nodes of their own.
    if (Questions < 2) {
        return Changed;
    }
    QList<BodyItem> Own;
    QList<OutlineNode> Asked;
    for (const BodyItem& Item : Node.Body) {
        if (is_body_question(Item)) {
            OutlineNode Question;
            // The number is taken before the append, so the questions of a node "s3" become
            // "s3q1", "s3q2" and so on.
            Question.Id = Node.Id + QLatin1Char('q') + QString::number(Asked.size() + 1);
            Question.Heading = trim_unicode(Item.Text.value_or(QString()));
            Question.Normalized = normalize_heading_text(Question.Heading);
            Question.Level = Node.Level + 1;
            Question.HeadingStyle = Item.Style;
            Question.HeadingAlign = Item.Align;
            Question.HeadingHtml = Item.Html.value_or(Question.Heading.toHtmlEscaped());
            Question.StartPage = Item.Page;
            Question.EndPage = Item.Page;
            Question.BlockStart = Item.BlockIndex;
            // BlockEnd is one past the last block: a question at block 12 covers 12 to 13, and an
            // item at block 15 beneath it moves the end to 16.
            Question.BlockEnd = Item.BlockIndex + 1;
            Question.StartedNewPage = false;
            Asked.append(Question);
        } else if (Asked.isEmpty()) {
            // What stands before the first question stays with the node as its own introduction.
            Own.append(Item);
        } else {
            // Anything after a question belongs to the latest one. Its WordCount sums these items
            // and leaves out the question's own wording, which is now the heading.
            OutlineNode& Question = Asked.last();
            Question.Body.append(Item);
            Question.WordCount += Item.Words;
            Question.EndPage = std::max(Question.EndPage, Item.Page);
            Question.BlockEnd = std::max(Question.BlockEnd, Item.BlockIndex + 1);
        }
    }
    Node.Body = Own;
    // Counted again from what is left, or the words that moved to the questions would be counted
    // twice.
    Node.WordCount = 0;
    for (const BodyItem& Item : Own) {
        Node.WordCount += Item.Words;
    }
    // The questions come from the node's own body, which stands ahead of its subsections, so they
    // go before the existing children.
    Node.Children = Asked + Node.Children;
    return true;
}

}  // namespace

// Only the sections are split; the cover's body keeps its form. Returns true if any list or body
// was changed.
bool split_form_body(SourceOutline& Outline) {
    bool Changed = false;
    for (OutlineNode& Node : Outline.Sections) {
        Changed = split_node_questions(Node) || Changed;
    }
    return Changed;
}

namespace import_template {

QString _fillable_text(const BodyItem& Item) {
    // A family list naming a monospaced face, in a style attribute or a declaration of one.
    static const QRegularExpression MONOSPACED(
        QStringLiteral("font-family\\s*:[^;\"]*(?:mono|courier|consolas|menlo|monaco|lucida console|source code|"
                       "fira code|inconsolata|\\bcode\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // An item set wholly in a monospaced face gives no text, so it cannot pass as a placeholder.
    if (MONOSPACED.match(Item.Style).hasMatch()) {
        return QString();
    }
    const QString Html = Item.Html.value_or(QString());
    if (!MONOSPACED.match(Html).hasMatch()) {
        return _text(Item);
    }
    // A run in another look than the item's stands in a span of its own, never nested.
    static const QRegularExpression CODE_SPAN(QStringLiteral("<span style=\"([^\"]*)\">.*?</span>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QString Prose;
    qsizetype Done = 0;
    for (auto Spans = CODE_SPAN.globalMatch(Html); Spans.hasNext();) {
        const QRegularExpressionMatch Span = Spans.next();
        if (MONOSPACED.match(Span.captured(1)).hasMatch()) {
            // Copies the HTML up to the code span and leaves a space in the span's place, so the
            // words on either side do not join. Other spans are not cut: Done stays put, and they
            // are copied with the next stretch or the tail.
            Prose += QStringView(Html).mid(Done, Span.capturedStart() - Done);
            Prose += u' ';
            Done = Span.capturedEnd();
        }
    }
    Prose += QStringView(Html).mid(Done);
    static const QRegularExpression TAG(QStringLiteral("<[^>]*>"));
    // Tags go before entities are decoded: "&lt;insert date&gt;" has to become "<insert date>" for
    // the placeholder test, and in the other order it would be removed as a tag.
    Prose.remove(TAG);
    Prose.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return collapse_whitespace(Prose);
}

QString _text(const BodyItem& Item) {
    // Text wins over the list when it is set, even if it is empty.
    if (Item.Text.has_value()) {
        return *Item.Text;
    }
    if (Item.ListItems.has_value() && !Item.ListItems->isEmpty()) {
        return Item.ListItems->join(QLatin1Char(' '));
    }
    return QString();
}

}  // namespace import_template
