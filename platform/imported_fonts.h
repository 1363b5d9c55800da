#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The typefaces that imported PDFs carry. Their font programs are saved once into the
// data folder's imported_fonts folder (on the import worker, file work only) and
// registered with Qt's font database for this process (on the GUI thread, at every start
// and after every import); nothing is installed into the system. Imported text names such
// a face through a placeholder that is resolved once the faces are registered.
//
// Nothing here reports an error: a failure makes a returned map smaller or removes a
// placeholder, and the text then keeps the lookalike families behind it.

inline constexpr const char* FONT_DIR_NAME = "imported_fonts";
// The sizes of a program that is saved, in bytes, both inclusive.
inline constexpr qsizetype MIN_FONT_PROGRAM_BYTES = 1024;
inline constexpr qsizetype MAX_FONT_PROGRAM_BYTES = 8388608;

// What stands in front of the font key inside a placeholder.
inline constexpr const char* FONT_PLACEHOLDER_PREFIX = "~pdffont~";
// The smallest share of a sample's distinct characters that a registered face must draw.
inline constexpr double MIN_CHARACTER_COVERAGE = 0.98;

// One font program as a PDF embeds it: the face's base font name as the font dictionary
// gives it ("/ABCDEF+BrandSans-Bold"), the program and its kind as the extension (".ttf"
// for TrueType, ".otf" for CFF or OpenType, ".pfb" for Type 1, which is never saved).
struct FontProgram {
    QString BaseFont;
    QByteArray Bytes;
    QString Extension;
};
// In the order the reader found them; where a name comes twice, the later entry wins.
using FontPrograms = QList<FontProgram>;
// Face name -> file path, in order; a name appears once.
using FontPaths = QList<std::pair<QString, QString>>;
// Font key -> family name.
using FontFamilies = QMap<QString, QString>;

// <data folder>/imported_fonts; composed only, not created.
QString fonts_dir();

// Writes each program that is not saved yet as <stem>-<digest><extension> and returns base
// font name (as given) -> path for every program whose file exists afterwards. A saved file
// is never rewritten: the same bytes under the same name cost one existence test. An empty
// list creates no folder. File work only; safe on any thread.
FontPaths save_font_programs(const FontPrograms& Programs);

// save_font_programs, then registration of what it saved. Returns font key -> family for
// every key of the call that is registered afterwards. GUI thread.
FontFamilies register_font_programs(const FontPrograms& Programs);
// Registers every program saved in the folder (the last file name wins for one face) and
// returns font key -> family for them. GUI thread.
FontFamilies register_saved_fonts();

// Removes every saved program whose family (imported_fonts::_private_family of its file) is
// named in none of UsedTexts (the stored documents' text), so the folder keeps only faces
// some proposal still draws with; returns how many files went. A face registered in this
// process stays registered until the process ends. File work only; safe on any thread.
int remove_unused_saved_fonts(const QStringList& UsedTexts);

// The name a face is filed under: the base font name without "/" and subset tag, with
// every character that could end a quoted attribute or CSS name replaced by "_".
QString normalize_font_key(const QString& BaseFont);
// The family registered under the key of BaseFont, if any. GUI thread.
std::optional<QString> registered_family(const QString& BaseFont);
// Every registered face: font key -> family. GUI thread.
FontFamilies registered_families();

// The quoted family name that stands for the face of BaseFont until it is resolved, as
// '~pdffont~<key>'. Pure text work; safe on any thread.
QString font_placeholder(const QString& BaseFont);
// Html with each placeholder replaced by the registered family or removed together with
// the separator after it. ParsedFamilies and Samples are keyed by font key: the family
// the importer read from the font name and the distinct characters set in that face. Each
// key is decided once per call. GUI thread.
QString resolve_font_placeholders(const QString& Html, const FontFamilies& ParsedFamilies,
                                  const QMap<QString, QString>& Samples = {});
// Whether Html holds a placeholder that resolve_font_placeholders would decide. Pure text
// work; safe on any thread.
bool has_font_placeholders(const QString& Html);
// Whether Qt's font database knows a family of that name, compared case-folded. GUI thread.
bool system_has_family(const QString& Family);
// Whether the program registered under Key draws at least MIN_CHARACTER_COVERAGE of the
// distinct non-space characters of Sample. GUI thread.
bool covers_sample(const QString& Key, const QString& Sample);

// Forgets every registration of this process, Qt's included, so that a test starts as a
// new process does.
void forget_registered_fonts_for_tests();

namespace imported_fonts {

// Face name -> path in order: registers each face whose key is not registered yet, under
// the family _private_family gives its file; a file that cannot be registered so is removed.
FontFamilies _register_paths(const FontPaths& Paths);
// The TrueType or OpenType program with its name table replaced by one that names the face
// Family; none when it is no sfnt program or has no character map, and so draws nothing.
std::optional<QByteArray> _with_family_name(const QByteArray& Program, const QString& Family);
// The family a saved file is registered under: "Imported " and its name without extension.
QString _private_family(const QString& FilePath);
QString _normalize_key(const QString& BaseFont);
// The key reduced to the characters A-Z, a-z, 0-9, ".", "_" and "-"; "font" when empty.
QString _file_stem(const QString& BaseFont);
// The face name of a saved file: its name without extension and digest.
QString _base_font_from_file(const QString& FilePath);
// The first 10 lower-case hexadecimal digits of the SHA-1 of Data.
QString _digest(const QByteArray& Data);

}  // namespace imported_fonts
