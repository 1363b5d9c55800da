#pragma once

// What an imported file really is, and the conversion of old Word (.doc) files into DOCX
// through a chain of outside converters. No widgets and no state: every call runs on its
// caller's thread (a worker) and blocks it while a converter runs.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "services/import/base/import_file_kind.h"
#include "utils/app_error.h"

// The longest an outside converter may run, in seconds; then it is killed and the file is
// too slow for it.
inline constexpr int CONVERTER_TIMEOUT_S = 60;
// The memory an outside converter, with everything it starts, may hold; past it it is
// killed and the file is too large for it. One that fails after reaching half of it is
// taken to have run out of it as well.
inline constexpr qint64 CONVERTER_MEMORY_LIMIT_BYTES = 1024LL * 1024 * 1024;
// The address space it may reserve, a last stop above its memory: LibreOffice reserves far
// more than it uses.
inline constexpr qint64 CONVERTER_ADDRESS_SPACE_BYTES = 3LL * 1024 * 1024 * 1024;
// A converted copy holding fewer words than the built-in reading by more than this share of
// them has lost some of the file's text; a copy holding more stands, however many more: the
// built-in reading is the one to misread a file an outside converter reads whole (an older
// Word's tables, cells it glues).
inline constexpr double CONVERSION_WORD_TOLERANCE = 0.1;
// A converted copy whose text holds more than this share of unreadable characters
// (replacement characters, control codes) is junk.
inline constexpr double CONVERSION_JUNK_SHARE = 0.1;

// A successful conversion.
struct ConversionResult {
    QString DocxPath;  // inside the work folder
    QString ConverterName;
    bool IsHighFidelity = false;
    QStringList Notes;  // for the user: none, or one asking to check the layout
    // The work folder the call made for itself (none when the caller named one): it is
    // removed with everything in it, the converters' profiles too, once the last copy of
    // this handle goes.
    std::shared_ptr<const QTemporaryDir> MadeFolder{};
};

// A converter still running at its time-out; it was killed. The conversion tells it as
// the file being too slow for that converter.
class ConverterTimeout : public AppError {
public:
    using AppError::AppError;
};

// A converter that ran into its memory limit; it was stopped there.
class ConverterTooLarge : public AppError {
public:
    using AppError::AppError;
};

// A source too large for the built-in reading (a web page past its bounds), refused in
// words that name it.
class ImportFileTooLarge : public ImportFileError {
public:
    using ImportFileError::ImportFileError;
};

// One way of turning a .doc file into a DOCX file. Converters hold no state.
class DocConverter {
public:
    virtual ~DocConverter() = default;
    // The display name, used in notes, failure entries and the attempt folder's name.
    virtual QString name() const = 0;
    // True for converters that keep the source's fonts and formatting.
    virtual bool is_high_fidelity() const = 0;
    // Whether it can run on this machine now.
    virtual bool is_available() const = 0;
    // Writes the DOCX inside the existing folder OutputDir and returns its path. Throws
    // ConverterTimeout, or another error with a message of its own.
    virtual QString convert(const QString& SourcePath, const QString& OutputDir) const = 0;
};

#ifdef Q_OS_MACOS
// macOS's own textutil.
class TextutilConverter : public DocConverter {
public:
    QString name() const override { return QStringLiteral("textutil (macOS)"); }
    bool is_high_fidelity() const override { return true; }
    bool is_available() const override;
    QString convert(const QString& SourcePath, const QString& OutputDir) const override;
};
#endif

#ifdef Q_OS_WIN
// Microsoft Word, driven by a script for the Windows script host.
class WordCscriptConverter : public DocConverter {
public:
    QString name() const override { return QStringLiteral("Microsoft Word"); }
    bool is_high_fidelity() const override { return true; }
    bool is_available() const override;
    QString convert(const QString& SourcePath, const QString& OutputDir) const override;
};
#endif

// LibreOffice, headless, with a fresh profile of its own in the attempt folder, so that no
// setting of the user's (macro security included) applies.
class LibreOfficeConverter : public DocConverter {
public:
    QString name() const override { return QStringLiteral("LibreOffice"); }
    bool is_high_fidelity() const override { return true; }
    bool is_available() const override { return !binary().isEmpty(); }
    QString convert(const QString& SourcePath, const QString& OutputDir) const override;
    // "soffice" or "libreoffice" on PATH, else a usual install path; "" when none.
    static QString binary();
};

// The program's own reader: old Word, and RTF or HTML saved as .doc, written as a plain
// DOCX with text and structure only. Always available; always last in a chain.
class BuiltInDocReader : public DocConverter {
public:
    QString name() const override { return QStringLiteral("built-in reader"); }
    bool is_high_fidelity() const override { return false; }
    bool is_available() const override { return true; }
    QString convert(const QString& SourcePath, const QString& OutputDir) const override;
};

using DocConverterChain = std::vector<std::shared_ptr<const DocConverter>>;

class DocConverterFactory {
public:
    // The converters of this machine that can run now, best first: textutil on macOS,
    // Word on Windows, then LibreOffice; the built-in reader always last.
    static DocConverterChain chain();
    // The best converter of chain().
    static std::shared_ptr<const DocConverter> create();
};

// Converts the .doc at SourcePath to DOCX with the first converter of Chain (the default
// chain when null, with the built-in reader first for a web page saved as .doc) whose
// output opens as a DOCX and is not plainly broken: fewer words than the built-in reading by
// more than a tenth, unreadable characters, or the RTF markup shown as text. The
// converters write under WorkDir, which is left in place; when WorkDir is empty, under a new
// private "tm_doc_" folder in the system's temporary folder that the result's MadeFolder
// holds, and that a failed conversion removes at once. Throws ImportFileError naming every
// converter's failure when none succeeds, or, when the file itself is refused (too large for
// the built-in reading, password-protected, nested too deep), that refusal alone, with its
// own advice; ReadInterrupted when the thread is asked to stop, before a converter starts
// too. A folder that cannot be made fails as it was raised.
ConversionResult convert_doc_to_docx(const QString& SourcePath, const DocConverterChain* Chain = nullptr,
                                     const QString& WorkDir = QString());

// The words of a DOCX's body paragraphs and of its tables' cells by grid position. Throws
// the DOCX reader's error for a file that does not open as a DOCX.
qsizetype docx_word_count(const QString& DocxPath);

// The words of the source read without any converter, by its real kind (old Word, RTF or
// HTML); 0 for another kind or when it cannot be read, which turns the word-count test off.
// A read whose thread is asked to stop throws ReadInterrupted.
qsizetype raw_word_count(const QString& SourcePath);

namespace import_file_types {

// Runs Command (program first, found on PATH, then its arguments) within the converters'
// memory limit and waits; a program still running after TimeoutSeconds (the converters'
// time limit when none is given) is killed with every process it started
// (ConverterTimeout), and so is one whose thread is asked to stop
// (QThread::requestInterruption; ReadInterrupted). One that holds more memory than the
// limit is killed with everything it started, and one that fails after reaching half of it
// throws ConverterTooLarge too; another non-zero exit status throws an error naming the
// command and the status; a program that cannot start throws the system's failure.
void _run(const QStringList& Command, std::optional<int> TimeoutSeconds = std::nullopt);

// Sets the converters' memory limit; std::nullopt puts CONVERTER_MEMORY_LIMIT_BYTES back.
void _set_memory_limit_for_tests(std::optional<qint64> Bytes);
// Sets the converters' time limit in seconds; std::nullopt puts CONVERTER_TIMEOUT_S back.
void _set_time_limit_for_tests(std::optional<int> Seconds);

}  // namespace import_file_types
