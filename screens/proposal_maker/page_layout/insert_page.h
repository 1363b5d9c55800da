#pragma once

#include <QList>
#include <QString>

#include "models/ngo_profile.h"
#include "services/document/ngo_cover_page.h"

// The whole pages a writer inserts from "Insert page ▾": each builder turns the organisation
// profile into one fragment of rich-text HTML that the editor places as a page of its own.
// Every text taken from the profile, and the title and donor, is escaped, so "R&D <Trust>"
// prints as typed. Pure functions: nothing here keeps state or writes anything; a picture
// whose file is missing is left out, an empty list gives a short italic note.

// Where the position dialog puts an inserted page.
extern const QString INSERT_MODE_CURSOR;
extern const QString INSERT_MODE_BEFORE_SECTION;
extern const QString INSERT_MODE_END;

// One entry of the Insert page menu: the key the command acts on, the menu text and its tooltip.
struct PageType {
    QString Key;
    QString Label;
    QString Hint;
};

extern const QString PAGE_KEY_COVER;
inline const QString PAGE_KEY_GALLERY = QStringLiteral("gallery");
inline const QString PAGE_KEY_BLANK = QStringLiteral("blank");
inline const QString PAGE_KEY_CONTENTS = QStringLiteral("index_toc");
inline const QString PAGE_KEY_SECTION_BREAK = QStringLiteral("section_break");
inline const QString PAGE_KEY_ANNEXURE = QStringLiteral("annexure");

// The menu's entries, in the order it shows them.
extern const QList<PageType> PAGE_TYPES;

namespace insert_page {

// The cover's picture element serves every page of the menu.
using ngo_cover_page::_image_tag;

}  // namespace insert_page

// "Gallery" and the photos marked for the gallery page (all photos when none is marked),
// each with its caption.
QString build_gallery_page_html(const NGOProfile& Profile);
// A new page holding one empty paragraph.
QString build_blank_page_html();
// A page break alone: what follows starts a new page.
QString build_section_break_html();
// "Annexures" and one line per certificate with a file: its type and the file's name.
QString build_annexure_page_html(const NGOProfile& Profile);
