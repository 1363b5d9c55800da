/*
 * Draws visuals to PNG files, records each in a JSON sidecar, and places them as images in a
 * QTextDocument, checking every step by its result. Most store tests render a spec into a
 * temporary folder, get back an id and a picture path, and inspect the files or what load returns.
 * The document tests go on from there: the path becomes an image tag, the tag a text image, and
 * the image's file URI leads back to the id, the revision and the sidecar. Names, URIs and
 * sidecars must therefore agree exactly. The PNG encoder and the URI functions are also tested
 * apart from the store.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "services/budget/budget_chart.h"
#include "services/visuals/png_writer.h"
#include "services/visuals/visual_drawing.h"
#include "tests/support/visual_specs.h"
#include "tests/support/visuals_probe.h"
#include "utils/file_uri.h"

using visual_specs::test_theme;

namespace {

// One figure with its caption, everything else left at the defaults. Tests that need a difference
// change a single field of it, so a failure points at that field.
VisualSpec key_figures(bool IsSample = true) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_KPI;
    Spec.Rows = {{QStringLiteral("4,800"), QStringLiteral("people reached")}};
    Spec.IsSample = IsSample;
    return Spec;
}

// A file that cannot be opened reads as empty bytes, so a comparison with expected text fails
// instead of stopping the run.
QByteArray read(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The failing assertion returns from this helper alone, which is why it must return void; the
// calling test carries on. The destructor of File closes it, so the bytes are there for the next
// reader.
void write(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

}  // namespace

TEST(VisualStore, RevisionsAndTheSidecarByteForByte) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.filePath(QStringLiteral("nested/visuals")));
    ThemeDefinition Theme = test_theme();
    Theme.Name = QStringLiteral("Thème clair");
    VisualSpec Spec = key_figures();
    Spec.Title = QStringLiteral("Élèves — 2024");

    const auto [Id, First] = Store.render(Spec, Theme);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(Id).hasMatch()) << Id.toStdString();
    EXPECT_EQ(First, Store.image_path(Id, 1));
    // The picture is three times as wide as the 580 its image tag asks for: 3 x 580 = 1740.
    EXPECT_EQ(QImage(First).width(), 1740);
    // The keys keep a fixed order, each level is indented by one space and no newline ends the
    // file. Writing the same data through QJsonDocument would sort the keys and indent by four,
    // and so fail here.
    const QString Expected =
        QStringLiteral(
            "{\n \"VisualId\": \"%1\",\n \"Revision\": 1,\n \"Theme\": \"Thème clair\",\n"
            " \"Spec\": {\n  \"Kind\": \"kpi\",\n  \"Title\": \"Élèves — 2024\",\n  \"Series\": [],\n"
            "  \"Rows\": [\n   [\n    \"4,800\",\n    \"people reached\"\n   ]\n  ],\n"
            "  \"IsSample\": true,\n  \"Seed\": 0,\n  \"PhotoPath\": \"\"\n }\n}")
            .arg(Id);
    EXPECT_EQ(QString::fromUtf8(read(Store.sidecar_path(Id))), Expected);

    // Passing the id back asks for another revision of the same visual instead of a new one. The
    // sidecar then describes the latest spec, while both pictures remain.
    Spec.IsSample = false;
    const auto [SameId, Second] = Store.render(Spec, test_theme(), Id);
    EXPECT_EQ(SameId, Id);
    EXPECT_EQ(Second, Store.image_path(Id, 2));
    EXPECT_TRUE(QFile::exists(First)) << "earlier revisions stay for undo";
    EXPECT_EQ(Store.load(Id), Spec);
}

TEST(VisualStore, NextRevisionFromWhatTheSidecarSays) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.path());
    const QString Id = QStringLiteral("0a1b2c3d4e5f");
    // The next revision is the recorded one plus one. A number in quotes still counts ("7" gives
    // 8), a fraction is cut off (2.9 gives 2, then 3), and a record without a usable number counts
    // as 0, giving 1. The folder holds no pictures, so the sidecar alone decides.
    const std::pair<const char*, int> Cases[] = {
        {R"({"Revision": "7"})", 8},
        {R"({"Revision": 2.9})", 3},
        {R"({"Revision": "x"})", 1},
        {R"({"Spec": {}})", 1},
        {"not json", 1},
        {"", 1},
    };
    for (const auto& [Sidecar, Next] : Cases) {
        write(Store.sidecar_path(Id), Sidecar);
        EXPECT_EQ(VisualsProbe::next_revision(Store, Id), Next) << Sidecar;
    }
    // No sidecar at all must give the same answer as an empty one.
    QFile::remove(Store.sidecar_path(Id));
    EXPECT_EQ(VisualsProbe::next_revision(Store, Id), 1);
}

TEST(VisualStore, ALostSidecarNeverWritesOverAPicture) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.path());
    const auto [Id, First] = Store.render(key_figures(), test_theme());
    const QByteArray Picture = read(First);
    // Going by the record alone, the count would start again at 1, the number of the picture
    // already there. The store has to take existing picture files into account and move on to 2.
    QFile::remove(Store.sidecar_path(Id));
    // A different figure gives a different picture, so writing over the first one would show up in
    // its bytes.
    VisualSpec Changed = key_figures();
    Changed.Rows[0][0] = QStringLiteral("5,100");
    EXPECT_EQ(Store.render(Changed, test_theme(), Id).second, Store.image_path(Id, 2));
    EXPECT_EQ(read(First), Picture);
}

TEST(VisualStore, RecordsItCannotReadAndFoldersItCannotWrite) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.path());
    // A record without a Spec is readable and yields the default spec, unlike the broken ones
    // below.
    write(Store.sidecar_path(QStringLiteral("aaaaaaaaaaaa")), R"({"Revision": 1})");
    const auto Defaults = Store.load(QStringLiteral("aaaaaaaaaaaa"));
    ASSERT_TRUE(Defaults.has_value());
    EXPECT_EQ(*Defaults, VisualSpec());
    // These give no spec at all: a field of the wrong type is not replaced by its default, a valid
    // JSON array is not a record, and the last text is cut short.
    for (const char* Sidecar : {R"({"Spec": {"Seed": "seven"}})", "[1]", "{"}) {
        write(Store.sidecar_path(QStringLiteral("bbbbbbbbbbbb")), Sidecar);
        EXPECT_FALSE(Store.load(QStringLiteral("bbbbbbbbbbbb")).has_value()) << Sidecar;
    }
    EXPECT_FALSE(Store.load(QStringLiteral("cccccccccccc")).has_value());

    // A folder that cannot be made: under a file.
    write(Dir.filePath(QStringLiteral("a-file")), "x");
    // A directory can't be created below a regular file whatever the user's rights, so this fails
    // on any account. The constructor stands outside the try block: the error is expected from
    // render, not from here.
    const VisualStore Blocked(Dir.filePath(QStringLiteral("a-file/visuals")));
    try {
        Blocked.render(key_figures(), test_theme());
        ADD_FAILURE() << "nothing refused the folder";
    } catch (const VisualWriteError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("Could not write ") + Dir.filePath(QStringLiteral("a-file/visuals")));
    }
    // Reading from a folder that does not exist gives no value rather than an exception.
    EXPECT_FALSE(Blocked.load(QStringLiteral("aaaaaaaaaaaa")).has_value());
    VisualSpec Unknown;
    Unknown.Kind = QStringLiteral("sketch");
    EXPECT_THROW(Store.render(Unknown, test_theme()), UnknownVisualKindError);
}

TEST(VisualStore, ABatchDrawsSideBySideAndWritesInOrder) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.path());
    VisualSpec Unknown;
    Unknown.Kind = QStringLiteral("sketch");
    // The results keep the positions of the requests. The unknown kind, which makes a single
    // render throw, leaves an empty slot here and does not stop the bar chart after it.
    const auto Written = Store.render_all(
        {{visual_specs::typical(VISUAL_DONUT), {}}, {Unknown, {}}, {visual_specs::typical(VISUAL_BAR), {}}},
        test_theme());
    ASSERT_EQ(Written.size(), 3);
    // Checked before the two slots are dereferenced below.
    ASSERT_TRUE(Written[0] && Written[2]);
    EXPECT_FALSE(Written[1]);
    EXPECT_EQ(Store.load(Written[0]->first)->Kind, VISUAL_DONUT);
    EXPECT_EQ(QImage(Written[2]->second).width(), 1740);
}

TEST(PngWriter, ReadsBackPixelForPixel) {
    // The format has an alpha channel, but qRgb sets every alpha to 255, so no pixel uses it. The
    // first two products stay within a byte (36 x 7 = 252, 10 x 23 = 230); the third can reach
    // 360, hence the remainder.
    QImage Opaque(37, 11, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < Opaque.height(); ++Y) {
        for (int X = 0; X < Opaque.width(); ++X) {
            Opaque.setPixel(X, Y, qRgb(X * 7, Y * 23, (X * Y) % 256));
        }
    }
    // The see-through pixels are set on a copy that is not premultiplied. Premultiplying would
    // turn (10, 20, 30) at alpha 0 into black and lose the colour the comparison looks for.
    QImage SeeThrough = Opaque.convertToFormat(QImage::Format_ARGB32);
    SeeThrough.setPixel(3, 4, qRgba(10, 20, 30, 0));
    SeeThrough.setPixel(5, 6, qRgba(200, 100, 50, 128));
    const QImage Rgb = Opaque.convertToFormat(QImage::Format_RGB32);
    struct Case {
        const char* Name;
        QImage Picture;
        bool KeepsAlpha;
    };
    for (const Case& Each : {Case{"opaque with an alpha channel", Opaque, false}, Case{"see-through", SeeThrough, true},
                             Case{"no alpha channel", Rgb, false}}) {
        const QByteArray Png = encode_png(Each.Picture);
        QImage Read;
        ASSERT_TRUE(Read.loadFromData(Png, "PNG")) << Each.Name;
        // The alpha channel is kept when a pixel needs it, not because the format offers one.
        EXPECT_EQ(Read.hasAlphaChannel(), Each.KeepsAlpha) << Each.Name;
        // QImage treats pictures of different formats as unequal, so both sides are converted to
        // one format first.
        EXPECT_EQ(Read.convertToFormat(QImage::Format_ARGB32), Each.Picture.convertToFormat(QImage::Format_ARGB32))
            << Each.Name;
    }
    EXPECT_TRUE(encode_png(QImage()).isEmpty());
}

TEST(FileUri, EncodesEverythingAnAttributeCouldTripOn) {
    QTemporaryDir Dir;
    // A quote would end an HTML attribute, an ampersand start an entity, and a hash cut the URI
    // off at a fragment.
    const QString Folder = Dir.filePath(QStringLiteral("a \"quoted\" & 'odd' #folder"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Path = QDir(Folder).filePath(QStringLiteral("tmv-0a1b2c3d4e5f-3.png"));
    const QString Uri = file_uri(Path);
    EXPECT_TRUE(Uri.startsWith(QStringLiteral("file:///")));
    for (const QChar Unsafe : {u' ', u'"', u'&', u'\'', u'#'}) {
        EXPECT_FALSE(Uri.mid(7).contains(Unsafe)) << Uri.toStdString();
    }
    EXPECT_EQ(QUrl(Uri).toLocalFile(), QFileInfo(Path).absoluteFilePath());
    // The file name carries the id and the revision between its dashes, so tmv-0a1b2c3d4e5f-3.png
    // gives that id and 3.
    EXPECT_EQ(parse_visual_source(Uri), std::make_pair(QStringLiteral("0a1b2c3d4e5f"), 3));
}

TEST(VisualsInTheDocument, PlacedFoundReplacedRedrawnAndCounted) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.path());
    const VisualSpec Sample = key_figures(true);
    const auto [SampleId, SamplePath] = Store.render(Sample, test_theme());
    const auto [RealId, RealPath] = Store.render(visual_specs::typical(VISUAL_MILESTONES), test_theme());
    const auto [LostId, LostPath] = Store.render(key_figures(true), test_theme());
    // The picture stays but its spec is gone, so this visual can be shown and no longer redrawn.
    QFile::remove(Store.sidecar_path(LostId));

    EXPECT_EQ(visual_image_html(SamplePath, Sample),
              QStringLiteral("<p align=\"center\" style=\"margin-top:6px; margin-bottom:10px;\"><img src=\"") +
                  file_uri(SamplePath) + QStringLiteral("\" width=\"580\" height=\"108\" alt=\"Key figures\"></p>"));

    QTextDocument Document;
    // The indices used below follow this order: 0 the sample, 1 the milestones in a table cell, 2
    // the lost one, 3 the sample again, 4 a picture that is no visual.
    Document.setHtml(QStringLiteral("<p>Intro</p>") + visual_image_html(SamplePath, Sample) +
                     QStringLiteral("<table><tr><td>") +
                     visual_image_html(RealPath, visual_specs::typical(VISUAL_MILESTONES)) +
                     QStringLiteral("</td></tr></table>") + visual_image_html(LostPath, Sample) +
                     visual_image_html(SamplePath, Sample) + QStringLiteral("<p><img src=\"logo.png\"></p>"));
    const auto Images = image_positions(Document);
    ASSERT_EQ(Images.size(), 5);
    EXPECT_EQ(Images.last().second, QStringLiteral("logo.png"));
    EXPECT_EQ(parse_visual_source(Images[1].second)->first, RealId) << "inside a table";
    EXPECT_EQ(count_sample_visuals(Document, Store), 2) << "placed twice, the lost record not counted";

    const int At = Images[0].first;
    // An image takes up one character, and a cursor just before or just after it finds the same
    // image and reports its start.
    EXPECT_EQ(std::get<0>(*visual_at(Document, At)), At);
    EXPECT_EQ(std::get<0>(*visual_at(Document, At + 1)), At);
    EXPECT_FALSE(visual_at(Document, Images.last().first).has_value()) << "a plain picture";

    const QString Before = Document.toHtml();
    // Images 0, 1 and 3 are redrawn. The sample goes to revision 2 at its first placement and 3 at
    // its second, so 4 comes next; the lost one has no spec to draw from, and the logo is not a
    // visual.
    EXPECT_EQ(rerender_document_visuals(Document, test_theme(QStringLiteral("waves")), Store), 3);
    const auto Redrawn = image_positions(Document);
    EXPECT_EQ(parse_visual_source(Redrawn[0].second)->second, 2);
    EXPECT_EQ(parse_visual_source(Redrawn[3].second)->second, 3) << "each placement its own revision";
    EXPECT_EQ(VisualsProbe::next_revision(Store, SampleId), 4) << "the record names the last revision";
    EXPECT_FALSE(QImage(QUrl(Redrawn[0].second).toLocalFile()).isNull()) << "the picture is written";
    EXPECT_EQ(parse_visual_source(Redrawn[2].second)->first, LostId);
    EXPECT_EQ(parse_visual_source(Redrawn[2].second)->second, 1) << "a lost record keeps its picture";
    // A single undo step suffices only if all the replacements were made as one edit.
    Document.undo();
    EXPECT_EQ(Document.toHtml(), Before) << "one undo puts every picture back";

    QTextCursor Cursor(&Document);
    Cursor.setPosition(At);
    // With the image selected, charFormat reads the format of the character before the cursor,
    // which is the image, and setCharFormat changes that one character.
    Cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextImageFormat Aligned = Cursor.charFormat().toImageFormat();
    Aligned.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    Cursor.setCharFormat(Aligned);
    // Name and size must follow the new picture, while alignment set by hand must survive.
    replace_visual_image(Document, At, RealPath, visual_specs::typical(VISUAL_MILESTONES));
    Cursor.setPosition(At);
    Cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextImageFormat Replaced = Cursor.charFormat().toImageFormat();
    EXPECT_EQ(Replaced.name(), file_uri(RealPath));
    EXPECT_EQ(Replaced.height(), 112);
    EXPECT_EQ(Replaced.width(), 580);
    EXPECT_EQ(Replaced.verticalAlignment(), QTextCharFormat::AlignMiddle);
}

// A budget breakdown's alternative text names each category with its share of the ring, as
// the budget editor's pie describes itself; it follows the budget when the picture is drawn
// again, and a name with markup in it stays text. Other kinds are named by their kind.
TEST(VisualsInTheDocument, ABudgetBreakdownIsDescribedByItsCategoriesAndShares) {
    QTemporaryDir Dir;
    const VisualStore Store(Dir.path());
    const VisualSpec Budget = visual_specs::typical(VISUAL_DONUT);
    const auto [Id, Path] = Store.render(Budget, test_theme());
    QTextDocument Document;
    // Both tags point at the same file, yet their alternative texts differ, since the text comes
    // from the spec passed in.
    Document.setHtml(visual_image_html(Path, Budget) +
                     visual_image_html(Path, visual_specs::typical(VISUAL_MILESTONES)));
    const auto alt_at = [&Document](int Position) {
        QTextCursor Cursor(&Document);
        Cursor.setPosition(Position);
        Cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return Cursor.charFormat().stringProperty(QTextFormat::ImageAltText);
    };
    const auto Images = image_positions(Document);
    ASSERT_EQ(Images.size(), 2);
    EXPECT_EQ(
        alt_at(Images[0].first),
        QStringLiteral("Budget breakdown: Personnel 35% \u00B7 Programme activities 30% \u00B7 Equipment & "
                       "materials 12% \u00B7 Travel 8% \u00B7 Monitoring & evaluation 8% \u00B7 Administration 7%"));
    EXPECT_EQ(alt_at(Images[1].first), QStringLiteral("Milestones"));

    VisualSpec Changed = Budget;
    // The row with a blank name is left out of the names and of the total: 3000 of 4000 is 75% and
    // 1000 is 25%. Counting its 500 would give 67% and 22%.
    Changed.Rows = {{QStringLiteral("Staff <b>"), QStringLiteral("3000")},
                    {UNALLOCATED_SLICE_NAME, QStringLiteral("1000")},
                    {QStringLiteral(" "), QStringLiteral("500")}};
    replace_visual_image(Document, Images[0].first, Path, Changed);
    const QString Expected =
        QStringLiteral("Budget breakdown: Staff <b> 75% \u00B7 ") + UNALLOCATED_SLICE_NAME + QStringLiteral(" 25%");
    EXPECT_EQ(alt_at(Images[0].first), Expected);
    QTextDocument Placed;
    Placed.setHtml(visual_image_html(Path, Changed));
    // An image is one object character in plain text, so any markup escaping from the alternative
    // text would make this longer.
    EXPECT_EQ(Placed.toPlainText().trimmed().size(), 1) << "one picture, no markup let loose";
    QTextCursor First(&Placed);
    First.setPosition(image_positions(Placed).at(0).first);
    First.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    EXPECT_EQ(First.charFormat().stringProperty(QTextFormat::ImageAltText), Expected);
}
